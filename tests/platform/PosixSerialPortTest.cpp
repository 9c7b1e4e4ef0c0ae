/*
 * Tests PosixSerialPort in two ways. The PtyPort tests open the slave of a pseudo-terminal and
 * play the instrument at the master, which shows the line settings, the lock, the bytes in both
 * directions and a hang-up as the system really delivers them. The later tests build the port on
 * ScriptedCalls, which answers read, write, poll and the count of waiting bytes from queues, so
 * interrupts, short writes and errors come in a chosen order. There a fake clock serves for the
 * deadlines, and the recorded poll timeouts show how long the port meant to wait.
 */
#include "platform/serial/PosixSerialPort.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PtyPair.h"
#include "platform/serial/SteadyClock.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace rv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The 256 values include CR, LF, NUL and the flow control and signal characters, which a terminal
// not in raw mode would change or swallow.
std::string allByteValues() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// Collects `count` bytes from the port, waiting in waitReadable; stops early on a failure or
// when nothing comes within the bound (which only a broken line reaches).
std::string readFromPort(PosixSerialPort& port, Clock& clock, std::size_t count) {
  std::string got;
  const Instant giveUp = clock.now() + 2s;
  char buffer[64];
  // The bytes may come in several parts. A read that finds nothing is still ok with n at 0, so the
  // loop goes on until the count or the time limit is reached.
  while (got.size() < count && clock.now() < giveUp) {
    port.waitReadable(giveUp);
    std::size_t n = 0;
    if (port.read(buffer, n) != IoStatus::ok) break;
    got.append(buffer, n);
  }
  return got;
}

class PtyPort : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.ok()); }

  PortOpenResult openSlave() { return PosixSerialPort::open(pty_.slavePath(), clock_); }

  test::PtyPair pty_;
  SteadyClock clock_;
};

TEST_F(PtyPort, OpensTheLineRawAt9600EightDataBitsNoParityTwoStopBits) {
  PortOpenResult opened = openSlave();
  ASSERT_EQ(opened.failure, OpenFailure::none) << opened.reason;
  ASSERT_NE(opened.port, nullptr);
  EXPECT_EQ(opened.device, pty_.slavePath());

  // Terminal attribute requests on the master report the slave's settings.
  termios tio{};
  ASSERT_EQ(::tcgetattr(pty_.master(), &tio), 0);
  EXPECT_EQ(::cfgetispeed(&tio), B9600);
  EXPECT_EQ(::cfgetospeed(&tio), B9600);
  // CSIZE is a mask of several bits, so the size is compared as a whole and not tested as a flag.
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
  // CLOCAL makes the line ignore the modem control signals, so a cable without carrier detect does
  // not hold it up.
  EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
  EXPECT_NE(tio.c_cflag & CREAD, 0u);
  EXPECT_EQ(tio.c_cflag & (PARENB | CRTSCTS), 0u);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  // With ICANON on, input would be held until a line end; with ISIG on, a byte such as 0x03 would
  // turn into a signal.
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  // With both at 0 a read returns at once with whatever is there. Waiting is therefore done in
  // poll, and a read of 0 bytes does not yet tell a quiet line from a dead one.
  EXPECT_EQ(tio.c_cc[VMIN], 0);
  EXPECT_EQ(tio.c_cc[VTIME], 0);
}

TEST_F(PtyPort, PassesEveryByteValueUnchangedBothWaysAndDropsStaleInput) {
  // Echo off first, so the stale bytes stay in the line's input instead of coming back.
  termios quiet{};
  ASSERT_EQ(::tcgetattr(pty_.master(), &quiet), 0);
  ::cfmakeraw(&quiet);
  ASSERT_EQ(::tcsetattr(pty_.master(), TCSANOW, &quiet), 0);
  // Sent before the port is opened, so these bytes already wait in the slave's input and opening
  // has to throw them away.
  ASSERT_TRUE(pty_.send("left over from an earlier run"));
  PortOpenResult opened = openSlave();
  ASSERT_NE(opened.port, nullptr) << opened.reason;
  PosixSerialPort& port = *opened.port;

  // Starts at a wrong value, so that the 0 below has to come from the call.
  std::size_t waiting = 99;
  EXPECT_EQ(port.waiting(waiting), IoStatus::ok);
  EXPECT_EQ(waiting, 0u);

  const std::string bytes = allByteValues();
  EXPECT_EQ(port.write(bytes), IoStatus::ok);
  EXPECT_EQ(pty_.receive(bytes.size()), bytes);

  ASSERT_TRUE(pty_.send(bytes));
  EXPECT_EQ(readFromPort(port, clock_, bytes.size()), bytes);
  EXPECT_EQ(port.waiting(waiting), IoStatus::ok);
  EXPECT_EQ(waiting, 0u);
}

