/*
 * Walks the transmit power procedure through its three bands and checks the stored bytes, the live
 * commands and the instructions on screen. The traffic is cut into pieces: piece 0 is the load of
 * the memory blocks, and pieces 1 to 3 each hold one band's set-up, its live steps and its store.
 * tuneBandRequests is the length of the set-up, so it is also the index of the first request after
 * it.
 */
#include "adjust/BandAlignments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandScenario.h"
#include "sim/AlignedMemory.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

using TransmitPowerTest = BandScenario;

TEST_F(TransmitPowerTest, EscapeOnEveryBandRewritesTheStoredValues) {
  press({keys::escape, keys::escape, keys::escape});
  run(adjustTransmitPower, 2);
  EXPECT_THAT(writes(), ElementsAre("000A64", "001A60", "002A5A"));
  EXPECT_EQ(bench.radio.memory(), alignedMemory);
  // Three bands and no fourth; the load comes first.
  const auto pieces = bands();
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_THAT(pieces[0], ElementsAre("140000", "140010", "140020", "140030"));
  for (std::size_t band = 1; band <= 3; ++band) {
    // One request beyond the set-up: ESC still writes the starting value, and no live command goes
    // out.
    EXPECT_EQ(pieces[band].size(), tuneBandRequests + 1) << "band " << band;
  }
}

TEST_F(TransmitPowerTest, EachBandShowsItsChannelAndWhereEnterLeads) {
  press({keys::escape, keys::escape, keys::enter});
  run(adjustTransmitPower, 2);
  const auto& seen = keyboard.pictures();
  ASSERT_EQ(seen.size(), 3u);
  const char* channels[] = {"455.0250 MHz NARROW", "465.0250 MHz NARROW", "475.0250 MHz NARROW"};
  for (int band = 0; band < 3; ++band) {
    EXPECT_EQ(rowOf(seen[band], 9), std::string(33, ' ') + channels[band]);
    EXPECT_EQ(rowOf(seen[band], 21),
              "         Press < or > key to decrease or increase the output power");
  }
  EXPECT_EQ(rowOf(seen[1], 22),
            "         Press ENTER to save current setting and go to the next band");
  EXPECT_EQ(rowOf(seen[1], 23),
            "         Press ESC to go to the next band without saving current setting");
  EXPECT_EQ(rowOf(seen[2], 22),
            "         Press ENTER to save current setting and go back to main menu");
  EXPECT_EQ(rowOf(seen[2], 23),
            "         Press ESC to go back to main menu without saving current setting");
  // The exact share is 78.7; the fraction is dropped, not rounded.
  EXPECT_EQ(rowOf(seen[0], 18).substr(38, 4), "78% ");  // 100 of 127
}

TEST_F(TransmitPowerTest, OutOfRangeStoredPowerStartsAtSixtyFourAndIsStored) {
  memory(0x1A) = 0x80;
  memory(0x2A) = 0xFF;
  press({keys::escape, keys::escape, keys::right, keys::enter});
  run(adjustTransmitPower, 2);
  // ESC writes the replacement as well: 0x80 became 64 (0x40) without a step being made.
  EXPECT_THAT(writes(), ElementsAre("000A64", "001A40", "002A41"));
  EXPECT_EQ(memory(0x1A), 64);
  EXPECT_EQ(memory(0x2A), 65);
  EXPECT_EQ(bands()[3].back(), "11002A41");
  // 0x82 is 130: the live command carries twice the power value.
  EXPECT_EQ(bands()[3][tuneBandRequests], "5182");  // the live step from 64 to 65
}

TEST_F(TransmitPowerTest, RangeEndsAreWrittenAndSentLive) {
  memory(0x0A) = 126;
  memory(0x1A) = 1;
  // Each band starts one step from an end and is pushed two steps towards it, so the second step
  // is held at 127 or at 0.
  press({keys::right, keys::right, keys::enter, keys::left, keys::left, keys::enter, keys::escape});
  run(adjustTransmitPower, 2);
  EXPECT_THAT(writes(), ElementsAre("000A7F", "001A00", "002A5A"));
  const auto pieces = bands();
  // One live command for two key presses: a step held at the end sends nothing. 0xFE is 254, twice
  // 127.
  EXPECT_THAT(std::vector(pieces[1].begin() + tuneBandRequests, pieces[1].end()),
              ElementsAre("51FE", "11000A7F"));
  EXPECT_THAT(std::vector(pieces[2].begin() + tuneBandRequests, pieces[2].end()),
              ElementsAre("5100", "11001A00"));
  EXPECT_EQ(memory(0x0A), 127);
  EXPECT_EQ(memory(0x1A), 0);
}

}  // namespace
}  // namespace rv::test
