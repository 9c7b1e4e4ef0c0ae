#pragma once

#include "core/FolderFiles.h"

namespace rv {

// The program's folders on the host's file system. Every read goes through RegularFile, so a FIFO
// or a device that took a file's name is refused at once, never waited on.
class LocalFolderFiles : public FolderFiles {
 public:
  std::vector<std::string> fileNames(const std::string& folder, std::string& problem) override;
  bool readWhole(const std::string& path, std::string& contents, std::string& problem) override;
  // The temporary is ".<name>.XXXXXX" beside `path`, flushed to the disk before the rename.
  std::string replaceWhole(const std::string& path, std::string_view contents) override;
};

}  // namespace rv
