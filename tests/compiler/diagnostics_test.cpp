// What treva writes on standard error: a FILE:LINE:COLUMN line for every source error, the
// reason of every file failure, and warnings for programs that compile but hide a likely
// mistake. The console and the image stay as they are without them.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/compiler/treva_test_support.h"
#include "tests/support/program_runner.h"
#include "tests/testing_platform/memory_file_system.h"

namespace {

using testing_support::RunTrevaIn;

const std::string kPrelude(treva_test::kPrelude);

// kPrelude holds 5 lines; a source that continues it starts on line 6.
testing_support::RunResult Compile(const std::map<std::string, std::string>& sources) {
  platform::MemoryFileSystem files;
  for (const auto& [name, text] : sources) files.AddFile(name, text);
  return RunTrevaIn(files);
}

struct PlaceCase {
  const char* name;
  std::map<std::string, std::string> sources;
  std::string diagnosticStart;  // the line on standard error up to the message
};

class ErrorPlace : public testing::TestWithParam<PlaceCase> {};

// The column is the caret's: the read position, or 1 when it is 0. Past the end of the
// input the last file and its last line are named, with the caret of that line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorPlace,
    testing::Values(
        PlaceCase{"LexerErrorInsideALine",
                  {{"a.qc", kPrelude + "VAR g : REAL;\n  %\n"}},
                  "a.qc:7:2: erreur : "},
        PlaceCase{
            "LexerErrorInTheFirstColumn", {{"a.qc", kPrelude + "%\n"}}, "a.qc:6:1: erreur : "},
        PlaceCase{"MissingBraceAtTheEndOfTheLastFile",
                  {{"a.qc", kPrelude}, {"b.qc", "VOID FUNCTION g(); {\n  sysv = 1;\n"}},
                  "b.qc:2:11: erreur : "},
        PlaceCase{"EndOfInputAfterEmptyLines",
                  {{"a.qc", kPrelude}, {"b.qc", "VOID FUNCTION g(); {\n\n\n"}},
                  "b.qc:3:1: erreur : "},
        PlaceCase{"EmptyFile", {{"a.qc", kPrelude}, {"b.qc", ""}}, "b.qc:1:1: erreur : "},
        PlaceCase{"SecondPassBackInTheFirstFile",
                  {{"a.qc", kPrelude + "VOID FUNCTION g(); {\n  sysv = ;\n}\n"},
                   {"b.qc", "VAR q : REAL;\n"}},
                  "a.qc:7:10: erreur : "},
        PlaceCase{"FileOfCommentsOnly",
                  {{"a.qc", kPrelude}, {"b.qc", "// one\n// two\n"}},
                  "b.qc:2:6: erreur : "},
        PlaceCase{"NameKeepsItsCase",
                  {{"A.QC", kPrelude + "VAR g : REAL;\n  %\n"}},
                  "A.QC:7:2: erreur : "}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_P(ErrorPlace, OneDiagnosticLineAgreeingWithTheReport) {
  auto run = Compile(GetParam().sources);
  ASSERT_EQ(run.exitCode, 1) << run.output;
  // The console report: " --- Erreur à la ligne N : MESSAGE", the line, the caret.
  std::smatch report;
  ASSERT_TRUE(std::regex_search(run.output, report,
                                std::regex(" --- Erreur à la ligne (\\d+) : ([^\n]*)\n")))
      << run.output;
  EXPECT_EQ(run.errors, GetParam().diagnosticStart + report[2].str() + "\n");
}

TEST(Diagnostics, LineAndColumnAreThoseOfTheConsoleReport) {
  // Inside a file, the diagnostic names the line of the report and the caret's column.
  const std::string source = kPrelude + "VOID FUNCTION g();\n{\n  sysv = ;\n}\n";
  auto run = Compile({{"a.qc", source}});
  ASSERT_EQ(run.exitCode, 1);
  std::smatch report;
  ASSERT_TRUE(
      std::regex_search(run.output, report,
                        std::regex(" --- Erreur à la ligne (\\d+) : ([^\n]*)\n[^\n]*\n( *)\\^\n")));
  const std::string column = std::to_string(report[3].length() + 1);
  EXPECT_EQ(run.errors,
            "a.qc:" + report[1].str() + ":" + column + ": erreur : " + report[2].str() + "\n");
  EXPECT_EQ(report[1].str(), "8");
}

TEST(Diagnostics, UnreadableSourceGivesItsReasonThenTheDiagnostic) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc", kPrelude);
  files.AddDirectory("b.qc");
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "treva: b.qc: Is a directory\n"
            "b.qc:1:1: erreur : Erreur de lecture / fichier vide\n");
}

