#include "compiler/symbols.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

using image::ValueType;
using treva::SymbolTable;
using treva::VariableSymbol;

VariableSymbol* Add(SymbolTable& table, const std::string& name) {
  return table.Insert(std::make_unique<VariableSymbol>(name, ValueType::Real));
}

TEST(SymbolTable, LookUpIgnoresTheCaseOfLettersOnly) {
  SymbolTable table;
  VariableSymbol* speed = Add(table, "Speed");
  VariableSymbol* at = Add(table, "A@[");  // '@' and '[' fold to nothing
  EXPECT_EQ(table.Lookup("SPEED"), speed);
  EXPECT_EQ(table.Lookup("speed"), speed);
  EXPECT_EQ(table.Lookup("sPeEd"), speed);
  EXPECT_EQ(table.Lookup("a@["), at);
  // '`' and '{' are not the lower case of '@' and '[', though they differ from them by the
  // same bit as a letter from its capital.
  EXPECT_EQ(table.Lookup("a`{"), nullptr);
  EXPECT_EQ(table.Lookup("A`["), nullptr);
  EXPECT_EQ(table.Lookup("Spee"), nullptr);
  EXPECT_EQ(table.Lookup("Speed_"), nullptr);
  EXPECT_EQ(table.Lookup(""), nullptr);
  EXPECT_TRUE(table.Contains("SPEED"));
  EXPECT_FALSE(table.Contains("speeds"));
}

TEST(SymbolTable, TheFirstSymbolOfANameStays) {
  SymbolTable table;
  VariableSymbol* first = Add(table, "weight");
  VariableSymbol* second = Add(table, "WEIGHT");
  EXPECT_NE(second, nullptr);  // handed back, owned by the table, but not indexed
  EXPECT_EQ(second->name, "WEIGHT");
  EXPECT_EQ(table.Lookup("Weight"), first);
  EXPECT_EQ(table.Size(), 1u);
}

TEST(SymbolTable, ManyNamesAllFoundAfterTheIndexGrows) {
  SymbolTable table;
  std::vector<VariableSymbol*> symbols;
  for (int i = 0; i < 20000; ++i) symbols.push_back(Add(table, "name" + std::to_string(i)));
  EXPECT_EQ(table.Size(), 20000u);
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(table.Lookup("NAME" + std::to_string(i)), symbols[static_cast<size_t>(i)]) << i;
    ASSERT_EQ(table.Lookup("Name" + std::to_string(i) + "x"), nullptr) << i;
  }
}

TEST(SymbolTable, ClearForgetsEverySymbol) {
  SymbolTable table;
  for (int i = 0; i < 5000; ++i) Add(table, "local" + std::to_string(i));
  table.Clear();
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_EQ(table.Lookup("local1"), nullptr);
  EXPECT_EQ(table.Lookup("local4999"), nullptr);
  // The table serves again after it has been emptied.
  VariableSymbol* again = Add(table, "local1");
  EXPECT_EQ(table.Lookup("LOCAL1"), again);
  EXPECT_EQ(table.Lookup("local2"), nullptr);
  EXPECT_EQ(table.Size(), 1u);
}

TEST(SymbolTable, LookUpWithAKnownHash) {
  SymbolTable table;
  VariableSymbol* symbol = Add(table, "Door_2");
  // The hash read in whole groups of eight from a padded text, as the lexer reads it, is the
  // hash of the name alone, whatever its case and whatever follows it.
  const std::string padded = std::string("dOOR_2") + "xyzXYZ__abcdefgh";
  const uint32_t hash = treva::FoldedHashOfPadded(padded.data(), 6);
  EXPECT_EQ(hash, treva::FoldedHash("DOOR_2"));
  EXPECT_EQ(table.Lookup("dOOR_2", hash), symbol);
}

