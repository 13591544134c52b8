#include "compiler/symbols.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
