#pragma once

#include "core/StateFiles.h"

namespace rv {

// The program's own files on the host's file system. Files are only ever created new (never
// opened when they exist), so no open can block on a FIFO or a device that took a file's name.
class LocalStateFiles : public StateFiles {
 public:
  std::string makeFolders(const std::string& folder) override;
  bool exists(const std::string& path) override;
  // A temporary file beside `path` is written, flushed to the disk and then given the name
  // without replacing anything; the folder's entry is flushed too.
  NewFileResult writeNew(const std::string& path, std::string_view contents) override;
  std::unique_ptr<LineFile> createLines(const std::string& path, std::string& problem) override;
};

}  // namespace rv
