/*
 * Reads a whole file into a string in 4096-byte chunks, turning errno into an IoStatus; the
 * descriptor is closed on success and failure alike.
 */
#include "platform/LocalFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace rv {

namespace {

// Takes the errno value as an argument, so callers must pass it before another system call can
// overwrite it.
IoStatus statusOf(int error) {
  switch (error) {
    case ENOENT:
      return IoStatus::fileNotFound;
    case EIO:
      return IoStatus::deviceError;
    default:
      return IoStatus::otherError;
  }
}

int openForReading(const std::string& name) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads the open file to its end, at most FileSource::sizeLimit bytes.
IoStatus readToEnd(int fd, std::string& contents) {
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return statusOf(errno);
    }
    if (got == 0) return IoStatus::ok;
    // Checked before appending: a file of exactly sizeLimit bytes passes, and one byte more fails
    // the read instead of cutting it short.
    if (contents.size() + static_cast<std::size_t>(got) > FileSource::sizeLimit) {
      return IoStatus::otherError;
    }
    contents.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

IoStatus LocalFiles::readAll(const std::string& name, std::string& contents) {
  contents.clear();
  const int fd = openForReading(name);
  if (fd < 0) return statusOf(errno);
  const IoStatus status = readToEnd(fd, contents);
  ::close(fd);
  // A failure midway leaves earlier chunks behind; clearing them means the caller gets the whole
  // file or nothing.
  if (status != IoStatus::ok) contents.clear();
  return status;
}

}  // namespace rv
