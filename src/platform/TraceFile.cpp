#include "platform/TraceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rv {

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& problem) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  problem.clear();
  return std::make_unique<TraceFile>(fd);
}

TraceFile::~TraceFile() {
  ::close(fd_);
}

void TraceFile::writeLine(std::string_view line) {
  while (!line.empty()) {
    const ssize_t n = ::write(fd_, line.data(), line.size());
    if (n > 0) {
      line.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // full disk, a reader that does not keep up: the trace loses this line, no more
    }
  }
}

}  // namespace rv
