/*
 * Checks the way from the first question to the menu and back out. askMonitorType yields the color
 * scheme, askSerialPort the port number, waitForPowerOn holds until ENTER, and connectRadio
 * contacts the radio and sets two mode bytes; startUp chains them and turns the outcome into an
 * exit status and a message. The benches hold queued keys, a simulated radio and a simulated
 * clock, so keys and faults are set up before the code under test is called. Results are read from
 * screen cells, the radio's mode bytes and the list of requests sent.
 */
#include "app/StartUp.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppBench.h"
#include "ui/Keyboard.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every cell, the cursor and the current pair, so two screens can be compared whole.
std::string snapshot(const ConsoleScreen& s) {
  std::string out;
  for (int r = 1; r <= ConsoleScreen::rows; ++r) {
    for (int c = 1; c <= ConsoleScreen::columns; ++c) {
      const Cell& cell = s.cell(r, c);
      // Three characters per cell keep each cell at a fixed place in the string. Adding a color
      // number to 'a' turns 7 into h and 15 into p, so both colors stay single characters.
      out += static_cast<char>(cell.code);
      out += static_cast<char>('a' + cell.text);
      out += static_cast<char>('a' + cell.background);
    }
  }
  out += std::to_string(s.cursorRow()) + "," + std::to_string(s.cursorColumn()) +
         (s.cursorVisible() ? "+" : "-") + std::to_string(s.currentText()) + "/" +
         std::to_string(s.currentBackground());
  return out;
}

// Looks at rows 1 to scrollRows, not at the full range that snapshot covers. A cell has to match
// in both colors as well as being a space, so a screen cleared in the wrong scheme fails.
bool allCellsBlankIn(const ConsoleScreen& s, int text, int background) {
  for (int r = 1; r <= ConsoleScreen::scrollRows; ++r)
    for (int c = 1; c <= ConsoleScreen::columns; ++c)
      if (s.cell(r, c) !=
          Cell{' ', static_cast<std::uint8_t>(text), static_cast<std::uint8_t>(background)})
        return false;
  return true;
}

TEST(AskMonitorType, DrawsTheFirstScreenAndAcceptsEitherCase) {
  // C and M differ in background and highlight but share the foreground 7. Both cases of each
  // letter are listed because either must give the same scheme.
  struct Case {
    std::string key;
    int background;
    int highlight;
  } cases[] = {{"c", 1, 3}, {"C", 1, 3}, {"m", 0, 15}, {"M", 0, 15}};
  for (const Case& k : cases) {
    AppBench b;
    b.keyboard.press(k.key);
    const ColorScheme scheme = askMonitorType(b.screen, b.keyboard);
    EXPECT_EQ(scheme.foreground, 7) << k.key;
    EXPECT_EQ(scheme.background, k.background) << k.key;
    EXPECT_EQ(scheme.highlight, k.highlight) << k.key;

    EXPECT_EQ(b.screen.textAt(2, 25, 25), "KELVANE ELECTRONICS CORP.");
    EXPECT_EQ(b.screen.textAt(3, 32, 21), "RV2150QZ(F3) VER 1.20");
    EXPECT_EQ(b.screen.textAt(10, 10, 61),
              "Color or Monochrome monitor ? (C: Color   M: Monochrome) :   ");
    // The question is drawn before a scheme is known, so its cells are 7 or 15 on 0 even when the
    // answer is C. It starts in column 10 and the bracket is its 31st character, which puts the
    // bracket in column 40 and the C in 41.
    EXPECT_EQ(b.screen.cell(10, 41), (Cell{'C', 15, 0}));
    EXPECT_EQ(b.screen.cell(10, 52), (Cell{'M', 15, 0}));
    EXPECT_EQ(b.screen.cell(10, 40), (Cell{'(', 7, 0}));
    EXPECT_EQ(b.screen.cell(10, 69), (Cell{' ', 7, 0})) << "the answer is not echoed";
    EXPECT_EQ(b.screen.cursorRow(), 10);
    EXPECT_EQ(b.screen.cursorColumn(), 69);
    EXPECT_FALSE(b.screen.cursorVisible());
  }
}

