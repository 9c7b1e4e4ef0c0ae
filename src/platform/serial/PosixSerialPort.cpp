#include "platform/serial/PosixSerialPort.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/serial/LineLatency.h"

namespace rv {

namespace {

using namespace std::chrono_literals;

// How long a write waits for a line that accepts nothing before giving up.
constexpr Duration kWriteStallLimit = 1s;

class PosixSystemCalls final : public PosixSerialPort::SystemCalls {
 public:
  long read(int fd, char* buffer, std::size_t size) override { return ::read(fd, buffer, size); }
  long write(int fd, const char* bytes, std::size_t size) override {
    return ::write(fd, bytes, size);
  }
  int poll(int fd, short events, int timeoutMs, short& revents) override {
    pollfd p{fd, events, 0};
    const int rc = ::poll(&p, 1, timeoutMs);
    revents = p.revents;
    return rc;
  }
  int bytesWaiting(int fd, int& count) override { return ::ioctl(fd, FIONREAD, &count); }
};

// Errors that mean the line itself failed (an unplugged adapter, a hung-up line).
bool isDeviceErrno(int err) {
  return err == EIO || err == ENXIO || err == ENODEV;
}

IoStatus statusOfErrno(int err) {
  return isDeviceErrno(err) ? IoStatus::deviceError : IoStatus::otherError;
}

// Whole milliseconds until `deadline`, rounded up so a wait never ends before it.
int millisecondsUntil(Instant deadline, Instant now) {
  if (deadline <= now) return 0;
  const auto ns = (deadline - now).count();
  const auto ms = (ns + 999'999) / 1'000'000;
  return static_cast<int>(std::min<decltype(ns)>(ms, INT_MAX));
}

OpenFailure failureOfOpenErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return OpenFailure::noDevice;
    case EACCES:
    case EPERM:
      return OpenFailure::permissionDenied;
    case EBUSY:
      return OpenFailure::locked;
    default:
      return OpenFailure::other;
  }
}

std::string groupOwning(const std::string& device) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) return {};
  long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 4096));
  group entry{};
  group* found = nullptr;
  while (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  return found != nullptr ? std::string(found->gr_name) : std::string{};
}

PortOpenResult failed(PortOpenResult result, OpenFailure failure, int err) {
  result.failure = failure;
  result.reason = std::strerror(err);
  if (failure == OpenFailure::permissionDenied) result.group = groupOwning(result.device);
  return result;
}

// Raw 9600 baud, 8 data bits, no parity, 2 stop bits, receiver on, modem status lines ignored,
// no flow control; reads return at once with whatever is waiting.
bool configureLine(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
  tio.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, B9600) != 0 || ::cfsetospeed(&tio, B9600) != 0) return false;
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// DTR on, RTS off. A device without modem lines (a pseudo-terminal) refuses these calls; the
// radio needs nothing from them there, so a refusal is passed over.
void setModemLines(int fd) {
  int dtr = TIOCM_DTR;
  int rts = TIOCM_RTS;
  (void)::ioctl(fd, TIOCMBIS, &dtr);
  (void)::ioctl(fd, TIOCMBIC, &rts);
}

}  // namespace

PosixSerialPort::SystemCalls& PosixSerialPort::systemCalls() {
  static PosixSystemCalls calls;
  return calls;
}

PortOpenResult PosixSerialPort::open(const std::string& device, Clock& clock) {
  PortOpenResult result;
  result.device = device;
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(std::move(result), failureOfOpenErrno(errno), errno);

  auto fail = [&](OpenFailure failure, int err) {
    ::close(fd);
    return failed(std::move(result), failure, err);
  };
  if (::isatty(fd) == 0) return fail(OpenFailure::notATerminal, ENOTTY);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    return fail(err == EWOULDBLOCK ? OpenFailure::locked : OpenFailure::other, err);
  }
  if (::ioctl(fd, TIOCEXCL) != 0 || !configureLine(fd)) return fail(OpenFailure::other, errno);
  setModemLines(fd);
  // A USB adapter would otherwise hold every answer for its latency timer (16 ms on many).
  const bool raisedLowLatency = raiseLowLatency(fd);
  ::tcflush(fd, TCIFLUSH);  // bytes left from before this run are no answer to anything of ours
  result.port = std::make_unique<PosixSerialPort>(fd, clock);
  result.port->lowersLatencyAtClose_ = raisedLowLatency;
  return result;
}

PosixSerialPort::PosixSerialPort(int fd, Clock& clock, SystemCalls& calls)
    : fd_(fd), clock_(clock), calls_(calls) {}

PosixSerialPort::~PosixSerialPort() {
  if (fd_ < 0) return;
  if (lowersLatencyAtClose_) lowerLowLatency(fd_);
  (void)::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
}

IoStatus PosixSerialPort::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const long n = calls_.write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      const IoStatus status = waitWritable();
      if (status != IoStatus::ok) return status;
      continue;
    }
    return statusOfErrno(errno);
  }
  return IoStatus::ok;
}

IoStatus PosixSerialPort::waitWritable() {
  const Instant deadline = clock_.now() + kWriteStallLimit;
  for (;;) {
    const int ms = millisecondsUntil(deadline, clock_.now());
    if (ms == 0) return IoStatus::otherError;
    short revents = 0;
    const int rc = calls_.poll(fd_, POLLOUT, ms, revents);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return statusOfErrno(errno);
    if (rc == 0) return IoStatus::otherError;  // the line accepted nothing in time
    if ((revents & (POLLHUP | POLLERR)) != 0) return IoStatus::deviceError;
    if ((revents & POLLOUT) != 0) return IoStatus::ok;
    return IoStatus::otherError;
  }
}

IoStatus PosixSerialPort::waiting(std::size_t& count) {
  count = 0;
  int n = 0;
  if (calls_.bytesWaiting(fd_, n) != 0) return statusOfErrno(errno);
  if (n > 0) {
    count = static_cast<std::size_t>(n);
    return IoStatus::ok;
  }
  // A hung-up line has nothing waiting and never will: say so rather than let callers poll.
  return hungUp() ? IoStatus::deviceError : IoStatus::ok;
}

IoStatus PosixSerialPort::read(std::span<char> buffer, std::size_t& got) {
  got = 0;
  if (buffer.empty()) return IoStatus::ok;
  for (;;) {
    const long n = calls_.read(fd_, buffer.data(), buffer.size());
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return IoStatus::ok;
    }
    // In raw mode with no minimum, a read of nothing returns 0 both when nothing waits and
    // when the line has hung up; poll tells the two apart.
    if (n == 0) return hungUp() ? IoStatus::deviceError : IoStatus::ok;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return IoStatus::ok;
    return statusOfErrno(errno);
  }
}

void PosixSerialPort::waitReadable(Instant deadline) {
  const int ms = millisecondsUntil(deadline, clock_.now());
  if (ms == 0) return;
  short revents = 0;
  // One poll: a signal (EINTR) or a hang-up ends it early, and the caller looks again.
  (void)calls_.poll(fd_, POLLIN, ms, revents);
}

bool PosixSerialPort::hungUp() {
  short revents = 0;
  const int rc = calls_.poll(fd_, POLLIN, 0, revents);
  return rc > 0 && (revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace rv
