/*
 * Opens files without waiting and hands over a descriptor only once fstat has shown it to be a
 * regular file. Both public opens go through one private open, which turns a failure into a
 * Problem and an errno. The object owns its descriptor: a move takes it away from the source, and
 * closing sets it to -1. Beside the class stand the helpers that write whole buffers, make flushed
 * temporaries and word errors.
 */
#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace rv {

RegularFile RegularFile::openForReading(const std::string& path) {
  return open(path, O_RDONLY, 0);
}

RegularFile RegularFile::openForWriting(const std::string& path, int flags, mode_t mode) {
  return open(path, O_WRONLY | O_CREAT | flags, mode);
}

// O_NONBLOCK keeps the open of a FIFO without a writer (or a reader) from waiting; on a regular
// file it changes nothing, so it is left set.
RegularFile RegularFile::open(const std::string& path, int flags, mode_t mode) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return {-1, Problem::missing, error};
    if (error == EISDIR) return {-1, Problem::directory, error};
    if (error == ENXIO) return {-1, Problem::notRegular, error};  // a FIFO with no reader
    return {-1, Problem::other, error};
  }
  struct stat status {};
  // Checked on the open descriptor, not on the path, so the name cannot come to mean another file
  // between check and use.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const bool directory = S_ISDIR(status.st_mode);
    ::close(fd);
    // The open itself worked, so there is no errno to pass on: callers that see error 0 here
    // choose their own text.
    return {-1, directory ? Problem::directory : Problem::notRegular, 0};
  }
  return {fd, Problem::none, 0};
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), problem_(other.problem_), error_(other.error_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    problem_ = other.problem_;
    error_ = other.error_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  close();
}

bool RegularFile::writeAll(std::string_view bytes) const {
  return rv::writeAll(fd_, bytes);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

void RegularFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string errorText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// mkostemp writes the unique name into `pattern` itself, which is why it is taken by value and
// returned as the name.
std::string writeTemporary(std::string pattern, std::string_view contents, int& error) {
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return {};
  }
  error = 0;
  // mkostemp makes the file with mode 0600, so the mode is widened here. The first step that fails
  // ends the chain and leaves its errno.
  if (::fchmod(fd, 0644) != 0 || !writeAll(fd, contents) || ::fsync(fd) != 0) error = errno;
  // A close can report a late write error; an earlier error is kept, being the cause.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) return pattern;
  ::unlink(pattern.c_str());
  return {};
}

}  // namespace rv
