#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>

namespace platform {
namespace {

// Symbolic links followed before a path counts as a loop.
constexpr int kMaxLinks = 40;
// Bytes of a path's name kept in the name of its temporary file.
constexpr size_t kTemporaryNameStem = 200;

std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

// Writes the pieces in order with as few calls as the system allows, going on after a
// short write from the first byte not yet written.
std::error_code WriteAll(int fd, std::span<const std::string_view> pieces) {
  std::vector<iovec> vectors;
  vectors.reserve(pieces.size());
  for (std::string_view piece : pieces)
    if (!piece.empty()) vectors.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
  size_t first = 0;
  while (first < vectors.size()) {
    const int count = static_cast<int>(std::min<size_t>(vectors.size() - first, IOV_MAX));
    ssize_t n = ::writev(fd, vectors.data() + first, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    for (auto done = static_cast<size_t>(n); done > 0;) {
      iovec& vector = vectors[first];
      const size_t taken = std::min(done, vector.iov_len);
      vector.iov_base = static_cast<char*>(vector.iov_base) + taken;
      vector.iov_len -= taken;
      done -= taken;
      if (vector.iov_len == 0) ++first;
    }
  }
  return {};
}

// Letters of the unique part of a temporary file's name.
constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names tried before the creation of a temporary file gives up.
constexpr int kTemporaryAttempts = 1000;

// A step of the generator of temporary names (splitmix64).
uint64_t NextName(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string TemporaryNameFor(const std::string& path, std::string_view suffix) {
  std::string directory = DirectoryOf(path);
  std::string name = "." + NameOf(path).substr(0, kTemporaryNameStem) + std::string(suffix);
  if (path.find('/') == std::string::npos) return name;
  return directory == "/" ? "/" + name : directory + "/" + name;
}

std::error_code FileSystem::ReplaceFile(const std::string& path,
                                        std::span<const std::string_view> pieces) {
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::string temporary;
  if (std::error_code error = CreateTemporary(path, temporary)) return error;
  std::error_code error = Overwrite(temporary, pieces);
  if (!error) error = Rename(temporary, path);
  if (error) Remove(temporary);
  return error;
}

std::error_code FileSystem::ReplaceLinkedFile(const std::string& path,
                                              std::span<const std::string_view> pieces) {
  std::string target;
  if (std::error_code error = ResolveLinks(path, target)) return error;
  return ReplaceFile(target, pieces);
}

std::vector<std::string> FileSystem::ListCurrentDirectory() {
  std::vector<std::string> names;
  if (List(names)) names.clear();
  return names;
}

std::optional<std::string> FileSystem::ReadFile(const std::string& path) {
  std::string content;
  if (Read(path, content)) return std::nullopt;
  return content;
}

std::error_code DiskFileSystem::List(std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return LastError();
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
    errno = 0;
  }
  std::error_code error = errno != 0 ? LastError() : std::error_code();
  ::closedir(dir);
  return error;
}

std::error_code DiskFileSystem::Read(const std::string& path, std::string& content) {
  content.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastError();
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    std::error_code error =
        S_ISDIR(info.st_mode) ? std::make_error_code(std::errc::is_a_directory) : LastError();
    ::close(fd);
    return error;
  }
  // Read straight into the content, sized from the file's length (plus one byte, so that
  // the end is seen without growing it) and the spare capacity, and grown if the file turns
  // out longer; the spare bytes at the end are never read into.
  constexpr size_t kStep = 65536;
  size_t size = 0;
  content.resize(
      (S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : kStep) +
      kReadSpareCapacity);
  for (;;) {
    if (size + kReadSpareCapacity == content.size())
      content.resize(size + std::max(size, kStep) + kReadSpareCapacity);
    ssize_t n = ::read(fd, content.data() + size, content.size() - kReadSpareCapacity - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::error_code error = LastError();
      ::close(fd);
      content.clear();
      return error;
    }
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  content.resize(size);
  if (::close(fd) != 0) {
    content.clear();
    return LastError();
  }
  return {};
}

std::error_code DiskFileSystem::SizeOf(const std::string& path, uint64_t& bytes) {
  bytes = 0;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return LastError();
  if (S_ISREG(info.st_mode)) bytes = static_cast<uint64_t>(info.st_size);
  return {};
}

DiskFileSystem::~DiskFileSystem() {
  CloseTemporary();
}

void DiskFileSystem::CloseTemporary() {
  if (temporaryFd_ >= 0) ::close(temporaryFd_);
  temporaryFd_ = -1;
  temporaryPath_.clear();
}

// The file is created with its final permissions: a new file gets 0666 less the umask, as
// any file created there would, and one replacing a regular file gets that file's mode,
// set again when the umask took bits from it. It stays open for the Overwrite that follows.
std::error_code DiskFileSystem::CreateTemporary(const std::string& path, std::string& temporary) {
  CloseTemporary();
  struct stat replaced {};
  const bool replacesFile = ::lstat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  const mode_t mode = replacesFile ? replaced.st_mode & 07777 : 0666;
  if (nameState_ == 0) nameState_ = (uint64_t{std::random_device{}()} << 32) ^ uint64_t(::getpid());
  std::string name = TemporaryNameFor(path, ".XXXXXX");
  const size_t unique = name.size() - 6;
  for (int attempt = 0;; ++attempt) {
    uint64_t bits = NextName(nameState_);
    for (size_t i = unique; i < name.size(); ++i, bits /= kNameLetters.size())
      name[i] = kNameLetters[bits % kNameLetters.size()];
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
      if ((errno == EEXIST || errno == EINTR) && attempt + 1 < kTemporaryAttempts) continue;
      return LastError();
    }
    if (replacesFile && ::fchmod(fd, mode) != 0) {
      std::error_code error = LastError();
      ::close(fd);
      ::unlink(name.c_str());
      return error;
    }
    temporaryFd_ = fd;
    temporaryPath_ = name;
    temporary = name;
    return {};
  }
}

std::error_code DiskFileSystem::Overwrite(const std::string& path,
                                          std::span<const std::string_view> pieces) {
  int fd = -1;
  if (temporaryFd_ >= 0 && path == temporaryPath_) {
    // The temporary file just created, still empty.
    fd = temporaryFd_;
    temporaryFd_ = -1;
    temporaryPath_.clear();
  } else {
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return LastError();
  }
  std::error_code error = WriteAll(fd, pieces);
  if (::close(fd) != 0 && !error) error = LastError();
  return error;
}

std::error_code DiskFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  return {};
}

void DiskFileSystem::Remove(const std::string& path) {
  if (path == temporaryPath_) CloseTemporary();
  ::unlink(path.c_str());
}

std::error_code DiskFileSystem::ResolveLinks(const std::string& path, std::string& target) {
  std::string current = path;
  for (int followed = 0;; ++followed) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = current;
      return {};
    }
    if (followed == kMaxLinks)
      return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) return LastError();
    if (static_cast<size_t>(n) >= link.size())
      return std::make_error_code(std::errc::filename_too_long);
    link.resize(static_cast<size_t>(n));
    if (link.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    if (link[0] == '/' || current.find('/') == std::string::npos)
      current = link;
    else
      current = DirectoryOf(current) + "/" + link;
  }
}

bool DiskFileSystem::SameFile(const std::string& first, const std::string& second) {
  struct stat a {
  }, b{};
  if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
