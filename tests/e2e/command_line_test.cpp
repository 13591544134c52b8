// What a user sees on the command line: usage lines, exit codes, a missing image, and where
// the image is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/sample_sources.h"
#include "tests/support/usage_arguments.h"

namespace e2e {
namespace {

// The expected usage line is compared byte for byte with standard output, trailing newline
// included, so the escaped bytes must match exactly what the program prints.
const char* const kTrevaUsage = "Syntaxe :  TREVA <chemin d'acc\xc3\xa8s\\progs.dat>\n";
const char* const kSolviUsage = "Syntaxe :  SOLVI <chemin d'acc\xc3\xa8s\\progs.dat>\n";

// One small source program shared by every test here, built once by testing_support::SmallProgram
// from the given body line.
const std::string kProgram = testing_support::SmallProgram("  x = x + 1;\n");

// The first arguments that ask for the usage line.
std::vector<std::string> UsageArguments() {
  // Keeps only the cases flagged as asking for usage, in the order of kUsageCases; the other
  // arguments are dropped.
  std::vector<std::string> arguments;
  for (const testing_support::UsageCase& c : testing_support::kUsageCases)
    if (c.usage) arguments.push_back(c.argument);
  return arguments;
}

// For each usage argument, only the usage line is printed and the exit code is 1; a directory
// still holding just a.qc shows that no image was written.
TEST(CommandLine, TrevaUsageLineExitsWithOneWithoutReadingSources) {
  for (const auto& argument : UsageArguments()) {
    TempDir dir;
    WriteFiles(dir.path(), {{"a.qc", kProgram}});
    ProcessResult run = RunTreva({argument}, dir.path());
    EXPECT_EQ(run.exitCode, 1) << argument;
    EXPECT_EQ(run.output, kTrevaUsage) << argument;
    EXPECT_EQ(ReadFiles(dir.path()).size(), 1u) << argument;
  }
}

// The same arguments give exit code 0 here, and the empty directory must stay empty.
TEST(CommandLine, SolviUsageLineExitsWithZero) {
  for (const auto& argument : UsageArguments()) {
    TempDir dir;
    ProcessResult run = RunSolvi({argument}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << argument;
    EXPECT_EQ(run.output, kSolviUsage) << argument;
    EXPECT_TRUE(ReadFiles(dir.path()).empty()) << argument;
  }
}

// notes.txt is not counted as a source, so zero files are reported, the exit code is 1 and no
// progs.dat appears.
TEST(CommandLine, TrevaWithoutSourcesReportsZeroFiles) {
  TempDir dir;
  WriteFiles(dir.path(), {{"notes.txt", "not a source"}});
  ProcessResult run = RunTreva({}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Fichiers trouv\xc3\xa9s : 0\n");
  EXPECT_FALSE(FileExists(dir / "progs.dat"));
}

// Without an argument the image is named progs.dat in the working directory; with a path argument
// it goes to that path.
TEST(CommandLine, TrevaWritesProgsDatByDefaultAndTheGivenPathOtherwise) {
  TempDir dir;
  WriteFiles(dir.path(), {{"A.QC", kProgram}});
  ProcessResult run = RunTreva({}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Ecriture du fichier progs.dat :\n"), std::string::npos);
  EXPECT_TRUE(FileExists(dir / "progs.dat"));

  // An absolute path begins with "/" but is longer than two characters: it is a path.
  TempDir elsewhere;
  std::string path = elsewhere / "image.dat";
  run = RunTreva({path}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Ecriture du fichier " + path + " :\n"), std::string::npos);
  // Both runs compile the same A.QC, so the two images must be identical.
  EXPECT_EQ(ReadFile(path), ReadFile(dir / "progs.dat"));
}

TEST(CommandLine, TrevaCannotWriteTheImage) {
  TempDir dir;
  WriteFiles(dir.path(), {{"a.qc", kProgram}});
  // The directories of this relative path do not exist under dir, so the write fails; the message
  // is searched for rather than compared, since other lines come before it.
  ProcessResult run = RunTreva({"missing/dir/progs.dat"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("Erreur d'\xc3\xa9"
                            "criture ! Nom de fichier invalide ou disque plein\n"),
            std::string::npos)
      << run.output;
  // Only a.qc remains, so the failed write left no file behind.
  EXPECT_EQ(ReadFiles(dir.path()).size(), 1u);
}

TEST(CommandLine, TrevaLeavesAnEarlierImageAloneOnASourceError) {
  TempDir dir;
  WriteFiles(dir.path(), {{"a.qc", kProgram}, {"progs.dat", "earlier image"}});
  // b.qc has an assignment with no right-hand side, so compilation fails before anything is
  // written and the earlier progs.dat keeps its text.
  WriteFiles(dir.path(), {{"b.qc", "VOID FUNCTION g(); { x = ; }\n"}});
  ProcessResult run = RunTreva({}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ReadFile(dir / "progs.dat"), "earlier image");
}

TEST(CommandLine, SolviReportsAMissingImage) {
  TempDir dir;
  ProcessResult run = RunSolvi({}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  // The message names the image exactly as given, progs.dat when there is no argument.
  EXPECT_EQ(run.output, "progs.dat non trouv\xc3\xa9.\n");

  run = RunSolvi({"other.dat"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "other.dat non trouv\xc3\xa9.\n");

  // Shorter than the 60-byte header: not an image either.
  WriteFiles(dir.path(), {{"short.dat", std::string(59, '\0')}});
  run = RunSolvi({"short.dat"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "short.dat non trouv\xc3\xa9.\n");
  // The directory still holds only short.dat, so nothing was written for a rejected image.
  EXPECT_EQ(ReadFiles(dir.path()).size(), 1u);
}

TEST(CommandLine, SolviReadsProgsDatByDefault) {
  TempDir dir;
  WriteFiles(dir.path(), {{"a.qc", kProgram}});
  // ASSERT stops the test here, since every later step needs the compiled progs.dat.
  ASSERT_EQ(RunTreva({}, dir.path()).exitCode, 0);
  TempDir out;
  WriteFiles(out.path(), {{"progs.dat", ReadFile(dir / "progs.dat")}});
  ProcessResult run = RunSolvi({}, out.path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(FileExists(out / "a.qc"));
  EXPECT_TRUE(FileExists(out / "!DATASYS.QC"));
}

}  // namespace
}  // namespace e2e