TEST_F(PtyPort, CountsWaitingCharactersAndReadsNoMoreThanAsked) {
  PortOpenResult opened = openSlave();
  ASSERT_NE(opened.port, nullptr) << opened.reason;
  PosixSerialPort& port = *opened.port;
  // The literal is split because a hex escape takes in all hex digits that follow: in one piece,
  // \x01 would swallow 2200D6. The frame is 1 + 6 + 1 = 8 bytes.
  ASSERT_TRUE(
      pty_.send("\x01"
                "2200D6\r"));

  std::size_t waiting = 0;
  const Instant giveUp = clock_.now() + 2s;
  // One wake-up may find just part of the frame, so the count is asked again until all 8 bytes are
  // there or 2 s are over.
  while (waiting < 8 && clock_.now() < giveUp) {
    port.waitReadable(giveUp);
    ASSERT_EQ(port.waiting(waiting), IoStatus::ok);
  }
  EXPECT_EQ(waiting, 8u);
  // The size of the array is the limit for the read: one byte is taken and 8 - 1 = 7 stay waiting.
  char one[1];
  std::size_t got = 0;
  EXPECT_EQ(port.read(one, got), IoStatus::ok);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(one[0], '\x01');
  EXPECT_EQ(port.waiting(waiting), IoStatus::ok);
  EXPECT_EQ(waiting, 7u);
}

TEST_F(PtyPort, ALineHeldByAnotherOpenIsLockedUntilReleased) {
  PortOpenResult first = openSlave();
  ASSERT_NE(first.port, nullptr) << first.reason;
  PortOpenResult second = openSlave();
  EXPECT_EQ(second.failure, OpenFailure::locked);
  EXPECT_EQ(second.port, nullptr);
  EXPECT_FALSE(second.reason.empty());

  // Destroying the port gives up the lock. The third open then succeeds on the same path, so the
  // second was refused because of the holder and not because of the line.
  first.port.reset();
  PortOpenResult third = openSlave();
  EXPECT_EQ(third.failure, OpenFailure::none) << third.reason;
  EXPECT_NE(third.port, nullptr);
}

TEST_F(PtyPort, PermissionDeniedNamesTheGroupOwningTheDevice) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens the device whatever its permissions";
  // With mode 0 even the owner may not open the slave; root could, hence the skip above.
  ASSERT_EQ(::chmod(pty_.slavePath().c_str(), 0), 0);
  PortOpenResult opened = openSlave();
  EXPECT_EQ(opened.failure, OpenFailure::permissionDenied);
  EXPECT_EQ(opened.port, nullptr);
  EXPECT_FALSE(opened.reason.empty());
  EXPECT_FALSE(opened.group.empty());
}

TEST_F(PtyPort, APulledCableIsADeviceErrorEverywhere) {
  PortOpenResult opened = openSlave();
  ASSERT_NE(opened.port, nullptr) << opened.reason;
  PosixSerialPort& port = *opened.port;
  // Closing the master hangs up the slave, which is how a pseudo-terminal can act out a lost
  // adapter.
  pty_.closeMaster();

  port.waitReadable(clock_.now() + 2s);  // a hung-up line wakes the wait at once
  std::size_t count = 0;
  char buffer[8];
  // Each call has to find the loss by itself. A count of 0 with status ok would look like a quiet
  // instrument.
  EXPECT_EQ(port.waiting(count), IoStatus::deviceError);
  EXPECT_EQ(port.read(buffer, count), IoStatus::deviceError);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(port.write("\x18"), IoStatus::deviceError);
}

TEST(PosixSerialPortOpen, ReportsWhyAPathIsNoSerialLine) {
  const test::TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const std::string dir = temp.path.string();
  const std::string plainFile = dir + "/not-a-port";
  std::ofstream(plainFile) << "text\n";

  struct Case {
    std::string device;
    OpenFailure expected;
  };
  // A missing node and a missing folder are both noDevice. /dev/null opens and is a character
  // device, but like the plain file it is no terminal.
  const Case cases[] = {
      {dir + "/ttyUSB7", OpenFailure::noDevice},
      {dir + "/no-such-dir/ttyS0", OpenFailure::noDevice},
      {plainFile, OpenFailure::notATerminal},
      {"/dev/null", OpenFailure::notATerminal},
  };
  SteadyClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    PortOpenResult opened = PosixSerialPort::open(c.device, clock);
    EXPECT_EQ(opened.failure, c.expected);
    EXPECT_EQ(opened.port, nullptr);
    EXPECT_EQ(opened.device, c.device);
    EXPECT_FALSE(opened.reason.empty());
    // The group is help for a refused permission, so it stays empty for these failures.
    EXPECT_TRUE(opened.group.empty());
  }
}

