/*
 * Builds the text of the serial port listing and prints it. listPorts takes the candidates in COM
 * order, and portListing adds to each its COM name and what is known of its USB adapter. The COM
 * name comes from the position alone, so reordering the devices would mislabel them.
 */
#include "platform/serial/PortListing.h"

#include <cstdio>

#include "core/PrintableText.h"
#include "platform/serial/ComPortOpener.h"
#include "platform/serial/PortNames.h"

namespace rv {

namespace {

std::string comName(std::size_t index) {
  return index < 2 ? "COM" + std::to_string(index + 1) : "-";
}

void addField(std::string& line, const char* label, const std::string& value) {
  if (value.empty()) return;
  // A trailing space marks a line with no field yet, so the first field gets no comma. The line
  // must not be empty, since back() needs a character.
  line += line.back() == ' ' ? "" : ", ";
  line += label;
  line += printableText(value);  // the adapter's own texts may hold anything
}

std::string adapterText(const UsbAdapterFacts& usb) {
  std::string text = "  USB ";
  addField(text, "vendor ", usb.vendor);
  addField(text, "model ", usb.model);
  addField(text, "serial ", usb.serial);
  addField(text, "", usb.byId);
  addField(text, "driver ", usb.latency.driver);
  if (usb.latency.timerMs)
    addField(text, "latency timer ", std::to_string(*usb.latency.timerMs) + " ms");
  // When no field had a value the space is still there, and the plain "  USB" is returned without
  // it.
  return text.back() == ' ' ? "  USB" : text;
}

}  // namespace

std::string portListing(const std::vector<std::string>& devices, SerialDeviceFacts& facts) {
  std::string text;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    text += devices[i] + "  " + comName(i);
    const auto usb = facts.usbAdapter(devices[i]);
    if (usb) text += adapterText(*usb);
    text += '\n';
    if (usb) text += latencyAdvice(usb->latency);
  }
  return text;
}

int listPorts(const std::string& programName) {
  const std::vector<std::string> devices = serialPortCandidates();
  if (devices.empty()) {
    // Goes to standard error, so standard output carries nothing but a listing.
    std::fprintf(stderr, "%s: no serial devices: %s\n", programName.c_str(),
                 searchedPortsText().c_str());
    return 1;
  }
  UdevSerialDeviceFacts facts;
  std::fputs(portListing(devices, facts).c_str(), stdout);
  return 0;
}

}  // namespace rv
