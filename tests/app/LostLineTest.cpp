// A line lost in the middle of an alignment, told at once, and a line that comes back: on the
// simulated radio in process (fake clock) and behind pseudo-terminals opened by the program's own
// opener (real time with the pauses skipped).
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LineBench.h"
#include "adjust/ProcedureMemory.h"
#include "app/MainMenu.h"
#include "app/SignalCheckedPort.h"
#include "link/LineTrace.h"
#include "platform/PtyPair.h"
#include "platform/RadioBehindPty.h"
#include "platform/serial/ComPortOpener.h"
#include "platform/serial/SteadyClock.h"
#include "support/TempDir.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Monitor, COM1, power on, then item 2 (transmit power) and one Right on its band 1.
template <typename Bench>
void startTransmitPowerAndPressRight(Bench& b) {
  b.keyboard.press("c").press("1").press(keys::enter).press(keys::down).press(keys::enter);
  b.keyboard.press(keys::right);
}

// The key read just after the message, and when it was read.
template <typename Bench>
const PacedKeyboard::Seen* firstKeyAfterMessage(const Bench& b) {
  for (const PacedKeyboard::Seen& seen : b.keyboard.seen) {
    if (seen.row24.starts_with(noAnswerMessage)) return &seen;
  }
  return nullptr;
}

// The key read just after the menu came back with the transmitter notice, if any.
template <typename Bench>
const PacedKeyboard::Seen* firstKeyAfterNotice(const Bench& b) {
  for (const PacedKeyboard::Seen& seen : b.keyboard.seen) {
    if (seen.row24.starts_with(transmitterNotice)) return &seen;
  }
  return nullptr;
}

TEST(LostLine, ARadioFallenSilentInABandIsSentTheTransmitterOffAndTheMenuSaysItMayBeOn) {
  LineBench<FakeClock> b;
  SimulatedRadio radio(b.clock);
  BenchOpener opener(radio, b.clock);
  b.opener = &opener;
  startTransmitPowerAndPressRight(b);
  b.keyboard.press(keys::right);   // the second request without an answer
  b.keyboard.press(keys::escape);  // on the menu
  // From the first live update on, the radio hears every "51" but never answers it.
  radio.addFault(faultOn("51", "", RadioFault::dropAnswer, -1));

  Program program = b.program();
  const ExitReport report = startUp(program);

  EXPECT_EQ(firstKeyAfterMessage(b), nullptr) << "the notice stands in for the lost-line message";
  const PacedKeyboard::Seen* notice = firstKeyAfterNotice(b);
  ASSERT_NE(notice, nullptr) << "the menu never said the transmitter may be on";
  EXPECT_EQ(notice, &b.keyboard.seen[7]) << "shown right after the second unanswered request";
  // Two unanswered requests, then the transmitter-off try, which goes out before the menu.
  EXPECT_LE(notice->at - b.keyboard.seen[5].at, 3s + RadioLink::answerTimeOut);
  const std::vector<HeardRequest>& heard = radio.requests();
  std::size_t lastKeying = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    if (heard[i].command == "51" && heard[i].data != "01") lastKeying = i;
  }
  ASSERT_LT(lastKeying + 2, heard.size());
  EXPECT_EQ(heard[lastKeying - 1].command, "51") << "keyed by the first Right";
  std::vector<HeardRequest> after(heard.begin() + static_cast<long>(lastKeying) + 1, heard.end());
  // Until the radio answers its transmitter-off, it is retried and nothing else goes out.
  for (const HeardRequest& r : after) EXPECT_EQ(r, (HeardRequest{"51", "01"}));
  EXPECT_GE(after.size(), 2u) << "retried before the exit";
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.message, transmitterWarning);
  EXPECT_TRUE(b.keyboard.finished());
}

// Points `link` at `target`, replacing what it pointed at.
void pointLink(const fs::path& link, const std::string& target) {
  std::error_code ec;
  fs::remove(link, ec);
  fs::create_symlink(target, link);
}

// The line hangs up as the live update of the second Right on band 1 is heard (the third "51":
// the first keys the transmitter as the band opens, the second is the first Right's).
bool heardSecondLiveUpdate(const SimulatedRadio& radio) {
  int powers = 0;
  for (const HeardRequest& r : radio.requests()) powers += r.command == "51" ? 1 : 0;
  return powers >= 3;
}

// The program on a device named by a link in a temporary folder, a pseudo-terminal behind it with
// the simulated radio at its far end, which hangs up in band 1.
struct PtyLineBench : LineBench<SkippingClock> {
  PtyLineBench() {
    opener = &hostOpener;
    pointLink(device, pty.slavePath());
    keyboard.press("c").press(keys::enter).press(keys::down).press(keys::enter);
    keyboard.press(keys::right).press(keys::right);
  }
  ExitReport run() {
    Program p = program();
    p.portDevice = device.string();
    return startUp(p);
  }

