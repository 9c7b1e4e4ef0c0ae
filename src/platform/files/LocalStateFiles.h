#pragma once

#include <cstdint>

#include "core/StateFiles.h"

namespace rv {

// How writeNew gives a finished temporary its name without replacing a file that has it: each
// way the file system refuses hands over to the next one down.
enum class Publishing {
  noReplaceRename,  // renameat2 with RENAME_NOREPLACE: local file systems
  hardLink,         // link() to the name, then unlink() of the temporary: NFS, which refuses the
                    // no-replace rename
  reservedName,     // the name made empty with O_EXCL, the temporary renamed over it: a file
                    // system without hard links (some SMB shares); a reader may see it empty
};

// The program's own files on the host's file system. Files are only ever created new (never
// opened when they exist), so no open can block on a FIFO or a device that took a file's name.
class LocalStateFiles : public StateFiles {
 public:
  // The run starts now: leftovers are files older than this. `way` is the first way of
  // publishing tried; tests choose the later ones to try them on any file system.
  explicit LocalStateFiles(Publishing way = Publishing::noReplaceRename);
  std::string makeFolders(const std::string& folder) override;
  bool exists(const std::string& path) override;
  // A temporary file beside `path` is written, flushed to the disk and then given the name
  // without replacing anything (see Publishing); the folder's entry is flushed too. Another
  // program writing the same name at the same time gets nameTaken, never a mixed file.
  NewFileResult writeNew(const std::string& path, std::string_view contents) override;
  // A temporary beside `path`, flushed to the disk and renamed over it; the folder's entry is
  // flushed too.
  NewFileResult writeOver(const std::string& path, std::string_view contents) override;
  // The name is taken at once by an empty file (O_EXCL); each line then writes the whole record
  // anew to a temporary beside it and renames that over it, so a reader never sees part of a
  // line. A line that fails leaves the file as it was; a record file that never got a line is
  // removed when it is closed, so a failure leaves no empty file behind.
  std::unique_ptr<LineFile> createLines(const std::string& path, std::string& problem) override;
  // Removes "<name>.dat.XXXXXX" files (and .log, .json, .txt, .html, .csv), the temporary names,
  // last changed ten minutes or more before this run started: one being written by another run
  // now is newer and stays, even on a file server whose clock lags a little.
  void removeLeftovers(const std::string& folder) override;

 private:
  Publishing way_;
  std::int64_t runStart_;  // seconds since the epoch
};

}  // namespace rv
