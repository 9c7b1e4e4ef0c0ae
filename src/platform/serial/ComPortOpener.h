#pragma once

#include <string>
#include <vector>

#include "core/Clock.h"
#include "link/PortOpener.h"
#include "platform/serial/PosixSerialPort.h"

namespace rv {

// Opens COM1 or COM2 as the host's first or second serial device (built-in UARTs, then USB
// adapters) with the radio's line settings.
class ComPortOpener final : public PortOpener {
 public:
  explicit ComPortOpener(Clock& clock) : clock_(clock) {}
  PortOpening open(int com) override;
  // `device` is a path or a bare /dev/serial/by-id/ name.
  PortOpening openDevice(const std::string& device) override;

 private:
  PortOpening openPath(const std::string& device);

  Clock& clock_;
};

// Why the device could not be opened, as a phrase for the technician.
std::string openProblemText(const PortOpenResult& result);
// Where the serial devices are looked for, as a phrase.
std::string searchedPortsText();
// The phrase for a COM number the host has no device for; `found` are the devices there are.
std::string missingPortText(int com, const std::vector<std::string>& found);

}  // namespace rv
