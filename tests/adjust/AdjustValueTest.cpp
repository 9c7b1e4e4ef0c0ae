/*
 * Tests the key loop that changes one value with the arrow keys while the radio follows live, and
 * the limiter for stored start values. The fixture runs the loop on a local copy against a
 * simulated keyboard and hands back the final value, which the tests check together with the
 * radio's requests and the screen cells. Keys are queued before the loop starts, and the last one
 * has to be ENTER or ESC, since those end it.
 */
#include "adjust/AdjustValue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandScenario.h"
#include "adjust/BandAlignments.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AdjustValueTest : public BandScenario {
 protected:
  AdjustValueTest() { session.adjustment.adjustmentStep = 1; }

  std::int16_t adjust(std::int16_t start, std::int16_t maximum, LiveUpdate kind = LiveUpdate::power,
                      std::int16_t companion = 0) {
    std::int16_t value = start;
    adjustValue(session, screenLinesOf(transmitPower), value, maximum, kind, companion);
    EXPECT_TRUE(bench.keyboard.finished()) << "keys left over";
    return value;
  }
};

TEST_F(AdjustValueTest, EachKindSendsItsLiveCommand) {
  struct Case {
    LiveUpdate kind;
    std::int16_t start;
    std::int16_t maximum;
    std::int16_t companion;
    const char* sent;
  };
  // Right adds one to the start, so 9 becomes 10. Power is sent doubled: 10 gives hex 14 and 127
  // gives FE. Level sends the new value before the companion (05, then 14 hex for 20), balance
  // sends the companion first, and tone deviation sends the plain step.
  const Case cases[] = {
      {LiveUpdate::power, 9, 127, 0, "5114"},         {LiveUpdate::power, 126, 127, 0, "51FE"},
      {LiveUpdate::level, 4, 31, 20, "31120514"},     {LiveUpdate::balance, 4, 31, 20, "31121405"},
      {LiveUpdate::toneDeviation, 5, 6, 0, "317606"},
  };
  for (const Case& c : cases) {
    bench.radio.clearRequests();
    press({keys::right, keys::enter});
    EXPECT_EQ(adjust(c.start, c.maximum, c.kind, c.companion), c.start + 1) << c.sent;
    EXPECT_THAT(traffic(), ElementsAre(c.sent));
  }
}

TEST_F(AdjustValueTest, RightFiveTimesFromTwoBelowMaximumSendsTwoCommands) {
  pressTimes(keys::right, 5);
  press({keys::enter});
  // 29 goes to 30 (1E) and 31 (1F); the other three presses meet the maximum and do not send it
  // again.
  EXPECT_EQ(adjust(29, 31, LiveUpdate::level, 7), 31);
  EXPECT_THAT(traffic(), ElementsAre("31121E07", "31121F07"));
}

TEST_F(AdjustValueTest, KeysThatChangeNothingSendAndRedrawNothing) {
  struct Case {
    std::int16_t start;
    std::string key;
  };
  // 0 and 6 are the two ends of the range, where the arrow pointing outwards has no effect. F1
  // needs the explicit length 2, because a plain literal would end at its leading zero byte.
  const Case cases[] = {
      {0, keys::left}, {6, keys::right},           {3, keys::up}, {3, keys::down}, {3, "a"},
      {3, " "},        {3, std::string("\0;", 2)},  // F1
  };
  for (const Case& c : cases) {
    bench.radio.clearRequests();
    keyboard.seen.clear();
    press({c.key, keys::enter});
    EXPECT_EQ(adjust(c.start, 6, LiveUpdate::toneDeviation), c.start);
    // The screen stood still from the key to ENTER, and stays so after it.
    ASSERT_EQ(keyboard.seen.size(), 2u);
    const std::uint64_t atKey = keyboard.seen[0].screen.revision();
    EXPECT_EQ(atKey, keyboard.seen[1].screen.revision()) << "redrawn at " << c.start;
    EXPECT_EQ(bench.screen.revision(), atKey);
    EXPECT_THAT(traffic(), IsEmpty());
  }
}

TEST_F(AdjustValueTest, EscapeReturnsTheStartValueAfterLiveChanges) {
  press({keys::right, keys::right, keys::left, keys::right, keys::escape});
  EXPECT_EQ(adjust(3, 6, LiveUpdate::toneDeviation), 3);
  // No fifth command follows ESC: the last live value sent is 5, so the loop returns 3 without
  // sending it to the radio.
  EXPECT_THAT(traffic(), ElementsAre("317604", "317605", "317604", "317605"));
}

TEST_F(AdjustValueTest, EnterWithoutChangeReturnsTheStartValue) {
  press({keys::enter});
  EXPECT_EQ(adjust(40, 127), 40);
  EXPECT_THAT(traffic(), IsEmpty());
}

TEST_F(AdjustValueTest, ShowsTheStartValueThenEachChange) {
  press({keys::enter});
  adjust(64, 127);
  EXPECT_EQ(bench.screen.textAt(18, 39, 4), "50% ");
  EXPECT_EQ(session.adjustment.barEnd, 40);  // 64 * 70 / 127 + 5
  EXPECT_EQ(bench.screen.cell(13, 40).code, ' ');
  EXPECT_EQ(bench.screen.cell(14, 41).code, 0xB1);

  // 65 would still end at column 40 (65 * 70 / 127 is 35), so it takes the second Right to move
  // the bar.
  press({keys::right, keys::right, keys::enter});
  adjust(64, 127);
  EXPECT_EQ(bench.screen.textAt(18, 39, 4), "51% ");
  EXPECT_EQ(session.adjustment.barEnd, 41);  // 66 * 70 / 127 + 5
  EXPECT_EQ(bench.screen.cell(13, 41).code, ' ');
  EXPECT_EQ(bench.screen.cell(13, 42).code, 0xB1);
}

TEST_F(AdjustValueTest, WaitsIdlyBetweenKeys) {
  // The keys come a minute later; a loop that polled without waiting would never see them.
  bench.keyboard.press(keys::right, std::chrono::minutes(1));
  bench.keyboard.press(keys::enter, std::chrono::minutes(1));
  EXPECT_EQ(adjust(3, 6, LiveUpdate::toneDeviation), 4);
}

TEST(LimitStartValueTest, OutOfRangeStoredValuesBecomeTheMiddle) {
  // Both ends of the range are kept; 128 is one above 127 and gives way to the third argument, as
  // does a negative value.
  EXPECT_EQ(limitStartValue(127, 127, 64), 127);
  EXPECT_EQ(limitStartValue(0x80, 127, 64), 64);
  EXPECT_EQ(limitStartValue(0xFF, 31, 16), 16);
  EXPECT_EQ(limitStartValue(0, 6, 3), 0);
  EXPECT_EQ(limitStartValue(7, 6, 3), 3);
  EXPECT_EQ(limitStartValue(-1, 6, 3), 3);
}

}  // namespace
}  // namespace rv::test
