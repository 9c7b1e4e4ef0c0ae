/*
 * Loads a drivers file into a table of command texts, picks the entry that fits an instrument and
 * writes numbers into its templates. parse() has the INI reader hand each entry to onEntry(),
 * which fills the newest driver in the table or starts another. match() later chooses a driver by
 * its pattern, and fillCommand() converts a value to the unit a template names. Placeholders are
 * not checked while loading, so a template with an unsuitable unit shows only as an empty command
 * when it is filled.
 */
#include "instrument/InstrumentDriver.h"

#include "core/NumberText.h"

#include <ini.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace rv {
namespace {

using Field = std::string InstrumentDriver::*;

struct Key {
  std::string_view name;
  Field field;
};

// Names are compared exactly, so a key in another case counts as unknown. The array size must grow
// with the list.
constexpr std::array<Key, 15> keys{{
    {"idn", &InstrumentDriver::idnPattern},
    {"measure_power", &InstrumentDriver::measurePower},
    {"measure_deviation", &InstrumentDriver::measureDeviation},
    {"power_unit", &InstrumentDriver::powerUnit},
    {"deviation_unit", &InstrumentDriver::deviationUnit},
    {"rf_frequency", &InstrumentDriver::rfFrequency},
    {"rf_level", &InstrumentDriver::rfLevel},
    {"rf_output_on", &InstrumentDriver::rfOutputOn},
    {"rf_output_off", &InstrumentDriver::rfOutputOff},
    {"rf_modulation_off", &InstrumentDriver::rfModulationOff},
    {"af_frequency", &InstrumentDriver::afFrequency},
    {"af_level", &InstrumentDriver::afLevel},
    {"af_output_on", &InstrumentDriver::afOutputOn},
    {"af_output_off", &InstrumentDriver::afOutputOff},
    {"error_queue", &InstrumentDriver::errorQueue},
}};

// A placeholder unit: its name, the base unit it converts from and the factor.
struct Placeholder {
  std::string_view name;
  std::string_view base;
  double factor;
};

// A value is multiplied by the factor: 145500000 Hz becomes 145.5 for {MHz}, and 500 mV becomes
// 0.5 for {V}.
constexpr std::array<Placeholder, 6> placeholders{{
    {"{Hz}", "Hz", 1.0},
    {"{kHz}", "Hz", 1e-3},
    {"{MHz}", "Hz", 1e-6},
    {"{dBm}", "dBm", 1.0},
    {"{mV}", "mV", 1.0},
    {"{V}", "mV", 1e-3},
}};

struct ParseState {
  std::vector<InstrumentDriver>* drivers;
  std::string error;
};

int onEntry(void* user, const char* section, const char* name, const char* value) {
  auto& state = *static_cast<ParseState*>(user);
  std::vector<InstrumentDriver>& drivers = *state.drivers;
  // Only the newest driver is compared, so a section name that returns after another section
  // starts a second driver. The empty() test also keeps back() from being called on an empty
  // table.
  if (drivers.empty() || drivers.back().name != section) {
    drivers.push_back({});
    drivers.back().name = section;
  }
  std::string command(value);
  // Upper case serves the reset check alone; the value is stored below as written.
  for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (command.find("*RST") != std::string::npos) {
    state.error = std::string("\"") + name + "\" in [" + section +
                  "] resets the instrument, which the program never does";
    return 0;
  }
  for (const Key& key : keys) {
    if (key.name == name) {
      drivers.back().*key.field = value;
      return 1;
    }
  }
  state.error = std::string("unknown key \"") + name + "\" in [" + section + "]";
  return 0;
}

// The number in up to 9 significant digits, without an exponent and with a point whatever the
// locale: SCPI takes nothing else.
std::string numberText(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  std::string text(buffer, result.ptr);
  if (text.find('e') == std::string::npos) return text;
  // General format turns to an exponent for large or tiny values: 1e9 gives "1e+09", which is
  // rewritten as "1000000000.000000" and then trimmed to "1000000000".
  text = fixedText(value, 6);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::string fixedText(double value, int decimals) {
  return decimalText(value, decimals);
}

bool InstrumentDrivers::parse(std::string_view text, std::string& error) {
  drivers_.clear();
  ParseState state{&drivers_, {}};
  // The INI reader needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  const int line = ini_parse_string(copy.c_str(), onEntry, &state);
  if (line == 0) return true;
  error = "line " + std::to_string(line) + (state.error.empty() ? "" : ": " + state.error);
  drivers_.clear();
  return false;
}

// Patterns are all tried before the name "generic", so that section may stand anywhere in the
// file. The pointer leads into drivers_ and is invalid after the next parse().
const InstrumentDriver* InstrumentDrivers::match(std::string_view idn) const {
  for (const InstrumentDriver& driver : drivers_)
    if (!driver.idnPattern.empty() && matchesPattern(driver.idnPattern, idn)) return &driver;
  for (const InstrumentDriver& driver : drivers_)
    if (driver.name == "generic") return &driver;
  return nullptr;
}

std::string fillCommand(std::string_view templateText, double value, std::string_view baseUnit) {
  for (const Placeholder& placeholder : placeholders) {
    const std::size_t at = templateText.find(placeholder.name);
    if (at == std::string_view::npos) continue;
    // An empty result keeps a number from being sent in the wrong kind of unit, such as a level in
    // dBm into {MHz}.
    if (placeholder.base != baseUnit) return {};
    std::string command(templateText);
    command.replace(at, placeholder.name.size(), numberText(value * placeholder.factor));
    return command;
  }
  return {};
}

bool matchesPattern(std::string_view pattern, std::string_view text) {
  // Iterative wildcard match: on a mismatch after a star, the star takes one more character.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // With "a*c" against "abcc", the star first takes nothing, then "b", then "bc", until the
      // final "c" meets the end of both strings.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace rv
