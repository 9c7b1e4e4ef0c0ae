#pragma once

#include <memory>
#include <string>

#include "link/SerialPort.h"

namespace rv {

// What opening the radio's serial port gave.
struct PortOpening {
  std::unique_ptr<SerialPort> port;  // empty when the port could not be opened
  std::string device;                // the device used or tried; empty when none was found
  std::string problem;               // why there is no port, as one phrase; empty when opened
  // The name to open the same device by once it has gone and come back: its /dev/serial/by-id/
  // name when it has one (a replugged adapter may come back under another number), else the
  // device as it was named. Empty: it cannot be opened again.
  std::string reopenName = {};
};

// Opens the serial port of the port answer, COM1 (1) or COM2 (2), or a device named on the command
// line (or a PortOpening's reopenName). The program opens the host's serial devices; the trainer
// hands out its simulated radio.
class PortOpener {
 public:
  virtual ~PortOpener() = default;
  virtual PortOpening open(int com) = 0;
  virtual PortOpening openDevice(const std::string& device) = 0;
};

}  // namespace rv
