// The late-answer rule: a request whose answer is missing holds back every confirmation of its
// answer shape for the late window from when it went out, and no longer; a request answered while
// out of step holds back other requests' confirmations only, so retrying one never delays it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "link/LateAnswers.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t byteShape = 8;
const Instant start{std::chrono::hours(1)};

TEST(LateAnswers, ASuspectCountsForTheWindowFromWhenItWentOut) {
  struct Case {
    const char* name;
    const char* suspect;  // the frame that went out at `start`
    bool missing;
    Duration pairAfter;  // when the confirming pair of "B" starts
    bool confirmed;
  } cases[] = {
      {"unanswered, just inside the window", "A", true, LateAnswers::window - 1ms, false},
      {"unanswered, once the window is over", "A", true, LateAnswers::window, true},
      {"unanswered, the same request", "B", true, 1s, false},
      {"answered, another request", "A", false, 1s, false},
      {"answered, another request, after the window", "A", false, LateAnswers::window, true},
      {"answered, the same request (a retry)", "B", false, 1s, true},
  };
  for (const Case& c : cases) {
    LateAnswers late;
    late.noteExchange("first", 0, start - 10s, true);  // out of step from here on
    late.noteExchange(c.suspect, byteShape, start, c.missing);
    EXPECT_EQ(late.confirms("B", byteShape, start + c.pairAfter), c.confirmed) << c.name;
    EXPECT_EQ(late.outOfStep(), !c.confirmed) << c.name;
  }
}

TEST(LateAnswers, RetriesNeverExtendTheWindowOfTheMissingAnswer) {
  LateAnswers late;
  late.noteExchange("52", byteShape, start, true);  // the reading that never came
  for (int second = 1; second <= 3; ++second) {
    const Instant at = start + std::chrono::seconds(second);
    late.noteExchange("51", 0, at, false);
    late.noteExchange("22", byteShape, at, false);
    late.noteExchange("22", byteShape, at + 20ms, false);
    EXPECT_EQ(late.confirms("22", byteShape, at), at - start >= LateAnswers::window) << second;
  }
  EXPECT_FALSE(late.outOfStep());
}

TEST(LateAnswers, OtherShapesAndRequestsInStepDoNotCount) {
  LateAnswers late;
  EXPECT_FALSE(late.noteExchange("22", byteShape, start, false)) << "in step: not a suspect";
  EXPECT_TRUE(late.noteExchange("31", 0, start, true));
  EXPECT_TRUE(late.outOfStep());
  EXPECT_TRUE(late.confirms("22", byteShape, start + 10ms)) << "a write's answer is no byte";
}

class LateWindow : public LinkFixture {};

// Every answer arrives in time, but two requests late: each pair of reads gets the answers of the
// two requests before it. No block may ever take another block's data.
TEST_F(LateWindow, ALateAnswerInsideTheWindowIsNeverTakenForALaterRequests) {
  for (std::size_t k = 0; k < 64; ++k) radio.memory()[k] = static_cast<std::uint8_t>(0x10 + k / 16);
  radio.addFault({"", "", RadioFault::answerTwoBehind, -1});
  int read = 0;
  for (int round = 0; round < 8; ++round) {
    for (const char* address : {"0000", "0010", "0020", "0030"}) {
      const std::optional<AdjustmentBlock> block = link.readAdjustmentBlock(address).value;
      const int own = 0x10 + std::stoi(address, nullptr, 16) / 16;
      if (block) ++read;
      EXPECT_TRUE(!block || (*block)[0] == own) << address << " in round " << round;
    }
    clock.advance(1s);
  }
  EXPECT_EQ(read, 0) << "a pair of one block always follows a pair of another";
}

// The squelch meter's reading goes unanswered; the closing after it completes once the reading's
// window is over, without sending the acknowledged transmitter-off again.
TEST_F(LateWindow, AnUnansweredReadingIsForgivenAfterTheWindowAndTheClosingCompletes) {
  radio.modeByte0014() = 0x20;
  radio.addFault({"52", "", RadioFault::dropAnswer, -1});
  EXPECT_FALSE(link.readMeasurement("1").value);
  const Instant lastReading = clock.now();
  link.sendClosing(ClosingStep::transmitterOff);
  link.sendClosing(ClosingStep::idleMode);
  EXPECT_TRUE(link.closingOwed()) << "the mode byte's read is not confirmed yet";
  while (link.closingOwed() && clock.now() - lastReading < 10s) {
    clock.advance(100ms);
    link.settleClosing();
  }
  EXPECT_FALSE(link.closingOwed());
  EXPECT_LE(clock.now() - lastReading, LateAnswers::window + LineWatch::retryInterval);
  int offs = 0;
  for (const HeardRequest& request : radio.requests()) offs += request == HeardRequest{"51", "01"};
  EXPECT_EQ(offs, 1);
  EXPECT_EQ(radio.requests().back(), (HeardRequest{"21", "001422"}));
}

}  // namespace
}  // namespace rv::test
