#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/console.h"
#include "platform/memory_file_system.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed afterwards.
class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "platform-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  size_t EntryCount() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  fs::path dir;
  platform::DiskFileSystem files;
};

TEST_F(DiskTest, ReplacingKeepsThePermissionsOfTheFileReplaced) {
  ASSERT_TRUE(files.WriteFile(Path("image"), "old"));
  fs::permissions(Path("image"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(files.ReplaceFile(Path("image"), "new"), std::error_code());
  EXPECT_EQ(Read("image"), "new");
  EXPECT_EQ(fs::status(Path("image")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left";
}

TEST_F(DiskTest, ANewFileFollowsTheUmask) {
  mode_t old = ::umask(027);
  bool ok = !files.ReplaceFile(Path("image"), "bytes");
  ::umask(old);
  ASSERT_TRUE(ok);
  struct stat info {};
  ASSERT_EQ(::stat(Path("image").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(DiskTest, AFailedReplacementLeavesNothingBehind) {
  EXPECT_EQ(files.ReplaceFile(Path("missing/image"), "bytes"),
            std::errc::no_such_file_or_directory);
  fs::create_directory(Path("taken"));
  EXPECT_EQ(files.ReplaceFile(Path("taken"), "bytes"), std::errc::is_a_directory);
  EXPECT_TRUE(fs::is_directory(Path("taken")));
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(DiskTest, ReadingAndListing) {
  ASSERT_TRUE(files.WriteFile(Path("a.qc"), std::string("x\0y", 3)));
  fs::create_directory(Path("OLD.QC"));
  EXPECT_EQ(files.ReadFile(Path("a.qc")), std::string("x\0y", 3));
  EXPECT_FALSE(files.ReadFile(Path("OLD.QC")).has_value()) << "a directory cannot be read";
  EXPECT_FALSE(files.ReadFile(Path("none")).has_value());

  fs::path previous = fs::current_path();
  fs::current_path(dir);
  std::vector<std::string> names = files.ListCurrentDirectory();
  fs::current_path(previous);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OLD.QC", "a.qc"}));
}

TEST(MemoryFiles, WritesReadsAndFailures) {
  platform::MemoryFileSystem files;
  files.AddDirectory("OLD.QC");
  files.FailWritesTo("full");
  EXPECT_TRUE(files.WriteFile("a", "1"));
  EXPECT_FALSE(files.WriteFile("full", "1"));
  EXPECT_FALSE(files.WriteFile("OLD.QC", "1"));
  EXPECT_FALSE(files.ReadFile("OLD.QC").has_value());
  EXPECT_EQ(files.ReadFile("a"), "1");
  files.AddFile("sub/b", "2");
  std::vector<std::string> names = files.ListCurrentDirectory();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OLD.QC", "a"}));
}

TEST(ConsoleOutput, ClearingTheRowOnlyOnATerminal) {
  std::ostringstream terminal, pipe;
  platform::Console onTerminal(terminal, true), onPipe(pipe, false);
  for (platform::Console* console : {&onTerminal, &onPipe}) {
    console->Write("abc");
    console->MoveToColumnOne();
    console->ClearToEndOfRow();
    console->WriteLine("d");
  }
  EXPECT_EQ(terminal.str(), "abc\r\x1b[Kd\n");
  EXPECT_EQ(pipe.str(), "abc\rd\n");
}

}  // namespace

namespace {

TEST_F(DiskTest, SameFileComparesIdentityNotSpelling) {
  ASSERT_TRUE(files.WriteFile(Path("image"), "x"));
  ASSERT_TRUE(files.WriteFile(Path("other"), "x"));
  EXPECT_TRUE(files.SameFile(Path("image"), (dir / "." / "image").string()));
  EXPECT_FALSE(files.SameFile(Path("image"), Path("other")));
  EXPECT_FALSE(files.SameFile(Path("image"), Path("missing")));
}

TEST(MemoryFiles, SameFileIgnoresALeadingDotSlash) {
  platform::MemoryFileSystem files;
  files.AddFile("progs.dat", "x");
  EXPECT_TRUE(files.SameFile("progs.dat", "./progs.dat"));
  EXPECT_FALSE(files.SameFile("a.qc", "progs.dat"));
  EXPECT_FALSE(files.SameFile("missing", "missing"));
}

}  // namespace