  TempDir dir;
  fs::path device = dir.path / "radio";
  ComPortOpener hostOpener{clock};
  PtyPair pty;
  SteadyClock radioClock;
  SimulatedRadio radio{radioClock};
  RadioBehindPty far{pty, radio, radioClock, heardSecondLiveUpdate};
};

TEST(LostLine, ALineThatHangsUpInABandIsToldWithinThreeSecondsAndNothingIsWrittenAfter) {
  PtyLineBench b;
  ASSERT_TRUE(b.pty.ok());
  b.keyboard.press(keys::escape);

  const ExitReport report = b.run();

  const PacedKeyboard::Seen* notice = firstKeyAfterNotice(b);
  ASSERT_NE(notice, nullptr) << "the menu never said the transmitter may be on";
  EXPECT_EQ(notice, &b.keyboard.seen[6]) << "told right after the second Right";
  EXPECT_LE(notice->at - b.keyboard.seen[5].at, 3s) << "from the Right whose request failed";
  EXPECT_EQ(firstKeyAfterMessage(b), nullptr);
  const std::vector<std::string> afterLoss = b.traceLines.after("line lost");
  ASSERT_FALSE(afterLoss.empty());
  for (const std::string& line : afterLoss) EXPECT_FALSE(isRequestLine(line)) << line;
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.message, transmitterWarning);
}

TEST(LostLine, TheNextItemRunsOnTheDeviceThatComesBackAtTheSamePath) {
  PtyLineBench b;
  ASSERT_TRUE(b.pty.ok());
  PtyPair replugged;
  ASSERT_TRUE(replugged.ok());
  SimulatedRadio radio(b.radioClock);
  std::unique_ptr<RadioBehindPty> far;
  // The technician plugs the cable back in while the menu says the transmitter may be on (a key
  // the menu ignores), waits, then starts the item again: three bands, each taken with ENTER;
  // then ESC on the menu.
  b.keyboard.press("x", 0s, [&] {
    pointLink(b.device, replugged.slavePath());
    far = std::make_unique<RadioBehindPty>(replugged, radio, b.radioClock);
  });
  b.keyboard.press(keys::enter, 2s).press(keys::right);
  b.keyboard.press(keys::enter).press(keys::enter).press(keys::enter).press(keys::escape);

  const ExitReport report = b.run();
  far.reset();

  EXPECT_EQ(report.status, 0) << report.message;
  const std::vector<HeardRequest>& heard = radio.requests();
  ASSERT_GE(heard.size(), 6u);
  // The whole closing owed from the lost band goes out first, once the line is back: transmitter
  // off, the test state's reset, then mode letter "B"; then the item's own first request.
  EXPECT_EQ(heard[0], (HeardRequest{"51", "01"}));
  EXPECT_EQ(heard[1], (HeardRequest{"31", "01"}));
  EXPECT_EQ(heard[2], (HeardRequest{"61", "03F0"}));
  EXPECT_EQ(heard[3], (HeardRequest{"22", "0014"}));
  EXPECT_EQ(heard[4].command, "21");
  EXPECT_EQ(heard[5], (HeardRequest{"31", "01"})) << "the item's first request";
  int stores = 0;
  for (const HeardRequest& r : heard) stores += r.command == "11" ? 1 : 0;
  EXPECT_EQ(stores, 3) << "one store per band";
  EXPECT_FALSE(b.traceLines.after("reopen: the device is open again").empty());
  EXPECT_FALSE(b.traceLines.after("line back").empty());
}

TEST(LostLine, TheProgramsLineLetsAGoneDeviceGoAndOpensItAgainByItsStableName) {
  FakeClock clock;
  SimulatedRadio radio(clock);
  BenchOpener opener(radio, clock);
  PortSlot slot(clock);
  SignalCheckedPort line(slot, [] {});
  const std::string name = "/dev/serial/by-id/usb-Bench_Cable-if00-port0";
  slot.fill(std::make_unique<SimulatedPort>(radio, clock), &opener, name);

  line.release();
  EXPECT_FALSE(slot.isOpen());
  EXPECT_TRUE(line.reopen());
  EXPECT_TRUE(slot.isOpen());
  EXPECT_EQ(opener.named, std::vector<std::string>{name});
  EXPECT_TRUE(line.reopen()) << "an open port is left as it is";
  EXPECT_EQ(opener.named.size(), 1u);

  slot.close();
  EXPECT_FALSE(line.reopen()) << "a port closed for good is not opened again";
}

}  // namespace
}  // namespace rv::test
