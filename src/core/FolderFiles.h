#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rv {

// A regular file of a folder as its listing tells it: enough to see that it changed.
struct FileFacts {
  std::string name;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds since the epoch
  bool operator==(const FileFacts&) const = default;
};

// Held while one process writes a folder that others may write too; released when destroyed.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

// The files of the program's folders as the readers of its own files see them (the history, the
// shop's page): listed, read, and pages replaced whole. The program's implementation is
// platform/LocalFolderFiles; tests keep the files in memory.
class FolderFiles {
 public:
  // A file larger than this is refused: a report of the longest run is well under it.
  static constexpr std::size_t sizeLimit = 8 * 1024 * 1024;

  virtual ~FolderFiles() = default;
  // True when `path` is a folder (through a link).
  virtual bool isFolder(const std::string& path) = 0;
  // Calls `each` for every entry directly in `folder` that is a regular file, in no set order,
  // without holding the list; with its size and time when `stamps` is given and takes its name
  // (which costs a look at the file), otherwise with 0 for both. A missing folder has none; one
  // that cannot be read has none either, with `problem` saying why.
  using StampsFor = std::function<bool(std::string_view name)>;
  virtual void eachFile(const std::string& folder, const StampsFor& stamps,
                        const std::function<void(const FileFacts&)>& each,
                        std::string& problem) = 0;
  // The first `most` bytes of the regular file `path` (all of it when shorter); false with
  // `problem` saying why when it cannot be read.
  virtual bool readStart(const std::string& path, std::size_t most, std::string& contents,
                         std::string& problem) = 0;
  // The whole of the regular file `path`; false with `problem` saying why when it cannot be read
  // or is larger than `limit`.
  bool readWhole(const std::string& path, std::string& contents, std::string& problem,
                 std::size_t limit = sizeLimit) {
    if (!readStart(path, limit + 1, contents, problem)) return false;
    if (contents.size() <= limit) return true;
    contents.clear();
    problem = "larger than " + std::to_string(limit / (1024 * 1024)) + " MiB";
    return false;
  }
  // Writes `contents` as `path`, replacing a file of that name: it is written to a temporary
  // beside `path` and renamed, so a reader sees the old file or the new one, never a part.
  // Empty when done, otherwise why not.
  virtual std::string replaceWhole(const std::string& path, std::string_view contents) = 0;
  // Removes the file `path`; a file that is not there is no problem. Empty when done.
  virtual std::string remove(const std::string& path) = 0;
  // Makes the folder `path` itself, not the folders above it, when it is missing. Empty when it
  // is there afterwards, otherwise why not.
  virtual std::string makeFolder(const std::string& path) = 0;
  // Waits until no other process holds the lock file `path` (made when missing), then holds it
  // until the returned lock is destroyed; null with `problem` saying why when it cannot.
  virtual std::unique_ptr<FolderLock> lock(const std::string& path, std::string& problem) = 0;
};

}  // namespace rv
