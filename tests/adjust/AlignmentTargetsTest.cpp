/*
 * Checks parseTargets from text to result: a full example, a file with no settings, and a table of
 * faulty texts. A successful read holds an AlignmentTargets, which is then asked by item and step
 * for targets, by item for audio, and directly for limits and timing. A refused read holds no
 * targets and a problem text naming the line. The tests share just the constant example text, so
 * they can run in any order.
 */
#include "adjust/AlignmentTargets.h"

#include <gtest/gtest.h>

#include <string>

namespace rv::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* exampleFile = R"([transmit power]
band 1 = 25.0 0.5 W
band 2 = 25.0 0.5 W
band 3 = 24000 400 mW
limit = 27.0 W           ; no reading above this, ever
[mic sensitivity]
narrow = 1.50 0.10 kHz
wide = 3000 200 Hz
audio = 1000 Hz 10 mV    ; the generator's audio into the microphone while the item runs
[tx limiting]            ; band 1 to band 4, and its audio line
band 4 = 4.60 0.20 kHz
audio = 1 kHz 0.1 V
[ltr deviation]
wide = 1.60 0.15 kHz
[squelch]
level = -118 dBm         ; the generator's level for the reading that is stored
[search]
settle = 0.5 s           ; after each change, before reading
readings = 4             ; averaged per value; the first after a change is discarded
readings max = 6         ; averaged at the most
key limit = 20 s         ; longest time the transmitter stays keyed in one go
)";

TEST(AlignmentTargetsTest, TheFileGivesEveryTargetInTheItemsOwnUnit) {
  const TargetsRead read = parseTargets(exampleFile);
  // Stops the test here when parsing failed, since the next line dereferences the optional; the
  // parser's problem text is printed as the reason.
  ASSERT_TRUE(read.targets) << read.problem;
  const AlignmentTargets& t = *read.targets;
  struct Case {
    int item;
    int step;
    double value;
    double tolerance;
  };
  // The section picks the item and the key picks the step: "band 3" under [transmit power] is item
  // 2, step 3, and "wide" under [mic sensitivity] is item 3, step 2.
  const Case given[] = {{2, 1, 25.0, 0.5}, {2, 3, 24.0, 0.4}, {3, 1, 1.5, 0.1},
                        {3, 2, 3.0, 0.2},  {4, 4, 4.6, 0.2},  {7, 2, 1.6, 0.15}};
  for (const Case& c : given) {
    const Target* target = t.target(c.item, c.step);
    ASSERT_NE(target, nullptr) << c.item << "/" << c.step;
    EXPECT_DOUBLE_EQ(target->value, c.value) << c.item << "/" << c.step;
    EXPECT_DOUBLE_EQ(target->tolerance, c.tolerance) << c.item << "/" << c.step;
  }
  // A step the file gives no line for has no target, even when its section is present: [tx
  // limiting] sets band 4 alone, [ltr deviation] wide alone.
  EXPECT_EQ(t.target(4, 1), nullptr);
  EXPECT_EQ(t.target(5, 1), nullptr);
  EXPECT_EQ(t.target(7, 1), nullptr);
  ASSERT_TRUE(t.powerLimit);
  EXPECT_DOUBLE_EQ(*t.powerLimit, 27.0);
  ASSERT_NE(t.audioFor(3), nullptr);
  EXPECT_DOUBLE_EQ(t.audioFor(3)->frequencyHz, 1000);
  EXPECT_DOUBLE_EQ(t.audioFor(3)->levelMv, 10);
  ASSERT_NE(t.audioFor(4), nullptr);
  // Written as 1 kHz and 0.1 V, so this pair proves the conversion to Hz and mV (0.1 V is 100 mV).
  EXPECT_DOUBLE_EQ(t.audioFor(4)->frequencyHz, 1000);
  EXPECT_DOUBLE_EQ(t.audioFor(4)->levelMv, 100);
  EXPECT_EQ(t.audioFor(5), nullptr);
  ASSERT_TRUE(t.squelchLevel);
  EXPECT_DOUBLE_EQ(*t.squelchLevel, -118);
  EXPECT_EQ(t.timing.settle, 500ms);
  EXPECT_EQ(t.timing.readings, 4);
  EXPECT_EQ(t.timing.readingsMax, 6);
  EXPECT_EQ(t.timing.keyLimit, 20s);
}

