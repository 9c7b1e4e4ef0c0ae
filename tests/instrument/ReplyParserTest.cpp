/*
 * Checks how parseReading turns an instrument's reply into a reading, with power in watts and
 * deviation in kilohertz. A reply without a unit is taken in the unit passed along. The table
 * separates a usable value, an instrument that reports no reading, and a reply that counts as no
 * answer.
 */
#include "instrument/ReplyParser.h"

#include <gtest/gtest.h>

#include <string_view>

namespace rv {
namespace {

TEST(ReplyParser, ReadsNumbersUnitsAndTheInstrumentsNoReading) {
  struct Case {
    std::string_view reply;
    Quantity quantity;
    std::string_view bareUnit;
    ReadingKind kind;
    double value;
  };
  // Units are read without regard to case, so 250MW means milliwatts and gives 0.25. 40 dBm is
  // 10000 mW, thus 10 W, and 1480 Hz is 1.48 kHz. Numbers around 9.9E37 of either sign are SCPI's
  // way of saying there is no value. A unit of the other quantity or a second number makes the
  // reply unusable.
  const Case cases[] = {
      {"24.62", Quantity::power, "W", ReadingKind::value, 24.62},
      {"+2.462E+01\n", Quantity::power, "W", ReadingKind::value, 24.62},
      {"  24.62 W ", Quantity::power, "W", ReadingKind::value, 24.62},
      {"250 mW", Quantity::power, "W", ReadingKind::value, 0.25},
      {"250MW", Quantity::power, "W", ReadingKind::value, 0.25},
      {"1.2kW", Quantity::power, "W", ReadingKind::value, 1200.0},
      {"40 dBm", Quantity::power, "W", ReadingKind::value, 10.0},
      {"30", Quantity::power, "dBm", ReadingKind::value, 1.0},
      {"1480", Quantity::deviation, "Hz", ReadingKind::value, 1.48},
      {"1.48 kHz", Quantity::deviation, "Hz", ReadingKind::value, 1.48},
      {"1.48E3HZ", Quantity::deviation, "Hz", ReadingKind::value, 1.48},
      {"2.5", Quantity::deviation, "kHz", ReadingKind::value, 2.5},
      {"-0.5", Quantity::power, "W", ReadingKind::value, -0.5},
      {"9.91E37", Quantity::power, "W", ReadingKind::noReading, 0.0},
      {"+9.9E+37", Quantity::deviation, "Hz", ReadingKind::noReading, 0.0},
      {"-9.91E37", Quantity::power, "W", ReadingKind::noReading, 0.0},
      {"NAN", Quantity::power, "W", ReadingKind::noReading, 0.0},
      {"overload", Quantity::deviation, "Hz", ReadingKind::noReading, 0.0},
      {"OVLD", Quantity::power, "W", ReadingKind::noReading, 0.0},
      {"1E5 dBm", Quantity::power, "W", ReadingKind::noReading, 0.0},
      {"", Quantity::power, "W", ReadingKind::notAnswering, 0.0},
      {"ABC", Quantity::power, "W", ReadingKind::notAnswering, 0.0},
      {"24.62 V", Quantity::power, "W", ReadingKind::notAnswering, 0.0},
      {"1.48 kHz", Quantity::power, "W", ReadingKind::notAnswering, 0.0},
      {"24.62 W", Quantity::deviation, "Hz", ReadingKind::notAnswering, 0.0},
      {"24.62,25.1", Quantity::power, "W", ReadingKind::notAnswering, 0.0},
      {"-113,\"Undefined header\"", Quantity::power, "W", ReadingKind::notAnswering, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reply));
    const Reading reading = parseReading(c.reply, c.quantity, c.bareUnit);
    EXPECT_EQ(reading.kind, c.kind);
    // The value is compared only where there is one, and with a tolerance because unit conversion
    // works in floating point.
    if (c.kind == ReadingKind::value) {
      EXPECT_NEAR(reading.value, c.value, 1e-9);
    }
    EXPECT_EQ(reading.hasValue(), c.kind == ReadingKind::value);
  }
}

}  // namespace
}  // namespace rv
