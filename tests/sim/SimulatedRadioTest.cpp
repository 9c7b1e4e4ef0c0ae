/*
 * Drives the simulated radio from its line: hear() takes in request bytes, the fake clock moves
 * on, and takeDue() hands over the bytes that are due by then. Requests and expected answers are
 * built by the same frame(), so whole frames are compared, checksum included. Within one test the
 * radio keeps its memory, live state, traffic record and fault rules from one ask() to the next,
 * so the order of the requests matters. The last tests reach the radio through a SimulatedPort to
 * check a pulled cable and waiting.
 */
#include "sim/SimulatedRadio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "link/TextForms.h"
#include "sim/AlignedMemory.h"
#include "sim/SimulatedPort.h"
#include "support/FakeClock.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;
namespace cc = ControlCharacters;

// The checksum covers the command and the data but not the SOH in front or the carriage return
// that ends the frame.
std::string frame(std::string_view command, std::string_view data) {
  std::string text(1, cc::soh);
  text.append(command).append(data).append(checksumText(command, data));
  text.push_back(cc::cr);
  return text;
}

class Radio : public ::testing::Test {
 protected:
  // Sends one request and collects everything the radio sends back within two seconds.
  std::string ask(const std::string& request) {
    radio.hear(request);
    // An answer is not due at the moment of the request, so the clock has to move before anything
    // can be collected.
    clock.advance(2s);
    return radio.takeDue(clock.now());
  }

  // The clock must be declared before the radio, which is built on it.
  FakeClock clock;
  SimulatedRadio radio{clock};
};

TEST_F(Radio, AnswersReadsWithFramesAndWritesWithAck) {
  const std::string ack(1, cc::ack);
  EXPECT_EQ(ask("\x18"), ack);
  EXPECT_EQ(ask(frame("22", "0014")), frame("22", "22"));
  EXPECT_EQ(ask(frame("21", "001405")), ack);
  EXPECT_EQ(ask(frame("22", "0014")), frame("22", "05"));
  // Commands 14 and 11 work on another store than 22 and 21: address 0014 was just set to 05
  // there, yet the fifth byte of this block, address 0x14, is 03.
  EXPECT_EQ(ask(frame("14", "0010")), frame("14", "0000000903140F040003600000007000"));
  EXPECT_EQ(ask(frame("11", "003F7E")), ack);
  EXPECT_EQ(radio.memory()[0x3F], 0x7E);
  radio.setSignalLevel(0xA7);
  EXPECT_EQ(ask(frame("52", "4")), frame("52", "A7"));
}

TEST_F(Radio, RefusesMalformedRequests) {
  std::string badChecksum = frame("22", "0014");
  // Position 7 follows the SOH, two command characters and four address digits, so it is the first
  // character of the checksum and the rest of the request stays as it was.
  badChecksum[7] = '7';
  // Among these are an unknown command, an address one digit short, a block address off the
  // sixteen-byte grid, a digit that is not hexadecimal, address 0040 just past the 64 bytes of
  // memory, and a frame without its SOH.
  const std::string requests[] = {
      badChecksum,           frame("99", "00"),
      frame("14", "001"),    frame("14", "0008"),
      frame("11", "00G000"), frame("11", "004000"),
      frame("21", "000105"), frame("22", "0014").substr(1),
      frame("51", ""),       frame("52", "44"),
  };
  for (const std::string& request : requests) {
    EXPECT_EQ(ask(request), std::string(1, cc::nak)) << testing::PrintToString(request);
  }
  EXPECT_EQ(radio.memory(), alignedMemory) << "a refused request changes nothing";
}

