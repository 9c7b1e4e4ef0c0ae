/*
 * Checks how driver files are parsed, how an instrument's identity selects a section, and how a
 * section's commands are filled with numbers. The shipped file must serve an unknown instrument
 * through its generic section. A refused file must name the trouble and leave no drivers behind,
 * so match() then returns null.
 */
#include "instrument/InstrumentDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace rv {
namespace {

// A file that cannot be opened gives an empty string and no error here; it shows up only in the
// checks of the calling test.
std::string shippedDrivers() {
  std::ifstream file(RV_SHIPPED_DRIVERS);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(InstrumentDrivers, TheShippedFileServesAnyInstrumentWithPlainScpi) {
  InstrumentDrivers drivers;
  std::string error;
  ASSERT_TRUE(drivers.parse(shippedDrivers(), error)) << error;
  const InstrumentDriver* driver = drivers.match("Anyone,Any model,1,1");
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->name, "generic");
  EXPECT_EQ(driver->measurePower, "MEAS:RFR:POW?");
  EXPECT_EQ(driver->measureDeviation, "MEAS:AFR:FM?");
  EXPECT_EQ(driver->powerUnit, "W");
  EXPECT_EQ(driver->deviationUnit, "Hz");
  EXPECT_EQ(driver->errorQueue, "SYST:ERR?");
  // Looks at the switching commands of all sections, not just the generic one, as any of them may
  // be sent to a connected instrument.
  for (const InstrumentDriver& each : drivers.drivers()) {
    for (const std::string* command : {&each.rfOutputOn, &each.rfOutputOff, &each.afOutputOff})
      EXPECT_EQ(command->find("*RST"), std::string::npos) << each.name;
  }
}

TEST(InstrumentDrivers, AModelSectionWinsOverGenericWhenItsPatternMatches) {
  InstrumentDrivers drivers;
  std::string error;
  // The generic section stands first in the file, so the model's section wins by its pattern and
  // not by its position.
  ASSERT_TRUE(
      drivers.parse("[generic]\nmeasure_power = MEAS:RFR:POW?\n"
                    "[monitor9]\nidn = ACME,SM9*\nmeasure_power = READ:POW?\n"
                    "power_unit = dBm\n",
                    error))
      << error;
  EXPECT_EQ(drivers.match("acme,sm9000,42,2.1")->name, "monitor9");
  EXPECT_EQ(drivers.match("acme,sm9000,42,2.1")->powerUnit, "dBm");
  // SM8 does not fit SM9*, so the choice falls back to generic.
  EXPECT_EQ(drivers.match("ACME,SM8,42,2.1")->name, "generic");
}

TEST(InstrumentDrivers, AFileWithAnUnknownKeyIsRefusedWithItsLine) {
  InstrumentDrivers drivers;
  std::string error;
  EXPECT_FALSE(drivers.parse("[generic]\nmeasure_power = X\nreset = *RST\n", error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_NE(error.find("reset"), std::string::npos) << error;
  // The first two lines were valid, yet nothing of them is kept: a file is taken whole or not at
  // all.
  EXPECT_TRUE(drivers.drivers().empty());
  EXPECT_EQ(drivers.match("a,b,c,d"), nullptr);
}

TEST(InstrumentDrivers, AFileThatWouldResetTheInstrumentIsRefused) {
  InstrumentDrivers drivers;
  std::string error;
  // The reset is in lower case and follows another command after a semicolon, so comparing only
  // the start of the value, or only upper case, would miss it.
  EXPECT_FALSE(drivers.parse("[generic]\nrf_output_on = RFG:OUTP ON;*rst\n", error));
  EXPECT_NE(error.find("rf_output_on"), std::string::npos) << error;
  EXPECT_EQ(drivers.match("a,b,c,d"), nullptr);
}

TEST(InstrumentDrivers, PlaceholdersWriteTheNumberInTheirUnit) {
  struct Case {
    std::string_view text;
    double value;
    std::string_view base;
    std::string_view command;
  };
  // The value is converted from its base unit to the one in braces: 465025000 Hz becomes 465.025
  // in MHz, and 12.5 mV becomes 0.0125 in V. A unit that does not fit the base, or a text with no
  // placeholder, gives an empty command.
  const Case cases[] = {
      {"RFG:FREQ {Hz}", 465025000.0, "Hz", "RFG:FREQ 465025000"},
      {"RFG:FREQ {MHz} MHZ", 465025000.0, "Hz", "RFG:FREQ 465.025 MHZ"},
      {"AFG1:FREQ {kHz}KHZ", 1000.0, "Hz", "AFG1:FREQ 1KHZ"},
      {"RFG:AMPL {dBm}", -110.0, "dBm", "RFG:AMPL -110"},
      {"AFG1:LEV {mV}", 12.5, "mV", "AFG1:LEV 12.5"},
      {"AFG1:LEV {V} V", 12.5, "mV", "AFG1:LEV 0.0125 V"},
      {"RFG:AMPL {dBm}", 465e6, "Hz", ""},
      {"RFG:FREQ", 1.0, "Hz", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fillCommand(c.text, c.value, c.base), c.command) << c.text;
}

TEST(InstrumentDrivers, PatternsMatchLikeFileNamesIgnoringCase) {
  struct Case {
    std::string_view pattern;
    std::string_view text;
    bool matches;
  };
  // A star also stands for nothing at all, while a question mark takes exactly one character: in
  // SM10 it takes the 1, and the comma then meets the 0.
  const Case cases[] = {
      {"*", "", true},
      {"ACME,*", "acme,x,1,2", true},
      {"ACME,*", "ACM,x", false},
      {"*,SM?,*", "a,SM9,1,2", true},
      {"*,SM?,*", "a,SM10,1,2", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"", "x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesPattern(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

}  // namespace
}  // namespace rv
