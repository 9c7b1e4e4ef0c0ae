#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

namespace rv::test {

// Appends to `into` everything that can be read from `fd` now, without waiting for more.
inline void readWaiting(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 0) <= 0 || (readable.revents & POLLIN) == 0) return;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace rv::test
