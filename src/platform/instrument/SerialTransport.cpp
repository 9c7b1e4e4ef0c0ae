/*
 * Opens a terminal device, claims it, sets it to raw mode and hands the descriptor to line_, which
 * then does the line reads and writes. Until that hand-over connect owns the descriptor and closes
 * it on a refusal; afterwards disconnect gives up the exclusive mode and closes it.
 */
#include "platform/instrument/SerialTransport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rv {
namespace {

speed_t speedOf(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      // Serves 9600 itself and also any rate not listed above.
      return B9600;
  }
}

bool configureLine(int fd, int baud) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  // cfmakeraw leaves IXOFF and IXANY as they were, so software flow control is cleared here in
  // full.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  // With both at 0 a read returns at once with whatever has arrived, so any waiting must happen
  // outside read.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speedOf(baud)) != 0 || ::cfsetospeed(&tio, speedOf(baud)) != 0)
    return false;
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

SerialTransport::SerialTransport(std::string device, int baud, Clock& clock)
    : device_(std::move(device)), baud_(baud), line_(clock) {}

std::string SerialTransport::address() const {
  return "serial://" + device_ + "?baud=" + std::to_string(baud_);
}

TransportStatus SerialTransport::connect(Instant) {
  // An earlier connection must go first: its own lock and exclusive mode could refuse the new
  // open.
  disconnect();
  const int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    line_.setError(std::strerror(errno));
    return TransportStatus::failed;
  }
  // The checks run in order and stop at the first refusal, so settings are touched only on a
  // terminal whose lock was obtained.
  const char* refusal = nullptr;
  if (::isatty(fd) == 0) {
    refusal = "not a serial line";
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    refusal = "the line is in use by another program";
  } else if (::ioctl(fd, TIOCEXCL) != 0 || !configureLine(fd, baud_)) {
    refusal = std::strerror(errno);
  }
  if (refusal != nullptr) {
    line_.setError(refusal);
    ::close(fd);
    return TransportStatus::failed;
  }
  ::tcflush(fd, TCIFLUSH);
  // Input that arrived before this point has just been flushed, so it cannot pass for a reply.
  line_.adopt(fd, DescriptorLine::Kind::terminal);
  return TransportStatus::ok;
}

void SerialTransport::disconnect() {
  // Exclusive mode belongs to the terminal, not the descriptor, and would outlast this close if
  // another descriptor still had it open.
  if (line_.isOpen()) (void)::ioctl(line_.fd(), TIOCNXCL);
  line_.close();
}

TransportStatus SerialTransport::sendLine(std::string_view line, Instant deadline) {
  return line_.writeLine(line, deadline);
}

TransportStatus SerialTransport::readLine(std::string& line, Instant deadline) {
  return line_.readLine(line, deadline);
}

}  // namespace rv
