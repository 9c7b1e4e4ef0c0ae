// The whole program in a child process on a pseudo-terminal, with the simulated radio in the
// child: the parent types keys, sends signals and reads what reached the screen and the radio.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "main/Arguments.h"
#include "main/ProgramMain.h"
#include "platform/SteadyClock.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "ui/Panel.h"

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Every byte the program sends on the line is copied into `tap`. Without a radio behind it the
// line stays silent.
class TappedPort final : public SerialPort {
 public:
  TappedPort(std::unique_ptr<SerialPort> radio, int tap) : radio_(std::move(radio)), tap_(tap) {}
  IoStatus write(std::string_view bytes) override {
    if (::write(tap_, bytes.data(), bytes.size()) < 0) return IoStatus::otherError;
    return radio_ ? radio_->write(bytes) : IoStatus::ok;
  }
  IoStatus waiting(std::size_t& count) override {
    count = 0;
    return radio_ ? radio_->waiting(count) : IoStatus::ok;
  }
  IoStatus read(std::span<char> buffer, std::size_t& got) override {
    got = 0;
    return radio_ ? radio_->read(buffer, got) : IoStatus::ok;
  }
  void waitReadable(Instant deadline) override {
    if (radio_) return radio_->waitReadable(deadline);
    ::poll(nullptr, 0, 10);  // a signal cuts this short, as it would a real wait
  }

 private:
  std::unique_ptr<SerialPort> radio_;
  int tap_;
};

class TappedOpener final : public PortOpener {
 public:
  TappedOpener(rv::Clock& clock, int tap, bool answers)
      : clock_(clock), radio_(clock), tap_(tap), answers_(answers) {}
  PortOpening open(int) override {
    std::unique_ptr<SerialPort> radio;
    if (answers_) radio = std::make_unique<SimulatedPort>(radio_, clock_);
    return {std::make_unique<TappedPort>(std::move(radio), tap_), "tapped", {}};
  }
  // The device "/dev/missing" is not there; any other name is the tapped line.
  PortOpening openDevice(const std::string& device) override {
    if (device == missingDevice) return {nullptr, device, "the device is not there"};
    return open(1);
  }
  static constexpr const char* missingDevice = "/dev/missing";

 private:
  rv::Clock& clock_;
  SimulatedRadio radio_;
  int tap_;
  bool answers_;
};

// What the child runs in, and what the radio does.
struct Setting {
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  bool radioAnswers = true;
  std::function<void(const fs::path&)> prepare;  // puts files into the working directory
  bool watched = false;  // the run is watched as the trainer's is, and has its closing word
  std::string port;      // the --port device; empty to ask for COM1 or COM2
};

// A watcher with nothing to show whose closing word is one plain line.
class ClosingWatcher final : public RunWatcher {
 public:
  void update(int, int) override {}
  const Panel& panel() const override { return panel_; }
  std::string closingText(bool, bool) const override { return "closing word\n"; }

 private:
  Panel panel_;
};

