/*
 * Checks the radio commands one level above the raw exchange: which requests a RadioLink method
 * sends, what it returns, and what the simulated radio holds afterwards. Changing a single byte is
 * a read followed by a write, and the write depends on the read having delivered data. The tests
 * compare the requests the radio heard, so an extra or missing request fails as well as a wrong
 * text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace rv::test {
namespace {

using CommandSet = LinkFixture;
using Requests = std::vector<HeardRequest>;

// The first mask is cleared and the second then set. 0x5A without 0x08 is 0x52, and 0x10 is
// already set in it, so "52" is written. Where both masks are 0x02 the bit ends up set either way.
// Mode "T" clears bit 0x02 and mode "B" sets it; the other bits stay.
TEST_F(CommandSet, UpdateRadioByteReadsThenWritesTheChangedByte) {
  struct Case {
    const char* name;
    std::function<LinkResult<>(RadioLink&)> update;
    const char* address;
    std::uint8_t before;
    const char* written;
  } cases[] = {
      {"clear 08, set 10", [](RadioLink& l) { return l.updateRadioByte("0014", 0x08, 0x10); },
       "0014", 0x5A, "52"},
      {"set bit 1 when clear", [](RadioLink& l) { return l.updateRadioByte("0004", 0x02, 0x02); },
       "0004", 0x00, "02"},
      {"set bit 1 when set", [](RadioLink& l) { return l.updateRadioByte("0004", 0x02, 0x02); },
       "0004", 0x43, "43"},
      {"mode T", [](RadioLink& l) { return l.setTransmitMode('T'); }, "0014", 0x1B, "19"},
      {"mode B", [](RadioLink& l) { return l.setTransmitMode('B'); }, "0014", 0x19, "1B"},
  };
  for (const Case& c : cases) {
    radio.clearRequests();
    // A reference into the radio's own state, used twice: to plant the value before the update and
    // to see what the write left there.
    std::uint8_t& modeByte =
        std::string(c.address) == "0004" ? radio.modeByte0004() : radio.modeByte0014();
    modeByte = c.before;
    const LinkResult<> result = c.update(link);
    EXPECT_EQ(result.text, ack) << c.name;
    EXPECT_TRUE(result.taken()) << c.name;
    // The write goes out even when the byte does not change, as with 0x43.
    EXPECT_EQ(radio.requests(),
              (Requests{{"22", c.address}, {"21", std::string(c.address) + c.written}}))
        << c.name;
    EXPECT_EQ(modeByte, hexTextValue(c.written)) << c.name;
  }
}

// Without a known old value the other bits of the byte would be overwritten with guesses, so a
// failed read must end the update.
TEST_F(CommandSet, NothingIsWrittenAfterAReadWithoutData) {
  struct Case {
    const char* name;
    RadioFault fault;
    std::string answer;
  } cases[] = {
      {"no answer", RadioFault::dropAnswer, ""},
      {"NAK", RadioFault::nak, ""},
      {"ACK instead of data", RadioFault::replaceAnswer, ack},
      {"data that is not hexadecimal", RadioFault::replaceAnswer, frame("22", "5a")},
      {"frame too short for a byte", RadioFault::replaceAnswer, frame("2", "")},
  };
  for (const Case& c : cases) {
    radio.clearRequests();
    radio.addFault({"22", "0014", c.fault, 1, c.answer});
    const LinkResult<> result = link.updateRadioByte("0014", 0x20, 0);
    // The result is a time-out whatever the read brought, so a caller cannot tell a NAK to the
    // read from silence by this text.
    EXPECT_EQ(result.text, timeOut) << c.name;
    EXPECT_FALSE(result.taken()) << c.name;
    EXPECT_EQ(radio.requests(), (Requests{{"22", "0014"}})) << c.name;
    // The mask 0x20 would have turned 0x22 into 0x02, so an unwanted write would be visible here.
    EXPECT_EQ(radio.modeByte0014(), 0x22) << c.name;
  }
  // An empty data text lets the fault match a read of any address. It is used up by the first
  // read, and the second one succeeds.
  radio.addFault({"22", "", RadioFault::nak});
  EXPECT_EQ(link.readRadioByte("0004").value, std::nullopt);
  clock.advance(RadioLink::lateWindow);  // no earlier read can still be answered late
  EXPECT_EQ(link.readRadioByte("0004").value, std::optional<std::uint8_t>(0x00));
}

// Power goes out as twice the level in hexadecimal, 64 as "80" and 127 as "FE", which leaves the
// lowest bit free: "01" means off, whatever level is passed. Modulation values are two hexadecimal
// digits each, so 16 and 5 become "1005" behind "12". shortNumberText(10) gives the single digit
// "A", and the five-digit synthesizer code is padded to six.
TEST_F(CommandSet, DataTextsOnTheWire) {
  struct Case {
    std::function<void(RadioLink&)> send;
    Requests sent;
  } cases[] = {
      {[](RadioLink& l) { l.setTransmitPower(64, true); }, {{"51", "80"}}},
      {[](RadioLink& l) { l.setTransmitPower(127, true); }, {{"51", "FE"}}},
      {[](RadioLink& l) { l.setTransmitPower(0, true); }, {{"51", "00"}}},
      {[](RadioLink& l) { l.setTransmitPower(99, false); }, {{"51", "01"}}},
      {[](RadioLink& l) { l.setModulationPair(16, 5); }, {{"31", "121005"}}},
      {[](RadioLink& l) { l.setModulationPair(31, 0); }, {{"31", "121F00"}}},
      {[](RadioLink& l) { l.setDeviationLevel(3); }, {{"31", "7603"}}},
      {[](RadioLink& l) { l.setDeviationLevel(6); }, {{"31", "7606"}}},
      {[](RadioLink& l) { l.sendTestCommand("7606"); }, {{"31", "7606"}}},
      {[](RadioLink& l) { l.sendTestCommand("107" + shortNumberText(10)); }, {{"31", "107A"}}},
      {[](RadioLink& l) { l.tuneSynthesizer("08E32"); }, {{"63", "008E32"}}},
      {[](RadioLink& l) { l.resetRadioTestState(); }, {{"31", "01"}, {"61", "03F0"}}},
      {[](RadioLink& l) { l.writeAdjustmentByte("001A", "40"); }, {{"11", "001A40"}}},
      {[](RadioLink& l) { l.writeRadioByte("0014", 0x0D); }, {{"21", "00140D"}}},
      {[](RadioLink& l) { l.readAdjustmentBlock("0030"); }, {{"14", "0030"}}},
      {[](RadioLink& l) { l.readMeasurement("4"); }, {{"52", "4"}}},
      {[](RadioLink& l) { l.probeRadio(); }, {{"18", ""}}},
  };
  for (const Case& c : cases) {
    radio.clearRequests();
    c.send(link);
    EXPECT_EQ(radio.requests(), c.sent) << testing::PrintToString(c.sent);
  }
  // clearRequests() empties only the list of requests, so the test commands of all cases add up
  // here. "7606" appears twice, once from setDeviationLevel(6) and once sent as text.
  EXPECT_EQ(radio.live().testCommands,
            (std::vector<std::string>{"121005", "121F00", "7603", "7606", "7606", "107A", "01"}))
      << "the radio took every test command";
  EXPECT_EQ(radio.memory()[0x1A], 0x40);
}

// The answer text is kept even when it yields no level, so a caller has to look at the value and
// not at the text.
TEST_F(CommandSet, MeasurementIsValidOnlyFromAUsableLevelFrame) {
  radio.setSignalLevel(0x5A);
  LinkResult<Measurement> m = link.readMeasurement("4");
  EXPECT_EQ(m.text, frame("52", "5A"));
  ASSERT_TRUE(m.value.has_value());
  EXPECT_EQ(m.value->digits, "5A");
  EXPECT_EQ(m.value->level, 0x5A);
  EXPECT_TRUE(m.taken());

  // Lower-case digits, no digits and four digits: the checksums are right, but a level needs
  // exactly two upper-case digits.
  for (const std::string& unusable : {frame("52", "5a"), frame("52", ""), frame("52", "5A5A")}) {
    radio.addFault({"52", "", RadioFault::replaceAnswer, 1, unusable});
    m = link.readMeasurement("4");
    EXPECT_EQ(m.text, unusable);
    EXPECT_FALSE(m.value.has_value()) << testing::PrintToString(unusable);
  }

  radio.addFault({"52", "", RadioFault::dropAnswer});
  m = link.readMeasurement("4");
  EXPECT_EQ(m.text, timeOut);
  EXPECT_EQ(m.status, LinkStatus::notAnswered);
  EXPECT_FALSE(m.value.has_value()) << "the characters of TIME OUT are no level";

  // The literal is split because a hexadecimal escape takes in all digits that follow, and
  // "\x0152" would be one character out of range. The characters before the ACK resemble the start
  // of a level frame but must not be read as one.
  radio.addFault({"52", "", RadioFault::replaceAnswer, 1,
                  "\x01"
                  "52" +
                      ack});
  EXPECT_FALSE(link.readMeasurement("4").value.has_value()) << "an ACK answer carries no level";
}

}  // namespace
}  // namespace rv::test
