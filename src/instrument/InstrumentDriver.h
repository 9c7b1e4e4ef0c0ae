#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

// The command text of each operation for one instrument model, as data. In a set-up command a
// placeholder names the unit its number is written in: {Hz}, {kHz}, {MHz} for a frequency,
// {dBm} for an RF level, {mV} or {V} for an audio level. An empty command means the model
// does not have the operation.
struct InstrumentDriver {
  std::string name;        // the section name: "generic", or the model's own
  std::string idnPattern;  // matched against the *IDN? answer; * and ? as in file names
  std::string measurePower;
  std::string measureDeviation;
  std::string powerUnit = "W";       // the unit of a power reply that carries none
  std::string deviationUnit = "Hz";  // the unit of a deviation reply that carries none
  std::string rfFrequency;
  std::string rfLevel;
  std::string rfOutputOn;
  std::string rfOutputOff;
  std::string rfModulationOff;
  std::string afFrequency;
  std::string afLevel;
  std::string afOutputOn;
  std::string afOutputOff;
  std::string errorQueue;
};

// The drivers of one drivers file, in file order; "generic" serves every model no other matches.
class InstrumentDrivers {
 public:
  // Reads the text of a drivers file (INI: one section per model). On a fault (an unknown key, a
  // command that resets the instrument) returns false and says where in `error`; the table is
  // then empty.
  bool parse(std::string_view text, std::string& error);
  // The first driver whose pattern matches `idn` (case-insensitive), else "generic", else null.
  const InstrumentDriver* match(std::string_view idn) const;
  const std::vector<InstrumentDriver>& drivers() const { return drivers_; }

 private:
  std::vector<InstrumentDriver> drivers_;
};

// The command of `templateText` with its unit placeholder replaced by `value` written in that
// unit; `value` is given in `baseUnit` (Hz, dBm or mV). Empty when the template names a unit of
// another kind.
std::string fillCommand(std::string_view templateText, double value, std::string_view baseUnit);

// `value` with `decimals` digits after the point, whatever the locale ("24.62", "-110.0").
std::string fixedText(double value, int decimals);

// True when `text` matches `pattern` (* any run, ? one character), ignoring case.
bool matchesPattern(std::string_view pattern, std::string_view text);

}  // namespace rv
