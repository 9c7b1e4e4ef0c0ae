#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

// The files of the program's folders as the readers of its own files see them (the history, the
// shop's page): listed, read whole, and pages replaced whole. The program's implementation is
// platform/LocalFolderFiles; tests keep the files in memory.
class FolderFiles {
 public:
  // A file larger than this is refused: a report of the longest run is well under it.
  static constexpr std::size_t sizeLimit = 8 * 1024 * 1024;

  virtual ~FolderFiles() = default;
  // The names of the entries directly in `folder` that are regular files, sorted. A missing
  // folder has none; one that cannot be read has none either, with `problem` saying why.
  virtual std::vector<std::string> fileNames(const std::string& folder, std::string& problem) = 0;
  // The whole of the regular file `path`; false with `problem` saying why when it cannot be read
  // or is larger than sizeLimit.
  virtual bool readWhole(const std::string& path, std::string& contents, std::string& problem) = 0;
  // Writes `contents` as `path`, replacing a file of that name: it is written to a temporary
  // beside `path` and renamed, so a reader sees the old file or the new one, never a part.
  // Empty when done, otherwise why not.
  virtual std::string replaceWhole(const std::string& path, std::string_view contents) = 0;
};

}  // namespace rv
