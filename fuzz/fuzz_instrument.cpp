// Feeds arbitrary bytes to what the program reads from outside about instruments: a reply to a
// measurement, a drivers file, and an instrument address. A reading that is a value is a finite
// number; a drivers file that parses sends no reset; an address that parses names a device under
// /dev or a host.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "instrument/InstrumentAddress.h"
#include "instrument/InstrumentDriver.h"
#include "instrument/ReplyParser.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (rv::Quantity quantity : {rv::Quantity::power, rv::Quantity::deviation}) {
    for (std::string_view unit : {"W", "dBm", "Hz", "kHz"}) {
      const rv::Reading reading = rv::parseReading(text, quantity, unit);
      if (reading.hasValue()) check(std::isfinite(reading.value));
    }
  }
  rv::InstrumentDrivers drivers;
  std::string error;
  if (drivers.parse(text, error)) {
    for (const rv::InstrumentDriver& driver : drivers.drivers()) {
      for (const std::string* command :
           {&driver.measurePower, &driver.rfOutputOn, &driver.rfFrequency, &driver.errorQueue}) {
        std::string upper = rv::fillCommand(*command, 465.025e6, "Hz") + *command;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        check(upper.find("*RST") == std::string::npos);
      }
    }
    (void)drivers.match(text);
  }
  rv::InstrumentAddress address;
  if (rv::parseInstrumentAddress(text, address, error)) {
    check(!address.host.empty() || address.device.rfind("/dev/", 0) == 0);
    check(address.port >= 1 && address.port <= 65535);
  }
  return 0;
}
