/*
 * Runs the squelch procedure against a radio whose level answers come from a script, and checks
 * the requests, the bar on the screen and the value stored at 000F. The procedure looks for a key
 * first and takes a reading when the key does not end it, so a script of n keys gives n - 1
 * readings and the screen noted at key k shows reading k. That is why the scripts start with a key
 * that is ignored: ENTER as the first key would end the run with nothing to store. The last valid
 * reading is what gets stored.
 */
#include "adjust/Squelch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "WatchedSession.h"
#include "adjust/ProcedureMemory.h"
#include "link/TextForms.h"
#include "ui/Keyboard.h"

namespace rv {
namespace {

using test::WatchedSession;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int squelchItem = 8;
constexpr std::uint8_t shade = 0xB1;  // the empty bar track
const std::string otherKey = "x";
const std::string generatorLine1 = "Apply an 465.0250 MHz signal with no modulation from the";
const std::string generatorLine2 = "generator with enough output level to produce 6 dB quieting.";

// What the radio does with one level request: answers a level, or a fault rule takes over.
struct Reply {
  std::uint8_t level;
  std::optional<FaultRule> fault;
};
using Replies = std::vector<Reply>;

Reply level(std::uint8_t value) {
  return {value, std::nullopt};
}
// The level the radio would have answered is 0x20, so a fault that slipped through shows.
Reply faulty(RadioFault fault) {
  return {0x20, FaultRule{"52", "", fault, 1, ""}};
}
// A data frame with a good checksum whose level characters are `digits`.
Reply answering(const std::string& digits) {
  // The start character and the command are separate literals because a hex escape takes in every
  // hex digit after it: "\x0152" would be one character, not 0x01 followed by 52. The checksum is
  // computed over the odd digits, so the digits are the one thing wrong with the frame.
  const std::string frame =
      "\x01"
      "52" +
      digits + checksumText("52", digits) + "\r";
  return {0x20, FaultRule{"52", "", RadioFault::replaceAnswer, 1, frame}};
}

// A squelch bench whose radio answers the level requests from a script, one reply per request
// (the last one repeats). Each reply is armed while the request before it waits for its answer.
struct SquelchBench : WatchedSession {
  explicit SquelchBench(const Replies& replies) : WatchedSession(squelchItem), script(replies) {
    arm(0);
    // The link runs the hook while it waits for an answer. Testing for command 52 keeps the waits
    // of the set-up requests from moving the script on. By then the current request has its answer
    // or fault, so arming the next reply does not disturb it. The hook holds this, so the bench
    // must stay where it was built.
    bench.link.setWaitHook([this] {
      const std::vector<HeardRequest>& heard = bench.radio.requests();
      if (!heard.empty() && heard.back().command == "52") arm(++readings);
    });
  }

  void arm(std::size_t index) {
    // The script must hold at least one reply: with none, size() - 1 would wrap round and index
    // far past the end.
    const Reply& reply = script[index < script.size() ? index : script.size() - 1];
    bench.radio.setSignalLevel(reply.level);
    if (reply.fault) bench.radio.addFault(*reply.fault);
  }

  // Whether columns 6 to `end` of the bar rows are filled and the rest show the track.
  ::testing::AssertionResult barShows(const ConsoleScreen& screen, int end) const {
    const ColorPair filled = session.colors.reverse();
    const ColorPair track = session.colors.normal();
    for (int row : {13, 14}) {
      for (int column = 6; column <= 75; ++column) {
        const Cell& cell = screen.cell(row, column);
        // An end of 5 means an empty bar, since the first bar column is 6, and 75 means a full
        // one. Filled cells are spaces in the reversed colours; the track is the shade character
        // in the normal ones.
        const bool inBar = column <= end;
        const ColorPair pair = inBar ? filled : track;
        if (cell.code != (inBar ? std::uint8_t{' '} : shade) || cell.text != pair.text ||
            cell.background != pair.background)
          return ::testing::AssertionFailure()
                 << "row " << row << ", column " << column << ": code " << int{cell.code}
                 << ", pair " << int{cell.text} << " on " << int{cell.background};
      }
    }
    return ::testing::AssertionSuccess();
  }

