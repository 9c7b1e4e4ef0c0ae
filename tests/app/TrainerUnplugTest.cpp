// The trainer's pulled cable: the line dies a few seconds after the first request and comes back
// five seconds later; the program tells the lost line, finds no device while the cable is out,
// and reaches the same simulated radio again through the trainer's own opener once it is back.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineBench.h"
#include "adjust/ProcedureMemory.h"
#include "sim/FaultOption.h"
#include "sim/TrainerPortOpener.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;

// The row of the power window ("78%"), as the band shows it.
std::string powerShown(const ConsoleScreen& screen) {
  for (int row = 1; row <= 25; ++row) {
    const std::string text = screen.rowText(row);
    if (text.find('%') != std::string::npos) return text;
  }
  return {};
}

// Index in `lines` of the first line ending in `event`; lines.size() when there is none.
std::size_t lineOf(const std::vector<std::string>& lines, const std::string& event) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].ends_with(event + "\n")) return i;
  }
  return lines.size();
}

int storesIn(const std::vector<HeardRequest>& heard) {
  int stores = 0;
  for (const HeardRequest& r : heard) stores += r.command == "11" ? 1 : 0;
  return stores;
}

TEST(TrainerUnplug, TheLineLostToAPulledCableIsToldAndTheSameRadioIsReachedOnceItIsBack) {
  LineBench<FakeClock> b;
  TrainerPortOpener opener(b.clock);
  applyFault(opener.radio(), *parseFault("unplug=3"));
  b.opener = &opener;
  std::string before;
  std::string after;
  // Before the cable comes off: transmit power, one Right stored on band 1, the others left as
  // they were.
  b.keyboard.press("c").press("1").press(keys::enter).press(keys::down).press(keys::enter);
  b.keyboard.press(keys::right).press(keys::enter, 0s, [&] { before = powerShown(b.screen); });
  b.keyboard.press(keys::escape).press(keys::escape);
  // Two seconds on, the cable is out: the item again (told lost), and again a second later (no
  // device yet).
  b.keyboard.press(keys::enter, 2s).press(keys::enter);  // [9] into the item, [10] its message
  b.keyboard.press(keys::enter, 1s).press(keys::enter);  // [11] into the item, [12] its message
  // Well after the five seconds: the item runs on the radio as it was left.
  b.keyboard.press(keys::enter, 4s);
  b.keyboard.press(keys::enter, 0s, [&] { after = powerShown(b.screen); });
  b.keyboard.press(keys::enter).press(keys::enter).press(keys::escape);

  Program program = b.program();
  const ExitReport report = startUp(program);

  ASSERT_TRUE(b.keyboard.finished());
  const std::vector<PacedKeyboard::Seen>& seen = b.keyboard.seen;
  EXPECT_TRUE(seen[10].row24.starts_with(noAnswerMessage)) << "the lost line is told";
  EXPECT_LE(seen[10].at - seen[9].at, 3s);
  EXPECT_TRUE(seen[12].row24.starts_with(noAnswerMessage)) << "no device while the cable is out";
  EXPECT_LE(seen[12].at - seen[11].at, 1s) << "a missing device is told at once";
  EXPECT_FALSE(seen[14].row24.starts_with(noAnswerMessage)) << "the band runs once it is back";

  const std::vector<std::string>& lines = b.traceLines.lines;
  const std::size_t lost = lineOf(lines, "line lost");
  const std::size_t notBack = lineOf(lines, "reopen: the device is not back");
  const std::size_t reopened = lineOf(lines, "reopen: the device is open again");
  const std::size_t back = lineOf(lines, "line back");
  EXPECT_LT(lost, notBack);
  EXPECT_LT(notBack, reopened) << "the device was found while the cable was still out";
  EXPECT_LT(reopened, back);
  ASSERT_LT(back, lines.size());

  EXPECT_NE(before, "");
  EXPECT_EQ(after, before) << "band 1 shows the power stored before the cable came off";
  EXPECT_EQ(storesIn(opener.radio().requests()), 6) << "three bands before, three after";
  EXPECT_EQ(report.status, 0) << report.message;
}

}  // namespace
}  // namespace rv::test
