/*
 * Turns a COM number or a device name into an opened serial port, or into a phrase saying why
 * there is none. Both ways in meet in openPath, which opens the device through PosixSerialPort and
 * fills either the port or the problem text. The free functions only build text, so the port
 * listing can share their wording.
 */
#include "platform/serial/ComPortOpener.h"

#include <optional>

#include "platform/serial/PortNames.h"
#include "platform/serial/SerialDevices.h"

namespace rv {

PortOpening ComPortOpener::open(int com) {
  // Every number but 2 is looked up as COM1, while the text for a missing port still gets the
  // number as it was asked.
  const std::optional<std::string> device = comPortDevice(com == 2 ? 2 : 1);
  if (!device) return {nullptr, {}, missingPortText(com, serialPortCandidates())};
  return openPath(*device);
}

PortOpening ComPortOpener::openDevice(const std::string& device) {
  return openPath(namedPortDevice(device));
}

PortOpening ComPortOpener::openPath(const std::string& device) {
  PortOpenResult result = PosixSerialPort::open(device, clock_);
  PortOpening opening;
  opening.device = result.device;
  if (result.port) {
    opening.port = std::move(result.port);
    // A by-id name stays with the adapter when replugging gives it another ttyUSB number; without
    // one the device path has to serve.
    opening.reopenName = byIdNameOf(device, "/dev/serial/by-id");
    if (opening.reopenName.empty()) opening.reopenName = device;
  } else {
    opening.problem = openProblemText(result);
  }
  return opening;
}

std::string openProblemText(const PortOpenResult& result) {
  switch (result.failure) {
    case OpenFailure::none:
      return {};
    case OpenFailure::noDevice:
      return "the device is not there (" + result.reason + ")";
    case OpenFailure::permissionDenied:
      if (result.group.empty()) return "permission denied; ask for read and write access to it";
      return "permission denied; the device belongs to group " + result.group +
             ": add your user to it (sudo usermod -aG " + result.group +
             " $USER), log in again and retry";
    case OpenFailure::locked:
      return "another program holds the device; close that program and start again";
    case OpenFailure::notATerminal:
      return "the device is not a serial line";
    case OpenFailure::other:
      break;
  }
  return "the device could not be opened (" + result.reason + ")";
}

std::string searchedPortsText() {
  return "looked for /dev/ttyS* (ports that exist), /dev/ttyUSB* and /dev/ttyACM*";
}

std::string missingPortText(int com, const std::vector<std::string>& found) {
  std::string text = "no such port: " + searchedPortsText() + ", found ";
  if (found.empty()) return text + "none";
  for (std::size_t i = 0; i < found.size(); ++i) text += (i > 0 ? ", " : "") + found[i];
  // With com 2 and only /dev/ttyUSB0 present, the text ends in "found /dev/ttyUSB0 only: answer 1
  // for it".
  if (com == 2 && found.size() == 1) text += " only: answer 1 for it";
  return text;
}

}  // namespace rv