// Runs one question twice, once with `noise` typed before the answer, and compares the screens.
template <typename Ask>
void expectNoiseIgnored(const std::vector<std::string>& noise, const std::string& answer, Ask ask) {
  // Each run starts from a fresh bench, so a difference between the two screens comes from the
  // noise keys and not from earlier state.
  AppBench quiet;
  quiet.keyboard.press(answer);
  ask(quiet);
  AppBench noisy;
  for (const std::string& key : noise) noisy.keyboard.press(key);
  noisy.keyboard.press(answer);
  ask(noisy);
  // Without this check the comparison could pass although the question had returned early on a
  // noise key and left the answer unread.
  EXPECT_TRUE(noisy.keyboard.finished());
  EXPECT_EQ(snapshot(noisy.screen), snapshot(quiet.screen));
}

// The last entry is a two-byte key whose second byte is C. Its length is given because a plain C
// string would end at the zero byte, and it must not be taken for the answer C.
const std::vector<std::string> commonNoise = {
    "x",      "1",        "2",        " ",         keys::enter,          keys::escape,
    keys::up, keys::down, keys::left, keys::right, std::string("\0C", 2)};

TEST(StartUpQuestions, OtherKeysChangeNothing) {
  expectNoiseIgnored(commonNoise, "m", [](AppBench& b) {
    b.session.colors = askMonitorType(b.screen, b.keyboard);
    // The answer is m, so a background of 1 would mean that a noise key had been taken for C.
    EXPECT_EQ(b.session.colors.background, 0);
  });
  // ENTER is noise for the port question, where the digit alone is the answer.
  expectNoiseIgnored({"c", "C", "m", "0", "3", keys::enter, keys::escape, keys::up}, "2",
                     [](AppBench& b) { EXPECT_EQ(askSerialPort(b.session), 2); });
  // ENTER itself ends this wait. A lone line feed and the two-byte key that ends in a carriage
  // return are both passed over.
  expectNoiseIgnored(
      {"c", "1", " ", keys::escape, keys::up, keys::right, std::string("\0\r", 2), "\n"},
      keys::enter, [](AppBench& b) { waitForPowerOn(b.session); });
}

TEST(AskSerialPort, AsksInTheSchemeAndOpensThePortOfTheAnswer) {
  for (const char* answer : {"1", "2"}) {
    AppBench b;
    b.session.colors = colorSchemeFor('C');
    b.keyboard.press(answer).press(keys::enter);
    // Text left in row 1 makes the clearing visible; on an empty screen the check for blanks would
    // hold without it.
    b.screen.writeLine("leftover");
    const int com = askSerialPort(b.session);
    EXPECT_EQ(com, answer[0] - '0');
    EXPECT_EQ(b.screen.textAt(1, 1, 8), "        ") << "the screen is cleared first";
    EXPECT_EQ(b.screen.textAt(10, 17, 47), "Using COM1 or COM2 ? (1: COM1    2: COM2) :    ");
    // The scheme chosen with C is in force now, so the digits have highlight 3 on background 1.
    // The text starts in column 17 and the 1 is its 23rd character, which puts it in column 39.
    EXPECT_EQ(b.screen.cell(10, 39), (Cell{'1', 3, 1}));
    EXPECT_EQ(b.screen.cell(10, 50), (Cell{'2', 3, 1}));
    EXPECT_EQ(b.screen.cell(10, 17), (Cell{'U', 7, 1}));
    EXPECT_EQ(b.screen.cell(10, 61), (Cell{' ', 7, 1})) << "the answer is not shown";
    EXPECT_TRUE(b.screen.cursorVisible());
    EXPECT_EQ(b.screen.cursorColumn(), 61);

    // With an empty device name the opener is asked by port number; a device name would go to its
    // named list instead.
    openRadioPort(b.port, b.opener, {com, {}});
    EXPECT_THAT(b.opener.asked, ElementsAre(com));
    EXPECT_TRUE(b.port.isOpen());
  }
}

TEST(WaitForPowerOn, ReplacesTheQuestionWithTheInstruction) {
  AppBench b;
  b.session.colors = colorSchemeFor('M');
  b.keyboard.press("1").press(keys::enter);
  askSerialPort(b.session);
  waitForPowerOn(b.session);
  // The six blanks at the end take this check to column 63, the last column of the longer port
  // question, so a remainder of that question would be noticed.
  EXPECT_EQ(b.screen.textAt(10, 16, 48), "Please press and hold the system up button      ");
  EXPECT_EQ(b.screen.textAt(11, 16, 50), "while turning on the RV2150QZ then press ENTER key");
  // The line starts in column 16 and ENTER begins at its 42nd character, in column 57. The
  // highlight must end with the word, so the k six columns on is plain again.
  EXPECT_EQ(b.screen.cell(11, 57), (Cell{'E', 15, 0}));
  EXPECT_EQ(b.screen.cell(11, 63), (Cell{'k', 7, 0}));
  EXPECT_EQ(b.screen.cell(10, 63), (Cell{' ', 7, 0})) << "the port question is gone";
}

