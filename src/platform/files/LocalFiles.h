#pragma once

#include <string>

#include "core/Clock.h"
#include "core/FileSource.h"

namespace rv {

// The files of the current working directory, read through the operating system.
class LocalFiles : public FileSource {
 public:
  explicit LocalFiles(Clock& clock) : clock_(clock) {}

  // A missing file, and a name that is a FIFO, a device or a socket, is fileNotFound (opened
  // without waiting, nothing read); an input/output error deviceError; every other failure (no
  // permission, a directory, a file over sizeLimit) otherError.
  IoStatus readAll(const std::string& name, std::string& contents) override;
  // True for a regular file, or a name that is there but cannot be looked at (so that reading it
  // tells why).
  bool exists(const std::string& name) override;
  Instant now() override { return clock_.now(); }

 private:
  Clock& clock_;
};

}  // namespace rv
