// A late answer must never be taken as the answer of a later request: after a request went
// unanswered, reads are sent twice and their data taken only when both answers agree.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace rv::test {
namespace {

class LinkStep : public LinkFixture {
 protected:
  void SetUp() override {
    radio.modeByte0014() = 0x22;
    radio.modeByte0004() = 0x55;
  }
};

TEST_F(LinkStep, HealthyLineSendsEveryReadOnce) {
  EXPECT_EQ(link.readRadioByte("0014").value, 0x22);
  EXPECT_EQ(link.readRadioByte("0004").value, 0x55);
  EXPECT_FALSE(link.outOfStep());
  EXPECT_EQ(radio.requests(), (std::vector<HeardRequest>{{"22", "0014"}, {"22", "0004"}}));
}

// One late answer, then reads: the late frame never stands in for another request's byte. While
// a read of the same shape may still be answered late, agreeing pairs prove nothing: they could
// be two late answers to earlier requests.
TEST_F(LinkStep, AfterOneLateAnswerTheNextReadIsConfirmed) {
  radio.addFault({"22", "0014", RadioFault::answerLate, 1});
  EXPECT_EQ(link.readRadioByte("0014").value, std::nullopt);
  EXPECT_TRUE(link.outOfStep());
  std::vector<std::optional<std::uint8_t>> read;
  for (int k = 0; k < 3; ++k) read.push_back(link.readRadioByte("0004").value);
  // The first pair disagrees (the late 0014 byte, then 0004's own); the later pairs agree.
  EXPECT_EQ(read,
            (std::vector<std::optional<std::uint8_t>>{std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(radio.requests().size(), 7u);
  EXPECT_TRUE(link.outOfStep());
  clock.advance(RadioLink::lateWindow);
  EXPECT_EQ(link.writeRadioByte("0004", 0x57).text, ack);
  EXPECT_EQ(link.readRadioByte("0014").value, 0x22);
  EXPECT_FALSE(link.outOfStep());
  EXPECT_EQ(link.readRadioByte("0014").value, 0x22);
  EXPECT_EQ(radio.requests().size(), 7u + 1 + 2 + 1) << "in step, a read goes out once";
}

// Answers lagging two requests behind: each pair of reads gets the two answers of the pair before
// it, which agree; no block may take the data of another.
TEST_F(LinkStep, AnswersTwoRequestsBehindNeverGiveABlockAnothersData) {
  radio.memory()[0x00] = 0x11;
  radio.memory()[0x10] = 0x22;
  FaultRule late{"", "", RadioFault::answerLate, -1};
  late.delay = std::chrono::milliseconds(2500);
  radio.addFault(late);
  for (int round = 0; round < 3; ++round) {
    for (const char* address : {"0000", "0010"}) {
      const std::optional<AdjustmentBlock> block = link.readAdjustmentBlock(address).value;
      const int first = std::string(address) == "0000" ? 0x11 : 0x22;
      EXPECT_TRUE(!block || (*block)[0] == first) << address << " in round " << round;
    }
  }
}

// Answers lagging one request behind through repeated readings: the readings agree, but that
// does not prove the step, so the next read of the same shape is still confirmed.
TEST_F(LinkStep, AgreeingRepeatedReadingsDoNotEndTheConfirmation) {
  radio.setSignalLevel(0x80);
  radio.addFault({"52", "", RadioFault::dropAnswer, 1});
  radio.addFault({"22", "0014", RadioFault::replaceAnswer, 1, frame("52", "80")});
  EXPECT_FALSE(link.readMeasurement("1").value.has_value());
  EXPECT_FALSE(link.readMeasurement("1").value.has_value())
      << "agreeing, but the dropped answer may yet come";
  EXPECT_EQ(link.readRadioByte("0014").value, std::nullopt)
      << "the reading's frame is no 0014 byte";
  clock.advance(RadioLink::lateWindow);
  EXPECT_EQ(link.readRadioByte("0014").value, 0x22);
}

// The program may be held up while the answer comes in (the terminal brought up to date in the
// wait hook): the answer counts by when it arrived, not by when the exchange looked at it.
TEST_F(LinkStep, AnAnswerThatArrivedInTimeCountsHoweverLateItIsLookedAt) {
  link.setWaitHook([&] { clock.advance(std::chrono::seconds(10)); });
  EXPECT_EQ(link.readRadioByte("0014").value, 0x22);
  EXPECT_FALSE(link.outOfStep());
}

// Every answer late: each reception belongs to the request before, so no read may yield a byte
// other than its own address's.
TEST_F(LinkStep, WithEveryAnswerLateNoReadTakesAnotherRequestsByte) {
  radio.addFault({"", "", RadioFault::answerLate, -1});
  for (int k = 0; k < 6; ++k) {
    const std::optional<std::uint8_t> testMode = link.readRadioByte("0014").value;
    const std::optional<std::uint8_t> startUp = link.readRadioByte("0004").value;
    EXPECT_TRUE(!testMode || *testMode == 0x22) << k;
    EXPECT_TRUE(!startUp || *startUp == 0x55) << k;
  }
  EXPECT_FALSE(link.readMeasurement("1").value.has_value());
  EXPECT_EQ(link.readAdjustmentBlock("0000").value, std::nullopt);
}

// While the line is lost nothing goes out between tries; the try that is answered ends the lost
// state, and only then is its read confirmed.
TEST_F(LinkStep, LostLineSendsNoConfirmationUntilATryIsAnswered) {
  link.watchLine();
  radio.addFault({"22", "", RadioFault::dropAnswer, 2});
  EXPECT_EQ(link.readRadioByte("0014").value, std::nullopt);
  EXPECT_EQ(link.readRadioByte("0014").value, std::nullopt);
  ASSERT_TRUE(link.lineLost());
  EXPECT_EQ(link.readRadioByte("0014").value, std::nullopt);
  EXPECT_EQ(radio.requests().size(), 2u) << "nothing is written while the line is lost";
  clock.advance(RadioLink::lateWindow);  // a try is due, and no late answer can still come
  EXPECT_EQ(link.readRadioByte("0014").value, 0x22);
  EXPECT_FALSE(link.lineLost());
  EXPECT_EQ(radio.requests().size(), 4u);
}

}  // namespace
}  // namespace rv::test