// System calls that answer from a script, so each failure of the line can be staged. A call
// with nothing scripted succeeds: a write takes everything, a read and a poll find nothing.
class ScriptedCalls : public PosixSerialPort::SystemCalls {
 public:
  // One prepared result of a system call. For bytesWaiting, rc is the number of bytes to report
  // rather than a return code.
  struct Answer {
    long rc;
    int err = 0;        // errno when rc < 0
    short revents = 0;  // for poll
  };

  long read(int, char* buffer, std::size_t size) override {
    const Answer a = next(reads, {0});
    // Fills no more than the buffer holds, even when the script names a larger count.
    for (long i = 0; i < a.rc && static_cast<std::size_t>(i) < size; ++i) buffer[i] = 'r';
    return a.rc;
  }
  long write(int, const char* bytes, std::size_t size) override {
    const Answer a = next(writes, {static_cast<long>(size)});
    // Records just the bytes the script accepts, so a part sent twice or left out after a short
    // write shows up in the text.
    if (a.rc > 0) written.append(bytes, std::min(size, static_cast<std::size_t>(a.rc)));
    return a.rc;
  }
  int poll(int, short events, int timeoutMs, short& revents) override {
    // Noted before the script is asked, so polls without a scripted answer are counted too.
    pollTimeouts.push_back(timeoutMs);
    const Answer a = next(polls, {0});
    // Works as the real poll does: hang-up, error and invalid descriptor are reported without
    // being asked for, other events only when the caller asked for them.
    revents = static_cast<short>(a.revents & (events | POLLHUP | POLLERR | POLLNVAL));
    return static_cast<int>(a.rc);
  }
  int bytesWaiting(int, int& count) override {
    const Answer a = next(counts, {0});
    // Like the ioctl, success returns 0 and the count goes out through the reference; on failure
    // the count is left as it was.
    if (a.rc >= 0) count = static_cast<int>(a.rc);
    return a.rc >= 0 ? 0 : -1;
  }

  std::deque<Answer> reads, writes, polls, counts;
  std::string written;
  std::vector<int> pollTimeouts;

 private:
  // Takes one answer per call, in order. errno is set for failures alone, as system calls do, so
  // an old value may still be there after a success.
  static Answer next(std::deque<Answer>& script, Answer otherwise) {
    if (script.empty()) return otherwise;
    const Answer a = script.front();
    script.pop_front();
    if (a.rc < 0) errno = a.err;
    return a;
  }
};

class ScriptedPort : public ::testing::Test {
 protected:
  test::FakeClock clock_;
  ScriptedCalls calls_;
  // Built from the clock and the calls, so it has to be declared after them. The descriptor -1
  // belongs to no open file.
  PosixSerialPort port_{-1, clock_, calls_};
};

TEST_F(ScriptedPort, WriteCompletesShortWritesAcrossInterruptsAndAFullBuffer) {
  // Three bytes go out, the interrupt is simply tried again, and two more follow. EAGAIN and the
  // write of 0 each lead to one poll for room, and then the last three go: 3 + 2 + 3 = 8 bytes
  // with two polls.
  calls_.writes = {{3}, {-1, EINTR}, {2}, {-1, EAGAIN}, {0}, {3}};
  calls_.polls = {{1, 0, POLLOUT}, {1, 0, POLLOUT}};
  const std::string frame =
      "\x01"
      "2200D6\r";  // eight bytes, written 3 + 2 + 3
  EXPECT_EQ(port_.write(frame), IoStatus::ok);
  EXPECT_EQ(calls_.written, frame);
  EXPECT_EQ(calls_.pollTimeouts.size(), 2u);
}

using Script = std::deque<ScriptedCalls::Answer>;
constexpr IoStatus kOk = IoStatus::ok;
constexpr IoStatus kDevice = IoStatus::deviceError;
constexpr IoStatus kOther = IoStatus::otherError;

