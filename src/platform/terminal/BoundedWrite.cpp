#include "platform/terminal/BoundedWrite.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace rv {

namespace {

// The same terminal or pipe opened once more without blocking, so that the descriptor others
// share keeps its blocking mode; -1 for a regular file, or when it cannot be opened.
int openWithoutBlocking(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISREG(status.st_mode)) return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

bool writeWithin(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
  const int own = openWithoutBlocking(fd);
  const int out = own >= 0 ? own : fd;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd writable{out, POLLOUT, 0};
    ::poll(&writable, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
  }
  if (own >= 0) ::close(own);
  return done == bytes.size();
}

}  // namespace rv