TEST_F(Radio, RecordsTrafficAndLiveState) {
  // Neighbouring literals join into one string, so "51" and "C8" are 51C8. The break shows where
  // the loop cuts the command from its data.
  for (const char* text : {"63"
                           "008E32",
                           "51"
                           "C8",
                           "31"
                           "121A05",
                           "31"
                           "7604",
                           "31"
                           "107C",
                           "31"
                           "1143",
                           "31"
                           "7040"}) {
    std::string_view request(text);
    ask(frame(request.substr(0, 2), request.substr(2)));
  }
  ask(frame("21", "001420"));  // mode T: bit 1 clear
  const RadioLiveState& live = radio.live();
  EXPECT_EQ(live.synthesizerCode, "08E32");
  EXPECT_TRUE(live.powerOn);
  // The data byte C8 is 200, twice this level.
  EXPECT_EQ(live.powerLevel, 100);
  // The data 121A05 sets two values at once: 1A is the level and 05 the balance.
  EXPECT_EQ(live.modulationLevel, 0x1A);
  EXPECT_EQ(live.modulationBalance, 5);
  EXPECT_EQ(live.deviationStep, 4);
  EXPECT_EQ(live.micValue, "C");
  EXPECT_EQ(live.setting4Value, "3");
  EXPECT_EQ(live.testCommands,
            (std::vector<std::string>{"121A05", "7604", "107C", "1143", "7040"}));
  EXPECT_TRUE(radio.transmitterKeyed());
  ask(frame("51", "01"));
  EXPECT_FALSE(radio.transmitterKeyed());
  EXPECT_EQ(radio.requests().front(), (HeardRequest{"63", "008E32"}));
  EXPECT_EQ(radio.requests().back(), (HeardRequest{"51", "01"}));
}

TEST_F(Radio, RequestsMayArriveInPieces) {
  const std::string request = frame("22", "0004");
  radio.hear(request.substr(0, 3));
  // Without its carriage return the request is not complete, so no answer may be on its way yet.
  EXPECT_FALSE(radio.nextDue());
  radio.hear(request.substr(3));
  clock.advance(1s);
  EXPECT_EQ(radio.takeDue(clock.now()), frame("22", "00"));
}

TEST_F(Radio, AnswersAtLineSpeedAfterTheTurnaround) {
  radio.hear("\x18");
  // The two character times are the one-byte request coming in and the one-byte answer going out,
  // with the turnaround between them.
  const Instant due = SimulatedRadio::characterTime * 2 + SimulatedRadio::turnaround;
  EXPECT_EQ(radio.nextDue(), due);
  EXPECT_EQ(radio.takeDue(due - 1ns), "");
  EXPECT_EQ(radio.takeDue(due), std::string(1, cc::ack));
  EXPECT_FALSE(radio.nextDue());
}

TEST_F(Radio, FaultRulesApplyToMatchingRequestsTheirNumberOfTimes) {
  // The rule for address 0004 comes first and is used up after two requests; the third then falls
  // to the second rule, which matches any data and, with a count of -1, does not run out.
  radio.addFault({"22", "0004", RadioFault::nak, 2});
  radio.addFault({"22", "", RadioFault::strayBytes, -1});
  const std::string nak(1, cc::nak);
  EXPECT_EQ(ask(frame("22", "0004")), nak);
  EXPECT_EQ(ask(frame("22", "0004")), nak);
  // The length is given because the second stray byte is a zero, at which a plain literal would
  // end.
  EXPECT_EQ(ask(frame("22", "0004")), std::string("\x7F\x00", 2) + frame("22", "00"));
  EXPECT_EQ(ask(frame("22", "0014")), std::string("\x7F\x00", 2) + frame("22", "22"));

  // With no count given the rule works once: the next write is answered again, with its echo in
  // front.
  radio.addFault({"11", "", RadioFault::dropAnswer});
  EXPECT_EQ(ask(frame("11", "000309")), "");
  EXPECT_EQ(radio.memory()[3], 9) << "a dropped answer still acts";
  radio.setEchoEverything(true);
  EXPECT_EQ(ask(frame("11", "000308")), frame("11", "000308") + "\x06");
}

