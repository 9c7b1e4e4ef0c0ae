/*
 * Finds the host's serial devices by name and maps COM numbers and typed names to device paths.
 * serialPortCandidates scans the device directory once for each name prefix and joins the groups,
 * and comPortDevice picks from that list by position. Nothing is remembered between calls, so
 * plugging in an adapter can change which device a COM number means.
 */
#include "platform/serial/PortNames.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace rv {

namespace {

namespace fs = std::filesystem;

// The number N of a name prefix<N> made of the prefix and decimal digits only.
std::optional<unsigned> deviceNumber(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size();
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(first, last, n);
  // The digits must run to the end of the name: "ttyS1a" is refused, and so is a number too large
  // for unsigned.
  if (ec != std::errc{} || end != last) return std::nullopt;
  return n;
}

// A ttyS<N> node exists for every UART slot the kernel reserves; the sysfs type tells which
// have hardware behind them (0 means no UART).
bool uartPresent(const std::string& sysClassTty, const std::string& name) {
  std::ifstream typeFile(sysClassTty + "/" + name + "/type");
  long type = 0;
  // A type file that is missing or holds no number fails the extraction, and the port counts as
  // absent.
  return typeFile >> type && type != 0;
}

std::vector<std::string> portsNamed(const std::string& devDir, const std::string& prefix,
                                    const std::string* sysClassTty) {
  // Sorting pairs compares the number first, so ttyUSB2 comes before ttyUSB10; sorted as text they
  // would change places.
  std::vector<std::pair<unsigned, std::string>> found;
  std::error_code ec;
  // A directory that cannot be listed simply has no ports; nothing here throws.
  for (fs::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto n = deviceNumber(name, prefix);
    if (!n) continue;
    if (sysClassTty != nullptr && !uartPresent(*sysClassTty, name)) continue;
    found.emplace_back(*n, it->path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [n, path] : found) paths.push_back(std::move(path));
  return paths;
}

}  // namespace

std::vector<std::string> serialPortCandidates(const std::string& devDir,
                                              const std::string& sysClassTty) {
  std::vector<std::string> ports = portsNamed(devDir, "ttyS", &sysClassTty);
  // The order of the groups decides the COM numbers: with ttyS0 and ttyUSB0 present the adapter is
  // COM2, and without the UART it is COM1.
  for (const char* prefix : {"ttyUSB", "ttyACM"}) {
    std::vector<std::string> more = portsNamed(devDir, prefix, nullptr);
    ports.insert(ports.end(), more.begin(), more.end());
  }
  return ports;
}

std::string namedPortDevice(const std::string& name, const std::string& devDir,
                            const std::string& byIdDir) {
  if (name.find('/') != std::string::npos) return name;
  std::error_code ec;
  const fs::path link = fs::path(byIdDir) / name;
  // A missing by-id directory only makes this false, and "ttyUSB0" then becomes /dev/ttyUSB0.
  // Whether that path exists is not checked here.
  if (fs::is_symlink(link, ec)) return link.string();
  return (fs::path(devDir) / name).string();
}

std::optional<std::string> comPortDevice(int com, const std::string& devDir,
                                         const std::string& sysClassTty) {
  // Past this check com - 1 is 0 or 1, so the conversion to an unsigned index cannot wrap.
  if (com != 1 && com != 2) return std::nullopt;
  std::vector<std::string> ports = serialPortCandidates(devDir, sysClassTty);
  const auto index = static_cast<std::size_t>(com - 1);
  if (index >= ports.size()) return std::nullopt;
  return ports[index];
}

}  // namespace rv