// The program running in a child on a fresh 80 x 25 pseudo-terminal. Only the cells that change
// reach the terminal, so a blank the screen already had is skipped: the screen is searched for
// single words.
class ProgramRun {
 public:
  explicit ProgramRun(const Setting& setting) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("rv-pty-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (setting.prepare) setting.prepare(dir_);
    int tap[2];
    if (::pipe2(tap, O_CLOEXEC) != 0) return;
    tap_ = tap[0];
    ::fcntl(tap_, F_SETFL, O_NONBLOCK);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    std::fflush(nullptr);
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) runChild(setting, tap[1], dir_);
    ::close(tap[1]);
  }
  ~ProgramRun() {
    if (child_ > 0 && !status_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (tap_ >= 0) ::close(tap_);
    fs::remove_all(dir_);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return child_ > 0 && master_ >= 0; }
  void type(std::string_view keys) const {
    if (::write(master_, keys.data(), keys.size()) < 0) ADD_FAILURE() << "typing failed";
  }
  void signal(int number) const { ::kill(child_, number); }

  // Everything the screen and the radio got since mark() was called.
  void mark() {
    drain();
    screenMark_ = screen_.size();
    wireMark_ = wire_.size();
  }
  std::string screenSinceMark() {
    drain();
    return screen_.substr(screenMark_);
  }
  std::string wireSinceMark() {
    drain();
    return wire_.substr(wireMark_);
  }

  // Waits until `text` reaches the screen after the mark (and moves the mark past it).
  bool showed(const std::string& text) {
    return waitUntil([&] { return find(screen_, screenMark_, text); });
  }
  // Waits until the radio is sent `text` after the mark (and moves the mark past it).
  bool heard(const std::string& text) {
    return waitUntil([&] { return find(wire_, wireMark_, text); });
  }

  // Waits for the child to end, at most `limit`; its exit status, or nothing.
  std::optional<int> ended(milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!status_ && Clock::now() < until) {
      drain();
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(milliseconds(5));
      }
    }
    drain();
    return status_;
  }
  // Waits until what the radio was sent after the mark passes `check`.
  bool heardSuch(const std::function<bool(const std::string&)>& check) {
    return waitUntil([&] { return check(wire_.substr(wireMark_)); });
  }
  // Waits until the child has stopped.
  bool stopped() {
    int status = 0;
    return ::waitpid(child_, &status, WUNTRACED) == child_ && WIFSTOPPED(status);
  }
  int master() const { return master_; }

 private:
  [[noreturn]] static void runChild(const Setting& setting, int tap, const fs::path& dir) {
    ::setenv("TERM", setting.term.c_str(), 1);
    ::setenv("LANG", setting.lang.c_str(), 1);
    ::unsetenv("LC_ALL");
    if (::chdir(dir.c_str()) != 0) _exit(90);
    SteadyClock clock;
    TappedOpener opener(clock, tap, setting.radioAnswers);
    ProgramOptions options;
    options.port = setting.port;
    ClosingWatcher watcher;
    _exit(programMain(options, clock, opener, setting.watched ? &watcher : nullptr));
  }

  static bool find(const std::string& text, std::size_t& from, const std::string& wanted) {
    const std::size_t at = text.find(wanted, from);
    if (at == std::string::npos) return false;
    from = at + wanted.size();
    return true;
  }

  // A generous bound that only matters when something is broken.
  bool waitUntil(const std::function<bool()>& done) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    for (;;) {
      drain();
      if (done()) return true;
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(milliseconds(5));
    }
  }

  void drain() {
    char buffer[4096];
    for (;;) {
      pollfd readable{master_, POLLIN, 0};
      if (::poll(&readable, 1, 0) <= 0 || (readable.revents & POLLIN) == 0) break;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      screen_.append(buffer, static_cast<std::size_t>(n));
    }
    for (;;) {
      const ssize_t n = ::read(tap_, buffer, sizeof buffer);
      if (n <= 0) break;
      wire_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  fs::path dir_;
  pid_t child_ = -1;
  int master_ = -1;
  int tap_ = -1;
  std::string screen_;
  std::string wire_;
  std::size_t screenMark_ = 0;
  std::size_t wireMark_ = 0;
  std::optional<int> status_;
};

const std::string powerRequest = std::string(1, '\x01') + "51";  // transmitter on or off
const std::string transmitterOff = powerRequest + "01";
const std::string leaveFullScreen = "\x1b[?1049l";
const std::string enterFullScreen = "\x1b[?1049h";
const std::string right = "\x1b[C";
const std::string contact = "\x18";  // the contact request is one CAN character

// The start-up questions answered, ENTER pressed at the power-on instruction.
bool passPowerOn(ProgramRun& run) {
  if (!run.showed("Monochrome")) return false;
  run.type("c");
  if (!run.showed("COM2")) return false;
  run.type("1");
  if (!run.showed("ENTER")) return false;  // the power-on instruction
  run.type("\r");
  return true;
}

bool reachMenu(ProgramRun& run) {
  return passPowerOn(run) && run.showed("ADJUSTMENT");
}

// The first band of the transmit power alignment, transmitter keyed.
bool reachPowerBand(ProgramRun& run) {
  if (!reachMenu(run)) return false;
  run.type("\x1b[B\r");
  return run.showed("455.0250") && run.showed("%");
}

// Restore default setting, confirmed.
bool confirmRestore(ProgramRun& run) {
  if (!reachMenu(run)) return false;
  run.type("\r");
  if (!run.showed("sure")) return false;
  run.type("y");
  return true;
}

Setting silentRadio() {
  Setting setting;
  setting.radioAnswers = false;
  return setting;
}

Setting defaultsFifo() {
  Setting setting;
  setting.prepare = [](const fs::path& dir) { ::mkfifo((dir / "INI2150Q.DAT").c_str(), 0600); };
  return setting;
}

TEST(ProgramOnPty, EndingSignalsEndTheRunWithinASecondFromEveryWait) {
  struct Case {
    const char* wait;
    Setting setting;
    std::function<bool(ProgramRun&)> reach;
    int signal;
    bool transmitterWasOn;
  } cases[] = {
      {"a key wait", {}, [](ProgramRun& run) { return run.showed("Monochrome"); }, SIGTERM, false},
      {"an exchange with a silent radio", silentRadio(),
       [](ProgramRun& run) { return passPowerOn(run) && run.heard(contact); }, SIGHUP, false},
      {"the open of a FIFO named as the defaults file", defaultsFifo(),
       [](ProgramRun& run) {
         if (!confirmRestore(run)) return false;
         std::this_thread::sleep_for(milliseconds(200));
         return true;
       },
       SIGINT, false},
      {"the echoed line after the file error",
       {},
       [](ProgramRun& run) {
         if (!confirmRestore(run) || !run.showed("(RETURN)")) return false;
         run.type("ab");
         return run.showed("ab");
       },
       SIGTERM,
       false},
      {"a band with the transmitter keyed", {}, reachPowerBand, SIGTERM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    ProgramRun run(c.setting);  // in a fresh working directory of its own
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(c.reach(run)) << run.wireSinceMark() << "|" << run.screenSinceMark();
    run.mark();
    const auto sent = Clock::now();
    run.signal(c.signal);
    const std::optional<int> status = run.ended(milliseconds(1000));
    if (!status) {
      ADD_FAILURE() << "still running a second after the signal";
      continue;
    }
    EXPECT_LT(Clock::now() - sent, milliseconds(1000));
    EXPECT_EQ(*status, 128 + c.signal);
    EXPECT_NE(run.screenSinceMark().find(leaveFullScreen), std::string::npos);
    if (c.transmitterWasOn) {
      EXPECT_NE(run.wireSinceMark().find(transmitterOff), std::string::npos);
    }
  }
}

// True when `wire` holds a transmitter-on request: command "51" with any data but "01".
bool keysTransmitter(const std::string& wire) {
  for (std::size_t at = wire.find(powerRequest); at != std::string::npos;
       at = wire.find(powerRequest, at + 1)) {
    if (wire.compare(at + 3, 2, "01") != 0) return true;
  }
  return false;
}

// Under test the program's process group has no shell to continue it, so the system does not
// stop it on Ctrl-Z: it goes straight on to what it does when continued.
TEST(ProgramOnPty, CtrlZInABandSwitchesTheTransmitterOffAndTheBandComesBack) {
  ProgramRun run{Setting{}};
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(reachPowerBand(run));
  run.mark();
  run.type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(run.heard(transmitterOff));
  ASSERT_TRUE(run.showed(leaveFullScreen));
  ASSERT_TRUE(run.showed(enterFullScreen));
  EXPECT_TRUE(run.showed("TRANSMIT")) << "the whole screen is drawn again";
  EXPECT_TRUE(run.showed("455.0250"));
  EXPECT_TRUE(run.heardSuch(keysTransmitter)) << "the band is back on the air";
  run.mark();
  run.type(right);
  EXPECT_TRUE(run.heard(powerRequest)) << "the arrow keys work again";
}

TEST(ProgramOnPty, AfterAStopFromOutsideContinuingSetsTheTerminalUpAgain) {
  ProgramRun run{Setting{}};
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(reachPowerBand(run));
  run.signal(SIGSTOP);
  ASSERT_TRUE(run.stopped());
  // What a shell does to the terminal while the program is stopped.
  termios shell{};
  tcgetattr(run.master(), &shell);
  shell.c_lflag |= ICANON | ECHO;
  tcsetattr(run.master(), TCSANOW, &shell);
  run.mark();
  run.signal(SIGCONT);
  ASSERT_TRUE(run.showed(enterFullScreen));
  EXPECT_TRUE(run.showed("TRANSMIT")) << "the whole screen is drawn again";
  termios settings{};
  tcgetattr(run.master(), &settings);
  EXPECT_FALSE(settings.c_lflag & ICANON);
  EXPECT_FALSE(settings.c_lflag & ECHO);
  EXPECT_TRUE(run.heardSuch(keysTransmitter));
  run.mark();
  run.type(right);
  EXPECT_TRUE(run.heard(powerRequest)) << "the arrow keys reach the program again";
  EXPECT_EQ(run.screenSinceMark().find("[C"), std::string::npos) << "no key is echoed";
}

TEST(ProgramOnPty, ATerminalThatCannotPlaceTheCursorIsRefusedBeforeTheRadioHearsAnything) {
  for (const bool watched : {false, true}) {
    Setting dumb;
    dumb.term = "dumb";
    dumb.watched = watched;
    ProgramRun run(dumb);
    ASSERT_TRUE(run.started());
    run.mark();
    EXPECT_EQ(run.ended(std::chrono::seconds(5)), std::optional<int>(2));
    const std::string said = run.screenSinceMark();
    EXPECT_NE(said.find("cannot place the cursor"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_EQ(run.wireSinceMark(), "");
  }
}

TEST(ProgramOnPty, ANamedDeviceThatCannotBeOpenedIsToldBeforeAnyQuestion) {
  Setting missing;
  missing.port = TappedOpener::missingDevice;
  ProgramRun run(missing);
  ASSERT_TRUE(run.started());
  run.mark();
  EXPECT_EQ(run.ended(std::chrono::seconds(5)), std::optional<int>(1));
  const std::string said = run.screenSinceMark();
  EXPECT_NE(said.find("/dev/missing: the device is not there"), std::string::npos) << said;
  EXPECT_EQ(said.find("monitor"), std::string::npos) << "no question was asked: " << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

TEST(ProgramOnPty, ANamedDeviceOpenedBeforeTheQuestionsCarriesTheRun) {
  Setting named;
  named.port = "/dev/ttyUSB7";
  ProgramRun run(named);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.showed("monitor"));
  run.type("c");
  ASSERT_TRUE(run.showed("system"));
  run.type("\r");
  EXPECT_TRUE(run.heard("\x18")) << "the contact goes out on the port opened first";
  ASSERT_TRUE(run.showed("MENU"));
  run.type("\x1b");
  EXPECT_EQ(run.ended(std::chrono::seconds(10)), std::optional<int>(0));
}

// The Linux console's line drawing works only once enacs has set its second character set up:
// it is sent before the first frame is drawn with it.
TEST(ProgramOnPty, OutsideUtf8TheLineDrawingSetIsEnabledBeforeItIsUsed) {
  Setting console;
  console.term = "linux";
  console.lang = "C";
  ProgramRun run(console);
  ASSERT_TRUE(run.started());
  run.mark();
  // Everything from the start is kept: the mark stays where it is.
  const auto waitFor = [&run](std::string_view text) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (run.screenSinceMark().find(text) == std::string::npos) {
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
  };
  ASSERT_TRUE(waitFor("monitor"));
  run.type("c");
  ASSERT_TRUE(waitFor("COM2"));
  run.type("1");
  ASSERT_TRUE(waitFor("system"));
  run.type("\r");
  ASSERT_TRUE(waitFor("\x0e"));
  const std::string said = run.screenSinceMark();
  const std::size_t enabled = said.find("\x1b)0");
  const std::size_t used = said.find('\x0e');
  ASSERT_NE(used, std::string::npos) << "the menu's frame is drawn with the line-drawing set";
  EXPECT_LT(enabled, used);
  run.type("\x1b");
  EXPECT_EQ(run.ended(std::chrono::seconds(10)), std::optional<int>(0));
}

}  // namespace
}  // namespace rv::test