TEST(ScriptedPortFailures, WriteTellsDeviceErrorsFromOtherFailures) {
  struct Case {
    const char* what;
    Script writes, polls;
    IoStatus expected;
  };
  // EIO, ENXIO and a hang-up or error seen by poll mean that the device is lost. A bad descriptor,
  // a failing poll or a poll that times out says nothing about the device and is otherError.
  const Case cases[] = {
      {"I/O error", {{-1, EIO}}, {}, kDevice},
      {"device gone", {{-1, ENXIO}}, {}, kDevice},
      {"bad descriptor", {{-1, EBADF}}, {}, kOther},
      {"line never drains", {{-1, EAGAIN}}, {{0}}, kOther},
      {"hung up while full", {{-1, EAGAIN}}, {{1, 0, POLLHUP}}, kDevice},
      {"line error while full", {{-1, EAGAIN}}, {{1, 0, POLLERR}}, kDevice},
      {"poll fails", {{-1, EAGAIN}}, {{-1, EBADF}}, kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeClock clock;
    ScriptedCalls calls;
    calls.writes = c.writes;
    calls.polls = c.polls;
    PosixSerialPort port(-1, clock, calls);
    EXPECT_EQ(port.write("\x18"), c.expected);
  }
}

TEST(ScriptedPortFailures, ReadAndWaitingTellAHungUpLineFromAQuietOne) {
  struct Case {
    const char* what;
    // The calls go into the queue of reads for the first table and into that of counts for the
    // second.
    Script calls, polls;
    IoStatus expected;
    std::size_t got;
  };
  // A read of 0 bytes leaves the matter open, so poll decides: no event is a quiet line, POLLHUP
  // or POLLERR a lost one. EAGAIN already says that nothing is waiting, so that row needs no
  // scripted poll.
  const Case reads[] = {
      {"two characters", {{2}}, {}, kOk, 2},
      {"nothing waiting", {{-1, EAGAIN}}, {}, kOk, 0},
      {"quiet line", {{0}}, {{0}}, kOk, 0},
      {"interrupted, then two", {{-1, EINTR}, {2}}, {}, kOk, 2},
      {"hung up", {{0}}, {{1, 0, POLLIN | POLLHUP}}, kDevice, 0},
      {"line error", {{0}}, {{1, 0, POLLERR}}, kDevice, 0},
      {"I/O error", {{-1, EIO}}, {}, kDevice, 0},
      {"bad descriptor", {{-1, EBADF}}, {}, kOther, 0},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(std::string("read: ") + c.what);
    test::FakeClock clock;
    ScriptedCalls calls;
    calls.reads = c.calls;
    calls.polls = c.polls;
    PosixSerialPort port(-1, clock, calls);
    char buffer[4];
    // Starts at 99 because the count has to be set to 0 on failures as well.
    std::size_t got = 99;
    EXPECT_EQ(port.read(buffer, got), c.expected);
    EXPECT_EQ(got, c.got);
  }
  // A count of 0 is as doubtful as a read of 0 bytes and is settled by poll in the same way.
  const Case counts[] = {
      {"two waiting", {{2}}, {}, kOk, 2},
      {"quiet line", {{0}}, {{0}}, kOk, 0},
      {"hung up", {{0}}, {{1, 0, POLLHUP}}, kDevice, 0},
      {"I/O error", {{-1, EIO}}, {}, kDevice, 0},
      {"bad descriptor", {{-1, EBADF}}, {}, kOther, 0},
  };
  for (const Case& c : counts) {
    SCOPED_TRACE(std::string("waiting: ") + c.what);
    test::FakeClock clock;
    ScriptedCalls calls;
    calls.counts = c.calls;
    calls.polls = c.polls;
    PosixSerialPort port(-1, clock, calls);
    std::size_t count = 99;
    EXPECT_EQ(port.waiting(count), c.expected);
    EXPECT_EQ(count, c.got);
  }
}

TEST_F(ScriptedPort, WaitsInPollUpToTheDeadlineRoundedUpToWholeMilliseconds) {
  struct Case {
    Duration ahead;
    std::vector<int> timeouts;  // the polls made
  };
  // Rounding down would make 999 us a timeout of 0 and end the wait before the deadline, so 1500
  // us becomes 2 ms. A deadline that is now or already past makes no poll at all.
  const Case cases[] = {
      {1ns, {1}}, {999us, {1}}, {1ms, {1}}, {1500us, {2}}, {1s, {1000}}, {0ns, {}}, {-5ms, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ahead.count());
    // The port and its calls are shared by all cases, so the timeouts of the case before have to
    // go first.
    calls_.pollTimeouts.clear();
    port_.waitReadable(clock_.now() + c.ahead);
    EXPECT_EQ(calls_.pollTimeouts, c.timeouts);
  }
}

TEST_F(ScriptedPort, AnInterruptedWaitReturnsAtOnce) {
  // The wait is not taken up again after the interrupt: a single poll of 1000 ms is recorded, and
  // the caller gets control back well before the deadline.
  calls_.polls = {{-1, EINTR}};
  port_.waitReadable(clock_.now() + 1s);
  EXPECT_EQ(calls_.pollTimeouts, std::vector<int>{1000});
}

}  // namespace
}  // namespace rv