TEST_F(Radio, FramesReshapedByFaultsKeepARightChecksum) {
  const std::string ack(1, cc::ack);
  // The fourth byte, address 3, is 08. The write in the second case below stores 08 there too, so
  // this block still holds for the later cases.
  const std::string block0 = frame("14", "00000008031210040003640000007540");
  const struct {
    RadioFault fault;
    std::string request;
    std::string answer;
  } cases[] = {
      {RadioFault::answerWithoutData, frame("22", "0014"), frame("22", "")},
      {RadioFault::answerWithoutData, frame("11", "000308"), ack},
      {RadioFault::shortData, frame("14", "0000"), frame("14", "0000")},
      {RadioFault::shortData, frame("22", "0014"), frame("22", "2")},
      {RadioFault::nonHexData, frame("52", "4"), frame("52", "ZZ")},
      {RadioFault::nonHexData, frame("14", "0010"), frame("14", std::string(32, 'Z'))},
      {RadioFault::otherRequestsFrame, frame("22", "0014"), block0},
      {RadioFault::otherRequestsFrame, frame("52", "4"), block0},
      {RadioFault::otherRequestsFrame, frame("14", "0030"), frame("22", "22")},
      {RadioFault::otherRequestsFrame, "\x18", ack},
      {RadioFault::answerTwice, frame("22", "0004"), frame("22", "00") + frame("22", "00")},
      {RadioFault::answerTwice, "\x18", ack + ack},
  };
  for (const auto& c : cases) {
    // Empty command and data match any request, and the rule is spent on the one that follows, so
    // the cases can share one radio.
    radio.addFault({"", "", c.fault});
    EXPECT_EQ(ask(c.request), c.answer) << faultName(c.fault) << " " << c.request;
    EXPECT_EQ(radio.faultsApplied().back(), c.fault);
  }
}

TEST_F(Radio, ARuleMaySkipMatchesAndMatchEveryCommand) {
  // The last number lets two matching requests pass before the rule acts. The bare CAN counts as a
  // match too, so the third request is the one refused.
  radio.addFault({"", "", RadioFault::nak, 1, "", 2});
  EXPECT_EQ(ask(frame("22", "0004")), frame("22", "00"));
  EXPECT_EQ(ask("\x18"), std::string(1, cc::ack));
  EXPECT_EQ(ask(frame("11", "000309")), std::string(1, cc::nak));
  EXPECT_EQ(radio.memory()[3], alignedMemory[3]) << "a refused write does not act";
  EXPECT_EQ(ask(frame("11", "000309")), std::string(1, cc::ack));
  // There is one entry for each request, empty where no fault was applied.
  EXPECT_EQ(radio.faultsApplied(),
            (std::vector<std::optional<RadioFault>>{{}, {}, RadioFault::nak, {}}));
}

TEST(RadioFaultNames, EveryFaultHasOneName) {
  for (const FaultKind& kind : faultKinds) {
    EXPECT_EQ(faultNamed(kind.name), kind.fault) << kind.name;
    EXPECT_EQ(faultName(kind.fault), kind.name);
  }
  EXPECT_FALSE(faultNamed("nonsense"));
}

TEST_F(Radio, PulledCableFailsEveryPortOperation) {
  SimulatedPort port(radio, clock);
  // One request still gets through; from the second on, writing, counting and reading must all
  // report the device as failed.
  radio.pullCableAfter(1);
  EXPECT_EQ(port.write("\x18"), IoStatus::ok);
  clock.advance(1s);
  std::size_t count = 0;
  EXPECT_EQ(port.waiting(count), IoStatus::ok);
  EXPECT_EQ(count, 1u) << "the first exchange is answered";
  EXPECT_EQ(port.write("\x18"), IoStatus::deviceError);
  EXPECT_EQ(port.waiting(count), IoStatus::deviceError);
  char c = 0;
  std::size_t got = 0;
  EXPECT_EQ(port.read(std::span<char>(&c, 1), got), IoStatus::deviceError);
  // The failed write never reached the radio, so the record still holds the first request alone.
  EXPECT_EQ(radio.requests().size(), 1u);
}

TEST_F(Radio, PortWaitSleepsUntilTheNextCharacterOrTheDeadline) {
  SimulatedPort port(radio, clock);
  port.waitReadable(5ms);
  EXPECT_EQ(clock.now(), Instant(5ms)) << "nothing coming: the deadline";
  ASSERT_EQ(port.write("\x18"), IoStatus::ok);
  // This may be dereferenced because the write above has just put an answer on its way.
  const Instant due = *radio.nextDue();
  // The deadline lies well after the answer, so a clock that stops at due shows that the character
  // ended the wait.
  port.waitReadable(clock.now() + 1s);
  EXPECT_EQ(clock.now(), due);
  std::size_t count = 0;
  EXPECT_EQ(port.waiting(count), IoStatus::ok);
  EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace rv::test
