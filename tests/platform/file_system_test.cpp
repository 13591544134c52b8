/*
 * Checks the disk file system against a fresh temporary directory for each test, the in-memory
 * file system against the same expectations, and console output. DiskTest creates the directory in
 * SetUp and removes it in TearDown. Most disk tests count its entries at the end to show that a
 * replacement left no temporary file behind. ExpectSizes and ExpectSpareCapacity take the
 * FileSystem base class, so both implementations must agree. Tests that change process-wide state
 * (the umask, the working directory, the file size limit, the SIGXFSZ handler) restore it before
 * their assertions, so a failure cannot leak it into later tests.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "tests/testing_platform/memory_file_system.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed afterwards.
class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "platform-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place inside pattern's buffer, so pattern names the created
    // directory afterwards. A failed ASSERT here stops the test before dir is set.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  // remove_all also deletes whatever a failing test left inside the directory.
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  // Counts only the direct entries of dir, not entries in subdirectories.
  size_t EntryCount() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  fs::path dir;
  platform::DiskFileSystem files;
};

TEST_F(DiskTest, ReplacingKeepsThePermissionsOfTheFileReplaced) {
  ASSERT_TRUE(files.WriteFile(Path("image"), "old"));
  // Mode 0600 differs from what a freshly created file would normally get, so the check below
  // shows the mode was carried over to the replacement.
  fs::permissions(Path("image"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(files.ReplaceFile(Path("image"), "new"), std::error_code());
  EXPECT_EQ(Read("image"), "new");
  EXPECT_EQ(fs::status(Path("image")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left";
}

TEST_F(DiskTest, ANewFileFollowsTheUmask) {
  // With umask 027, a new file asked for with 0666 ends up 0666 & ~027 = 0640. The old umask is
  // restored before the ASSERT, because an ASSERT returns early.
  mode_t old = ::umask(027);
  // ReplaceFile returns an error_code that is false on success, so the negation gives true when it
  // worked.
  bool ok = !files.ReplaceFile(Path("image"), "bytes");
  ::umask(old);
  ASSERT_TRUE(ok);
  struct stat info {};
  ASSERT_EQ(::stat(Path("image").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(DiskTest, ReplacingKeepsPermissionsThatTheUmaskWouldTake) {
  ASSERT_TRUE(files.WriteFile(Path("image"), "old"));
  // All bits but the three execute bits gives 0666.
  fs::permissions(Path("image"), fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                    fs::perms::others_exec));
  // A new file under umask 077 would get 0600, so seeing 0666 afterwards shows the existing mode
  // was copied rather than filtered by the umask.
  mode_t old = ::umask(077);
  std::error_code error = files.ReplaceFile(Path("image"), "new");
  ::umask(old);
  ASSERT_EQ(error, std::error_code());
  struct stat info {};
  ASSERT_EQ(::stat(Path("image").c_str(), &info), 0);
  // Masking with 07777 instead of 0777 also checks that no setuid, setgid or sticky bit appeared.
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  EXPECT_EQ(Read("image"), "new");
}

TEST_F(DiskTest, ATemporaryFileRemovedUnwrittenLeavesNothing) {
  std::string temporary;
  ASSERT_EQ(files.CreateTemporary(Path("out"), temporary), std::error_code());
  EXPECT_EQ(fs::path(temporary).parent_path(), dir);
  // rfind with a start position of 0 is a prefix test: the name must begin with ".out.".
  EXPECT_EQ(fs::path(temporary).filename().string().rfind(".out.", 0), 0u);
  EXPECT_EQ(EntryCount(), 1u);
  files.Remove(temporary);
  EXPECT_EQ(EntryCount(), 0u);
  // The next one is written whole, and two in a row get different names.
  std::string first, second;
  ASSERT_EQ(files.CreateTemporary(Path("out"), first), std::error_code());
  ASSERT_EQ(files.CreateTemporary(Path("out"), second), std::error_code());
  EXPECT_NE(first, second);
  ASSERT_EQ(files.Overwrite(first, "abc"), std::error_code());
  ASSERT_EQ(files.Overwrite(second, "de"), std::error_code());
  // Renaming the second temporary over "out" publishes its bytes. The first temporary stays until
  // it is removed two lines below, leaving one entry.
  ASSERT_EQ(files.Rename(second, Path("out")), std::error_code());
  EXPECT_EQ(Read("out"), "de");
  files.Remove(first);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(DiskTest, AFailedReplacementLeavesNothingBehind) {
  // A missing parent directory fails with the system reason.
  EXPECT_EQ(files.ReplaceFile(Path("missing/image"), "bytes"),
            std::errc::no_such_file_or_directory);
  fs::create_directory(Path("taken"));
  EXPECT_EQ(files.ReplaceFile(Path("taken"), "bytes"), std::errc::is_a_directory);
  EXPECT_TRUE(fs::is_directory(Path("taken")));
  // The one entry left is "taken" itself; the failed attempt left no temporary file.
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(DiskTest, ReadingAndListing) {
  // An explicit length of 3 keeps the embedded NUL, so the read must return binary content whole.
  ASSERT_TRUE(files.WriteFile(Path("a.qc"), std::string("x\0y", 3)));
  fs::create_directory(Path("OLD.QC"));
  EXPECT_EQ(files.ReadFile(Path("a.qc")), std::string("x\0y", 3));
  EXPECT_FALSE(files.ReadFile(Path("OLD.QC")).has_value()) << "a directory cannot be read";
  EXPECT_FALSE(files.ReadFile(Path("none")).has_value());

  // ListCurrentDirectory lists the working directory, so the test switches into dir and switches
  // back before asserting. The names are sorted because listing order is unspecified. Directories
  // are listed too.
  fs::path previous = fs::current_path();
  fs::current_path(dir);
  std::vector<std::string> names = files.ListCurrentDirectory();
  fs::current_path(previous);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OLD.QC", "a.qc"}));
}

// The length of a file without reading it; a directory has none, a missing file is an
// error.
void ExpectSizes(platform::FileSystem& files, const std::string& file, const std::string& directory,
                 const std::string& missing) {
  // Starting at 99 shows that every call overwrites bytes, setting it to 0 for a directory and on
  // failure.
  uint64_t bytes = 99;
  EXPECT_EQ(files.SizeOf(file, bytes), std::error_code());
  EXPECT_EQ(bytes, 3u);
  EXPECT_EQ(files.SizeOf(directory, bytes), std::error_code());
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(files.SizeOf(missing, bytes), std::errc::no_such_file_or_directory);
  EXPECT_EQ(bytes, 0u);
}

TEST_F(DiskTest, SizeOfTellsTheLengthOfAFile) {
  ASSERT_TRUE(files.WriteFile(Path("a.qc"), std::string("x\0y", 3)));
  fs::create_directory(Path("OLD.QC"));
  ExpectSizes(files, Path("a.qc"), Path("OLD.QC"), Path("none"));
}

TEST(MemoryFiles, SizeOfTellsTheLengthOfAFileAndIsNoOperation) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc", std::string("x\0y", 3));
  files.AddDirectory("OLD.QC");
  ExpectSizes(files, "a.qc", "OLD.QC", "none");
  // Asking for a size records no operation in the memory file system's log.
  EXPECT_TRUE(files.Operations().empty());
}

// Pieces of a gather write, with empty ones among them, and their joined bytes.
struct Gather {
  // Owns the bytes that pieces view. pieces is filled only after storage is complete, so no later
  // push_back can move the strings it points into. A copy of a Gather would still view the
  // original's storage.
  std::vector<std::string> storage;
  std::vector<std::string_view> pieces;
  std::string joined;
};

Gather PiecesOfLengths(const std::vector<size_t>& lengths) {
  Gather gather;
  gather.storage.reserve(lengths.size());
  for (size_t length : lengths) {
    std::string piece(length, '\0');
    for (size_t i = 0; i < length; ++i)
      piece[i] = static_cast<char>('a' + (gather.storage.size() + i) % 26);
    gather.joined += piece;
    gather.storage.push_back(std::move(piece));
  }
  for (const std::string& piece : gather.storage) gather.pieces.push_back(piece);
  return gather;
}

TEST_F(DiskTest, AGatherWriteWritesThePiecesInOrder) {
  // More pieces than one system call takes, then a few large ones.
  std::vector<size_t> many(3000);
  // Lengths cycle 0 to 4, so every fifth piece is empty.
  for (size_t i = 0; i < many.size(); ++i) many[i] = i % 5;
  // The cases are no pieces at all (an empty file), only empty pieces, a mix including a 1 MiB
  // piece (1 << 20 bytes), and the 3000 short ones.
  for (const std::vector<size_t>& lengths : {std::vector<size_t>{}, std::vector<size_t>{0, 0},
                                             std::vector<size_t>{60, 0, 3, 1 << 20, 4}, many}) {
    const Gather gather = PiecesOfLengths(lengths);
    ASSERT_EQ(files.ReplaceFile(Path("image"), gather.pieces), std::error_code());
    EXPECT_EQ(Read("image"), gather.joined) << lengths.size();
    EXPECT_EQ(EntryCount(), 1u);
  }
}

// With a limit on the size of files, the writing stops in the middle of a piece: the
// system writes what fits, and the next write fails. The replacement fails as a whole.
TEST_F(DiskTest, AGatherWriteThatFailsHalfwayReplacesNothing) {
  ASSERT_TRUE(files.WriteFile(Path("image"), "old"));
  // The pieces total 105064 bytes. Under a 50000-byte limit, the first two pieces (5060 bytes)
  // fit, and the cut falls 44940 bytes into the 100000-byte piece.
  const Gather gather = PiecesOfLengths({60, 5000, 100000, 4});
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit limited = previous;
  limited.rlim_cur = 50000;
  // By default, going over RLIMIT_FSIZE raises SIGXFSZ and ends the process. Ignoring the signal
  // makes the write fail with EFBIG instead, which is the file_too_large expected below. The
  // previous handler is kept so it can be put back.
  void (*handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::error_code error = files.ReplaceFile(Path("image"), gather.pieces);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, handler);
  EXPECT_EQ(error, std::errc::file_too_large);
  // The old content surviving shows that the partly written temporary never replaced the target.
  EXPECT_EQ(Read("image"), "old");
  EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left";
}

TEST(MemoryFiles, AGatherWriteJoinsThePiecesOrFailsWithItsWrite) {
  platform::MemoryFileSystem files;
  const Gather gather = PiecesOfLengths({60, 0, 7, 1000, 4});
  ASSERT_EQ(files.ReplaceFile("image", gather.pieces), std::error_code());
  EXPECT_EQ(files.Files().at("image"), gather.joined);
  // A replacement is an Open and a Close, an Open, one Write and a Close, then a Rename,
  // whatever the number of pieces; the fourth failing leaves the file as it was.
  const size_t done = files.Operations().size();
  // FailOperation counts operations from 1 over the whole log. done + 4 is therefore the fourth
  // operation of the next replacement (Open, Close, Open, Write), which is its Write. In the
  // zero-based log that is index done + 3, as the next check confirms.
  files.FailOperation(done + 4, std::make_error_code(std::errc::io_error));
  EXPECT_EQ(files.ReplaceFile("image", PiecesOfLengths({1, 2}).pieces), std::errc::io_error);
  EXPECT_EQ(files.Operations()[done + 3].kind, platform::FileOperation::Write);
  EXPECT_EQ(files.Files().at("image"), gather.joined);
  EXPECT_TRUE(files.TemporaryFiles().empty());
}

// Read leaves room to append kReadSpareCapacity bytes in place, whatever the length,
// around the sizes where the reading grows its buffer.
const size_t kReadLengths[] = {0, 1, 63, 64, 65, 4095, 4096, 65535, 65536, 65537, 200000};

void ExpectSpareCapacity(platform::FileSystem& files, const std::string& path,
                         const std::string& data) {
  // content starts non-empty, so Read must replace what is there rather than append to it.
  std::string content = "earlier content that Read replaces";
  ASSERT_EQ(files.Read(path, content), std::error_code()) << data.size();
  EXPECT_EQ(content, data);
  EXPECT_GE(content.capacity(), content.size() + platform::kReadSpareCapacity) << data.size();
  const char* before = content.data();
  // The data pointer staying put after appending kReadSpareCapacity bytes shows the capacity was
  // really usable without reallocating.
  content.append(platform::kReadSpareCapacity, '\0');
  EXPECT_EQ(content.data(), before) << "appending moved the content of " << data.size();
}

TEST_F(DiskTest, ReadLeavesSpareCapacityAfterTheContent) {
  for (size_t length : kReadLengths) {
    std::string data(length, 'q');
    // Setting every seventh byte to a letter varies the content, so a chunk read to the wrong
    // place would show.
    for (size_t i = 0; i < length; i += 7) data[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(files.WriteFile(Path("source"), data));
    ExpectSpareCapacity(files, Path("source"), data);
  }
  // A file whose length is not known beforehand is read to its end all the same.
  std::string content;
  ASSERT_EQ(files.Read("/proc/self/status", content), std::error_code());
  // The status file of the own process has a "Name:" line, so finding it shows the read reached
  // real content.
  EXPECT_NE(content.find("Name:"), std::string::npos);
  EXPECT_GE(content.capacity(), content.size() + platform::kReadSpareCapacity);
}

TEST(MemoryFiles, ReadLeavesSpareCapacityAfterTheContent) {
  platform::MemoryFileSystem files;
  for (size_t length : kReadLengths) {
    const std::string data(length, 'm');
    // Each pass expects content to equal the new data, so AddFile must replace the earlier
    // "source".
    files.AddFile("source", data);
    ExpectSpareCapacity(files, "source", data);
  }
}

TEST(MemoryFiles, WritesReadsAndFailures) {
  platform::MemoryFileSystem files;
  files.AddDirectory("OLD.QC");
  files.FailWritesTo("full");
  EXPECT_TRUE(files.WriteFile("a", "1"));
  EXPECT_FALSE(files.WriteFile("full", "1"));
  // Writing onto a directory's name fails, just as reading it does.
  EXPECT_FALSE(files.WriteFile("OLD.QC", "1"));
  EXPECT_FALSE(files.ReadFile("OLD.QC").has_value());
  EXPECT_EQ(files.ReadFile("a"), "1");
  // A file in a subdirectory is not a name of the current directory, so "sub/b" and "sub" are
  // absent from the listing.
  files.AddFile("sub/b", "2");
  std::vector<std::string> names = files.ListCurrentDirectory();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OLD.QC", "a"}));
}

TEST(ConsoleOutput, ClearingTheRowOnlyOnATerminal) {
  std::ostringstream terminal, pipe;
  // The second argument marks the stream as a terminal. Only then does ClearToEndOfRow emit the
  // ESC [ K sequence; the carriage return of MoveToColumnOne is written on both.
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
  // The second spelling goes through "." but names the same file, so only identity, not text, can
  // make them equal.
  EXPECT_TRUE(files.SameFile(Path("image"), (dir / "." / "image").string()));
  EXPECT_FALSE(files.SameFile(Path("image"), Path("other")));
  // A missing file is never the same as anything.
  EXPECT_FALSE(files.SameFile(Path("image"), Path("missing")));
}

TEST(MemoryFiles, SameFileIgnoresALeadingDotSlash) {
  platform::MemoryFileSystem files;
  files.AddFile("progs.dat", "x");
  EXPECT_TRUE(files.SameFile("progs.dat", "./progs.dat"));
  EXPECT_FALSE(files.SameFile("a.qc", "progs.dat"));
  // Even identical spellings are unequal when no such file exists.
  EXPECT_FALSE(files.SameFile("missing", "missing"));
}

}  // namespace

namespace {

TEST_F(DiskTest, FailuresCarryTheSystemReason) {
  fs::create_directory(Path("dir"));
  // The link points at a path that does not exist, so it dangles.
  fs::create_symlink("nowhere/file", Path("dangling"));
  std::string content;
  EXPECT_EQ(files.Read(Path("none"), content), std::errc::no_such_file_or_directory);
  EXPECT_EQ(files.Read(Path("dir"), content), std::errc::is_a_directory);
  EXPECT_EQ(files.Read(Path("dangling"), content), std::errc::no_such_file_or_directory);
  EXPECT_EQ(files.ReplaceFile(Path("missing/image"), "x"), std::errc::no_such_file_or_directory);
  // Replacing through a dangling link fails like a missing file does.
  EXPECT_EQ(files.ReplaceLinkedFile(Path("dangling"), "x"), std::errc::no_such_file_or_directory);
  // The two entries are "dir" and "dangling"; no temporary file remains.
  EXPECT_EQ(EntryCount(), 2u) << "no temporary file is left";
}

// Replacing an entry replaces a link by a regular file; the file it named is untouched.
TEST_F(DiskTest, ReplacingALinkNeverFollowsIt) {
  ASSERT_TRUE(files.WriteFile(Path("elsewhere"), "kept"));
  fs::create_symlink(Path("elsewhere"), Path("out.qc"));
  ASSERT_EQ(files.ReplaceFile(Path("out.qc"), "new"), std::error_code());
  EXPECT_FALSE(fs::is_symlink(Path("out.qc")));
  EXPECT_EQ(Read("out.qc"), "new");
  EXPECT_EQ(Read("elsewhere"), "kept");
  // The two entries are the replaced "out.qc" and the untouched "elsewhere".
  EXPECT_EQ(EntryCount(), 2u);
}

// Through links, the file finally named is replaced beside itself and every link stays;
// a relative link is taken from its own directory.
TEST_F(DiskTest, ReplacingThroughLinksKeepsThem) {
  fs::create_directory(Path("images"));
  ASSERT_TRUE(files.WriteFile(Path("images/progs.dat"), "old"));
  fs::permissions(Path("images/progs.dat"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(Path("game"));
  // This relative target is resolved from game/, not from dir, and reaches images/progs.dat.
  fs::create_symlink("../images/progs.dat", Path("game/second"));
  fs::create_symlink("game/second", Path("progs.dat"));
  ASSERT_EQ(files.ReplaceLinkedFile(Path("progs.dat"), "new"), std::error_code());
  EXPECT_TRUE(fs::is_symlink(Path("progs.dat")));
  EXPECT_TRUE(fs::is_symlink(Path("game/second")));
  EXPECT_EQ(Read("images/progs.dat"), "new");
  EXPECT_EQ(fs::status(Path("images/progs.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // A single entry in images shows the temporary written beside the final file is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "images"), fs::directory_iterator()), 1);

  std::string target;
  ASSERT_EQ(files.ResolveLinks(Path("progs.dat"), target), std::error_code());
  EXPECT_TRUE(fs::equivalent(target, Path("images/progs.dat")));
  // A path that is not a link, here one that does not even exist, resolves to itself without
  // error.
  EXPECT_EQ(files.ResolveLinks(Path("plain"), target), std::error_code());
  EXPECT_EQ(target, Path("plain"));
}

TEST_F(DiskTest, LinkLoopIsRefused) {
  fs::create_symlink("b", Path("a"));
  fs::create_symlink("a", Path("b"));
  // Two links naming each other fail with ELOOP, and the link is left in place.
  EXPECT_EQ(files.ReplaceLinkedFile(Path("a"), "x"), std::errc::too_many_symbolic_link_levels);
  EXPECT_TRUE(fs::is_symlink(Path("a")));
  EXPECT_EQ(EntryCount(), 2u);
}

TEST(MemoryFiles, TheNthOperationFailsWithTheChosenError) {
  platform::MemoryFileSystem files;
  files.AddFile("a", "1");
  const auto full = std::make_error_code(std::errc::no_space_on_device);
  // ReplaceFile is an Open and a Close (the temporary file), an Open, a Write and a Close
  // (its content), then a Rename.
  for (size_t n = 1; n <= 6; ++n) {
    // Adding the current log size makes n the n-th operation of the next call, so across the loop
    // each of the six fails in turn.
    files.FailOperation(n + files.Operations().size(), full);
    EXPECT_EQ(files.ReplaceFile("a", "2"), full) << n;
    EXPECT_EQ(files.Files().at("a"), "1") << n;
    // Exactly one file is left, so a failed step never leaves a stray file in the table.
    EXPECT_EQ(files.Files().size(), 1u) << n;
    EXPECT_TRUE(files.TemporaryFiles().empty()) << n;
  }
  // With n = 0 and an empty error, the next replacement is expected to complete all six
  // operations.
  files.FailOperation(0, {});
  const size_t done = files.Operations().size();
  EXPECT_EQ(files.ReplaceFile("a", "2"), std::error_code());
  EXPECT_EQ(files.Files().at("a"), "2");
  ASSERT_EQ(files.Operations().size(), done + 6);
  using platform::FileOperation;
  const FileOperation expected[] = {FileOperation::Open,  FileOperation::Close,
                                    FileOperation::Open,  FileOperation::Write,
                                    FileOperation::Close, FileOperation::Rename};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(files.Operations()[done + i].kind, expected[i]) << i;

  std::string content;
  // A read is an Open and then a Read, so + 2 fails the Read.
  files.FailOperation(files.Operations().size() + 2, std::make_error_code(std::errc::io_error));
  EXPECT_EQ(files.Read("a", content), std::errc::io_error);  // its Read
  // After the failed Read, content is left empty, not holding partial bytes.
  EXPECT_EQ(content, "");
  EXPECT_EQ(files.Read("none", content), std::errc::no_such_file_or_directory);
}

}  // namespace
