// Files held in memory, for tests: whole program runs on in-memory files, with failures
// chosen by the test (a path whose writes fail, or the n-th operation failing).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// The operations that a run does on files, each of which can be made to fail.
enum class FileOperation { Open, Read, Write, Rename, Close };

// Paths are plain keys; the current directory lists every file and directory whose key
// holds no "/". Symbolic links do not exist here.
class MemoryFileSystem : public FileSystem {
 public:
  // Listing the directory is an Open; reading a file is an Open, a Read and a Close;
  // creating a temporary file an Open and a Close; overwriting a file an Open, a Write and
  // a Close; a rename a Rename.
  std::error_code List(std::vector<std::string>& names) override;
  std::error_code Read(const std::string& path, std::string& content) override;
  // Not an operation: it never fails but for a missing file.
  std::error_code SizeOf(const std::string& path, uint64_t& bytes) override;
  std::error_code CreateTemporary(const std::string& path, std::string& temporary) override;
  using FileSystem::Overwrite;
  std::error_code Overwrite(const std::string& path,
                            std::span<const std::string_view> pieces) override;
  std::error_code Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override {
    files_.erase(path);
    temporaries_.erase(path);
  }
  std::error_code ResolveLinks(const std::string& path, std::string& target) override {
    target = path;
    return {};
  }
  // Paths are compared as keys, a leading "./" ignored.
  bool SameFile(const std::string& first, const std::string& second) override;

  void AddFile(const std::string& path, std::string_view data) { files_[path] = std::string(data); }
  void AddDirectory(const std::string& path) { directories_.insert(path); }
  // Paths whose replacement fails with "No space left on device" (a full disk) when its
  // temporary file is created.
  void FailWritesTo(const std::string& path) { failingPaths_.insert(path); }
  bool Exists(const std::string& path) const { return files_.count(path) != 0; }
  const std::map<std::string, std::string>& Files() const { return files_; }
  // Temporary files created and neither renamed nor removed since.
  const std::set<std::string>& TemporaryFiles() const { return temporaries_; }

  // One operation done, with the path it was done on.
  struct Operation {
    FileOperation kind;
    std::string path;
  };
  // Every operation done so far, in order; the first is number 1.
  const std::vector<Operation>& Operations() const { return operations_; }
  // Makes operation number n (counted as in Operations) fail with error; n = 0 makes none
  // fail.
  void FailOperation(size_t n, std::error_code error) {
    failAt_ = n;
    failure_ = error;
  }

 private:
  // Records an operation and returns the error it is to fail with, if any.
  std::error_code Do(FileOperation kind, const std::string& path);

  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::set<std::string> failingPaths_;
  std::set<std::string> temporaries_;
  std::vector<Operation> operations_;
  size_t failAt_ = 0;
  std::error_code failure_;
  size_t temporaryCount_ = 0;
};

}  // namespace platform
