#pragma once

#include <optional>
#include <string>

#include "platform/serial/LineLatency.h"

namespace rv {

// What the host tells of a USB serial adapter beyond its device path. Texts the adapter does not
// give are empty.
struct UsbAdapterFacts {
  std::string vendor;
  std::string model;
  std::string serial;
  std::string byId;        // its stable name under /dev/serial/by-id/, full path; empty when none
  AdapterLatency latency;  // its driver and latency timer
};

// Where the listing of serial devices learns what each one is; tests fill it with a fake list.
class SerialDeviceFacts {
 public:
  virtual ~SerialDeviceFacts() = default;
  // The facts of `device` (a /dev path), or nothing when it is no USB adapter.
  virtual std::optional<UsbAdapterFacts> usbAdapter(const std::string& device) = 0;
};

// The host's facts, read with libudev from the device's USB parent (the adapter's manufacturer,
// product and serial texts; the udev database's names where sysfs has none), the stable name
// from the links in `byIdDir`, and the driver and latency timer from `sysfsDirs`.
class UdevSerialDeviceFacts final : public SerialDeviceFacts {
 public:
  explicit UdevSerialDeviceFacts(std::string byIdDir = "/dev/serial/by-id",
                                 SysfsSerialDirs sysfsDirs = {})
      : byIdDir_(std::move(byIdDir)), sysfsDirs_(std::move(sysfsDirs)) {}
  std::optional<UsbAdapterFacts> usbAdapter(const std::string& device) override;

 private:
  std::string byIdDir_;
  SysfsSerialDirs sysfsDirs_;
};

// The link in `byIdDir` that leads to `device`, as a full path; empty when none does.
std::string byIdNameOf(const std::string& device, const std::string& byIdDir);

}  // namespace rv
