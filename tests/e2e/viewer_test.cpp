// The inspector on the example, run as a user would: listings worked out from the example's
// sources and the compiler's rules (positions and slots counted from what the image records
// for each function), and comparisons after a round trip and after edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "image/program_image.h"
#include "image/records.h"
#include "tests/e2e/e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

FileMap ExampleSources() {
  // Only the top level of the example's src directory is read, keyed by bare file name, so tests
  // can edit a file by its name.
  FileMap sources;
  for (const auto& entry : fs::directory_iterator(std::string(EXAMPLES_DIR) + "/src"))
    sources[entry.path().filename().string()] = ReadFile(entry.path().string());
  return sources;
}

// Compiles sources in a fresh directory under root into root/name.
void CompileInto(const TempDir& root, const FileMap& sources, const std::string& name) {
  // Each compilation gets its own src-<name> directory, so several compilations under one root
  // never see each other's sources; the compiler runs there and writes its image to root/name.
  const std::string dir = root / ("src-" + name);
  fs::create_directory(dir);
  WriteFiles(dir, sources);
  ProcessResult run = RunTreva({root / name}, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
}

// The example compiled once, with its records decoded for the tests' base numbers.
class ExampleImage : public testing::Test {
 protected:
  // The example is compiled once for the whole suite; the image and its directory live behind
  // static pointers until TearDownTestSuite deletes them, so every test reads the same bytes.
  static void SetUpTestSuite() {
    root_ = new TempDir();
    CompileInto(*root_, ExampleSources(), "progs.dat");
    bytes_ = new std::string(ReadFile(*root_ / "progs.dat"));
  }
  static void TearDownTestSuite() {
    delete bytes_;
    delete root_;
  }

  static const TempDir& root() { return *root_; }
  static image::ImageHeader Header() { return Program().header; }
  static image::FunctionRecord Function(int number) {
    // The function number is used directly as the index into the decoded records; these tests ask
    // only for numbers 1 to 27, never index 0.
    return Program().functions.at(static_cast<size_t>(number));
  }
  static image::ProgramImage Program() {
    // The bytes are decoded again on every call. A decode error is reported as a test failure and
    // yields an empty image, so a later Function call throws from at() instead of reading a record
    // that is not there.
    auto decoded = image::Decode(*bytes_);
    if (const auto* error = std::get_if<image::DecodeError>(&decoded)) {
      ADD_FAILURE() << error->message;
      return {};
    }
    return std::get<image::ProgramImage>(std::move(decoded));
  }
  static ProcessResult Lenti(std::vector<std::string> args) {
    // The image name goes last, after any options, and the inspector runs in the root directory so
    // the relative name resolves.
    args.push_back("progs.dat");
    return RunLenti(args, root().path());
  }

 private:
  static TempDir* root_;
  static std::string* bytes_;
};

TempDir* ExampleImage::root_ = nullptr;
std::string* ExampleImage::bytes_ = nullptr;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Padded(const std::string& text, size_t width, bool right) {
  // Counts shown characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so
  // "Début" is 6 bytes but 5 wide and padding to 8 adds 3 blanks. Text already at or beyond the
  // width gets no blanks and is never cut.
  size_t shown = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++shown;
  const std::string blanks(shown < width ? width - shown : 0, ' ');
  return right ? blanks + text : text + blanks;
}

// A statement line of the example's disassembly: positions take three characters.
std::string Statement(int64_t position, const std::string& opcode, const std::string& operands) {
  // Two blanks, the position right-aligned in 3, two blanks, the opcode left-aligned in 18.
  // Without operands the opcode's padding is trimmed: Statement(8, "EndFunction", "") gives "    8
  // EndFunction". A position above 999 widens the line instead of being cut.
  std::string line =
      "  " + Padded(std::to_string(position), 3, true) + "  " + Padded(opcode, 18, false);
  return operands.empty() ? line.substr(0, line.find_last_not_of(' ') + 1) : line + "  " + operands;
}

std::string T(int64_t slot) {
  return "t" + std::to_string(slot);
}

TEST_F(ExampleImage, Summary) {
  const image::ImageHeader header = Header();
  const ProcessResult run = Lenti({});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Only some of the 19 lines are checked below: the name, version, CODESYS, slots per object, the
  // six block rows, and the function, global and marker lines.
  const std::vector<std::string> lines = SplitLines(run.output);
  ASSERT_EQ(lines.size(), 19u) << run.output;
  EXPECT_EQ(lines[0], "Image : progs.dat");
  EXPECT_EQ(lines[2], "Version : 6");
  EXPECT_EQ(lines[3], "CODESYS : 3");
  // System fields origin, velocity (3 each), classname, nextthink, think; user fields
  // health, label, target (3), partner, touch, marker, level, state.
  EXPECT_EQ(lines[4], "Emplacements de champ par objet : 19");
  const char* const contents[] = {
      "instructions", "définitions globales", "définitions de champs", "fonctions",
      "chaînes",      "valeurs globales"};
  for (int n = 1; n <= 6; ++n) {
    const int64_t count = header.blockCount[n];
    std::smatch match;
    const std::regex row("^ +" + std::to_string(n) + "  " + contents[n - 1] +
                         " +([0-9]+) +([0-9]+) +([0-9]+)$");
    ASSERT_TRUE(std::regex_match(lines[6 + n], match, row)) << lines[6 + n];
    EXPECT_EQ(match[1], std::to_string(header.blockOffset[n]));
    EXPECT_EQ(match[2], std::to_string(count));
    EXPECT_EQ(match[3], std::to_string(count * image::BlockElementSize(n)));
  }
  // Strings come first after the header; 27 functions and 22 field records.
  EXPECT_EQ(header.blockOffset[5], 60);
  // The header counts are one above the record counts that the listings give, 28 against 27
  // functions and 23 against 22 fields, as the globals heading below also shows with its minus
  // one.
  EXPECT_EQ(header.blockCount[4], 28);
  EXPECT_EQ(header.blockCount[3], 23);
  EXPECT_EQ(lines[14], "Fonctions : 27 (définies : 20, externes : 7)");
  // Only the start of this line is fixed: the total comes from the header, and the text after the
  // reserved count is not checked.
  EXPECT_EQ(lines[15].rfind("Emplacements globaux : " + std::to_string(header.blockCount[6]) +
                                " (réservés : 28, ",
                            0),
            0u)
      << lines[15];
  // System variables take slots 28 to 35 and the system functions 36 and 37; the system
  // fields' slots (four for a vector field) follow the first marker.
  EXPECT_EQ(lines[16], "Fin des globales système : emplacement 38 (end_sys_globals)");
  // The 11 system field slots take 39 to 49 (4 for origin, 4 for velocity, then classname,
  // nextthink and think), so the marker after them falls on 50.
  EXPECT_EQ(lines[17], "Fin des champs système : emplacement 50 (end_sys_fields)");
}

TEST_F(ExampleImage, GlobalsOfTheDeclarationPass) {
  const ProcessResult run = Lenti({"--globals"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> lines = SplitLines(run.output);
  // The records of the first pass: system section, user globals, the slots of the user
  // fields, and the function slots in the order of the function headers (main and spawn,
  // named in the system function list, have theirs there).
  const std::vector<std::string> expected = {
      "Enr.  Empl.  Type      Drapeaux  Nom              Valeur",
      "   1     28  Real      système   time             0",
      "   2     29  Real      système   frametime        0",
      "   3     30  Object    système   self             0",
      "   4     31  Object    système   world            0",
      "   5     32  String    système   mapname          \"\"",
      "   6     33  Vector    système   gravity          [0 0 0]",
      "   7     33  Real      système   gravity_x        0",
      "   8     34  Real      système   gravity_y        0",
      "   9     35  Real      système   gravity_z        0",
      "  10     36  PFunc     -         main             27 (main)",
      "  11     37  PFunc     -         spawn            4 (spawn)",
      "  12     38  Void      marqueur  end_sys_globals  fin des globales système",
      "  13     39  PObjData  -         origin           0 (origin)",
      "  14     40  PObjData  -         origin_x         0 (origin)",
      "  15     41  PObjData  -         origin_y         1 (origin_y)",
      "  16     42  PObjData  -         origin_z         2 (origin_z)",
      "  17     43  PObjData  -         velocity         3 (velocity)",
      "  18     44  PObjData  -         velocity_x       3 (velocity)",
      "  19     45  PObjData  -         velocity_y       4 (velocity_y)",
      "  20     46  PObjData  -         velocity_z       5 (velocity_z)",
      "  21     47  PObjData  -         classname        6 (classname)",
      "  22     48  PObjData  -         nextthink        7 (nextthink)",
      "  23     49  PObjData  -         think            8 (think)",
      "  24     50  Void      marqueur  end_sys_fields   fin des champs système",
      "  25     51  String    -         banner           \"Building simulation|version 2\"",
      "  26     52  Real      -         stepcount        0",
      "  27     53  Real      -         maxdoors         8",
      "  28     54  Real      -         openspeed        0.5",
      "  29     55  Real      système   alarmlevel       2.75",
      "  30     56  Vector    -         lobby            [0 0 64]",
      "  31     56  Real      -         lobby_x          0",
      "  32     57  Real      -         lobby_y          0",
      "  33     58  Real      -         lobby_z          64",
      "  34     59  Vector    -         upwards          [0 0 1]",
      "  35     59  Real      système   upwards_x        0",
      "  36     60  Real      système   upwards_y        0",
      "  37     61  Real      système   upwards_z        1",
      "  38     62  Object    -         firstdoor        0",
      "  39     63  Object    -         firstlight       0",
      "  40     64  String    -         status           \"\"",
      "  41     65  PObjData  -         health           9 (health)",
      "  42     66  PObjData  -         label            10 (label)",
      "  43     67  PObjData  -         target           11 (target)",
      "  44     68  PObjData  -         target_x         11 (target)",
      "  45     69  PObjData  -         target_y         12 (target_y)",
      "  46     70  PObjData  -         target_z         13 (target_z)",
      "  47     71  PObjData  -         partner          14 (partner)",
      "  48     72  PObjData  -         touch            15 (touch)",
      "  49     73  PObjData  -         marker           16 (marker)",
      "  50     74  PObjData  -         level            17 (level)",
      "  51     75  PObjData  -         state            18 (state)",
      "  52     76  PFunc     -         print            1 (print)",
      "  53     77  PFunc     -         printvector      2 (printvector)",
      "  54     78  PFunc     -         random           3 (random)",
      "  55     79  PFunc     -         vlen             5 (vlen)",
      "  56     80  PFunc     -         setorigin        6 (setorigin)",
      "  57     81  PFunc     -         ftos             7 (ftos)",
      "  58     82  PFunc     -         clamp            8 (clamp)",
      "  59     83  PFunc     -         average8         9 (average8)",
      "  60     84  PFunc     -         mix3             10 (mix3)",
      "  61     85  PFunc     -         sensor_update    11 (sensor_update)",
      "  62     86  PFunc     -         door_touch       12 (door_touch)",
      "  63     87  PFunc     -         door_goal        13 (door_goal)",
      "  64     88  PFunc     -         door_create      14 (door_create)",
      "  65     89  PFunc     -         door_move        15 (door_move)",
      "  66     90  PFunc     -         door_count       16 (door_count)",
      "  67     91  PFunc     -         doors_open       17 (doors_open)",
      "  68     92  PFunc     -         light_is_on      18 (light_is_on)",
      "  69     93  PFunc     -         light_set        19 (light_set)",
      "  70     94  PFunc     -         light_paint      20 (light_paint)",
      "  71     95  PFunc     -         light_fade       21 (light_fade)",
      "  72     96  PFunc     -         light_blink      22 (light_blink)",
      "  73     97  PFunc     -         lights_off       23 (lights_off)",
      "  74     98  PFunc     -         schedule         24 (schedule)",
      "  75     99  PFunc     -         run_pending      25 (run_pending)",
      "  76    100  PFunc     -         room_create      26 (room_create)",
  };
  // The heading plus 76 rows must be present; any lines after them are not checked.
  ASSERT_GE(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines[0], "Définitions globales : " + std::to_string(Header().blockCount[2] - 1));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i + 1], expected[i]);
}

TEST_F(ExampleImage, Fields) {
  const ProcessResult run = Lenti({"--fields"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // 22 field records share 19 slots because each vector record takes the same slot as its _x
  // component, as origin and origin_x both show 0.
  EXPECT_EQ(run.output,
            "Définitions de champs : 22 (emplacements de champ par objet : 19)\n"
            "Enr.  Champ  Type    Drapeaux  Nom\n"
            "   1      0  Vector  -         origin\n"
            "   2      0  Real    -         origin_x\n"
            "   3      1  Real    -         origin_y\n"
            "   4      2  Real    -         origin_z\n"
            "   5      3  Vector  -         velocity\n"
            "   6      3  Real    -         velocity_x\n"
            "   7      4  Real    -         velocity_y\n"
            "   8      5  Real    -         velocity_z\n"
            "   9      6  String  -         classname\n"
            "  10      7  Real    -         nextthink\n"
            "  11      8  PFunc   -         think\n"
            "  12      9  Real    -         health\n"
            "  13     10  String  -         label\n"
            "  14     11  Vector  -         target\n"
            "  15     11  Real    -         target_x\n"
            "  16     12  Real    -         target_y\n"
            "  17     13  Real    -         target_z\n"
            "  18     14  Object  -         partner\n"
            "  19     15  PFunc   -         touch\n"
            "  20     16  Void    -         marker\n"
            "  21     17  Real    -         level\n"
            "  22     18  Real    -         state\n");
}

TEST_F(ExampleImage, Functions) {
  // Name, file, frame slots and parameters of each function, from the sources; the first
  // statement and the first frame slot are what the image records.
  struct Row {
    const char* name;
    const char* file;
    int frameSlots;
    const char* parameters;
  };
  const std::vector<Row> rows = {
      {"print", "1_world.qc", 0, "arg (1)"},
      {"printvector", "1_world.qc", 0, "vect (3)"},
      {"random", "1_world.qc", 0, "-"},
      {"spawn", "1_world.qc", 0, "-"},
      {"vlen", "1_world.qc", 0, "vect (3)"},
      {"setorigin", "1_world.qc", 0, "arg (1), vect (3)"},
      {"ftos", "1_world.qc", 0, "arg (1)"},
      {"clamp", "2_sensors.qc", 3, "value (1), low (1), high (1)"},
      {"average8", "2_sensors.qc", 8, "a (1), b (1), c (1), d (1), e (1), f (1), g (1), h (1)"},
      {"mix3", "2_sensors.qc", 7, "a (1), wa (1), b (1), wb (1), c (1), wc (1), total (1)"},
      {"sensor_update", "2_sensors.qc", 3, "sensor (1)"},
      {"door_touch", "3_doors.qc", 2, "door (1), other (1)"},
      {"door_goal", "3_doors.qc", 1, "door (1)"},
      {"door_create", "3_doors.qc", 5, "place (3), name (1)"},
      {"door_move", "3_doors.qc", 5, "door (1)"},
      {"door_count", "3_doors.qc", 2, "-"},
      {"doors_open", "3_doors.qc", 2, "name (1)"},
      {"light_is_on", "4_lights.qc", 1, "light (1)"},
      {"light_set", "4_lights.qc", 2, "light (1), on (1)"},
      {"light_paint", "4_lights.qc", 2, "light (1), heat (1)"},
      {"light_fade", "4_lights.qc", 8, "light (1), from (1), to (1), steps (1), colour (3)"},
      {"light_blink", "4_lights.qc", 0, "-"},
      {"lights_off", "4_lights.qc", 1, "-"},
      {"schedule", "5_scheduler.qc", 4, "what (1), delay (1), who (1), repeat (1)"},
      {"run_pending", "5_scheduler.qc", 2, "who (1)"},
      {"room_create", "5_scheduler.qc", 15,
       "name (1), corner (3), size (3), doors (1), lights (1), heat (1)"},
      {"main", "5_scheduler.qc", 4, "-"},
  };
  std::vector<std::vector<std::string>> cells = {
      {"N°", "Nom", "Fichier", "Début", "Cadre", "Paramètres"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const image::FunctionRecord record = Function(number);
    const bool external = number <= 7;
    // Frame shows "-" for no slots, "first (1)" for one, and otherwise a range with its size:
    // clamp, with 3 slots starting at 101, gives "101-103 (3)".
    const int64_t first = record.firstLocalSlot, last = first + rows[i].frameSlots - 1;
    std::string frame = "-";
    if (rows[i].frameSlots == 1) frame = std::to_string(first) + " (1)";
    if (rows[i].frameSlots > 1)
      frame = std::to_string(first) + "-" + std::to_string(last) + " (" +
              std::to_string(rows[i].frameSlots) + ")";
    cells.push_back(
        {std::to_string(number), rows[i].name, rows[i].file,
         external ? "externe -" + std::to_string(number) : std::to_string(record.firstStatement),
         frame, rows[i].parameters});
  }
  // Columns as wide as their widest cell, two blanks apart; the number right-aligned.
  std::vector<size_t> widths(6, 0);
  for (const auto& row : cells)
    for (size_t c = 0; c < 6; ++c)
      widths[c] = std::max(widths[c], Padded(row[c], 0, false).size() - (row[c] == "N°" ? 1 : 0));
  std::string expected = "Fonctions : 27\n";
  for (const auto& row : cells) {
    std::string line;
    for (size_t c = 0; c < 6; ++c)
      line += (c > 0 ? "  " : "") + (c == 5 ? row[c] : Padded(row[c], widths[c], c == 0));
    expected += line + "\n";
  }
  const ProcessResult run = Lenti({"--functions"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, expected);
}

TEST_F(ExampleImage, DisassemblyOfTheFirstFunction) {
  // clamp is the first function with a body: statements from 1, parameters in slots 101 to
  // 103 (after the 28 reserved slots, the 22 slots of the system section, the 14 of the
  // user globals, the 11 of the user fields and the 25 slots of the functions that the
  // system function list does not name), temporaries 104 and 105.
  const ProcessResult run = Lenti({"--code", "clamp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output,
            "fonction 8 : clamp (2_sensors.qc)\n"
            "    1  Less                value, low, t104\n"
            "    2  JumpIfNot           t104, -> 4\n"
            "    3  Return              low\n"
            "    4  Greater             value, high, t105\n"
            "    5  JumpIfNot           t105, -> 7\n"
            "    6  Return              high\n"
            "    7  Return              value\n"
            "    8  EndFunction\n");
}

TEST_F(ExampleImage, DisassemblyOfAFewFunctions) {
  const ProcessResult run = Lenti({"--code"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& listing = run.output;
  auto block = [&listing](const std::string& heading) {
    // The block runs from its heading through the first newline of the blank line that follows, so
    // it ends with exactly one newline; the last block runs to the end. A missing heading gives a
    // marker text, so the failure names the function that was absent.
    const size_t start = listing.find(heading + "\n");
    if (start == std::string::npos) return std::string("<no " + heading + ">");
    const size_t end = listing.find("\n\n", start);
    return listing.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
  };

  // RETURN door.origin + [0 0 96]: the field read goes to a three-slot temporary, the
  // vector constant takes the next three slots, the sum a temporary of its own.
  image::FunctionRecord f = Function(13);
  // door_goal has one frame slot, door at p. The loaded vector takes p + 1 to p + 3 and the
  // constant p + 4 to p + 6, which leaves p + 7 for the sum.
  int64_t s = f.firstStatement, p = f.firstLocalSlot;
  EXPECT_EQ(block("fonction 13 : door_goal (3_doors.qc)"),
            "fonction 13 : door_goal (3_doors.qc)\n" +
                Statement(s, "LoadVector", "door, origin, " + T(p + 1)) + "\n" +
                Statement(s + 1, "AddVector", T(p + 1) + ", [0 0 96], " + T(p + 7)) + "\n" +
                Statement(s + 2, "Return", T(p + 7)) + "\n" + Statement(s + 3, "EndFunction", "") +
                "\n");

  // light_set(self, !light_is_on(self)): the inner call runs first; its negated result goes
  // straight into the second argument.
  f = Function(22);
  // light_blink has no frame slots, so only its first statement is needed and p keeps door_goal's
  // value unused.
  s = f.firstStatement;
  EXPECT_EQ(block("fonction 22 : light_blink (4_lights.qc)"),
            "fonction 22 : light_blink (4_lights.qc)\n" +
                Statement(s, "StoreVector", "self, arg1") + "\n" +
                Statement(s + 1, "Call1", "light_is_on") + "\n" +
                Statement(s + 2, "StoreVector", "self, arg1") + "\n" +
                Statement(s + 3, "NotReal", "retour, arg2") + "\n" +
                Statement(s + 4, "Call2", "light_set") + "\n" +
                Statement(s + 5, "Sharp", "2, light_blink") + "\n" +
                Statement(s + 6, "EndFunction", "") + "\n");

  // Assignments to fields take the field's address into a temporary after the right side.
  f = Function(24);
  s = f.firstStatement;
  p = f.firstLocalSlot;  // what, delay, who, repeat; temporaries from p + 4
  EXPECT_EQ(block("fonction 24 : schedule (5_scheduler.qc)"),
            "fonction 24 : schedule (5_scheduler.qc)\n" +
                Statement(s, "FieldAddress", "who, think, " + T(p + 4)) + "\n" +
                Statement(s + 1, "StoreFieldPFunc", "what, " + T(p + 4)) + "\n" +
                Statement(s + 2, "FieldAddress", "who, nextthink, " + T(p + 5)) + "\n" +
                Statement(s + 3, "AddReal", "time, delay, " + T(p + 6)) + "\n" +
                Statement(s + 4, "StoreFieldReal", T(p + 6) + ", " + T(p + 5)) + "\n" +
                Statement(s + 5, "Greater", "repeat, 1, " + T(p + 7)) + "\n" +
                Statement(s + 6, "JumpIfNot", T(p + 7) + ", -> " + std::to_string(s + 9)) + "\n" +
                Statement(s + 7, "FieldAddress", "who, health, " + T(p + 8)) + "\n" +
                Statement(s + 8, "StoreFieldReal", "repeat, " + T(p + 8)) + "\n" +
                Statement(s + 9, "EndFunction", "") + "\n");

  // Every function is listed, externals with their number, a blank line between two.
  EXPECT_EQ(listing.rfind("fonction 1 : print (1_world.qc), externe -1\n\n", 0), 0u);
  // main is number 27, the last function, so its block is preceded by a blank line and not by the
  // end of another statement.
  EXPECT_NE(listing.find("\n\nfonction 27 : main (5_scheduler.qc)\n"), std::string::npos);
}

// Compile, decompile, compile again: the second image is the same program.
TEST(InspectorRoundTrip, ExampleIsTheSameProgramAfterARoundTrip) {
  TempDir root;
  CompileInto(root, ExampleSources(), "image1.dat");
  fs::create_directory(root / "decompiled");
  ASSERT_EQ(RunSolvi({root / "image1.dat"}, root / "decompiled").exitCode, 0);
  CompileInto(root, ReadFiles(root / "decompiled"), "image2.dat");

  ProcessResult run = RunLenti({"--compare", "image1.dat", "image2.dat"}, root.path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "Même programme.\n");
  // The comparison is run in both orders, since each image must be read as the reference for the
  // other.
  run = RunLenti({"--compare", "image2.dat", "image1.dat"}, root.path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "Même programme.\n");
}

// The same program with other slots: two globals declared in the other order.
TEST(InspectorRoundTrip, ExampleWithGlobalsInAnotherOrder) {
  TempDir root;
  FileMap sources = ExampleSources();
  CompileInto(root, sources, "image1.dat");
  std::string& world = sources.at("1_world.qc");
  const std::string door = "  firstdoor : OBJECT;\n", light = "  firstlight : OBJECT;\n";
  const size_t at = world.find(door + light);
  ASSERT_NE(at, std::string::npos);
  // The two adjacent declarations are swapped, which moves the two globals to each other's slots.
  // The images must differ byte for byte, while the comparison must still call them one program,
  // so it has to look past slot numbers.
  world.replace(at, door.size() + light.size(), light + door);
  CompileInto(root, sources, "image2.dat");
  EXPECT_TRUE(ReadFile(root / "image1.dat") != ReadFile(root / "image2.dat"));

  const ProcessResult run = RunLenti({"--compare", "image1.dat", "image2.dat"}, root.path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "Même programme.\n");
}

// The example with one edit: the comparison names the edit, with exit code 1.
TEST(InspectorEdits, EditsOfTheExample) {
  struct Edit {
    const char* file;
    const char* from;
    const char* to;
    // Each edit replaces every occurrence of from with to in every source file, and the expected
    // lines must appear in the output in the listed order.
    std::vector<std::string> expected;  // lines that the output holds, in this order
  };
  const std::vector<Edit> edits = {
      {"3_doors.qc",
       "RETURN door.origin + [0 0 96];",
       "RETURN door.origin + [0 0 97];",
       {"Fonction door_goal (3_doors.qc) :", "  première différence à la position +1 :",
        "  A  112  AddVector           t181, [0 0 96], t187",
        "  B  112  AddVector           t181, [0 0 97], t187", "Programmes différents."}},
      {"3_doors.qc",
       "  door.marker = 1;\n",
       "  door.marker = 1;\n  door.level = 3;\n",
       {"Fonction door_create (3_doors.qc) :", "  instructions : 20 dans A, 22 dans B",
        "  première différence à la position +17 :",
        "  A  132  StoreObject         door, firstdoor",
        "  B  132  FieldAddress        door, level, t202", "Programmes différents."}},
      {"1_world.qc",
       "  maxdoors : REAL = 8;",
       "  doorlimit : REAL = 8;",
       {"Globale seulement dans B : doorlimit Real = 8",
        "Globale seulement dans A : maxdoors Real = 8",
        "Fonction door_count (3_doors.qc) :", "  première différence à la position +8 :",
        "  A  176  Less                count, maxdoors, t250",
        "  B  176  Less                count, doorlimit, t250",
        "Fonction main (5_scheduler.qc) :", "Programmes différents."}},
  };
  for (const Edit& edit : edits) {
    TempDir root;
    FileMap sources = ExampleSources();
    CompileInto(root, sources, "a.dat");
    for (auto& [name, text] : sources) {
      size_t at = 0;
      // Searching resumes after the inserted text, so an edit whose replacement contains the
      // original text, as the door.level edit does, is applied once per occurrence and does not
      // loop.
      while ((at = text.find(edit.from, at)) != std::string::npos) {
        text.replace(at, std::string(edit.from).size(), edit.to);
        at += std::string(edit.to).size();
      }
      // Only the rename edit continues here: every remaining maxdoors in every file becomes
      // doorlimit, so the sources still compile. The search does not advance, which ends because
      // doorlimit does not contain maxdoors.
      if (std::string(edit.from).find("maxdoors") != std::string::npos) {
        // The rename reaches every use of the global.
        at = 0;
        while ((at = text.find("maxdoors", at)) != std::string::npos)
          text.replace(at, 8, "doorlimit");
      }
    }
    CompileInto(root, sources, "b.dat");
    const ProcessResult run = RunLenti({"--compare", "a.dat", "b.dat"}, root.path());
    EXPECT_EQ(run.exitCode, 1) << edit.to;
    // Each line is searched from the end of the previous match, which enforces the order. A
    // missing line leaves the start where it was, so the lines after it are still checked.
    size_t from = 0;
    for (const std::string& line : edit.expected) {
      const size_t at = run.output.find(line + "\n", from);
      EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n"
                                       << run.output;
      if (at != std::string::npos) from = at + line.size();
    }
  }
}

// Damaged or missing images: a clear message and exit code 1, or 2 with --compare.
TEST(InspectorErrors, RefusedImages) {
  TempDir root;
  CompileInto(root, ExampleSources(), "good.dat");
  const std::string good = ReadFile(root / "good.dat");
  // short.dat keeps 59 bytes, one short of the offset 60 where the strings begin, and is reported
  // as not found. cut.dat loses its last 100 bytes, so block 6 runs past its end.
  WriteFiles(root.path(),
             {{"short.dat", good.substr(0, 59)}, {"cut.dat", good.substr(0, good.size() - 100)}});
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string errors;  // standard error; standard output stays empty
  };
  const std::vector<Case> cases = {
      {{"short.dat"}, 1, "short.dat non trouvé.\n"},
      {{"--code", "cut.dat"}, 1, "Image invalide : bloc 6 hors du fichier\n"},
      {{"--compare", "good.dat", "cut.dat"}, 2, "B : Image invalide : bloc 6 hors du fichier\n"},
      {{"--compare", "none.dat", "good.dat"}, 2, "A : none.dat non trouvé.\n"},
      {{"--compare", "good.dat"},
       2,
       "lenti : --compare attend deux images\nEssayez « lenti --help ».\n"},
  };
  // Each refused image writes nothing to standard output. The exit code is 1 for a single image
  // and 2 for any --compare run, including the one that names only one image.
  for (const Case& c : cases) {
    const ProcessResult run = RunLenti(c.args, root.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0];
    EXPECT_EQ(run.output, "") << c.args[0];
    EXPECT_EQ(run.errors, c.errors) << c.args[0];
  }
}

}  // namespace
}  // namespace e2e
