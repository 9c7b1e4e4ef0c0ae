/*
 * Drives adjustToneDeviation and adjustLtrDeviation with scripted keys on the simulated radio and
 * compares writes, set-up traffic and screen text. Band 2's step at 0x19 is the base for three
 * signed offsets: band 4 at 0x39, LTR narrow at 0x3B and LTR wide at 0x3C, with 0x80 marking minus
 * and the low bits the distance. The key script must be complete before run(), which plays the
 * procedure to its end and expects no key left over.
 */
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandScenario.h"
#include "adjust/BandAlignments.h"
#include "sim/AlignedMemory.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

// The aligned radio: tone deviations 3, 3, 4 and band 4 at 3 + 1; LTR narrow 3 - 1, wide 3 + 1.
using ToneDeviationTest = BandScenario;
using LtrDeviationTest = BandScenario;

TEST_F(ToneDeviationTest, NewBandTwoStepRewritesTheThreeOffsetsBasedOnIt) {
  memory(0x3B) = 0x01;  // LTR narrow at 4
  memory(0x3C) = 0x81;  // LTR wide at 2
  // ESC leaves band 1, two Rights and ENTER take band 2 from 3 to 5, and one ESC each closes bands
  // 3 and 4.
  press({keys::escape, keys::right, keys::right, keys::enter, keys::escape, keys::escape});
  run(adjustToneDeviation, 6);
  // Against the new base 5, band 4 at 4 is -1 (81), narrow at 4 is -1 (81) and wide at 2 is -3
  // (83). 0039 goes out twice: after band 2's write and again when band 4 itself is closed.
  EXPECT_THAT(writes(),
              ElementsAre("000903", "001905", "003981", "003B81", "003C83", "002904", "003981"));
  EXPECT_EQ(memory(0x19), 5);
  EXPECT_EQ(memory(0x39), 0x81);
  EXPECT_EQ(memory(0x3B), 0x81);
  EXPECT_EQ(memory(0x3C), 0x83);
}

TEST_F(ToneDeviationTest, EscapeOnBandTwoStillRewritesTheStoredOffsets) {
  press({keys::escape, keys::escape, keys::escape, keys::escape});
  run(adjustToneDeviation, 6);
  EXPECT_THAT(writes(),
              ElementsAre("000903", "001903", "003901", "003B81", "003C01", "002904", "003901"));
  // The base is still 3, so the rewritten offsets must come out as the same bytes.
  EXPECT_EQ(bench.radio.memory(), alignedMemory);
}

TEST_F(ToneDeviationTest, EveryBandStartsTheRadioAtTheStartStep) {
  memory(0x09) = 9;  // out of range: starts at 3
  memory(0x29) = 6;
  press({keys::escape, keys::escape, keys::right, keys::enter, keys::escape});
  run(adjustToneDeviation, 6);
  const auto pieces = bands();
  ASSERT_EQ(pieces.size(), 5u);
  const char* startSteps[] = {"317603", "317603", "317606", "317604"};
  for (std::size_t band = 1; band <= 4; ++band) {
    EXPECT_THAT(std::vector(pieces[band].begin() + tuneBandRequests,
                            pieces[band].begin() + tuneBandRequests + 5),
                ElementsAre("220014", "21001428", "317040", "31733309", startSteps[band - 1]))
        << "band " << band;
  }
  // Right at the top sends nothing: band 3 has its set-up and its write only.
  EXPECT_EQ(pieces[3].size(), tuneBandRequests + 5 + 1);
  // ESC stores the start step 3, not the 9 that was in memory.
  EXPECT_EQ(writes().front(), "000903");
  EXPECT_EQ(rowOf(keyboard.pictures()[0], 18).substr(38, 4), "50% ");
}

TEST_F(ToneDeviationTest, PercentageStepsThroughTheRange) {
  memory(0x09) = 0;
  pressTimes(keys::right, 6);
  press({keys::enter, keys::escape, keys::escape, keys::escape});
  run(adjustToneDeviation, 6);
  std::vector<std::string> percentages = keyboard.percentages();
  // Six Rights and the ENTER make seven entries for band 1; those of later bands are cut off. Each
  // step is a sixth, rounded down: 4/6 gives 66.
  percentages.resize(7);
  EXPECT_THAT(percentages, ElementsAre("0%  ", "16% ", "33% ", "50% ", "66% ", "83% ", "100%"));
}

TEST_F(LtrDeviationTest, ChosenDeviationsAreStoredAgainstBandTwo) {
  struct Case {
    int narrowSteps;  // Right for positive, Left for negative, from the start value 2
    int wideSteps;    // from the start value 4
    const char* narrow;
    const char* wide;
  };
  const Case cases[] = {
      {+3, -3, "003B02", "003C82"},  // 5 and 1 against 3
      {+1, -1, "003B00", "003C00"},  // both at 3
      {0, 0, "003B81", "003C01"},    // ESC keeps the stored offsets
  };
  for (const Case& c : cases) {
    // The case before has stored new offsets, so each one needs an empty request log and the
    // aligned bytes again.
    bench.radio.clearRequests();
    bench.radio.memory() = alignedMemory;
    pressTimes(c.narrowSteps > 0 ? keys::right : keys::left, std::abs(c.narrowSteps));
    press({c.narrowSteps == 0 ? keys::escape : keys::enter});
    pressTimes(c.wideSteps > 0 ? keys::right : keys::left, std::abs(c.wideSteps));
    press({c.wideSteps == 0 ? keys::escape : keys::enter});
    run(adjustLtrDeviation, 7);
    EXPECT_THAT(writes(), ElementsAre(c.narrow, c.wide));
  }
}

TEST_F(LtrDeviationTest, BothPassesTuneTheSameChannelNarrowThenWide) {
  press({keys::escape, keys::escape});
  run(adjustLtrDeviation, 7);
  const auto pieces = bands();
  ASSERT_EQ(pieces.size(), 3u);
  // Index 6 of the set-up is its "63" request, which must not differ between the passes.
  EXPECT_EQ(pieces[1][6], "63009152");
  EXPECT_EQ(pieces[2][6], "63009152");
  EXPECT_EQ(pieces[1][tuneBandRequests + 4], "317602");
  EXPECT_EQ(pieces[2][tuneBandRequests + 4], "317604");
  ASSERT_EQ(keyboard.pictures().size(), 2u);
  const std::string channel(33, ' ');
  EXPECT_EQ(rowOf(keyboard.pictures()[0], 9), channel + "465.0250 MHz NARROW");
  EXPECT_EQ(rowOf(keyboard.pictures()[1], 9), channel + "465.0250 MHz WIDE");
  EXPECT_EQ(rowOf(keyboard.pictures()[0], 22),
            "         Press ENTER to save current setting and go to the next band");
  EXPECT_EQ(rowOf(keyboard.pictures()[1], 22),
            "         Press ENTER to save current setting and go back to main menu");
  EXPECT_EQ(rowOf(keyboard.pictures()[1], 21),
            "         Press < or > key to decrease or increase the LTR deviation");
}

}  // namespace
}  // namespace rv::test
