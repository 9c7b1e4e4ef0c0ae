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

// The device a name given on the command line stands for: a path (anything with a '/') as it is;
// a bare name as the link of that name in byIdDir when there is one, else as devDir/<name>.
std::string namedPortDevice(const std::string& name, const std::string& devDir = "/dev",
                            const std::string& byIdDir = "/dev/serial/by-id");

// The device of COM1 (com 1) or COM2 (com 2): the first or second candidate. Empty when the host
// has no such port or `com` is neither 1 nor 2.
std::optional<std::string> comPortDevice(int com, const std::string& devDir = "/dev",
                                         const std::string& sysClassTty = "/sys/class/tty");

}  // namespace rv
