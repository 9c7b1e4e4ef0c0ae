/*
 * Lists the USBTMC nodes by scanning the device directory for matching names, then looks up each
 * one's texts through its sysfs link. Errors are not reported: a directory that cannot be read
 * gives an empty list, and missing texts give an empty name.
 */
#include "platform/instrument/UsbTmcDevices.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace rv {

namespace {

namespace fs = std::filesystem;

// N of "usbtmcN"; -1 for any other name.
int nodeNumber(const std::string& name) {
  constexpr std::string_view prefix = "usbtmc";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int number = -1;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, number);
  // The digits must reach the end of the name: usbtmc12 gives 12, while usbtmc1x gives -1.
  return error == std::errc{} && stop == end ? number : -1;
}

// A file that cannot be opened gives an empty string.
std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string usbName(const fs::path& interfaceLink) {
  std::error_code error;
  // The link is resolved before the parent is taken, as the parent of the unresolved path would be
  // the class entry, not the USB device.
  const fs::path usbDevice = fs::canonical(interfaceLink, error).parent_path();
  if (error) return {};
  const std::string maker = firstLine(usbDevice / "manufacturer");
  const std::string product = firstLine(usbDevice / "product");
  // The space is added only when both texts exist.
  return maker.empty() || product.empty() ? maker + product : maker + " " + product;
}

}  // namespace

std::vector<UsbTmcNode> usbTmcNodes(const std::string& devDir, const std::string& classDir) {
  std::vector<std::pair<int, UsbTmcNode>> numbered;
  std::error_code error;
  // An error while opening or advancing ends the loop and keeps the nodes found so far.
  for (fs::directory_iterator it(devDir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const int number = nodeNumber(name);
    if (number < 0) continue;
    numbered.push_back(
        {number, {it->path().string(), usbName(fs::path(classDir) / name / "device")}});
  }
  // Sorting by number puts usbtmc2 before usbtmc10, which sorting by name would reverse.
  std::sort(numbered.begin(), numbered.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<UsbTmcNode> nodes;
  for (auto& entry : numbered) nodes.push_back(std::move(entry.second));
  return nodes;
}

}  // namespace rv
