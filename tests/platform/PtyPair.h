#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace rv::test {

// A pseudo-terminal pair: the slave path stands in for a serial device, the master is the far
// end of the line. The master is closed on destruction unless closed before.
class PtyPair {
 public:
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) == 0) slavePath_ = name;
  }
  ~PtyPair() { closeMaster(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0 && !slavePath_.empty(); }
  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }

  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Writes all of `bytes` to the master; false when the master refuses them.
  bool send(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (!waitFor(POLLOUT)) {
        return false;
      }
    }
    return true;
  }

  // Reads from the master until `count` bytes have come or the line stays quiet for a while.
  std::string receive(std::size_t count) const {
    std::string got;
    char buffer[512];
    while (got.size() < count && waitFor(POLLIN)) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  // A generous bound that only matters when something is broken; a working line answers at once.
  bool waitFor(short events) const {
    pollfd p{master_, events, 0};
    return ::poll(&p, 1, 2000) > 0 && (p.revents & events) != 0;
  }

  int master_ = -1;
  std::string slavePath_;
};

}  // namespace rv::test
