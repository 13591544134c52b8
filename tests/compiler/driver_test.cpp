/*
 * Exercises the treva driver end to end: which directory entries become sources, the console text
 * of each pass, error reports with line and caret, and how the image is written or kept. Most
 * tests fill a MemoryFileSystem, run the compiler through RunTrevaIn, then check the exit code,
 * the console output and the files left behind. DoublingFileSystem and CountingFileSystem override
 * List and Read to show that each source is compiled once and read from the file system once
 * across both passes. DiskRun runs against a real temporary directory made current in SetUp and
 * restored in TearDown, so its tests rely on that order.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compiler/treva.h"
#include "tests/compiler/treva_test_support.h"
#include "tests/support/program_runner.h"
#include "tests/support/usage_arguments.h"
#include "tests/testing_platform/memory_file_system.h"
#include "tests/testing_platform/memory_run.h"

namespace {

using testing_support::RunTrevaIn;
using treva_test::CompileSource;
using treva_test::DecodeImage;
using treva_test::EndsWith;
using treva_test::ErrorReport;
using treva_test::kPrelude;

// The backslash is escaped, so the printed line holds a single one.
constexpr char kUsageLine[] = "Syntaxe :  TREVA <chemin d'accès\\progs.dat>\n";
// Printed after the block sizes when the image cannot be written; the tests match it as the end of
// the output.
constexpr char kWriteError[] = "Erreur d'écriture ! Nom de fichier invalide ou disque plein\n";

// The usage line exits with 1 and writes nothing; any other first argument names the image.
TEST(TrevaDriver, FirstArgumentAsksForTheUsageLineOrNamesTheImage) {
  // Each case says whether its first argument asks for the usage line or is taken as the image
  // path.
  for (const testing_support::UsageCase& c : testing_support::kUsageCases) {
    const std::string argument = c.argument;
    platform::MemoryFileSystem files;
    files.AddFile("a.qc", kPrelude);
    // The extra "more" argument is present in every case, so the expectations show that arguments
    // after the first change nothing.
    auto run = RunTrevaIn(files, {argument, "more"});
    if (c.usage) {
      EXPECT_EQ(run.exitCode, 1) << argument;
      EXPECT_EQ(run.output, kUsageLine) << argument;
      EXPECT_FALSE(files.Exists("progs.dat")) << argument;
    } else {
      // progs.dat appears only when the argument is that very name: naming another image does not
      // also write the default one.
      EXPECT_EQ(files.Exists("progs.dat"), argument == "progs.dat") << argument;
      EXPECT_EQ(run.exitCode, 0) << argument << run.output;
      EXPECT_TRUE(files.Exists(argument)) << argument;
      EXPECT_NE(run.output.find("Ecriture du fichier " + argument + " :\n"), std::string::npos)
          << argument;
    }
  }
}

TEST(TrevaDriver, NoSourcesStopsAfterTheCount) {
  platform::MemoryFileSystem files;
  files.AddFile("notes.txt", "x");
  files.AddFile("a.qcx", "x");
  files.AddFile("qc", "x");
  // Neither a name that merely contains or extends "qc" nor a .qc file in a subdirectory is
  // counted, so the count is 0 and no image is written.
  files.AddFile("sub/a.qc", kPrelude);  // not in the current directory
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Fichiers trouvés : 0\n");
  EXPECT_FALSE(files.Exists("progs.dat"));
}

TEST(TrevaDriver, WholeConsoleOutputOfASuccessfulRun) {
  platform::MemoryFileSystem files;
  auto run = CompileSource(files, kPrelude);
  EXPECT_EQ(run.exitCode, 0);
  // Each file name follows a carriage return and is right-aligned in 12 columns ("        a.qc" is
  // 8 spaces plus 4 characters). The block sizes are listed in the order 5, 1, 4, 2, 3, 6.
  EXPECT_EQ(run.output,
            "Fichiers trouvés : 1\n"
            "Première passe : analyse\n"
            "\r        a.qc\r"
            "Deuxième passe : compilation\n"
            "\r        a.qc\r"
            "Ecriture du fichier progs.dat :\n"
            "Bloc 5 :    0 ko\n"
            "Bloc 1 :    0 ko\n"
            "Bloc 4 :    0 ko  (1 fonctions)\n"
            "Bloc 2 :    0 ko\n"
            "Bloc 3 :    0 ko\n"
            "Bloc 6 :    0 ko\n"
            "Total  :    0 ko.\n");
  ASSERT_TRUE(files.Exists("progs.dat"));
  auto image = DecodeImage(files.Files().at("progs.dat"));
  EXPECT_EQ(image.header.version, 6);
}

// The six fragments compile only when joined in this order, so exit 0 also shows that tokens
// continue from one file into the next. Names are sorted by their original bytes ('!' < 'A' < 'B'
// < 'a', and '_' < 'b') but shown lowercased; a name longer than 12 characters is printed without
// padding.
TEST(TrevaDriver, SourcesAreTheQcEntriesInByteOrder) {
  platform::MemoryFileSystem files;
  files.AddFile("!A.QC", "CODESYS 1;");
  files.AddFile("A.QC", "VAR sysv : REAL;");
  files.AddFile("B.QC", "FUNCTION start;");
  files.AddFile("a_very_long_source_name.qc", "OBJDATA sysf : REAL;");
  files.AddFile("ab.qc", "VOID FUNCTION start();");
  files.AddFile("c.Qc", "{ }");
  files.AddFile("readme.txt", "not a source");
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.rfind("Fichiers trouvés : 6\nPremière passe : analyse\n"
                             "\r       !a.qc\r        a.qc\r        b.qc"
                             "\ra_very_long_source_name.qc\r       ab.qc\r        c.qc\r",
                             0),
            0u)
      << run.output;
}

// A directory listing that names every entry twice.
class DoublingFileSystem : public platform::MemoryFileSystem {
 public:
  // Appends a reversed copy of the base listing, so every name appears twice and the duplicates
  // are not next to each other. The base listing's error is returned unchanged.
  std::error_code List(std::vector<std::string>& names) override {
    std::error_code error = MemoryFileSystem::List(names);
    std::vector<std::string> once = names;
    names.insert(names.end(), once.rbegin(), once.rend());
    return error;
  }
};

// The count stays 2 and "later" has a single global record, so repeated listing entries are
// dropped before compiling.
TEST(TrevaDriver, EachSourceIsReadOnce) {
  DoublingFileSystem files;
  files.AddFile("a.qc", kPrelude);
  files.AddFile("b.qc", "VAR later : REAL;");
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.rfind("Fichiers trouvés : 2\n", 0), 0u);
  auto image = DecodeImage(files.Files().at("progs.dat"));
  int laterRecords = 0;
  for (const auto& record : image.globalDefs)
    if (record.nameOffset > 0 && image.Text(record.nameOffset) == "later") ++laterRecords;
  EXPECT_EQ(laterRecords, 1);
}

TEST(TrevaDriver, ErrorReportContinuesTheFileNameRow) {
  platform::MemoryFileSystem files;
  files.AddFile("test.qc", "CODESYS 1;\nFUNCTION x;\n");
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 1);
  // No newline comes after "test.qc": the report continues that row. Caret 9 is the space just
  // before "x", the token after FUNCTION.
  EXPECT_EQ(run.output, "Fichiers trouvés : 1\nPremière passe : analyse\n\r     test.qc" +
                            ErrorReport(2, "VAR attendu", "FUNCTION x;", 9));
  EXPECT_FALSE(files.Exists("progs.dat"));
}

TEST(TrevaDriver, ErrorReportsLineSourceAndCaret) {
  struct Case {
    std::string source;
    int64_t line;
    const char* message;
    const char* sourceLine;
    size_t caret;
  };
  const std::string prelude(kPrelude);
  // Worked carets: in "  FUNCTION   x;" the x is in column 14, so the caret goes to 13. When the
  // next token is on a later line, the caret goes to the end of the current line (19). An
  // unterminated string puts the caret at the end of the line (21).
  const Case cases[] = {
      // The caret stands under the last character before the next token.
      {"CODESYS 1;\n  FUNCTION   x;", 2, "VAR attendu", "  FUNCTION   x;", 13},
      {"CODESYS 1;\nFUNCTION // comment\nx;", 2, "VAR attendu", "FUNCTION // comment", 19},
      // Lexer errors: under the character before the one at fault.
      {"CODESYS 1;\n@", 2, "Caractère inconnu", "@", 1},
      {"CODESYS\t1;", 1, "Caractère inconnu", "CODESYS\t1;", 7},
      {prelude + "VAR s : STRING = \"abc", 6, "Fin de ligne avant fin de chaîne",
       "VAR s : STRING = \"abc", 21},
      // After the last file: line 0, the last line read, the caret at its end.
      {prelude + "REAL FUNCTION f();\n", 0, "Fin de fichier inattendue", "REAL FUNCTION f();", 18},
      {"", 0, "Erreur de lecture / fichier vide", "", 0},
      {"// only\n   \n", 2, "Erreur de lecture / fichier vide", "   ", 3},
      {"CODESYS 1;", 0, "VAR attendu", "CODESYS 1;", 10},
  };
  // Every case uses a fresh file system, and a failed compile must not leave an image.
  for (const Case& c : cases) {
    platform::MemoryFileSystem files;
    auto run = CompileSource(files, c.source);
    EXPECT_EQ(run.exitCode, 1) << c.source;
    EXPECT_TRUE(EndsWith(run.output, ErrorReport(c.line, c.message, c.sourceLine, c.caret)))
        << c.source << "\n----\n"
        << run.output;
    EXPECT_FALSE(files.Exists("progs.dat"));
  }
}

// Builds CRLF and lone-CR copies of the prelude from its LF form, one character at a time.
TEST(TrevaDriver, LineBreaksOfEveryKindCompileAlike) {
  std::string unix(kPrelude);
  std::string dos, mac;
  for (char c : unix) {
    dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    mac += c == '\n' ? '\r' : c;
  }
  std::vector<std::string> images;
  for (const std::string& source : {unix, dos, mac}) {
    platform::MemoryFileSystem files;
    auto run = CompileSource(files, source + "VAR x : REAL;\n@\n");
    EXPECT_TRUE(EndsWith(run.output, ErrorReport(7, "Caractère inconnu", "@", 0)));
    platform::MemoryFileSystem good;
    EXPECT_EQ(CompileSource(good, source).exitCode, 0);
    images.push_back(good.Files().at("progs.dat"));
  }
  // The three images must be byte for byte equal: the kind of line break leaves no trace in the
  // output.
  EXPECT_EQ(images[0], images[1]);
  EXPECT_EQ(images[0], images[2]);
}

TEST(TrevaDriver, DirectoryNamedLikeASourceIsCountedAndFailsToBeRead) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc", kPrelude);
  files.AddDirectory("OLD.QC");
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output.rfind("Fichiers trouvés : 2\n", 0), 0u);
  EXPECT_TRUE(EndsWith(
      run.output, "\r      old.qc" + ErrorReport(1, "Erreur de lecture / fichier vide", "", 0)))
      << run.output;
}

TEST(TrevaDriver, EmptySourceAfterAnotherShowsTheLastLineRead) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc", kPrelude);
  files.AddFile("b.qc", "");
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 1);
  // The report comes when b.qc has been opened and found empty: no line of b.qc was
  // read, so the line number is 0 and the buffer still holds the last line of a.qc,
  // with the read position at its end.
  EXPECT_EQ(
      run.output,
      "Fichiers trouvés : 2\nPremière passe : analyse\n"
      "\r        a.qc\r        b.qc" +
          ErrorReport(0, "Erreur de lecture / fichier vide", "VOID FUNCTION start(); { }", 26));
  EXPECT_FALSE(files.Exists("progs.dat"));
}

// The block sizes are still printed before the write fails, and the earlier progs.dat keeps its
// exact content.
TEST(TrevaDriver, FailedWriteKeepsTheEarlierImage) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc", kPrelude);
  files.AddFile("progs.dat", "EARLIER IMAGE");
  files.FailWritesTo("progs.dat");
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(EndsWith(run.output,
                       "Ecriture du fichier progs.dat :\n"
                       "Bloc 5 :    0 ko\nBloc 1 :    0 ko\nBloc 4 :    0 ko  (1 fonctions)\n"
                       "Bloc 2 :    0 ko\nBloc 3 :    0 ko\nBloc 6 :    0 ko\n"
                       "Total  :    0 ko.\n" +
                           std::string(kWriteError)))
      << run.output;
  EXPECT_EQ(files.Files().at("progs.dat"), "EARLIER IMAGE");
}

// Runs the compiler on the disk, in a fresh temporary directory made current.
class DiskRun : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX of the pattern in place. The source a.qc is written by relative
  // path after the directory change, so it lands in the new directory.
  void SetUp() override {
    char pattern[] = "/tmp/treva-driver-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    platform::DiskFileSystem files;
    ASSERT_TRUE(files.WriteFile("a.qc", kPrelude));
  }
  // The previous directory is restored before the temporary one is removed, so the process never
  // stays inside a deleted directory.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }
  // The compiler runs on a DiskFileSystem, whose relative paths resolve against the directory made
  // current in SetUp.
  testing_support::RunResult Run(const std::vector<std::string>& args) {
    platform::DiskFileSystem files;
    return testing_platform::RunInMemory(treva::RunTreva, files, args);
  }
  // Names in the directory other than the source.
  std::vector<std::string> OtherEntries() {
    std::vector<std::string> names;
    // Only names are compared; sorting makes the vector comparisons independent of the directory's
    // listing order.
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
      if (entry.path().filename() != "a.qc") names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

// Apart from the source, the directory must end up holding progs.dat and nothing else, so no other
// file such as a temporary one is left.
TEST_F(DiskRun, WritesTheImageAndNothingElse) {
  auto run = Run({});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(OtherEntries(), std::vector<std::string>{"progs.dat"});
  platform::DiskFileSystem files;
  auto image = DecodeImage(*files.ReadFile("progs.dat"));
  EXPECT_EQ(image.header.version, 6);
  EXPECT_EQ(image.header.blockOffset[5], 60);
}

// The image's parent directory does not exist, so the write fails after the block sizes and
// nothing new is created.
TEST_F(DiskRun, MissingDirectoryReportsTheFailure) {
  auto run = Run({"missing/progs.dat"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(EndsWith(run.output, "Total  :    0 ko.\n" + std::string(kWriteError)));
  EXPECT_TRUE(OtherEntries().empty());
}

// A directory cannot be replaced by the image file; the directory and the file inside it must come
// through unchanged.
TEST_F(DiskRun, FailedReplacementLeavesWhatWasThereAndNoTemporaryFile) {
  // An image path that is a directory cannot be replaced by a file.
  std::filesystem::create_directory(directory_ / "img");
  platform::DiskFileSystem files;
  ASSERT_TRUE(files.WriteFile("img/keep", "earlier"));
  auto run = Run({"img"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(EndsWith(run.output, std::string(kWriteError)));
  EXPECT_EQ(OtherEntries(), std::vector<std::string>{"img"});
  EXPECT_EQ(*files.ReadFile("img/keep"), "earlier");
}

// The earlier file is replaced in place: the new content decodes as version 6 and no second entry
// appears.
TEST_F(DiskRun, SuccessfulRunReplacesAnEarlierImage) {
  platform::DiskFileSystem files;
  ASSERT_TRUE(files.WriteFile("progs.dat", "EARLIER"));
  auto run = Run({});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(DecodeImage(*files.ReadFile("progs.dat")).header.version, 6);
  EXPECT_EQ(OtherEntries(), std::vector<std::string>{"progs.dat"});
}

}  // namespace

namespace {

// A file system that counts the reads of each file.
class CountingFileSystem : public platform::MemoryFileSystem {
 public:
  // Counts every Read per path before delegating, so tests can compare the reads map with the
  // number of reads they expect.
  std::error_code Read(const std::string& path, std::string& content) override {
    ++reads[path];
    return MemoryFileSystem::Read(path, content);
  }
  std::map<std::string, int> reads;
};

// Errors that only the second pass finds are reported from the text that the first pass
// read: the line number within the file, the line as read, the caret, whatever ends lines.
TEST(TrevaDriver, SecondPassErrorsReportTheLinesTheFirstPassRead) {
  struct Case {
    std::string body;  // b.qc, lines joined with "\n"
    int64_t line;
    const char* message;
    const char* sourceLine;
    size_t caret;
  };
  // The caret positions come from the line as the first pass read it. In the third case the last
  // line read is the trailing comment, so the line is 0 and the caret is at its end (11, its
  // length).
  const Case cases[] = {
      // Inside the lexer, after ".": under the last character of the name.
      {"VAR obj : OBJECT;\nREAL FUNCTION f();\n{\n  sysv = obj.zzz;\n}", 4,
       "Variable d'objet attendue", "  sysv = obj.zzz;", 16},
      // In the parser: under the last character before the next token.
      {"REAL FUNCTION f();\n{\n  sysv = 1 2;\n}", 3, "Symbole inattendu", "  sysv = 1 2;", 12},
      // After the last token of the last file: line 0 and the last line read, a comment.
      {"REAL FUNCTION f();\n{\n  sysv = 1;\n// trailing", 0, "Erreur dans l'expression",
       "// trailing", 11},
  };
  for (const Case& c : cases) {
    // Each case is rewritten with all three kinds of line break; the report must be identical for
    // each, and b.qc ends with one more break.
    for (const char* lineBreak : {"\n", "\r\n", "\r"}) {
      std::string body;
      for (char ch : c.body) body += ch == '\n' ? std::string(lineBreak) : std::string(1, ch);
      CountingFileSystem files;
      files.AddFile("a.qc", kPrelude);
      files.AddFile("b.qc", body + lineBreak);
      auto run = RunTrevaIn(files);
      EXPECT_EQ(run.exitCode, 1);
      // Both passes list both files before the report, so the error is found only in the second
      // pass and still shows the line text the first pass read.
      EXPECT_EQ(run.output,
                "Fichiers trouvés : 2\nPremière passe : analyse\n\r        a.qc\r        b.qc"
                "\rDeuxième passe : compilation\n\r        a.qc\r        b.qc" +
                    ErrorReport(c.line, c.message, c.sourceLine, c.caret))
          << testing::PrintToString(body);
      // Two passes, but a single read of each file: the second pass works from the text kept by
      // the first.
      EXPECT_EQ(files.reads, (std::map<std::string, int>{{"a.qc", 1}, {"b.qc", 1}}));
    }
  }
}

// Checks the same single read per file on a successful three-file compile.
TEST(TrevaDriver, BothPassesReadEachFileFromTheFileSystemOnce) {
  CountingFileSystem files;
  files.AddFile("a.qc", kPrelude);
  files.AddFile("b.qc", "REAL FUNCTION f(); { sysv = 2; }\n");
  files.AddFile("c.qc", "VAR later : REAL;\n");
  auto run = RunTrevaIn(files);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(files.reads, (std::map<std::string, int>{{"a.qc", 1}, {"b.qc", 1}, {"c.qc", 1}}));
}

}  // namespace
