/*
 * Runs the modulation level and balance procedures against a simulated radio with scripted keys,
 * then checks the memory writes, the live commands and the bytes left behind. Band 4 is stored as
 * a distance from band 2, with bit 7 marking a negative one. A new band 2 value therefore has to
 * be followed by a fresh band 4 byte, or band 4 would move along with it. Memory bytes and keys
 * are set first, since the procedure goes through its bands inside run().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandScenario.h"
#include "adjust/BandAlignments.h"
#include "link/TextForms.h"
#include "sim/AlignedMemory.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

// The aligned radio: levels 18, 20, 22 and band 4 at 20 + 2; balances 16, 15, 14 and band 4 at
// 15 + 1.
using ModulationLevelTest = BandScenario;
using ModulationBalanceTest = BandScenario;

TEST_F(ModulationLevelTest, EscapeOnEveryBandRewritesBandFoursOffsetTwice) {
  press({keys::escape, keys::escape, keys::escape, keys::escape});
  run(adjustModulationLevel, 4);
  // Band 4's byte goes out right behind band 2's and again when band 4 itself is left, which makes
  // five writes for four bands. A write is an address and a value: 001514 puts 0x14, 20, at 0015.
  EXPECT_THAT(writes(), ElementsAre("000512", "001514", "003502", "002516", "003502"));
  EXPECT_EQ(bench.radio.memory(), alignedMemory);
}

TEST_F(ModulationLevelTest, NewBandTwoLevelKeepsBandFoursAbsoluteLevel) {
  press({keys::escape});
  pressTimes(keys::right, 4);
  press({keys::enter, keys::escape, keys::escape});
  run(adjustModulationLevel, 4);
  // 22 is 2 below the new base 24.
  EXPECT_THAT(writes(), ElementsAre("000512", "001518", "003582", "002516", "003582"));
  EXPECT_EQ(memory(0x15), 24);
  EXPECT_EQ(memory(0x35), 0x82);
  // The live updates carry band 2's balance, 15, unchanged.
  const auto band2 = bands()[2];
  EXPECT_THAT(std::vector(band2.begin() + tuneBandRequests, band2.begin() + tuneBandRequests + 4),
              ElementsAre("3112150F", "3112160F", "3112170F", "3112180F"));
}

TEST_F(ModulationLevelTest, BandFourAtTheBaseAndOutOfRangeStartValues) {
  memory(0x05) = 0x40;  // level out of range: starts at 16
  memory(0x06) = 0x20;  // balance out of range: sent as 16
  memory(0x35) = 0x00;  // band 4 at band 2's level
  press({keys::right, keys::escape, keys::escape, keys::escape, keys::escape});
  run(adjustModulationLevel, 4);
  // ESC stores the value the band started with, not the live one: the right key took band 1 to 17,
  // yet 16 (0x10) is written.
  EXPECT_THAT(writes(), ElementsAre("000510", "001514", "003500", "002516", "003500"));
  EXPECT_EQ(bands()[1][tuneBandRequests], "31121110");
  EXPECT_EQ(memory(0x05), 16);
}

TEST_F(ModulationLevelTest, ModeByteHoldsBitFourDuringTheProcedureOnly) {
  struct Case {
    std::uint8_t before;
    std::uint8_t after;  // bit 3 set, bit 4 clear, bit 1 cleared by the transmit mode "T"
  };
  for (const Case& c : {Case{0xE7, 0xED}, Case{0x10, 0x08}, Case{0x22, 0x28}}) {
    bench.radio.clearRequests();
    bench.radio.modeByte0014() = c.before;
    press({keys::escape, keys::escape, keys::escape, keys::escape});
    run(adjustModulationLevel, 4);
    EXPECT_EQ(bench.radio.modeByte0014(), c.after) << int(c.before);
    const std::vector<std::string> modeWrites = bench.dataOf("21");
    ASSERT_FALSE(modeWrites.empty());
    // The last write is left out of the loop because it is the one that clears bit 4 again, as the
    // final check shows.
    for (std::size_t i = 0; i + 1 < modeWrites.size(); ++i) {
      EXPECT_TRUE(std::stoi(modeWrites[i].substr(4), nullptr, 16) & 0x10) << modeWrites[i];
    }
    EXPECT_EQ(traffic().back(), "210014" + byteText(c.after));
  }
}

TEST_F(ModulationBalanceTest, EveryBandPreparesTheRadioBeforeTheFirstKey) {
  press({keys::right, keys::escape, keys::escape, keys::escape, keys::escape});
  run(adjustModulationBalance, 5);
  const auto pieces = bands();
  ASSERT_EQ(pieces.size(), 5u);
  for (std::size_t band = 1; band <= 4; ++band) {
    const auto& piece = pieces[band];
    // Guards the iterator range below: a shorter piece would be read past its end.
    ASSERT_GE(piece.size(), tuneBandRequests + 5);
    EXPECT_THAT(std::vector(piece.begin() + tuneBandRequests, piece.begin() + tuneBandRequests + 5),
                ElementsAre("220014", "21001428", "317040", "317327FF", "317606"))
        << "band " << band;
  }
  // The live update keeps band 1's level, 18, first.
  EXPECT_EQ(pieces[1][tuneBandRequests + 5], "31121211");
}

TEST_F(ModulationBalanceTest, NewBandTwoBalanceRewritesBandFour) {
  memory(0x16) = 10;
  memory(0x36) = 0x02;  // band 4 at 12
  press({keys::escape, keys::left, keys::left, keys::enter, keys::escape, keys::escape});
  run(adjustModulationBalance, 5);
  // Band 4 stays at 12 while band 2 falls from 10 to 8, so its distance grows from 2 to 4.
  EXPECT_THAT(writes(), ElementsAre("000610", "001608", "003604", "00260E", "003604"));
  EXPECT_EQ(memory(0x16), 8);
  EXPECT_EQ(memory(0x36), 0x04);
}

TEST_F(ModulationBalanceTest, OutOfRangeAndBelowBaseBalances) {
  memory(0x16) = 16;
  memory(0x36) = 0x83;  // band 4 at 13, below its base
  memory(0x26) = 0xFF;  // starts at 16
  press({keys::escape, keys::escape, keys::escape, keys::escape});
  run(adjustModulationBalance, 5);
  // 0x83 means 3 below the base, 16 - 3 = 13, and comes through the rewrite unchanged.
  EXPECT_THAT(writes(), ElementsAre("000610", "001610", "003683", "002610", "003683"));
  EXPECT_EQ(rowOf(keyboard.pictures()[2], 18).substr(38, 4), "51% ");
}

}  // namespace
}  // namespace rv::test
