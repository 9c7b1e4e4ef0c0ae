/*
 * Follows a fault option from its text to its effect on the line. parseFault turns the text into
 * an optional FaultOption, applyFault sets it on a simulated radio, and the tests then look at
 * what the radio or a port on it gives back. A fake clock moved by hand decides what is on time
 * and what is late, so nothing really waits.
 */
#include "sim/FaultOption.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sim/SimulatedPort.h"
#include "support/FakeClock.h"

namespace rv {
namespace {

TEST(FaultOption, NamesAndNumbers) {
  struct Case {
    const char* text;
    std::optional<FaultOption> expected;
  };
  // Close pairs mark the limits: nak=1 is taken and drop=0 is not, and unplug=86400 is taken while
  // 86401 is not.
  const Case cases[] = {
      {"echo", FaultOption{LineFault::echo}},
      {"no-answer", FaultOption{LineFault::noAnswer}},
      {"drop=3", FaultOption{LineFault::drop, 3}},
      {"nak=1", FaultOption{LineFault::nak, 1}},
      {"late", FaultOption{LineFault::late}},
      {"garbage=10", FaultOption{LineFault::garbage, 10}},
      {"unplug=3", FaultOption{LineFault::unplug, 3}},
      {"unplug=86400", FaultOption{LineFault::unplug, 86400}},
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

// What comes back within the exchange's second for each of `count` contact requests.
std::vector<std::string> answersTo(SimulatedRadio& radio, test::FakeClock& clock, int count) {
  std::vector<std::string> answers;
  for (int i = 0; i < count; ++i) {
    radio.hear("\x18");
    clock.advance(std::chrono::seconds(1));
    // One second is the limit for an answer. What has come by then is kept, and what arrives in
    // the two seconds after it is thrown away, so a late answer cannot show up in the next round.
    answers.push_back(radio.takeDue(clock.now()));
    clock.advance(std::chrono::seconds(2));
    radio.takeDue(clock.now());  // whatever came too late
  }
  return answers;
}

TEST(FaultOption, EachFaultSpoilsTheAnswersItNames) {
  const std::string ack = "\x06";
  const std::string nak = "\x15";
  const std::string echoed = "\x18\x06";
  struct Case {
    const char* fault;
    std::vector<std::string> answers;
  };
  // The number of expected answers is also the number of requests sent. For drop=3 it takes six to
  // show that the third and the sixth are lost, not just the third.
  const Case cases[] = {
      {"echo", {echoed, echoed, echoed}},
      {"no-answer", {"", "", ""}},
      {"drop=3", {ack, ack, "", ack, ack, ""}},
      {"nak=2", {ack, nak, ack, nak}},
      {"late", {"", "", ""}},
  };
  for (const Case& c : cases) {
    // A new clock and radio for each case start the count of requests afresh and leave no earlier
    // fault in place.
    test::FakeClock clock;
    SimulatedRadio radio(clock);
    applyFault(radio, *parseFault(c.fault));
    EXPECT_EQ(answersTo(radio, clock, static_cast<int>(c.answers.size())), c.answers) << c.fault;
  }
}

TEST(FaultOption, GarbageReplacesEveryNthAnswer) {
  test::FakeClock clock;
  SimulatedRadio radio(clock);
  applyFault(radio, *parseFault("garbage=2"));
  const std::vector<std::string> answers = answersTo(radio, clock, 3);
  EXPECT_EQ(answers[0], "\x06");
  EXPECT_GT(answers[1].size(), 100u);
  // The garbage must hold no ACK, NAK or carriage return, since one of these could pass for an
  // answer or for the end of a frame.
  EXPECT_EQ(answers[1].find_first_of("\x06\x15\r"), std::string::npos);
  EXPECT_EQ(answers[2], "\x06");
}

TEST(FaultOption, UnplugKillsTheLineAfterItsSecondsAndGivesItBackFiveLater) {
  test::FakeClock clock;
  SimulatedRadio radio(clock);
  // The outage runs from 3 s to 8 s. The writes below fall at 0, 2.9, 3.1, 7.9 and 8.1 s, just
  // before and after each edge.
  applyFault(radio, *parseFault("unplug=3"));
  SimulatedPort first(radio, clock);
  EXPECT_EQ(first.write("\x18"), IoStatus::ok);
  clock.advance(std::chrono::milliseconds(2900));
  EXPECT_EQ(first.write("\x18"), IoStatus::ok);
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(first.write("\x18"), IoStatus::deviceError);
  clock.advance(std::chrono::milliseconds(4800));
  SimulatedPort during(radio, clock);
  EXPECT_EQ(during.write("\x18"), IoStatus::deviceError) << "still out, 7.9 s after the start";
  clock.advance(std::chrono::milliseconds(200));
  SimulatedPort again(radio, clock);
  EXPECT_EQ(again.write("\x18"), IoStatus::ok) << "a port opened after the outage works";
  EXPECT_EQ(first.write("\x18"), IoStatus::deviceError) << "the port that saw it die stays dead";
}

}  // namespace
}  // namespace rv
