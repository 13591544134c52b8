// Files and the current directory, behind an interface so that whole program runs can
// work on real files or on files held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// The spare capacity that Read leaves after a file's content: up to this many bytes may be
// appended to it without the string being moved or copied.
inline constexpr size_t kReadSpareCapacity = 64;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Names of every entry of the current directory, files and directories alike, in no
  // particular order ("." and ".." excluded).
  virtual std::error_code List(std::vector<std::string>& names) = 0;

  // The whole content of a file (a directory is EISDIR), with at least kReadSpareCapacity
  // bytes of capacity left after it.
  virtual std::error_code Read(const std::string& path, std::string& content) = 0;

  // The length in bytes of a file, as its directory entry tells it (0 for what is not a
  // regular file), without opening it.
  virtual std::error_code SizeOf(const std::string& path, uint64_t& bytes) = 0;

  // Creates a new empty temporary file in the directory of path, with the permissions
  // that a file replacing path gets (those of the regular file there, or what the umask
  // gives a new file), and sets temporary to its path.
  virtual std::error_code CreateTemporary(const std::string& path, std::string& temporary) = 0;

  // Writes exactly these pieces, one after the other, as the whole content of an existing
  // file (a gather write: the pieces are not joined first).
  virtual std::error_code Overwrite(const std::string& path,
                                    std::span<const std::string_view> pieces) = 0;
  // The same with one piece.
  std::error_code Overwrite(const std::string& path, std::string_view data) {
    return Overwrite(path, std::span<const std::string_view>(&data, 1));
  }

  // Renames a file over another name; an entry of that name (a symbolic link included) is
  // replaced, never followed.
  virtual std::error_code Rename(const std::string& from, const std::string& to) = 0;

  // Removes a file; a missing file is no error.
  virtual void Remove(const std::string& path) = 0;

  // The path that path finally names once every symbolic link is followed: path itself
  // when it is no link or names nothing. A relative link is taken from its own directory.
  virtual std::error_code ResolveLinks(const std::string& path, std::string& target) = 0;

  // Whether two paths name the same existing file.
  virtual bool SameFile(const std::string& first, const std::string& second) = 0;

  // Replaces the entry path with a file holding exactly these bytes (or pieces): written to a
  // temporary file beside it, then renamed over it (CreateTemporary, Overwrite, Rename). On failure
  // whatever was at path is untouched and no temporary file is left.
  std::error_code ReplaceFile(const std::string& path, std::span<const std::string_view> pieces);
  std::error_code ReplaceFile(const std::string& path, std::string_view data) {
    return ReplaceFile(path, std::span<const std::string_view>(&data, 1));
  }

  // The same, through symbolic links: the file that path finally names is replaced (the
  // temporary file stands beside it) and every link on the way stays.
  std::error_code ReplaceLinkedFile(const std::string& path,
                                    std::span<const std::string_view> pieces);
  std::error_code ReplaceLinkedFile(const std::string& path, std::string_view data) {
    return ReplaceLinkedFile(path, std::span<const std::string_view>(&data, 1));
  }

  // Conveniences: the entries (none when the directory cannot be read), the content
  // (nothing when it cannot be read) and ReplaceFile as a success flag.
  std::vector<std::string> ListCurrentDirectory();
  std::optional<std::string> ReadFile(const std::string& path);
  bool WriteFile(const std::string& path, std::string_view data) {
    return !ReplaceFile(path, data);
  }
};

// The real file system; relative paths are taken from the process's current directory.
class DiskFileSystem : public FileSystem {
 public:
  DiskFileSystem() = default;
  ~DiskFileSystem() override;
  DiskFileSystem(const DiskFileSystem&) = delete;
  DiskFileSystem& operator=(const DiskFileSystem&) = delete;

  std::error_code List(std::vector<std::string>& names) override;
  std::error_code Read(const std::string& path, std::string& content) override;
  std::error_code SizeOf(const std::string& path, uint64_t& bytes) override;
  std::error_code CreateTemporary(const std::string& path, std::string& temporary) override;
  using FileSystem::Overwrite;
  std::error_code Overwrite(const std::string& path,
                            std::span<const std::string_view> pieces) override;
  std::error_code Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  std::error_code ResolveLinks(const std::string& path, std::string& target) override;
  bool SameFile(const std::string& first, const std::string& second) override;

 private:
  void CloseTemporary();

  // The temporary file made last, kept open until it is overwritten or removed.
  int temporaryFd_ = -1;
  std::string temporaryPath_;
  uint64_t nameState_ = 0;  // generator of the unique part of temporary names
};

// The directory part of a path ("." when it has none, "/" for a file of the root).
std::string DirectoryOf(const std::string& path);

// The name of a temporary file for path: hidden, in the same directory, starting with the
// name of path (cut to keep within the length of a name) and ending with suffix.
std::string TemporaryNameFor(const std::string& path, std::string_view suffix);

}  // namespace platform
