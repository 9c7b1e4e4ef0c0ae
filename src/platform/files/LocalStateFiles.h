#pragma once

#include <cstdint>

#include "core/StateFiles.h"

namespace rv {

// The program's own files on the host's file system. Files are only ever created new (never
// opened when they exist), so no open can block on a FIFO or a device that took a file's name.
class LocalStateFiles : public StateFiles {
 public:
  // The run starts now: leftovers are files older than this.
  LocalStateFiles();
  std::string makeFolders(const std::string& folder) override;
  bool exists(const std::string& path) override;
  // A temporary file beside `path` is written, flushed to the disk and then given the name
  // without replacing anything; the folder's entry is flushed too.
  NewFileResult writeNew(const std::string& path, std::string_view contents) override;
  // A record file that never got a whole line is removed when it is closed, so a failure leaves
  // no empty file behind; a line that fails is cut off again, so the file holds whole lines only.
  std::unique_ptr<LineFile> createLines(const std::string& path, std::string& problem) override;
  // Removes "<name>.dat.XXXXXX" files, the temporary names of writeNew, last changed before this
  // run started: one being written by another run now is newer and stays.
  void removeLeftovers(const std::string& folder) override;

 private:
  std::int64_t runStart_;  // seconds since the epoch
};

}  // namespace rv
