#pragma once

#include <optional>
#include <string>

namespace rv {

// Asks the serial driver of the open line `fd` to pass received bytes on at once (its low-latency
// flag) rather than hold them for the adapter's timer. True when this call set the flag, so that
// lowerLowLatency() puts the adapter back as it was; false when it was set already or the line
// does not have it (a pseudo-terminal, a driver without the request), which is no error.
bool raiseLowLatency(int fd);
// Clears the low-latency flag again.
void lowerLowLatency(int fd);

// What sysfs tells of a USB serial adapter's driver and its latency timer.
struct AdapterLatency {
  std::string driver;          // the kernel driver's name ("ftdi_sio"); empty when unknown
  std::optional<int> timerMs;  // the latency timer, in ms; none when the driver has none
  std::string timerFile;       // the sysfs file holding it, full path; empty when none
};

// The sysfs folders read: the USB serial devices (the latency timer, the driver link) and the tty
// class (the driver link of an adapter that is no USB serial device, such as an ACM modem).
struct SysfsSerialDirs {
  std::string usbSerial = "/sys/bus/usb-serial/devices";
  std::string ttyClass = "/sys/class/tty";
};

// The driver and latency timer of the tty `device` (a /dev path), from `dirs`.
AdapterLatency adapterLatencyOf(const std::string& device, const SysfsSerialDirs& dirs);

// Over this the timer holds each answer of the radio noticeably.
inline constexpr int kLowLatencyTimerMs = 1;

// For a timer over kLowLatencyTimerMs: one indented line saying so and how to lower it, ending in
// a line end; empty otherwise.
std::string latencyAdvice(const AdapterLatency& latency);

}  // namespace rv
