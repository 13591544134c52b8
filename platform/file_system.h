// Files and the current directory, behind an interface so that whole program runs can
// work on real files or on files held in memory.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Names of every entry of the current directory, files and directories alike,
  // in no particular order ("." and ".." excluded).
  virtual std::vector<std::string> ListCurrentDirectory() = 0;

  // The whole content of a file, or nothing when it cannot be opened or read
  // (a missing file, a directory).
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;

  // Creates or replaces a file with exactly these bytes. False on any failure.
  virtual bool WriteFile(const std::string& path, std::string_view data) = 0;

  // Writes the bytes to a temporary file in the directory of path and renames it over
  // path only once every byte is written. On failure returns false, removes the
  // temporary file and leaves whatever was at path untouched.
  virtual bool ReplaceFileAtomically(const std::string& path, std::string_view data) = 0;

  // Whether two paths name the same existing file.
  virtual bool SameFile(const std::string& first, const std::string& second) = 0;
};

// The real file system; relative paths are taken from the process's current directory.
class DiskFileSystem : public FileSystem {
 public:
  std::vector<std::string> ListCurrentDirectory() override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  bool WriteFile(const std::string& path, std::string_view data) override;
  bool ReplaceFileAtomically(const std::string& path, std::string_view data) override;
  bool SameFile(const std::string& first, const std::string& second) override;
};

// Files held in memory, for tests. Paths are plain keys; the current directory lists
// every file and directory whose key holds no "/".
class MemoryFileSystem : public FileSystem {
 public:
  std::vector<std::string> ListCurrentDirectory() override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  bool WriteFile(const std::string& path, std::string_view data) override;
  bool ReplaceFileAtomically(const std::string& path, std::string_view data) override;
  // Paths are compared as keys, a leading "./" ignored.
  bool SameFile(const std::string& first, const std::string& second) override;

  void AddFile(const std::string& path, std::string_view data) { files_[path] = std::string(data); }
  void AddDirectory(const std::string& path) { directories_.insert(path); }
  // Paths for which every write fails (a full disk, a forbidden name).
  void FailWritesTo(const std::string& path) { failingPaths_.insert(path); }
  bool Exists(const std::string& path) const { return files_.count(path) != 0; }
  const std::map<std::string, std::string>& Files() const { return files_; }

 private:
  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::set<std::string> failingPaths_;
};

}  // namespace platform