// A note alone is a valid file, so leaving out [search] yields these defaults, while targets and
// the squelch level stay unset.
TEST(AlignmentTargetsTest, AnEmptyFileKeepsTheSearchDefaults) {
  const TargetsRead read = parseTargets("; nothing yet\n");
  ASSERT_TRUE(read.targets) << read.problem;
  EXPECT_EQ(read.targets->timing.settle, 300ms);
  EXPECT_EQ(read.targets->timing.readings, 3);
  EXPECT_EQ(read.targets->timing.readingsMax, 8);
  EXPECT_EQ(read.targets->timing.keyLimit, 30s);
  EXPECT_FALSE(read.targets->squelchLevel);
  EXPECT_EQ(read.targets->target(2, 1), nullptr);
}

TEST(AlignmentTargetsTest, AFaultyLineRefusesTheWholeFileWithItsLineAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"[transmit power]\nband 4 = 25 0.5 W\n", "line 2: [transmit power] has no key \"band 4\""},
      {"[search]\n\n[power]\n", "line 3: no section \"power\" is known"},
      {"; a note\n[tone deviation]\nband 1 = 0.75 0.08 W\n",
       "line 3: the target is in kHz or Hz, not \"W\""},
      {"[transmit power]\nband 2 = 25 0.5 kHz\n", "line 2: the target is in W or mW, not \"kHz\""},
      {"[transmit power]\nlimit = 27 dBm\n", "line 2: the limit is in W or mW, not \"dBm\""},
      {"[squelch]\nlevel = -118 W\n", "line 2: the level is in dBm, not \"W\""},
      {"[transmit power]\nband 1 = 25,0 0.5 W\n", "line 2: the target \"25,0\" is not a number"},
      {"[transmit power]\nband 1 = 25 half W\n", "line 2: the tolerance \"half\" is not a number"},
      {"[transmit power]\nband 1 = 25 W\n",
       "line 2: a target is \"TARGET TOLERANCE UNIT\" (W or mW)"},
      {"[transmit power]\nband 1 = 25 0 W\n", "line 2: the tolerance is not above 0"},
      {"[mic sensitivity]\naudio = 1000 Hz 10 dB\n",
       "line 2: the audio level is in mV or V, not \"dB\""},
      {"[mic sensitivity]\nnarrow = 1.5 0.1 kHz\nnarrow = 1.6 0.1 kHz\n",
       "line 3: \"narrow\" is given twice in [mic sensitivity]"},
      {"[modulation balance]\naudio = 1000 Hz 10 mV\n",
       "line 2: [modulation balance] has no key \"audio\""},
      {"[search]\nreadings = 2.5\n", "line 2: readings is a whole number from 1 to 20"},
      {"[search]\nreadings max = 0\n", "line 2: readings max is a whole number from 1 to 20"},
      {"[search]\nsettle = 300\n", "line 2: settle lacks its number or its unit (ms or s)"},
      {"[search]\nkey limit = 30 min\n", "line 2: the key limit is in ms or s, not \"min\""},
      {"[search]\nkeylimit = 30 s\n", "line 2: [search] has no key \"keylimit\""},
      {"band 1 = 25 0.5 W\n", "line 1: \"band 1\" comes before any [section]"},
      {"[transmit power]\nband 1 25 0.5 W\n", "line 2: not a \"key = value\" line or a [section]"},
      {"[transmit power]\nband 1 = 25 0.5 W\nband 2 = 26.8 0.5 W\nlimit = 27 W\n",
       "line 3: band 2 reaches above the limit"},
  };
  for (const Case& c : cases) {
    const TargetsRead read = parseTargets(c.text);
    // Checked for each case because a fault must leave no targets at all, even where earlier lines
    // were good.
    EXPECT_FALSE(read.targets) << c.text;
    EXPECT_EQ(read.problem, c.problem) << c.text;
  }
}

}  // namespace
}  // namespace rv::test
