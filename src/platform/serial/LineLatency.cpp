/*
 * Shortens the time a serial driver may hold received bytes, and words advice where an adapter's
 * timer is still long. One half reads the driver's settings, changes the low-latency flag and
 * writes them back; the other gathers driver and timer from sysfs. The flag outlives the call, so
 * a caller keeps the result of raiseLowLatency and calls lowerLowLatency before closing the line
 * only if it was true.
 */
#include "platform/serial/LineLatency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace rv {

namespace {

namespace fs = std::filesystem;

// The flags of the line's serial driver; false when the line has none.
bool serialFlags(int fd, serial_struct& info) {
  info = {};
  return ::ioctl(fd, TIOCGSERIAL, &info) == 0;
}

// The last part of the link's target is the driver's name: a target ending in drivers/ftdi_sio
// gives "ftdi_sio". A missing link gives an empty name, not an exception.
std::string driverNameAt(const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  return error ? std::string() : target.filename().string();
}

std::optional<int> numberIn(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Parsing stops at the first character that is no digit, so "16" and "16 ms" both give 16; an
  // empty line or plain words give none.
  if (error != std::errc{} || stop == text.data()) return std::nullopt;
  return value;
}

}  // namespace

bool raiseLowLatency(int fd) {
  serial_struct info;
  if (!serialFlags(fd, info) || (info.flags & ASYNC_LOW_LATENCY) != 0) return false;
  // TIOCSSERIAL takes the whole structure, so the other settings go back just as the driver
  // reported them.
  info.flags |= ASYNC_LOW_LATENCY;
  return ::ioctl(fd, TIOCSSERIAL, &info) == 0;
}

void lowerLowLatency(int fd) {
  serial_struct info;
  if (!serialFlags(fd, info) || (info.flags & ASYNC_LOW_LATENCY) == 0) return;
  info.flags &= ~ASYNC_LOW_LATENCY;
  (void)::ioctl(fd, TIOCSSERIAL, &info);
}

AdapterLatency adapterLatencyOf(const std::string& device, const SysfsSerialDirs& dirs) {
  const std::string name = fs::path(device).filename().string();
  AdapterLatency latency;
  const fs::path usbSerial = fs::path(dirs.usbSerial) / name;
  latency.driver = driverNameAt(usbSerial / "driver");
  if (latency.driver.empty())
    latency.driver = driverNameAt(fs::path(dirs.ttyClass) / name / "device" / "driver");
  latency.timerMs = numberIn(usbSerial / "latency_timer");
  // Set only along with timerMs, so latencyAdvice needs to check timerMs alone before it prints
  // the path.
  if (latency.timerMs) latency.timerFile = (usbSerial / "latency_timer").string();
  return latency;
}

std::string latencyAdvice(const AdapterLatency& latency) {
  if (!latency.timerMs || *latency.timerMs <= kLowLatencyTimerMs) return {};
  std::string text = "    latency timer over " + std::to_string(kLowLatencyTimerMs) +
                     " ms: every answer may wait " + std::to_string(*latency.timerMs) +
                     " ms; to lower it, as root: echo 1 > " + latency.timerFile;
  if (!latency.driver.empty()) {
    text += ", or for good the udev rule: ACTION==\"add\", SUBSYSTEM==\"usb-serial\", DRIVER==\"" +
            latency.driver + "\", ATTR{latency_timer}=\"1\"";
  }
  return text + '\n';
}

}  // namespace rv
