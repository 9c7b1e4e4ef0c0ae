/*
 * Checks the text instrumentListing prints for a list of found instruments, given the drivers
 * parsed from a short configuration. The identity picks the driver, the generic section serves
 * models that match nothing else, and a dash stands for no driver.
 */
#include "instrument/InstrumentListing.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

InstrumentDrivers driversWithOneModel() {
  InstrumentDrivers drivers;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns the drivers.
  EXPECT_TRUE(
      drivers.parse("[monitor9]\nidn = ACME,MON9*\nmeasure_power = POW?\n"
                    "[generic]\nmeasure_power = MEAS:RFR:POW?\n",
                    error))
      << error;
  return drivers;
}

TEST(InstrumentListing, OneLinePerAddressWithItsIdentityDriverAndHowItWasFound) {
  const InstrumentDrivers drivers = driversWithOneModel();
  const std::vector<FoundInstrument> found = {
      {"vxi11://192.0.2.10", "ACME,MON9,123,1.0", "VXI-11 broadcast"},
      {"hislip://192.0.2.11", "", "mDNS hislip \"Gen 1\"; connection refused"},
      {"usbtmc:///dev/usbtmc0", "Other,Box,7,2", ""},
      // The same instrument found again by mDNS: listed once, as first found with an answer.
      {"vxi11://192.0.2.10", "ACME,MON9,123,1.0", "mDNS vxi-11"},
      {"tcp://192.0.2.12:5025", "", "mDNS scpi-raw"},
      {"tcp://192.0.2.12:5025", "Late,One,1,1", "asked again"},
      // An instrument's answer cannot send the terminal a sequence of its own.
      {"serial:///dev/ttyUSB1", "Odd\x1b]0;x\x07,A,1,1", "serial line"},
  };
  // Seven finds give five lines. The second tcp entry replaces the first because it brings an
  // answer, along with its own note. An empty note leaves out the parentheses, and the escape and
  // bell characters each become "?".
  EXPECT_EQ(instrumentListing(found, drivers),
            "vxi11://192.0.2.10  ACME,MON9,123,1.0  driver monitor9  (VXI-11 broadcast)\n"
            "hislip://192.0.2.11  no *IDN? answer  driver -  (mDNS hislip \"Gen 1\"; connection "
            "refused)\n"
            "usbtmc:///dev/usbtmc0  Other,Box,7,2  driver generic\n"
            "tcp://192.0.2.12:5025  Late,One,1,1  driver generic  (asked again)\n"
            "serial:///dev/ttyUSB1  Odd?]0;x?,A,1,1  driver generic  (serial line)\n");
  EXPECT_EQ(instrumentListing({}, drivers), "");
}

TEST(InstrumentListing, WithoutAGenericSectionAnUnknownModelHasNoDriver) {
  InstrumentDrivers drivers;
  std::string error;
  ASSERT_TRUE(drivers.parse("[monitor9]\nidn = ACME,MON9*\nmeasure_power = POW?\n", error));
  // The same unmatched identity got "driver generic" above; here no section can take it.
  EXPECT_EQ(instrumentListing({{"tcp://h:5025", "Other,Box,7,2", ""}}, drivers),
            "tcp://h:5025  Other,Box,7,2  driver -\n");
}

}  // namespace
}  // namespace rv
