/*
 * Looks a serial device up in udev by its file name, climbs to the USB device above it and gathers
 * that device's texts. The by-id link and the latency facts come from separate lookups on the
 * path. No udev context, tty entry or USB parent means no result at all, while a missing text or
 * link only leaves its field empty.
 */
#include "platform/serial/SerialDevices.h"

#include <libudev.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace rv {

namespace {

namespace fs = std::filesystem;

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
using UdevHandle = std::unique_ptr<udev, UdevDeleter>;
using UdevDeviceHandle = std::unique_ptr<udev_device, UdevDeleter>;

// udev returns null for an absent value, and building a std::string from null is undefined.
std::string textOf(const char* value) {
  return value != nullptr ? value : "";
}

// The USB device's own text `attribute`, else the tty's udev property `property`.
std::string adapterText(udev_device* usb, udev_device* tty, const char* attribute,
                        const char* property) {
  std::string text = textOf(udev_device_get_sysattr_value(usb, attribute));
  if (text.empty()) text = textOf(udev_device_get_property_value(tty, property));
  return text;
}

}  // namespace

std::optional<UsbAdapterFacts> UdevSerialDeviceFacts::usbAdapter(const std::string& device) {
  const UdevHandle context(udev_new());
  if (!context) return std::nullopt;
  // udev knows the tty by its kernel name: "/dev/ttyUSB0" gives "ttyUSB0". Links are not resolved
  // here, so a by-id path finds no tty.
  const std::string name = fs::path(device).filename().string();
  const UdevDeviceHandle tty(
      udev_device_new_from_subsystem_sysname(context.get(), "tty", name.c_str()));
  if (!tty) return std::nullopt;
  // The parent belongs to `tty` and is released with it.
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_device");
  if (usb == nullptr) return std::nullopt;
  UsbAdapterFacts facts;
  facts.vendor = adapterText(usb, tty.get(), "manufacturer", "ID_VENDOR");
  facts.model = adapterText(usb, tty.get(), "product", "ID_MODEL");
  facts.serial = adapterText(usb, tty.get(), "serial", "ID_SERIAL_SHORT");
  facts.byId = byIdNameOf(device, byIdDir_);
  facts.latency = adapterLatencyOf(device, sysfsDirs_);
  return facts;
}

std::string byIdNameOf(const std::string& device, const std::string& byIdDir) {
  std::error_code ec;
  // Both sides are resolved to real paths, so `device` may itself be a link.
  const fs::path target = fs::canonical(device, ec);
  if (ec) return {};
  // A missing directory sets `ec`, which skips the loop and gives the empty result.
  for (fs::directory_iterator it(byIdDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;  // a dangling link gives an empty path, which matches nothing
    if (fs::canonical(it->path(), linkError) == target) return it->path().string();
  }
  return {};
}

}  // namespace rv
