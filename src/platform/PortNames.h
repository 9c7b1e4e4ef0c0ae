#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rv {

// The host's serial ports in COM order: the built-in UARTs devDir/ttyS<N> that really exist
// (sysClassTty/ttyS<N>/type holds a number other than 0), then devDir/ttyUSB<N>, then
// devDir/ttyACM<N>, each group ordered by N as a number. Full device paths.
std::vector<std::string> serialPortCandidates(const std::string& devDir = "/dev",
                                              const std::string& sysClassTty = "/sys/class/tty");

// The device of COM1 (com 1) or COM2 (com 2): the first or second candidate. Empty when the host
// has no such port or `com` is neither 1 nor 2.
std::optional<std::string> comPortDevice(int com, const std::string& devDir = "/dev",
                                         const std::string& sysClassTty = "/sys/class/tty");

}  // namespace rv
