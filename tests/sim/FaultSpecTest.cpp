/*
 * Checks that parseFault turns a fault's text into its kind and number, and gives no value when
 * the text does not fit exactly.
 */
#include "sim/FaultSpec.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(FaultSpec, NamesAndNumbers) {
  struct Case {
    const char* text;
    std::optional<FaultSpec> expected;
  };
  // Names are matched with their case. A number is required after drop and refused after echo, and
  // late= is refused even though nothing follows the sign. For unplug 86400 is the highest number
  // taken.
  const Case cases[] = {
      {"echo", FaultSpec{FaultKind::echo}},
      {"no-answer", FaultSpec{FaultKind::noAnswer}},
      {"drop=3", FaultSpec{FaultKind::drop, 3}},
      {"nak=1", FaultSpec{FaultKind::nak, 1}},
      {"late", FaultSpec{FaultKind::late}},
      {"garbage=10", FaultSpec{FaultKind::garbage, 10}},
      {"unplug=3", FaultSpec{FaultKind::unplug, 3}},
      {"unplug=86400", FaultSpec{FaultKind::unplug, 86400}},
      // Refused: unknown names, missing, extra, signed, partial, zero or huge numbers.
      {"", std::nullopt},
      {"Echo", std::nullopt},
      {"echo=1", std::nullopt},
      {"late=", std::nullopt},
      {"drop", std::nullopt},
      {"drop=", std::nullopt},
      {"drop=0", std::nullopt},
      {"drop=-2", std::nullopt},
      {"drop=+2", std::nullopt},
      {"drop=2x", std::nullopt},
      {"drop= 2", std::nullopt},
      {"nak=99999999999", std::nullopt},
      {"unplug=86401", std::nullopt},
      {"noanswer", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseFault(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace rv
