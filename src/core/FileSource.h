#pragma once

#include <cstddef>
#include <string>

#include "core/Clock.h"
#include "core/IoStatus.h"

namespace rv {

// Reading a whole text file of the current working directory. The program's implementation is
// platform/files/LocalFiles; tests hand in files held in memory.
class FileSource {
 public:
  // A file larger than this is refused as IoStatus::otherError: the defaults file is a few
  // hundred bytes, so anything this big is not one.
  static constexpr std::size_t sizeLimit = 64 * 1024;

  virtual ~FileSource() = default;
  // Opens `name` for reading only, reads it from its start and closes it again before returning.
  // ok with the bytes in `contents`; otherwise fileNotFound, deviceError or otherError, and
  // `contents` is empty.
  virtual IoStatus readAll(const std::string& name, std::string& contents) = 0;
  // True when there is a file `name` to read, without reading it. A source that cannot tell
  // says true, so that the name is read and any failure told as usual.
  virtual bool exists(const std::string& name) {
    (void)name;
    return true;
  }
  // The program's steady time, so that a failed read can tell the error policy since when it
  // has been failing.
  virtual Instant now() = 0;
};

}  // namespace rv
