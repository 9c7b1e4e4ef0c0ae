#pragma once

#include "core/FolderFiles.h"

namespace rv {

// The program's folders on the host's file system. Every read goes through RegularFile, so a FIFO
// or a device that took a file's name is refused at once, never waited on.
class LocalFolderFiles : public FolderFiles {
 public:
  bool isFolder(const std::string& path) override;
  void eachFile(const std::string& folder, const StampsFor& stamps,
                const std::function<void(const FileFacts&)>& each, std::string& problem) override;
  bool readStart(const std::string& path, std::size_t most, std::string& contents,
                 std::string& problem) override;
  // The temporary is ".<name>.XXXXXX" beside `path`, flushed to the disk before the rename.
  std::string replaceWhole(const std::string& path, std::string_view contents) override;
  std::string remove(const std::string& path) override;
  std::string makeFolder(const std::string& path) override;
  // An advisory lock (flock) on the file, which every --shop-page takes.
  std::unique_ptr<FolderLock> lock(const std::string& path, std::string& problem) override;
};

}  // namespace rv
