#pragma once

#include <string>
#include <vector>

#include "platform/serial/SerialDevices.h"

namespace rv {

// One line per device of `devices` (the serial devices in COM order): the device, the COM name
// it answers to ("COM1", "COM2", or "-" for one reached only with --port) and, for a USB adapter,
// its vendor, model, serial number, stable by-id name, driver and latency timer; under an adapter
// whose timer is over 1 ms, a line saying how to lower it. Each line ends in a line end.
std::string portListing(const std::vector<std::string>& devices, SerialDeviceFacts& facts);

// --list-ports: prints the host's listing on standard output and returns 0, or, when the host has
// no serial device, says so on standard error and returns 1.
int listPorts(const std::string& programName);

}  // namespace rv