TEST(ConnectRadio, AnswerAtOnceMeansOneContactAndBothModeBitsSet) {
  AppBench b;
  // The port is filled directly, so connectRadio runs here without the questions or the opener.
  b.port.fill(std::make_unique<SimulatedPort>(b.radio, b.clock));
  b.radio.modeByte0014() = 0x22;
  b.radio.modeByte0004() = 0x00;
  EXPECT_TRUE(connectRadio(b.session));
  // A read carries command 22 and an address; a write carries 21, the address and the new byte. In
  // hexadecimal, 0014 goes from 22 to 02 as bit 5 is cleared, and 0004 from 00 to 02 as bit 1 is
  // set.
  EXPECT_THAT(b.traffic(), ElementsAre("18 ", "22 0014", "21 001402", "22 0004", "21 000402"));
  EXPECT_EQ(b.radio.modeByte0014(), 0x02);
  EXPECT_EQ(b.radio.modeByte0004(), 0x02);
}

TEST(ConnectRadio, ClearsBit5Of0014AndSetsBit1Of0004) {
  // In the first case 0014 holds 2A, and clearing bit 5 leaves 0A with the other bits untouched.
  // In the second, 0F and FF already have the right bits, and both bytes are written back all the
  // same.
  struct Case {
    std::uint8_t before0014;
    const char* write0014;
    std::uint8_t before0004;
    const char* write0004;
  } cases[] = {{0x2A, "00140A", 0x00, "000402"}, {0x0F, "00140F", 0xFF, "0004FF"}};
  for (const Case& c : cases) {
    AppBench b;
    b.port.fill(std::make_unique<SimulatedPort>(b.radio, b.clock));
    b.radio.modeByte0014() = c.before0014;
    b.radio.modeByte0004() = c.before0004;
    EXPECT_TRUE(connectRadio(b.session));
    EXPECT_THAT(b.traffic(), ElementsAre("18 ", "22 0014", std::string("21 ") + c.write0014,
                                         "22 0004", std::string("21 ") + c.write0004));
  }
}

TEST(ConnectRadio, ResetsTheAdjustmentScreenState) {
  AppBench b;
  b.port.fill(std::make_unique<SimulatedPort>(b.radio, b.clock));
  // Both fields start with values that differ from the reset state, otherwise the checks would
  // hold without a reset.
  b.session.adjustment.hidePercentBox = true;
  b.session.adjustment.adjustmentStep = 3;
  connectRadio(b.session);
  EXPECT_FALSE(b.session.adjustment.hidePercentBox);
  EXPECT_EQ(b.session.adjustment.adjustmentStep, 0);
}

TEST(ConnectRadio, ContactRetriedUntilTheFirstAnswer) {
  AppBench b;
  b.port.fill(std::make_unique<SimulatedPort>(b.radio, b.clock));
  // The fault covers three requests and then wears off, so the fourth contact is the first one
  // answered and no fifth is sent.
  b.radio.addFault(faultOn("18", "", RadioFault::dropAnswer, 3));
  EXPECT_TRUE(connectRadio(b.session));
  const std::vector<std::string> traffic = b.traffic();
  EXPECT_EQ(std::count(traffic.begin(), traffic.end(), "18 "), 4);
}

TEST(ConnectRadio, ATimeOutInThe0014StepOrARefusedModeWriteIsAFailure) {
  // After a request left unanswered, the next read is sent twice and taken when both agree.
  const std::vector<std::string> noWrite = {"18 ", "22 0014", "22 0004", "21 000402"};
  // The lost 0014 answer may still come while 0004 is read: the agreeing pair is not taken.
  const std::vector<std::string> noWriteConfirmed = {"18 ", "22 0014", "22 0004", "22 0004"};
  const std::vector<std::string> written = {"18 ", "22 0014", "21 001402", "22 0004", "21 000402"};
  // A lost answer to the write of 0014 also doubles the read of 0004, but here the agreeing pair
  // is taken: the answer still outstanding belongs to a write, not to a read whose byte could be
  // mistaken for that of 0004.
  const std::vector<std::string> writtenConfirmed = {"18 ",     "22 0014", "21 001402",
                                                     "22 0004", "22 0004", "21 000402"};
  // The four cases end in failure, yet the 0004 step runs in each of them: a fault in the 0014
  // step is remembered and does not cut the sequence short. A refusal is itself an answer, so
  // nothing is outstanding after it and 0004 is read just once.
  struct Case {
    const char* command;
    RadioFault fault;
    bool connected;
    const std::vector<std::string>& traffic;
  } cases[] = {
      {"22", RadioFault::dropAnswer, false, noWriteConfirmed},
      {"22", RadioFault::nak, false, noWrite},
      {"21", RadioFault::dropAnswer, false, writtenConfirmed},
      {"21", RadioFault::nak, false, written},  // a refused mode write: not in adjustment mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.fault == RadioFault::nak ? " refused" : " lost"));
    AppBench b;
    b.port.fill(std::make_unique<SimulatedPort>(b.radio, b.clock));
    b.radio.modeByte0014() = 0x22;
    b.radio.addFault(faultOn(c.command, "0014", c.fault, 1));
    EXPECT_EQ(connectRadio(b.session), c.connected);
    EXPECT_EQ(b.traffic(), c.traffic);
  }
}

