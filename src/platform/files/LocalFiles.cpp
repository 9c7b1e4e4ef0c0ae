#include "platform/files/LocalFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/files/RegularFile.h"

namespace rv {

namespace {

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
    if (contents.size() + static_cast<std::size_t>(got) > FileSource::sizeLimit) {
      return IoStatus::otherError;
    }
    contents.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

// A name that is no regular file is, for the program, no file of that name: the technician
// gets the same message as for a missing one, at once.
IoStatus openStatus(const RegularFile& file) {
  switch (file.problem()) {
    case RegularFile::Problem::none:
      return IoStatus::ok;
    case RegularFile::Problem::missing:
    case RegularFile::Problem::notRegular:
      return IoStatus::fileNotFound;
    case RegularFile::Problem::directory:
      return IoStatus::otherError;
    case RegularFile::Problem::other:
      break;
  }
  return statusOf(file.error());
}

}  // namespace

bool LocalFiles::exists(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return errno != ENOENT && errno != ENOTDIR;
  return S_ISREG(info.st_mode);
}

IoStatus LocalFiles::readAll(const std::string& name, std::string& contents) {
  contents.clear();
  const RegularFile file = RegularFile::openForReading(name);
  if (!file.isOpen()) return openStatus(file);
  const IoStatus status = readToEnd(file.fd(), contents);
  if (status != IoStatus::ok) contents.clear();
  return status;
}

}  // namespace rv
