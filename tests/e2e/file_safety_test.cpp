// Careless everyday use loses nothing: the image never replaces a source, links are kept
// and never followed out of the directory, and every file failure says why on standard
// error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/e2e_support.h"
#include "tests/support/sample_sources.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = testing_support::SmallProgram("  x = x + 1;\n");

// Every entry of a directory, links and directories included.
std::vector<std::string> Entries(const std::string& dir) {
  // Names are sorted because directory_iterator gives entries in no fixed order, and the listings
  // compared below depend on that order. The iterator does not recurse and leaves out "." and
  // "..", so any stray file left next to an output shows up as an extra name.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The image that a plain compilation of kProgram gives.
std::string PlainImage() {
  // The reference image is compiled in its own fresh directory, with no links or leftovers around
  // it. EXPECT_EQ is used here rather than ASSERT_EQ because gtest's ASSERT macros only work in
  // functions returning void.
  TempDir dir;
  WriteFiles(dir.path(), {{"a.qc", kProgram}});
  EXPECT_EQ(RunTreva({}, dir.path()).exitCode, 0);
  return ReadFile(dir / "progs.dat");
}

// Exit code 1, plus a directory that still holds only the unchanged source, shows the refusal
// comes before anything is written. The file count is printed first, so the sources are found
// before the output path is checked.
TEST(FileSafety, ImageNamedLikeTheSourceIsRefused) {
  TempDir dir;
  WriteFiles(dir.path(), {{"1.qc", kProgram}});
  ProcessResult run = RunTreva({"1.qc"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output,
            "Fichiers trouv\xc3\xa9s : 1\nChemin de l'image refus\xc3\xa9 : \"1.qc\" est un "
            "fichier source (.qc), qui ne sera pas remplac\xc3\xa9\n");
  EXPECT_EQ(ReadFiles(dir.path()), (FileMap{{"1.qc", kProgram}}));
}

TEST(FileSafety, ImagePathThatIsASourceUnderAnotherNameIsRefused) {
  TempDir dir;
  WriteFiles(dir.path(), {{"a.qc", kProgram}});
  // A hard link makes hard.dat the very same file as a.qc, under a name without the .qc suffix.
  // Only a check of file identity, not of the name, catches it, and the message names the source
  // it matched.
  ASSERT_EQ(::link((dir / "a.qc").c_str(), (dir / "hard.dat").c_str()), 0);
  // The link target is relative to the link's own directory. Its message speaks of a .qc source,
  // unlike the hard link's message, so it is the name the link points to that is checked.
  fs::create_symlink("a.qc", dir / "soft.dat");
  ProcessResult run = RunTreva({"hard.dat"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("\"hard.dat\" est le fichier source \"a.qc\", qui ne sera pas"),
            std::string::npos)
      << run.output;
  run = RunTreva({"soft.dat"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("\"soft.dat\" est un fichier source (.qc)"), std::string::npos)
      << run.output;
  // The source bytes are unchanged, soft.dat is still a link and no new entry appeared, so neither
  // refusal left a partial image behind.
  EXPECT_EQ(ReadFile(dir / "a.qc"), kProgram);
  EXPECT_TRUE(fs::is_symlink(dir / "soft.dat"));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.qc", "hard.dat", "soft.dat"}));
}

TEST(FileSafety, ImageWrittenThroughALinkKeepsTheLink) {
  TempDir dir;
  fs::create_directories(dir / "game/src");
  fs::create_directories(dir / "images");
  WriteFiles(dir / "game/src", {{"a.qc", kProgram}});
  WriteFiles(dir / "images", {{"progs.dat", "earlier image"}});
  // The target climbs two levels from game/src to reach images/progs.dat.
  fs::create_symlink("../../images/progs.dat", dir / "game/src/progs.dat");
  ProcessResult run = RunTreva({}, dir / "game/src");
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  // The compiler writes through the link. The link stays a link, its target now holds the bytes of
  // a plain compilation, and neither directory gains a temporary file.
  EXPECT_TRUE(fs::is_symlink(dir / "game/src/progs.dat"));
  EXPECT_EQ(ReadFile(dir / "images/progs.dat"), PlainImage());
  EXPECT_EQ(Entries(dir / "images"), (std::vector<std::string>{"progs.dat"}));
  EXPECT_EQ(Entries(dir / "game/src"), (std::vector<std::string>{"a.qc", "progs.dat"}));
}

// An output name that is a link into another directory is replaced by the decompiled file;
// what the link named is untouched.
TEST(FileSafety, SolviReplacesLinksWithoutFollowingThem) {
  TempDir dir;
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "elsewhere");
  WriteFiles(dir / "elsewhere", {{"file", "not to be touched"}});
  WriteFiles(dir / "out", {{"progs.dat", PlainImage()}});
  for (const char* name : {"a.qc", "!DATASYS.QC", "!GLOBALS.QC", "!OBJDATA.QC"})
    fs::create_symlink("../elsewhere/file", dir / ("out/" + std::string(name)));
  ProcessResult run = RunSolvi({}, dir / "out");
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  // Replacing a link counts as no failure, so standard error stays empty.
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(ReadFile(dir / "elsewhere/file"), "not to be touched");
  for (const char* name : {"a.qc", "!DATASYS.QC", "!GLOBALS.QC", "!OBJDATA.QC"}) {
    EXPECT_FALSE(fs::is_symlink(dir / ("out/" + std::string(name)))) << name;
    EXPECT_NE(ReadFile(dir / ("out/" + std::string(name))), "not to be touched") << name;
  }
  EXPECT_EQ(Entries(dir / "out"), (std::vector<std::string>{"!DATASYS.QC", "!GLOBALS.QC",
                                                            "!OBJDATA.QC", "a.qc", "progs.dat"}));
  EXPECT_EQ(Entries(dir / "elsewhere"), (std::vector<std::string>{"file"}));
}

// The warning shows that 1_ai_backup.qc was read before ai.qc ('1' sorts before 'a'). Its think is
// therefore the one compiled, and the run still succeeds.
TEST(FileSafety, BackupCopyReadFirstIsReported) {
  TempDir dir;
  WriteFiles(dir.path(), {{"0_system.qc", std::string(testing_support::kSmallSystemSection) +
                                              "VOID FUNCTION f(); { }\n"},
                          {"1_ai_backup.qc", "VOID FUNCTION think(); { x = 1; }\n"},
                          {"ai.qc", "VOID FUNCTION think(); { x = 2; }\n"}});
  ProcessResult run = RunTreva({}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The literal is broken after an escape whenever the next letter is a hex digit. A hex escape
  // runs on through every hex digit that follows it, so "\xc3\xa9finition" would read "\xa9f" as
  // one escape.
  EXPECT_EQ(run.errors,
            "ai.qc:1:19: attention : Deuxi\xc3\xa8me d\xc3\xa9"
            "finition de la fonction \"think\" "
            "ignor\xc3\xa9"
            "e ; la premi\xc3\xa8re, seule compil\xc3\xa9"
            "e, est en "
            "1_ai_backup.qc:1:19\n");
}

// Each failure gives the path and the system's reason on standard error; the console keeps
// its own message.
TEST(FileSafety, FailuresSayWhy) {
  TempDir dir;
  WriteFiles(dir.path(), {{"a.qc", kProgram}});
  fs::create_directories(dir / "folder");
  // The console's fixed message for any write failure; it must end the output in both cases below.
  const std::string written =
      "Erreur d'\xc3\xa9"
      "criture ! Nom de fichier invalide ou disque plein\n";
  struct Case {
    std::string path;
    std::string reason;
  };
  for (const Case& c :
       {Case{"sous/progs.dat", "No such file or directory"}, Case{"folder", "Is a directory"}}) {
    ProcessResult run = RunTreva({c.path}, dir.path());
    EXPECT_EQ(run.exitCode, 1) << c.path;
    EXPECT_GE(run.output.size(), written.size());
    EXPECT_EQ(run.output.substr(run.output.size() - written.size()), written) << c.path;
    EXPECT_EQ(run.errors, "treva: " + c.path + ": " + c.reason + "\n") << c.path;
  }

  // A dangling link among the sources.
  fs::create_symlink("gone.txt", dir / "b.qc");
  // The dangling link b.qc is still taken as a source. Opening it fails with the system's reason,
  // then a compile error at 1:1 reports the file as unreadable or empty, and the run exits with 1.
  ProcessResult run = RunTreva({}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "treva: b.qc: No such file or directory\n"
            "b.qc:1:1: erreur : Erreur de lecture / fichier vide\n");

  run = RunSolvi({"missing/progs.dat"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "missing/progs.dat non trouv\xc3\xa9.\n");
  EXPECT_EQ(run.errors, "solvi: missing/progs.dat: No such file or directory\n");

  // Fifty-nine zero bytes, one short of the 60 the header counts, so the image is refused on its
  // length, and the message gives both sizes.
  WriteFiles(dir.path(), {{"short.dat", std::string(59, '\0')}});
  run = RunSolvi({"short.dat"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "solvi: short.dat: image trop courte (59 octets, l'en-t\xc3\xaate en compte 60)\n");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.qc", "b.qc", "folder", "short.dat"}));
}

// A decompiled file whose name is taken by a directory cannot be written: the reason is
// given and nothing is left behind.
TEST(FileSafety, SolviOutputNameTakenByADirectory) {
  TempDir dir;
  WriteFiles(dir.path(), {{"progs.dat", PlainImage()}});
  fs::create_directories(dir / "!GLOBALS.QC");
  ProcessResult run = RunSolvi({}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("Erreur d'\xc3\xa9"
                            "criture du fichier !GLOBALS.QC\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.errors, "solvi: !GLOBALS.QC: Is a directory\n");
  // The files written before the failing one stay, !OBJDATA.QC is never created, and no temporary
  // file is left beside them.
  EXPECT_EQ(Entries(dir.path()),
            (std::vector<std::string>{"!DATASYS.QC", "!GLOBALS.QC", "a.qc", "progs.dat"}));
}

}  // namespace
}  // namespace e2e