// With every answer late each reception is the answer of the request before; a mode byte may
// only ever be written back from its own value.
TEST(ConnectRadio, EveryAnswerLateWritesNoModeByteFromAnotherRead) {
  AppBench b;
  b.port.fill(std::make_unique<SimulatedPort>(b.radio, b.clock));
  b.radio.modeByte0014() = 0x22;
  b.radio.modeByte0004() = 0x55;
  // The empty command and data make the fault apply to each request, and the count of -1 keeps it
  // from wearing off.
  b.radio.addFault(faultOn("", "", RadioFault::answerLate, -1));
  connectRadio(b.session);
  // Each byte may keep its value or get its own change, 22 to 02 and 55 to 57. If the late 22 of
  // address 0014 were taken for the byte of 0004, setting bit 1 would write 22 there, which the
  // second check rejects.
  EXPECT_THAT(b.radio.modeByte0014(), ::testing::AnyOf(0x22, 0x02));
  EXPECT_THAT(b.radio.modeByte0004(), ::testing::AnyOf(0x55, 0x57));
}

TEST(StartUp, SilentRadioGivesFiveContactsTwoReadsNoWriteAndStatus1) {
  AppBench b;
  // With no answers at all, contact is tried five times before the mode bytes are read. The reads
  // bring no value to write back, so command 21 does not appear in the traffic.
  for (const char* command : {"18", "22", "21"})
    b.radio.addFault(faultOn(command, "", RadioFault::dropAnswer, -1));
  b.keyboard.press("c").press("1").press(keys::enter);
  const ExitReport report = startUp(b.program);
  EXPECT_EQ(report.status, 1);
  EXPECT_THAT(b.traffic(), ElementsAre("18 ", "18 ", "18 ", "18 ", "18 ", "22 0014", "22 0004"));
  EXPECT_EQ(report.message,
            "COM1 (simulated radio): no answer from the radio; check the cable and that the "
            "radio was switched on in its adjustment mode");
  // The answer c had selected background 1 for the questions after it; on the way out the screen
  // goes back to 7 on 0.
  EXPECT_TRUE(allCellsBlankIn(b.screen, 7, 0));
  EXPECT_EQ(b.screen.currentText(), 7);
  EXPECT_EQ(b.screen.currentBackground(), 0);
  EXPECT_FALSE(b.port.isOpen()) << "the port is closed on the way out";
}

TEST(StartUp, PortThatCouldNotBeOpenedIsToldAtOnceBeforeThePowerOnInstruction) {
  // A port chosen by number is shown as COM with the opener's device in brackets, while a device
  // named beforehand is shown by that name alone. With a name set the port question is skipped, so
  // in the second case the key 2 stays unread as well.
  struct Case {
    std::string portDevice;
    std::string message;
  } cases[] = {
      {"", "COM2 (/dev/ttyUSB0): another program holds the device"},
      {"usb-Maker_Cable-if00-port0",
       "usb-Maker_Cable-if00-port0: another program holds the device"},
  };
  for (const Case& c : cases) {
    AppBench b;
    b.program.portDevice = c.portDevice;
    b.opener.problem = "another program holds the device";
    b.keyboard.press("m").press("2").press(keys::enter);
    // Waiting for a silent radio would move the simulated clock on, so an unchanged time shows
    // that startUp gave up before any exchange.
    const Instant before = b.clock.now();
    const ExitReport report = startUp(b.program);
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.message, c.message);
    EXPECT_THAT(b.traffic(), IsEmpty());
    EXPECT_EQ(b.clock.now(), before) << "no exchange waits out its second";
    EXPECT_FALSE(b.keyboard.finished()) << "ENTER for the power-on instruction is never read";
    EXPECT_TRUE(allCellsBlankIn(b.screen, 7, 0));
  }
}