TEST(SymbolTable, NamesOfEveryLengthMatchWithoutRegardToCaseInEveryByte) {
  // Names of 1 to 24 characters: parts of a group of eight, whole groups, groups and a
  // part. Flipping the bit of case in one byte, wherever, gives the same hash; the name is
  // still found if that byte is a letter, and is another name if it is a digit or '_'.
  const std::string base = "a1_B2_c3_D4_e5_F6_g7_H8_";
  SymbolTable table;
  std::vector<treva::Symbol*> made;
  for (size_t length = 1; length <= base.size(); ++length)
    made.push_back(table.Emplace<VariableSymbol>(base.substr(0, length), ValueType::Real));
  for (size_t length = 1; length <= base.size(); ++length) {
    const std::string name = base.substr(0, length);
    for (size_t at = 0; at < length; ++at) {
      std::string flipped = name;
      flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
      const bool letter = std::isalpha(static_cast<unsigned char>(name[at])) != 0;
      EXPECT_EQ(table.Lookup(flipped), letter ? made[length - 1] : nullptr) << name << " " << at;
    }
  }
}

TEST(SymbolTable, EmplaceKeepsTheFirstSymbolOfANameAndOwnsBoth) {
  SymbolTable table;
  VariableSymbol* inserted = Add(table, "Lamp");
  auto* made = table.Emplace<VariableSymbol>("LAMP", ValueType::Vector);
  auto* other = table.Emplace<treva::FunctionSymbol>("lamp_on", ValueType::Void);
  auto* again = table.Emplace<treva::FunctionSymbol>("Lamp_On", ValueType::Real);
  EXPECT_EQ(made->name, "LAMP");
  EXPECT_EQ(made->type, ValueType::Vector);
  EXPECT_EQ(again->type, ValueType::Real);
  EXPECT_EQ(table.Lookup("lamp"), inserted);
  EXPECT_EQ(table.Lookup("LAMP_ON"), other);
  EXPECT_EQ(table.Size(), 2u);
}

TEST(SymbolTable, ClearThenReuseWithBothKindsOfSymbols) {
  // Enough symbols, with long names, to need more than one block of storage.
  SymbolTable table;
  for (int round = 0; round < 3; ++round) {
    std::vector<treva::Symbol*> made;
    for (int i = 0; i < 3000; ++i) {
      const std::string name =
          "a_rather_long_local_name_" + std::to_string(round) + "_" + std::to_string(i);
      made.push_back(i % 2 == 0 ? static_cast<treva::Symbol*>(Add(table, name))
                                : table.Emplace<VariableSymbol>(name, ValueType::Real));
    }
    EXPECT_EQ(table.Size(), 3000u);
    for (int i = 0; i < 3000; ++i)
      ASSERT_EQ(table.Lookup("A_RATHER_LONG_LOCAL_NAME_" + std::to_string(round) + "_" +
                             std::to_string(i)),
                made[static_cast<size_t>(i)]);
    EXPECT_EQ(table.Lookup("a_rather_long_local_name_" + std::to_string(round + 1) + "_1"),
              nullptr);
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Lookup("a_rather_long_local_name_" + std::to_string(round) + "_1"), nullptr);
  }
}

TEST(SymbolTable, FoldedHashOfEveryLengthAroundAGroup) {
  // Names of 1 to 24 characters: a whole group of eight, a group and a part, parts alone.
  const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWX";
  const std::string lower = "abcdefghijklmnopqrstuvwx";
  for (size_t length = 1; length <= upper.size(); ++length) {
    const std::string padded = lower.substr(0, length) + "12345678";
    EXPECT_EQ(treva::FoldedHashOfPadded(padded.data(), length),
              treva::FoldedHash(upper.substr(0, length)))
        << length;
  }
  // The length takes part in the hash: a name and the same name with one more character differ.
  EXPECT_NE(treva::FoldedHash("ABCDEFGH"), treva::FoldedHash("ABCDEFGH_"));
}

TEST(SymbolNames, NamesEqualFoldsOnlyLetters) {
  EXPECT_TRUE(treva::NamesEqual("Speed", "sPEED"));
  EXPECT_TRUE(treva::NamesEqual("", ""));
  EXPECT_FALSE(treva::NamesEqual("a", "ab"));
  EXPECT_FALSE(treva::NamesEqual("@", "`"));
  EXPECT_FALSE(treva::NamesEqual("[", "{"));
  EXPECT_TRUE(treva::NamesEqual("aZ_9`{é", "AZ_9`{é"));  // only a..z fold
}

}  // namespace