TEST(Diagnostics, FailedImageWriteGivesItsReason) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc", kPrelude);
  files.FailWritesTo("sous/progs.dat");
  auto run = RunTrevaIn(files, {"sous/progs.dat"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "treva: sous/progs.dat: No space left on device\n");
  EXPECT_TRUE(files.TemporaryFiles().empty());
}

TEST(Diagnostics, UnreadableDirectoryGivesItsReason) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc", kPrelude);
  files.FailOperation(1, std::make_error_code(std::errc::permission_denied));
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Fichiers trouvés : 0\n");
  EXPECT_EQ(run.errors, "treva: .: Permission denied\n");
}

TEST(Diagnostics, SuccessfulRunWritesNothingOnStandardError) {
  auto run = Compile({{"a.qc", kPrelude + "VOID FUNCTION g(); { start(); }\n"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.errors, "");
}

// The image path never names a source: nothing is compiled or written.
TEST(ImagePath, RefusedWhenItNamesASource) {
  for (const char* path : {"a.qc", "1.qc", "IMAGE.QC", "sous/x.Qc", "./a.qc"}) {
    platform::MemoryFileSystem files;
    files.AddFile("a.qc", kPrelude);
    auto run = RunTrevaIn(files, {path});
    EXPECT_EQ(run.exitCode, 1) << path;
    EXPECT_EQ(run.output, std::string("Fichiers trouvés : 1\nChemin de l'image refusé : \"") +
                              path + "\" est un fichier source (.qc), qui ne sera pas remplacé\n")
        << path;
    EXPECT_EQ(files.Files().size(), 1u) << path;
    EXPECT_EQ(files.Files().at("a.qc"), kPrelude) << path;
  }
}

TEST(ImagePath, NamesThatOnlyLookLikeASourceAreWritten) {
  for (const char* path : {"a.qc.dat", "qc", "a.q", "progs.qcx"}) {
    platform::MemoryFileSystem files;
    files.AddFile("a.qc", kPrelude);
    auto run = RunTrevaIn(files, {path});
    EXPECT_EQ(run.exitCode, 0) << path << run.output;
    EXPECT_TRUE(files.Exists(path)) << path;
  }
}

// A second definition of a function with a body is passed over as before, with a warning
// that names where the first one is: a backup copy read before the file being edited.
TEST(Warnings, SecondDefinitionNamesTheFirst) {
  std::map<std::string, std::string> sources = {
      {"0.qc", kPrelude},
      {"1_ai_backup.qc", "VOID FUNCTION think(); { sysv = 1; }\n"},
      {"ai.qc", "// edited\nVOID FUNCTION  think  (); { sysv = 2; }\n"}};
  auto run = Compile(sources);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("attention"), std::string::npos);
  EXPECT_EQ(run.errors,
            "ai.qc:2:22: attention : Deuxième définition de la fonction \"think\" ignorée ; la "
            "première, seule compilée, est en 1_ai_backup.qc:1:19\n");

  // The image is the one compiled without the second definition.
  sources.erase("ai.qc");
  platform::MemoryFileSystem alone, both;
  for (const auto& [name, text] : sources) alone.AddFile(name, text);
  EXPECT_EQ(RunTrevaIn(alone).exitCode, 0);
  for (const auto& [name, text] : sources) both.AddFile(name, text);
  both.AddFile("ai.qc", "VOID FUNCTION think(); { sysv = 2; }\n");
  EXPECT_EQ(RunTrevaIn(both).exitCode, 0);
  auto bothImage = both.Files().at("progs.dat");
  auto aloneImage = alone.Files().at("progs.dat");
  // The string block differs only by the names that the second file adds to no record.
  EXPECT_EQ(treva_test::DecodeImage(bothImage).statements.size(),
            treva_test::DecodeImage(aloneImage).statements.size());
}

// Warnings of both passes in a second file, at its first column, name the first file for
// the definition they refer to: the second definition is found by the first pass, the
// call by the second one, after the files have been read again from the first.
TEST(Warnings, PlacesInTheSecondFileAtTheFirstColumn) {
  auto run = Compile({{"a.qc", kPrelude + "VOID FUNCTION h(a : REAL; b : REAL); { }\n"},
                      {"b.qc", "VOID FUNCTION g(); {\nh\n(1); }\nVOID FUNCTION\nh(); { }\n"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.errors,
            "b.qc:5:1: attention : Deuxième définition de la fonction \"h\" ignorée ; la "
            "première, seule compilée, est en a.qc:6:15\n"
            "b.qc:2:1: attention : Appel de \"h\" avec 1 argument ; sa définition (a.qc:6:15) a 2 "
            "paramètres\n");
}

TEST(Warnings, SecondDefinitionEndingWithExternalIsStillAnError) {
  auto run =
      Compile({{"a.qc", kPrelude + "VOID FUNCTION g(); { }\nVOID FUNCTION g(); EXTERNAL -1;\n"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors.find("attention"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(": erreur : Nom de fonction déjà utilisé"), std::string::npos);
}

struct CallCase {
  const char* name;
  std::string call;      // the statement on line 8, after "VOID FUNCTION g(); { "
  std::string warnings;  // expected standard error
};

class CallWarning : public testing::TestWithParam<CallCase> {};

// Line 6 defines h with two parameters (its name ends in column 15), line 7 an external e
// with one, and line 8 holds the call; the column is that of the called name's end.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallWarning,
    testing::Values(
        CallCase{"FewerArguments", "h(1);",
                 "a.qc:8:22: attention : Appel de \"h\" avec 1 argument ; sa définition "
                 "(a.qc:6:15) a 2 paramètres\n"},
        CallCase{"MoreArguments", "h(1, 2, 3);",
                 "a.qc:8:22: attention : Appel de \"h\" avec 3 arguments ; sa définition "
                 "(a.qc:6:15) a 2 paramètres\n"},
        CallCase{"NoArgument", "h();",
                 "a.qc:8:22: attention : Appel de \"h\" avec 0 argument ; sa définition "
                 "(a.qc:6:15) a 2 paramètres\n"},
        CallCase{"ArgumentToAFunctionWithoutParameters", "start(1);",
                 "a.qc:8:26: attention : Appel de \"start\" avec 1 argument ; sa définition "
                 "(a.qc:5:19) a 0 paramètre\n"},
        CallCase{"RightCount", "h(1, 2);", ""}, CallCase{"ExternalFunction", "e(); e(1, 2);", ""}),
    [](const testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

TEST_P(CallWarning, OnlyForFunctionsWithABody) {
  const std::string source = kPrelude +
                             "VOID FUNCTION h(a : REAL; b : REAL); { }\n"
                             "VOID FUNCTION e(arg); EXTERNAL -1;\n"
                             "VOID FUNCTION g(); { " +
                             GetParam().call + " }\n";
  auto run = Compile({{"a.qc", source}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.errors, GetParam().warnings);
}

}  // namespace
