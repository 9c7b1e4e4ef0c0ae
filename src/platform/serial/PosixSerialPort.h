#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "core/IoStatus.h"
#include "link/SerialPort.h"

namespace rv {

// Why a serial device could not be opened.
enum class OpenFailure {
  none,              // opened
  noDevice,          // no such device (ENOENT, ENODEV, ENXIO)
  permissionDenied,  // the user may not open it; see PortOpenResult::group
  locked,            // another program holds the line (flock or exclusive tty mode)
  notATerminal,      // the path is not a serial line (a plain file, /dev/null)
  other,             // anything else; see PortOpenResult::reason
};

class PosixSerialPort;

// The outcome of PosixSerialPort::open: the port, or why there is none.
struct PortOpenResult {
  std::unique_ptr<PosixSerialPort> port;  // set exactly when failure == OpenFailure::none
  OpenFailure failure = OpenFailure::none;
  std::string device;  // the path tried
  std::string reason;  // the system's text for the error (strerror), empty on success
  std::string group;   // on permissionDenied: the group owning the device, if known
};

// A POSIX serial line set up for the radio: raw 9600 baud, 8 data bits, no parity, 2 stop bits,
// no flow control, modem status lines ignored, DTR on and RTS off, and the driver's low-latency
// flag on where it has one. The line is held exclusively while the port exists; the descriptor is
// closed on destruction, with the low-latency flag as it was before the open.
class PosixSerialPort final : public SerialPort {
 public:
  // The system calls made on the open descriptor, so a test can inject failures. Each returns
  // what the system call returns and leaves errno set on failure.
  class SystemCalls {
   public:
    virtual ~SystemCalls() = default;
    virtual long read(int fd, char* buffer, std::size_t size) = 0;
    virtual long write(int fd, const char* bytes, std::size_t size) = 0;
    // poll() on the one descriptor; `revents` receives the returned events.
    virtual int poll(int fd, short events, int timeoutMs, short& revents) = 0;
    // ioctl(FIONREAD).
    virtual int bytesWaiting(int fd, int& count) = 0;
  };
  // The real system calls; stateless.
  static SystemCalls& systemCalls();

  // Opens and configures `device`. Never throws; the result says what went wrong.
  static PortOpenResult open(const std::string& device, Clock& clock);

  // Takes ownership of an open, configured descriptor `fd`.
  PosixSerialPort(int fd, Clock& clock, SystemCalls& calls = systemCalls());
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  // ok; deviceError on an I/O error or a hung-up line; otherError otherwise, including a line
  // that accepts nothing for about a second.
  IoStatus write(std::string_view bytes) override;
  // ok; deviceError when nothing waits and the line has hung up.
  IoStatus waiting(std::size_t& count) override;
  // ok with got 0 when nothing waits; deviceError on an I/O error or a hung-up line.
  IoStatus read(std::span<char> buffer, std::size_t& got) override;
  // Sleeps in poll() until input arrives or `deadline` passes (rounded up to whole ms); returns
  // early when a signal arrives, so the program can act on it.
  void waitReadable(Instant deadline) override;

 private:
  IoStatus waitWritable();
  bool hungUp();

  int fd_;
  Clock& clock_;
  SystemCalls& calls_;
  bool lowersLatencyAtClose_ = false;  // open() set the low-latency flag, so close clears it
};

}  // namespace rv
