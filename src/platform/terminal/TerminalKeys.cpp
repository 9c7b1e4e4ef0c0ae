/*
 * Feeds the decoder from standard input and sleeps between reads; wait() takes no bytes itself, so
 * readWaiting() has to follow it before new keys show up.
 */
#include "platform/terminal/TerminalKeys.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

namespace rv {

void TerminalKeys::readWaiting() {
  const auto now = std::chrono::steady_clock::now();
  decoder_.advance(now - lastRead_);
  lastRead_ = now;
  while (!closed_) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) return;
    // Readable bytes are taken before a hang-up counts, since POLLHUP can come together with
    // POLLIN.
    if ((input.revents & POLLIN) == 0) {
      closed_ = (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      return;
    }
    std::array<char, 256> bytes{};
    const ssize_t got = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got > 0) {
      decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(got)));
    } else {
      if (got == 0 || (errno != EINTR && errno != EAGAIN)) closed_ = true;
      return;
    }
  }
}

void TerminalKeys::wait(std::chrono::milliseconds limit) {
  if (decoder_.hasKey()) return;
  long long timeout = limit.count();
  if (const auto due = decoder_.escapeDeadline()) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due).count();
    // An ESC due sooner shortens the wait, by at least 1 ms steps: with a limit of 50, a deadline
    // of 0 gives 1, 20 gives 20 and 80 gives 50.
    timeout = std::clamp<long long>(ms, 1, timeout);
  }
  if (closed_) {
    ::poll(nullptr, 0, static_cast<int>(timeout));  // nothing to watch: just do not spin
    return;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  ::poll(&input, 1, static_cast<int>(timeout));  // EINTR too ends the wait
}

}  // namespace rv
