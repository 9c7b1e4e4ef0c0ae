#pragma once

#include <string>
#include <vector>

namespace rv {

// A USB test and measurement node and what the USB device says it is.
struct UsbTmcNode {
  std::string device;  // its /dev path
  std::string name;    // the USB device's manufacturer and product texts; empty when none
};

// The nodes devDir/usbtmc<N>, ordered by N, with the names sysfs gives under
// classDir/usbtmc<N>/device (the USB interface, whose parent holds the device's texts).
std::vector<UsbTmcNode> usbTmcNodes(const std::string& devDir = "/dev",
                                    const std::string& classDir = "/sys/class/usbmisc");

}  // namespace rv
