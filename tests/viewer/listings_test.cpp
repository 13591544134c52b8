// The summary, definition and function listings of the sample program, worked out from the
// compiler's rules, and of hand-built images with records that the compiler does not write.
#include <gtest/gtest.h>

#include <sstream>

#include "image/records.h"
#include "tests/support/image_builder.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/text_table.h"

namespace inspector_test {
namespace {

using image::ValueType;
using testing_support::ImageBuilder;

// getline yields no empty element after the final line feed, but a blank line in the middle stays
// as an empty string. This is why the 19 summary lines include its two blank separators.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splitting on any run of whitespace lets table rows compare regardless of padding. A cell of
// several words such as "définitions globales" becomes several words, which is why the expected
// rows split them.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(Listings, GlobalsOfTheSample) {
  // Each vector is listed as one record and then its three components, the first sharing the
  // vector's slot (v and v_x both at 33). Constants carry the name IMMEDIATE and their value.
  // Temporaries 46 and 49 have no definition, so no row shows them. Slot 44 appears twice, in
  // records 19 and 23.
  const testing_support::RunResult result =
      Inspect(CompileToImage({{"a.qc", kSample}}), {"--globals"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            Lines({
                "Définitions globales : 23",
                "Enr.  Empl.  Type      Drapeaux  Nom              Valeur",
                "   1     28  Real      système   x                0",
                "   2     29  PFunc     -         f                2 (f)",
                "   3     30  Void      marqueur  end_sys_globals  fin des globales système",
                "   4     31  PObjData  -         w                0 (w)",
                "   5     32  Void      marqueur  end_sys_fields   fin des champs système",
                "   6     33  Vector    -         v                [1 2 3]",
                "   7     33  Real      -         v_x              1",
                "   8     34  Real      -         v_y              2",
                "   9     35  Real      -         v_z              3",
                "  10     36  String    -         s                \"a|b\"",
                "  11     37  Object    -         o                0",
                "  12     38  PFunc     -         g                1 (g)",
                "  13     39  Real      -         a                0",
                "  14     40  Vector    -         p                [0 0 0]",
                "  15     40  Real      -         p_x              0",
                "  16     41  Real      -         p_y              0",
                "  17     42  Real      -         p_z              0",
                "  18     43  Real      -         l                0",
                "  19     44  Real      -         IMMEDIATE        2",
                "  20     45  Real      -         IMMEDIATE        5",
                "  21     47  Real      -         IMMEDIATE        1",
                "  22     48  Real      -         IMMEDIATE        3",
                "  23     44  Real      -         IMMEDIATE        2",
            }));
}

TEST(Listings, FieldsAndFunctionsOfTheSample) {
  // The frame of g is shown as first and last local slot with the count: 39 plus 5 slots ends at
  // 43. f, with no local slot, shows a dash, as does its empty parameter list.
  const testing_support::RunResult result =
      Inspect(CompileToImage({{"a.qc", kSample}}), {"--functions", "--fields"});
  EXPECT_EQ(result.exitCode, 0);
  // Listings come in a fixed order, a blank line between two.
  EXPECT_EQ(result.output, Lines({
                               "Définitions de champs : 1 (emplacements de champ par objet : 1)",
                               "Enr.  Champ  Type  Drapeaux  Nom",
                               "   1      0  Real  -         w",
                               "",
                               "Fonctions : 2",
                               "N°  Nom  Fichier  Début  Cadre      Paramètres",
                               " 1  g    a.qc     1      39-43 (5)  a (1), p (3)",
                               " 2  f    a.qc     8      -          -",
                           }));
}

TEST(Listings, SummaryOfTheSample) {
  const std::string bytes = CompileToImage({{"a.qc", kSample}});
  // Block offsets depend on the image layout, so they are read from the header of the same bytes
  // rather than worked out.
  const image::ImageHeader header =
      image::DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  const testing_support::RunResult result = Inspect(bytes, {});
  EXPECT_EQ(result.exitCode, 0);
  const std::vector<std::string> lines = SplitLines(result.output);
  // ASSERT stops the test here if the count is off, before any entry is indexed.
  ASSERT_EQ(lines.size(), 19u) << result.output;
  EXPECT_EQ(lines[0], "Image : progs.dat");
  EXPECT_EQ(lines[1], "Taille : " + std::to_string(bytes.size()) + " octets");
  EXPECT_EQ(lines[2], "Version : 6");
  EXPECT_EQ(lines[3], "CODESYS : 1");
  EXPECT_EQ(lines[4], "Emplacements de champ par objet : 1");
  EXPECT_EQ(lines[5], "");
  // The block table: offsets from the header, counts and sizes from the sample.
  const std::vector<std::vector<std::string>> blocks = {
      {"Bloc", "Contenu", "Position", "Enregistrements", "Octets"},
      {"1", "instructions", std::to_string(header.blockOffset[1]), "17", "136"},
      {"2", "définitions", "globales", std::to_string(header.blockOffset[2]), "24", "192"},
      {"3", "définitions", "de", "champs", std::to_string(header.blockOffset[3]), "2", "16"},
      {"4", "fonctions", std::to_string(header.blockOffset[4]), "3", "108"},
      {"5", "chaînes", "60", std::to_string(header.blockCount[5]),
       std::to_string(header.blockCount[5])},
      {"6", "valeurs", "globales", std::to_string(header.blockOffset[6]), "50", "200"},
  };
  // Entries 6 to 12 are the table heading and blocks 1 to 6. Sizes follow from counts: 8 bytes per
  // statement, global definition and field definition (17 → 136, 24 → 192, 2 → 16), 36 per
  // function (3 → 108) and 4 per global value (50 → 200). The string block is expected at position
  // 60, with as many records as bytes.
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(Words(lines[6 + i]), blocks[i]) << lines[6 + i];
    // The last column is right-aligned: every line of the table is as wide as the first.
    EXPECT_EQ(lenti::DisplayWidth(lines[6 + i]), lenti::DisplayWidth(lines[6]));
  }
  EXPECT_EQ(lines[13], "");
  EXPECT_EQ(lines[14], "Fonctions : 2 (définies : 2, externes : 0)");
  // The reserved, named, constant, marker and temporary slots add up to the total: 28 + 14 + 4 + 2
  // + 2 = 50.
  EXPECT_EQ(lines[15],
            "Emplacements globaux : 50 (réservés : 28, nommés : 14, constantes : 4, marqueurs : 2, "
            "temporaires : 2)");
  EXPECT_EQ(lines[16], "Fin des globales système : emplacement 30 (end_sys_globals)");
  EXPECT_EQ(lines[17], "Fin des champs système : emplacement 32 (end_sys_fields)");
  EXPECT_EQ(lines[18],
            "Contrôles : blocs dans le fichier, emplacements des définitions, textes dans le "
            "bloc des chaînes : conformes");
}

// Records that the loader passes over or that the compiler never writes still list, each
// value and name shown soundly.
TEST(Listings, RecordsNoCompilerWrites) {
  // In this hand-built image, slots are handed out from 28, so a, b, c and marker get 28, 29, 30
  // and 31.
  ImageBuilder builder;
  const int32_t name = builder.AddString("h");
  // The negative first value is listed as "externe -2" with an empty file column, the name is the
  // string "h", and the single parameter of size 1 appears as "arg (1)".
  builder.functions.push_back(image::FunctionRecord{-2, 28, 0, 0, name, 0, 1, {1}});
  const uint16_t a = builder.AddSlot(1);  // function 1
  // Slot a holds 1, so this PFunc shows function 1 with its name, "1 (h)". Flags 0x81 have no word
  // in the listing and appear in hex.
  builder.Define(a, ValueType::PFunc, "fa", 0x81);
  // This second definition sits on slot 28. Its name offset 99999 lies outside the string block
  // and is reported as such, and the slot's bits read as a Real give the denormal shown below.
  builder.globalDefs.push_back({image::Code(ValueType::Real), 0, a, 99999});  // ignored
  const uint16_t b = builder.AddSlot(7);                                      // no such function
  // Slot b holds 7, which names no function, so only the number is shown.
  builder.Define(b, ValueType::PFunc, "fb");
  const uint16_t c = builder.AddSlot(3);
  // Type code 9 is listed as "?9", and the slot's value 3 is shown as a plain number.
  builder.globalDefs.push_back({9, 0, c, name});  // a type code that does not exist
  const uint16_t marker = builder.AddSlot();
  builder.Define(marker, ValueType::Void, "end_sys_globals", image::kSystemFlag);
  // The end_sys_fields marker is defined on slot 0, which the listing still shows with its marker
  // text.
  builder.Define(0, ValueType::Void, "end_sys_fields", image::kSystemFlag);
  const testing_support::RunResult result = Inspect(builder.Build(), {"--globals"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            Lines({
                "Définitions globales : 6",
                "Enr.  Empl.  Type   Drapeaux  Nom                             Valeur",
                "   1     28  PFunc  0x81      fa                              1 (h)",
                // Slot 28 holds 1, the smallest denormal float (about 1.4e-45): the
                // shortest text that reads back to it has 45 decimals.
                "   2     28  Real   -         <texte hors du bloc 5 : 99999>  "
                "0.000000000000000000000000000000000000000000001",
                "   3     29  PFunc  -         fb                              7",
                "   4     30  ?9     -         h                               3",
                "   5     31  Void   marqueur  end_sys_globals                 fin "
                "des globales système",
                "   6      0  Void   marqueur  end_sys_fields                  fin "
                "des champs système",
            }));
  // Build is called again on the unchanged builder, giving the same image for the functions
  // listing.
  EXPECT_EQ(Inspect(builder.Build(), {"--functions"}).output,
            Lines({
                "Fonctions : 1",
                "N°  Nom  Fichier  Début       Cadre  Paramètres",
                " 1  h             externe -2  -      arg (1)",
            }));
}

}  // namespace
}  // namespace inspector_test
