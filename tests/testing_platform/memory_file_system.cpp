/*
 * Implements the in-memory file system's operations. Every counted step goes through Do, which
 * logs it and returns the failure set by FailOperation once the log reaches that count. Each
 * method stops at its first failing step, so a failure at Open also skips the later Read or Close.
 * Files live in a path-keyed map and directories in a set. Temporaries stay listed until they are
 * renamed or removed.
 */
#include "tests/testing_platform/memory_file_system.h"

namespace platform {

std::error_code MemoryFileSystem::Do(FileOperation kind, const std::string& path) {
  operations_.push_back(Operation{kind, path});
  // The count is checked after the push, so n counts from 1 and n = 0 never matches. Only that one
  // operation fails; later ones succeed.
  if (operations_.size() == failAt_) return failure_;
  return {};
}

std::error_code MemoryFileSystem::List(std::vector<std::string>& names) {
  names.clear();
  if (std::error_code error = Do(FileOperation::Open, ".")) return error;
  // Files come before directories, each group in key order.
  for (const auto& [path, content] : files_)
    if (path.find('/') == std::string::npos) names.push_back(path);
  for (const auto& path : directories_)
    if (path.find('/') == std::string::npos) names.push_back(path);
  return {};
}

std::error_code MemoryFileSystem::Read(const std::string& path, std::string& content) {
  content.clear();
  if (std::error_code error = Do(FileOperation::Open, path)) return error;
  // Directory and missing-file errors come after the Open is logged but before any Read.
  if (directories_.count(path)) return std::make_error_code(std::errc::is_a_directory);
  auto it = files_.find(path);
  if (it == files_.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (std::error_code error = Do(FileOperation::Read, path)) return error;
  content.reserve(it->second.size() + kReadSpareCapacity);
  content.assign(it->second);
  // A failing Close discards what was read, so an error never comes with content.
  if (std::error_code error = Do(FileOperation::Close, path)) {
    content.clear();
    return error;
  }
  return {};
}

std::error_code MemoryFileSystem::SizeOf(const std::string& path, uint64_t& bytes) {
  bytes = 0;
  auto it = files_.find(path);
  if (it != files_.end())
    bytes = it->second.size();
  else if (!directories_.count(path))
    return std::make_error_code(std::errc::no_such_file_or_directory);
  return {};
}

std::error_code MemoryFileSystem::CreateTemporary(const std::string& path, std::string& temporary) {
  // The counter advances before use, and even when creation then fails, so the first suffix is
  // ".tmp1".
  std::string name = TemporaryNameFor(path, ".tmp" + std::to_string(++temporaryCount_));
  if (std::error_code error = Do(FileOperation::Open, name)) return error;
  // The full-disk failure is keyed on the target path, not on the temporary name.
  if (failingPaths_.count(path)) return std::make_error_code(std::errc::no_space_on_device);
  files_[name];
  if (std::error_code error = Do(FileOperation::Close, name)) {
    // Removes the empty file again, so a failed creation leaves no temporary behind.
    files_.erase(name);
    return error;
  }
  temporaries_.insert(name);
  temporary = name;
  return {};
}

std::error_code MemoryFileSystem::Overwrite(const std::string& path,
                                            std::span<const std::string_view> pieces) {
  if (std::error_code error = Do(FileOperation::Open, path)) return error;
  auto it = files_.find(path);
  if (it == files_.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
  // The file is truncated before the Write step, so a failing Write leaves it empty.
  it->second.clear();
  std::error_code error = Do(FileOperation::Write, path);
  if (!error)
    for (std::string_view piece : pieces) it->second.append(piece);
  // Close is logged even after a failed Write, and the Write error takes precedence over a Close
  // error.
  if (std::error_code closing = Do(FileOperation::Close, path); closing && !error) error = closing;
  return error;
}

std::error_code MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  // The step is logged under the destination path; an existing file there is replaced.
  if (std::error_code error = Do(FileOperation::Rename, to)) return error;
  auto it = files_.find(from);
  if (it == files_.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (directories_.count(to)) return std::make_error_code(std::errc::is_a_directory);
  std::string content = std::move(it->second);
  files_.erase(it);
  temporaries_.erase(from);
  files_[to] = std::move(content);
  return {};
}

bool MemoryFileSystem::SameFile(const std::string& first, const std::string& second) {
  auto key = [](const std::string& path) {
    // Strips one leading "./". The first path must exist as a file, so a directory is never the
    // same file as anything.
    return path.rfind("./", 0) == 0 ? path.substr(2) : path;
  };
  return Exists(key(first)) && key(first) == key(second);
}

}  // namespace platform
