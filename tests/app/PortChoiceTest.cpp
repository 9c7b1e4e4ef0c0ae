// The port named on the command line, opened on a pseudo-terminal by the program's own opener.
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppBench.h"
#include "platform/PtyPair.h"
#include "platform/serial/ComPortOpener.h"
#include "platform/serial/PosixSerialPort.h"

namespace rv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The start-up bench with the host's opener in place of the simulated radio's.
struct HostPortBench : AppBench {
  // Declared ahead of hostProgram, which is constructed from it: members are initialised in
  // declaration order, after the base's clock, session, port and files.
  ComPortOpener hostOpener{clock};
  Program hostProgram{session, port, hostOpener, files};
};

TEST(NamedPort, ARefusedOpenIsToldBeforeThePowerOnInstruction) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  FakeClock holderClock;
  // Stays open through both cases below, so the first one finds its device already held.
  PortOpenResult holder = PosixSerialPort::open(pty.slavePath(), holderClock);
  ASSERT_NE(holder.port, nullptr) << holder.reason;
  // The parent folder is missing as well, so a real ttyUSB0 on the host cannot affect this case.
  const std::string absent =
      (std::filesystem::temp_directory_path() / "rv-absent-dir" / "ttyUSB0").string();

  struct Case {
    std::string device;
    std::string message;
  } cases[] = {
      {pty.slavePath(), pty.slavePath() + ": another program holds the device"},
      {absent, absent + ": the device is not there"},
  };
  for (const Case& c : cases) {
    // A fresh bench for each case keeps the count of keys seen from carrying over.
    HostPortBench b;
    b.hostProgram.portDevice = c.device;
    // Two keys are queued but the open fails between their questions: "c" is taken, ENTER stays
    // behind, so seen is 1 and finished() is false.
    b.keyboard.press("c").press(keys::enter);
    const ExitReport report = startUp(b.hostProgram);
    EXPECT_EQ(report.status, 1) << c.device;
    EXPECT_THAT(report.message, HasSubstr(c.message));
    EXPECT_EQ(b.keyboard.seen.size(), 1u) << "only the monitor question was answered";
    EXPECT_FALSE(b.keyboard.finished()) << "ENTER for the power-on instruction is never read";
    EXPECT_FALSE(b.port.isOpen());
  }
}

TEST(NamedPort, AFreePseudoTerminalIsOpenedAndHeldForTheRun) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  HostPortBench b;
  const PortOpening opening = openRadioPort(b.port, b.hostOpener, {1, pty.slavePath()});
  EXPECT_TRUE(b.port.isOpen()) << opening.problem;
  EXPECT_EQ(opening.device, pty.slavePath());
  FakeClock clock;
  // This second open comes from the same process, so a lock owned per process would not refuse it.
  EXPECT_EQ(PosixSerialPort::open(pty.slavePath(), clock).failure, OpenFailure::locked)
      << "a second program is refused while this one holds the line";
}

}  // namespace
}  // namespace rv::test