  Replies script;
  std::size_t readings = 0;
};

TEST(Squelch, EnterAndEscStoreTheLastReading) {
  for (const std::string& key : {keys::enter, keys::escape}) {
    SquelchBench bench(Replies{level(0x5A)});
    // The ignored key lets one reading happen before the key that ends the run, so there is a
    // level to store.
    bench.press({otherKey, key});

    adjustSquelch(bench.session);

    EXPECT_EQ(bench.bench.traffic().back(), "11000F5A");
    EXPECT_EQ(bench.memoryAt(0x0F), 0x5A);
  }
}

TEST(Squelch, SetsTheReceiverUpAndReadsOncePerKeyPoll) {
  SquelchBench bench(Replies{level(0x40)});
  bench.bench.radio.modeByte0014() = 0xFF;
  // Keys other than ENTER and ESC are taken and ignored: each poll costs one reading.
  bench.press({otherKey, keys::left, keys::right, keys::up, keys::enter});

  adjustSquelch(bench.session);

  // Five keys give four 524 requests, as the first key is taken before the first reading. The mode
  // byte goes from 0xFF to 0xF7, so bit 3 alone is cleared.
  EXPECT_THAT(bench.bench.traffic(),
              ElementsAre("140000", "140010", "140020", "140030", "3101", "220014", "210014F7",
                          "311088", "311104", "311310", "317018", "220014", "210014F7", "63008346",
                          "5101", "524", "524", "524", "524", "11000F40"));
  EXPECT_EQ(bench.bench.screen.textAt(9, 34, 19), "465.0250 MHz NARROW");
}

TEST(Squelch, BarFollowsTheReading) {
  struct Case {
    std::uint8_t level;
    int barEnd;
  };
  // Full scale is 137 (0x89), and the bar ends at 5 + 70 * level / 137, rounded down and held at
  // 75. Level 0x5A is 90, which gives 45.98 and so column 50; level 1 gives 0.51 and leaves the
  // bar empty.
  const Case cases[] = {{0x89, 75}, {0xFF, 75}, {0x00, 5}, {0x5A, 50}, {0x01, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.level});
    SquelchBench bench(Replies{level(c.level)});
    bench.press({otherKey, otherKey, keys::enter});

    adjustSquelch(bench.session);

    ASSERT_EQ(bench.keys.seen.size(), 3u);
    // The first picture is skipped because it was noted before a reading had come in.
    for (std::size_t k = 1; k < 3; ++k) {
      EXPECT_EQ(bench.keys.seen[k].barEnd, c.barEnd);
      EXPECT_TRUE(bench.barShows(bench.keys.seen[k].screen, c.barEnd));
    }
  }
}

TEST(Squelch, RedrawKeepsTheGeneratorInstructionAndEveryUnchangedCell) {
  // The equal pair shows that a repeated level changes no cell, and the step to 0x60 that a new
  // level touches just the two bar rows.
  SquelchBench bench(Replies{level(0x30), level(0x30), level(0x60)});
  bench.press({otherKey, otherKey, otherKey, keys::enter});

  adjustSquelch(bench.session);

  // Seen after readings 1, 2 and 3.
  ASSERT_EQ(bench.keys.seen.size(), 4u);
  const ConsoleScreen& first = bench.keys.seen[1].screen;
  const ConsoleScreen& steady = bench.keys.seen[2].screen;
  const ConsoleScreen& moved = bench.keys.seen[3].screen;
  for (const ConsoleScreen* screen : {&first, &steady, &moved}) {
    EXPECT_EQ(screen->textAt(18, 8, generatorLine1.size()), generatorLine1);
    EXPECT_EQ(screen->textAt(19, 8, generatorLine2.size()), generatorLine2);
    EXPECT_EQ(screen->textAt(23, 10, 45), "Press ENTER or ESC to go to back to main menu");
  }
  for (int row = 1; row <= ConsoleScreen::rows; ++row) {
    for (int column = 1; column <= ConsoleScreen::columns; ++column) {
      EXPECT_EQ(first.cell(row, column), steady.cell(row, column)) << row << "," << column;
      if (row != 13 && row != 14) {
        EXPECT_EQ(first.cell(row, column), moved.cell(row, column)) << row << "," << column;
      }
    }
  }
}

TEST(Squelch, OnlyValidReadingsCount) {
  struct Case {
    const char* name;
    Replies replies;
  };
  // The bad reply comes once before and otherwise after the good one, so neither a later failure
  // nor an earlier one can displace 0x5A. Had a fault's 0x20 been accepted, the bar would end at 5
  // + 70 * 32 / 137 = 21 instead of 50.
  const Case cases[] = {
      {"refused first", {faulty(RadioFault::nak), level(0x5A)}},
      {"refused last", {level(0x5A), faulty(RadioFault::nak)}},
      {"no answer last", {level(0x5A), faulty(RadioFault::dropAnswer)}},
      {"bad checksum last", {level(0x5A), faulty(RadioFault::wrongChecksum)}},
      {"lower-case digits last", {level(0x5A), answering("2a")}},
      {"not a digit last", {level(0x5A), answering("2G")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SquelchBench bench(c.replies);
    bench.press({otherKey, otherKey, keys::enter});

    adjustSquelch(bench.session);

    EXPECT_EQ(bench.readings, 2u);
    // The bar stays at the valid reading: 0x5A of 137 ends at column 50.
    EXPECT_EQ(bench.keys.seen.back().barEnd, 50);
    EXPECT_THAT(bench.bench.dataOf("11"), ElementsAre("000F5A"));
  }
}

TEST(Squelch, WithoutAnyReadingNothingIsStoredAndTheMissingAnswerShown) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // the last one answers the message
    Reply reply;
    std::size_t readings;
  };
  // The silent radio is asked twice and gives nothing. In the second case ENTER is already there
  // at the first look for a key, so the radio is not asked for a level at all, although it would
  // have answered.
  const Case cases[] = {
      {"radio silent",
       {otherKey, otherKey, keys::escape, keys::enter},
       faulty(RadioFault::dropAnswer),
       2},
      {"enter already waiting", {keys::enter, keys::enter}, level(0x5A), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SquelchBench bench(Replies{c.reply});
    for (const std::string& key : c.keys) bench.bench.keyboard.press(key);

    adjustSquelch(bench.session);

    EXPECT_EQ(bench.bench.dataOf("52").size(), c.readings);
    EXPECT_THAT(bench.bench.dataOf("11"), IsEmpty());
    EXPECT_EQ(bench.keys.seen.back().screen.textAt(24, 1, noAnswerMessage.size()), noAnswerMessage);
    EXPECT_TRUE(bench.bench.keyboard.finished());
  }
}

TEST(Squelch, RefusedStoreIsReported) {
  SquelchBench bench(Replies{level(0x5A)});
  bench.bench.radio.addFault({"11", "000F", RadioFault::nak, 1});
  // The first ENTER stores the reading and the second answers the message about the refusal.
  bench.press({otherKey, keys::enter, keys::enter});

  adjustSquelch(bench.session);

  EXPECT_EQ(bench.keys.seen.back().screen.textAt(24, 1, valueNotStoredMessage.size()),
            valueNotStoredMessage);
  EXPECT_TRUE(bench.bench.keyboard.finished());
}

}  // namespace
}  // namespace rv