TEST(StartUp, ANamedPortTakesThePlaceOfThePortQuestionAndAllElseIsAsAsked) {
  AppBench asked;
  asked.keyboard.press("c").press("1").press(keys::enter).press(keys::escape);
  const ExitReport askedReport = startUp(asked.program);

  AppBench named;
  named.program.portDevice = "/dev/ttyUSB3";
  named.keyboard.press("c").press(keys::enter).press(keys::escape);
  const ExitReport namedReport = startUp(named.program);

  EXPECT_THAT(named.opener.asked, IsEmpty());
  EXPECT_THAT(named.opener.named, ElementsAre("/dev/ttyUSB3"));
  EXPECT_EQ(namedReport.status, askedReport.status);
  EXPECT_EQ(named.traffic(), asked.traffic());
  // The keyboard keeps one entry for each key read. The run with a named device reads one key
  // fewer, so its power-on instruction is at index 1 and that of the other run at index 2.
  ASSERT_EQ(named.keyboard.seen.size(), 3u);
  ASSERT_EQ(asked.keyboard.seen.size(), 4u);
  EXPECT_EQ(snapshot(named.keyboard.seen[1].screen), snapshot(asked.keyboard.seen[2].screen))
      << "the power-on instruction as after the question";
}

TEST(StartUp, LostAnswersInThe0004StepStillReachTheMenu) {
  for (const char* command : {"22", "21"}) {
    AppBench b;
    // A lost answer in the 0014 step makes the connection fail, but one in the 0004 step does not,
    // so the program goes on to the menu and ESC ends it with status 0.
    b.radio.addFault(faultOn(command, "0004", RadioFault::dropAnswer, 1));
    b.keyboard.press("m").press("1").press(keys::enter).press(keys::escape);
    const ExitReport report = startUp(b.program);
    EXPECT_EQ(report.status, 0) << command;
    EXPECT_TRUE(report.message.empty());
    EXPECT_TRUE(b.keyboard.finished()) << "the menu read the ESC";
  }
}

TEST(StartUp, EscOnTheMenuSendsTheResetOnlyAndLeavesABlankGreyScreen) {
  AppBench b;
  b.keyboard.press("c").press("1").press(keys::enter).press(keys::escape);
  const ExitReport report = startUp(b.program);
  EXPECT_EQ(report.status, 0);
  EXPECT_TRUE(report.message.empty());
  // The first five requests are the connect sequence. 31 and 61 follow when ESC leaves the menu,
  // and nothing is sent in between.
  EXPECT_THAT(b.traffic(), ElementsAre("18 ", "22 0014", "21 001402", "22 0004", "21 000402",
                                       "31 01", "61 03F0"));
  EXPECT_TRUE(allCellsBlankIn(b.screen, 7, 0));
  EXPECT_FALSE(b.port.isOpen());
  EXPECT_EQ(b.session.menuSelection, 0);
}

TEST(ConnectionFailureText, NamesThePortTheDeviceAndWhy) {
  // One call per case rather than an array of cases: g++ 12 at -O2 warns falsely
  // (-Wmaybe-uninitialized) about an array of records that hold a PortChoice.
  const auto textFor = [](PortChoice choice, const std::string& device) {
    // The record describes a failed opening: a null port, the device that was tried and the
    // reason. An empty device leaves nothing to put in brackets after the COM number.
    return connectionFailureText(choice, {nullptr, device, "no such port"});
  };
  // A named choice takes precedence over its number: the text shows the device from the record, or
  // the chosen name if that device is empty. So the third call prints the full path and the fourth
  // /dev/ttyUSB9, neither with a COM1.
  EXPECT_EQ(textFor({2, ""}, ""), "COM2: no such port");
  EXPECT_EQ(textFor({1, ""}, "/dev/ttyS0"), "COM1 (/dev/ttyS0): no such port");
  EXPECT_EQ(textFor({1, "usb-Cable"}, "/dev/serial/by-id/usb-Cable"),
            "/dev/serial/by-id/usb-Cable: no such port");
  EXPECT_EQ(textFor({1, "/dev/ttyUSB9"}, ""), "/dev/ttyUSB9: no such port");
}

}  // namespace
}  // namespace rv::test
