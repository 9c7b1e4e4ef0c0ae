#include "platform/instrument/UsbTmcTransport.h"

#include <fcntl.h>
#include <linux/usb/tmc.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace rv {
namespace {

// The driver refuses a time-out below this; with less left of a deadline no read is started.
constexpr int driverMinimumMs = 100;

}  // namespace

UsbTmcTransport::UsbTmcTransport(std::string device, Clock& clock)
    : device_(std::move(device)), clock_(clock), line_(clock) {}

TransportStatus UsbTmcTransport::connect(Instant) {
  line_.close();
  const int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    line_.setError(std::strerror(errno));
    return TransportStatus::failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    line_.setError("the instrument is in use by another program");
    return TransportStatus::failed;
  }
  std::uint32_t timeout = 0;
  driverTimeout_ = ::ioctl(fd, USBTMC_IOCTL_GET_TIMEOUT, &timeout) == 0;
  // The driver's reads wait for the instrument themselves, bounded by its time-out.
  if (driverTimeout_) (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  line_.adopt(fd, ::isatty(fd) != 0 ? DescriptorLine::Kind::terminal : DescriptorLine::Kind::file);
  return TransportStatus::ok;
}

bool UsbTmcTransport::setDriverTimeout(Instant deadline) {
  const int left = waitMilliseconds(deadline, clock_.now());
  if (left < driverMinimumMs) return false;
  std::uint32_t ms = static_cast<std::uint32_t>(left);
  (void)::ioctl(line_.fd(), USBTMC_IOCTL_SET_TIMEOUT, &ms);
  return true;
}

TransportStatus UsbTmcTransport::sendLine(std::string_view line, Instant deadline) {
  if (driverTimeout_ && !setDriverTimeout(deadline)) return TransportStatus::timedOut;
  return line_.writeLine(line, deadline);
}

TransportStatus UsbTmcTransport::readMessage(std::string& line, Instant deadline) {
  line.clear();
  char chunk[4096];
  for (;;) {
    if (!setDriverTimeout(deadline)) return TransportStatus::timedOut;
    const ssize_t n = ::read(line_.fd(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ETIMEDOUT) return TransportStatus::timedOut;
    if (n < 0) {
      line_.setError(std::strerror(errno));
      return errno == ENODEV || errno == EIO ? TransportStatus::closed : TransportStatus::failed;
    }
    line.append(chunk, static_cast<std::size_t>(n));
    // A message shorter than asked for is the whole reply.
    if (static_cast<std::size_t>(n) < sizeof chunk || line.find('\n') != std::string::npos) break;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return TransportStatus::ok;
}

TransportStatus UsbTmcTransport::readLine(std::string& line, Instant deadline) {
  if (!line_.isOpen()) return TransportStatus::closed;
  if (driverTimeout_) return readMessage(line, deadline);
  return line_.readLine(line, deadline);
}

void UsbTmcTransport::clear() {
  // Nothing of an earlier reply waits on the driver's node: each read asks for a new one.
  if (!driverTimeout_) line_.dropInput();
}

}  // namespace rv
