/*
 * Exchanges lines and raw bytes with an instrument over one descriptor, keeping every poll within
 * the caller's deadline. Reads and writes are tried first, and poll is called only when nothing
 * moves, so the descriptor has to be non-blocking: a blocking one could wait past the deadline.
 * Input gathers in buffer_, which readLine and readBytes share, so what one leaves there the next
 * call gets first. A failure returns a status, mostly with its text in lastError_.
 */
#include "platform/instrument/DescriptorLine.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace rv {
namespace {

// No instrument reply is this long; a line without an end this long is garbage.
constexpr std::size_t lineLimit = 64 * 1024;

}  // namespace

int waitMilliseconds(Instant deadline, Instant now) {
  if (deadline <= now) return 0;
  const auto ns = (deadline - now).count();
  // Rounded up, so that poll does not wake just short of the deadline and spin: 1,500,000 ns left
  // gives 2 ms. A wait too long for an int is cut to INT_MAX, and waitFor then polls again.
  return static_cast<int>(std::min<decltype(ns)>((ns + 999'999) / 1'000'000, INT_MAX));
}

// Takes ownership of `fd`; the descriptor held before is closed and its unread input dropped.
void DescriptorLine::adopt(int fd, Kind kind) {
  close();
  fd_ = fd;
  kind_ = kind;
}

void DescriptorLine::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

TransportStatus DescriptorLine::failWith(int err) {
  lastError_ = std::strerror(err);
  // These errors mean that the other end or the device is gone, so the caller gets closed; the
  // rest give failed.
  const bool gone = err == EIO || err == ENXIO || err == ENODEV || err == ECONNRESET ||
                    err == EPIPE || err == ENOTCONN || err == ECONNREFUSED;
  return gone ? TransportStatus::closed : TransportStatus::failed;
}

TransportStatus DescriptorLine::waitFor(short events, Instant deadline, short& revents) {
  revents = 0;
  if (fd_ < 0) return TransportStatus::closed;
  for (;;) {
    pollfd p{fd_, events, 0};
    // The time left is worked out anew on each pass, so interruptions by signals do not stretch
    // the wait.
    const int rc = ::poll(&p, 1, waitMilliseconds(deadline, clock_.now()));
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return failWith(errno);
    if (rc == 0) {
      if (clock_.now() < deadline) continue;  // poll rounds; the deadline decides
      return TransportStatus::timedOut;
    }
    revents = p.revents;
    return TransportStatus::ok;
  }
}

TransportStatus DescriptorLine::writeAll(std::string_view bytes, Instant deadline) {
  if (fd_ < 0) return TransportStatus::closed;
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE, where the SIGPIPE signal
    // would by default end the program. Only sockets accept send.
    const ssize_t n = kind_ == Kind::socket ? ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                            : ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return failWith(errno);
    short revents = 0;
    const TransportStatus status = waitFor(POLLOUT, deadline, revents);
    if (status != TransportStatus::ok) return status;
    if ((revents & (POLLERR | POLLHUP)) != 0 && (revents & POLLOUT) == 0) return failWith(EIO);
  }
  return TransportStatus::ok;
}

TransportStatus DescriptorLine::fill(bool& gotSome) {
  gotSome = false;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      gotSome = true;
      // A short read means that the input is most likely used up, which saves a further read just
      // to be told so.
      if (static_cast<std::size_t>(n) < sizeof chunk) return TransportStatus::ok;
      continue;
    }
    // On a terminal a read of zero bytes counts as no input yet; on another kind it is the end of
    // the connection.
    if (n == 0 && kind_ == Kind::terminal) return TransportStatus::ok;
    if (n == 0) {
      lastError_ = "connection closed by the instrument";
      return TransportStatus::closed;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return TransportStatus::ok;
    return failWith(errno);
  }
}

TransportStatus DescriptorLine::readLine(std::string& line, Instant deadline) {
  if (fd_ < 0) return TransportStatus::closed;
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      // Bytes after the line end stay for the next call: "1.0\r\n2.0" gives "1.0" and keeps "2.0".
      line = buffer_.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      buffer_.erase(0, end + 1);
      return TransportStatus::ok;
    }
    if (buffer_.size() > lineLimit) {
      // Dropped, so that the next call does not fail at once on the same bytes.
      buffer_.clear();
      lastError_ = "reply without a line end";
      return TransportStatus::failed;
    }
    bool gotSome = false;
    const TransportStatus read = fill(gotSome);
    if (read != TransportStatus::ok) return read;
    if (gotSome) continue;
    const TransportStatus status = waitForInput(deadline);
    if (status != TransportStatus::ok) return status;
  }
}

TransportStatus DescriptorLine::readBytes(std::string& bytes, Instant deadline) {
  if (fd_ < 0) return TransportStatus::closed;
  for (;;) {
    bool gotSome = !buffer_.empty();
    if (!gotSome) {
      const TransportStatus read = fill(gotSome);
      if (read != TransportStatus::ok) return read;
    }
    if (gotSome) {
      // Appends to what the caller already has, unlike readLine, which replaces its line.
      bytes += buffer_;
      buffer_.clear();
      return TransportStatus::ok;
    }
    const TransportStatus status = waitForInput(deadline);
    if (status != TransportStatus::ok) return status;
  }
}

TransportStatus DescriptorLine::waitForInput(Instant deadline) {
  short revents = 0;
  const TransportStatus status = waitFor(POLLIN, deadline, revents);
  if (status != TransportStatus::ok) return status;
  // A hang-up that comes together with POLLIN is no loss yet: the last bytes can still be read.
  if ((revents & POLLIN) == 0 && (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    lastError_ = "connection lost";
    return TransportStatus::closed;
  }
  return TransportStatus::ok;
}

// Reads until a pass brings nothing and never polls, so a reply that arrives later is not dropped.
void DescriptorLine::dropInput() {
  buffer_.clear();
  if (fd_ < 0) return;
  bool gotSome = true;
  while (gotSome && fill(gotSome) == TransportStatus::ok) buffer_.clear();
}

}  // namespace rv
