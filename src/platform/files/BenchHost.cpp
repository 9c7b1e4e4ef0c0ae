/*
 * Asks the system for the host name and makes it fit to stand in one field of a header line.
 */
#include "platform/files/BenchHost.h"

#include <unistd.h>

#include <array>

namespace rv {

std::string benchHostName() {
  std::array<char, 256> buffer{};
  // The last byte stays zero, so even a name cut short ends in a NUL.
  if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return "(unknown)";
  std::string name(buffer.data());
  for (char& c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code <= ' ' || code >= 0x7F || c == ',' || c == '"') c = '_';
  }
  return name.empty() ? "(unknown)" : name;
}

}  // namespace rv
