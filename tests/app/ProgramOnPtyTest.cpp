// The whole program in a child process on a pseudo-terminal, with the simulated radio in the
// child: the parent types keys, sends signals and reads what reached the screen and the radio.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "../platform/ReplayTerminal.h"
#include "app/MainMenu.h"
#include "app/StartUp.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"
#include "main/ProgramMain.h"
#include "options/Arguments.h"
#include "platform/serial/SteadyClock.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "support/ReadWaiting.h"
#include "support/TempDir.h"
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
  SimulatedRadio& radio() { return radio_; }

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
  std::function<void(SimulatedRadio&)> faults;  // sets the radio's fault knobs
  bool trace = false;                           // the run keeps a line trace
  std::string label;                            // the --label text; empty for none
  bool errorsOnTerminal = false;  // standard error stays the terminal, as in a real run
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
    if (dir_.empty()) return;
    if (setting.prepare) setting.prepare(dir_);
    int tap[2];
    if (::pipe2(tap, O_CLOEXEC) != 0) return;
    tap_ = tap[0];
    ::fcntl(tap_, F_SETFL, O_NONBLOCK);
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) return;
    errors_ = errors[0];
    ::fcntl(errors_, F_SETFL, O_NONBLOCK);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    std::fflush(nullptr);
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) runChild(setting, tap[1], errors[1], dir_);
    ::close(tap[1]);
    ::close(errors[1]);
  }
  ~ProgramRun() {
    if (child_ > 0 && !status_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (tap_ >= 0) ::close(tap_);
    if (errors_ >= 0) ::close(errors_);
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
  // Everything the radio was sent, from the start.
  std::string wire() {
    drain();
    return wire_;
  }
  // The run's line trace, when the setting asked for one.
  std::string trace() const {
    std::ifstream file(dir_ / "trace");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // Everything the terminal was sent, from the start.
  std::string screen() {
    drain();
    return screen_;
  }
  // The child's working directory; its state folder is "state" in it.
  const fs::path& dir() const { return dir_; }
  // Everything the program wrote on standard error.
  std::string errors() {
    drain();
    return errorText_;
  }

  // Waits until `text` reaches the screen after the mark (and moves the mark past it).
  bool showed(const std::string& text) {
    return waitUntil([&] { return find(screen_, screenMark_, text); });
  }
  // The same without waiting: whether `text` has reached the screen after the mark by now.
  bool showsNow(const std::string& text) {
    drain();
    return find(screen_, screenMark_, text);
  }
  // Waits until one of `texts` reaches the screen after the mark; the one that did, or "".
  std::string showedOneOf(std::initializer_list<std::string> texts) {
    std::string found;
    waitUntil([&] {
      for (const std::string& text : texts) {
        if (find(screen_, screenMark_, text)) found = text;
      }
      return !found.empty();
    });
    return found;
  }
  // Waits until the radio is sent `text` after the mark (and moves the mark past it).
  bool heard(const std::string& text) {
    return waitUntil([&] { return find(wire_, wireMark_, text); });
  }

  // Waits for the child to end, at most `limit`; its exit status, or nothing. Without `reading`
  // the terminal is not read meanwhile.
  std::optional<int> ended(milliseconds limit, bool reading = true) {
    const auto until = Clock::now() + limit;
    while (!status_ && Clock::now() < until) {
      if (reading) drain();
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(milliseconds(5));
      }
    }
    if (reading) drain();
    return status_;
  }
  // Gives the terminal the size `rows` x 80, as a window resized does.
  void resize(int rows) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = 80;
    ::ioctl(master_, TIOCSWINSZ, &size);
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
  [[noreturn]] static void runChild(const Setting& setting, int tap, int errors,
                                    const fs::path& dir) {
    ::setenv("TERM", setting.term.c_str(), 1);
    ::setenv("LANG", setting.lang.c_str(), 1);
    ::unsetenv("LC_ALL");
    // The run's archive and record go into the test's own folder, never the user's.
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    if (::chdir(dir.c_str()) != 0) _exit(90);
    if (!setting.errorsOnTerminal && ::dup2(errors, STDERR_FILENO) < 0) _exit(91);
    SteadyClock clock;
    TappedOpener opener(clock, tap, setting.radioAnswers);
    if (setting.faults) setting.faults(opener.radio());
    ProgramOptions options;
    options.port = setting.port;
    if (setting.trace) options.trace = (dir / "trace").string();
    options.keep.label = setting.label;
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
    readWaiting(master_, screen_);
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(tap_, buffer, sizeof buffer);
      if (n <= 0) break;
      wire_.append(buffer, static_cast<std::size_t>(n));
    }
    for (;;) {
      const ssize_t n = ::read(errors_, buffer, sizeof buffer);
      if (n <= 0) break;
      errorText_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  TempDir temp_;
  const fs::path& dir_ = temp_.path;
  pid_t child_ = -1;
  int master_ = -1;
  int tap_ = -1;
  int errors_ = -1;
  std::string errorText_;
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

// The transmitter-on requests in `wire`: command "51" with any data but "01".
int keyings(const std::string& wire) {
  int count = 0;
  for (std::size_t at = wire.find(powerRequest); at != std::string::npos;
       at = wire.find(powerRequest, at + 1)) {
    if (wire.compare(at + 3, 2, "01") != 0) ++count;
  }
  return count;
}

bool keysTransmitter(const std::string& wire) {
  return keyings(wire) > 0;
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

std::string frameOf(std::string_view command, std::string_view data) {
  return framedText(command, data);
}

// Waits until the radio is sent every one of `frames`, in this order, after the mark.
bool heardInOrder(ProgramRun& run, std::initializer_list<std::string> frames) {
  for (const std::string& frame : frames) {
    if (!run.heard(frame)) return false;
  }
  return true;
}

const std::string up = "\x1b[A";
const std::string down = "\x1b[B";
const std::string noticeWords = "TRANSMITTER";  // the menu's notice; blanks are not sent

// The requests up to the keyed first band of the transmit power alignment: start-up (5), the
// menu's reset (2), the memory (4), then the band set-up with the transmitter keyed (8) and the
// mode letter "T" (22 and 21).
constexpr int requestsToKeying = 19;

FaultRule fromRequest(int number, RadioFault fault, int times = -1) {
  return {"", "", fault, times, "", number - 1};
}

Setting withFaults(std::function<void(SimulatedRadio&)> faults) {
  Setting setting;
  setting.faults = std::move(faults);
  return setting;
}

// The same, with a line trace to show when the run goes wrong.
Setting tracedWithFaults(std::function<void(SimulatedRadio&)> faults) {
  Setting setting = withFaults(std::move(faults));
  setting.trace = true;
  return setting;
}

// One row of a table of runs: its setting, and what the technician does and the test checks.
struct PtyCase {
  const char* what;
  Setting setting;
  std::function<void(ProgramRun&)> drive;
};

void runEach(std::span<const PtyCase> cases) {
  for (const PtyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run(c.setting);
    ASSERT_TRUE(run.started());
    c.drive(run);
  }
}

// A radio that answers everything but the received-signal reading "52".
Setting silentReading() {
  return withFaults([](SimulatedRadio& radio) {
    radio.addFault({"52", "", RadioFault::dropAnswer, -1});
  });
}

// The squelch meter (item 8) of a radio that never answers its reading.
bool reachSilentMeter(ProgramRun& run) {
  if (!reachMenu(run)) return false;
  run.type(up + "\r");
  return run.showed("READING");  // the meter's own state, not a lost line
}

TEST(ProgramOnPty, TheTransmitterIsNeverLeftKeyed) {
  using namespace std::chrono_literals;
  const PtyCase cases[] = {
      {"the radio silent on 52 only", silentReading(),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachSilentMeter(run));
         run.type("\r");
         ASSERT_TRUE(run.showed("(RETURN)"));
         run.mark();
         run.type("\r");
         ASSERT_TRUE(run.showed("ADJUSTMENT"));
         EXPECT_TRUE(heardInOrder(run, {frameOf("31", "01"), frameOf("61", "03F0"),
                                        frameOf("51", "01"), frameOf("22", "0014")}));
         run.type("\x1b");
         EXPECT_EQ(run.ended(5s), std::optional<int>(0));
         EXPECT_EQ(run.errors(), "");
       }},
      {"the radio silent from the second request after keying, for three requests",
       withFaults([](SimulatedRadio& radio) {
         radio.addFault(fromRequest(requestsToKeying + 2, RadioFault::dropAnswer, 3));
       }),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.mark();
         run.type(right);  // its request goes unanswered too: the line is lost
         const std::size_t before = run.wire().size();
         ASSERT_TRUE(run.showed(noticeWords));
         // Retried until answered, then the rest of the closing.
         EXPECT_TRUE(heardInOrder(run, {transmitterOff, transmitterOff, frameOf("22", "0014")}));
         const std::string wire = run.wire().substr(before);
         const std::size_t off = wire.find(transmitterOff);
         ASSERT_NE(off, std::string::npos);
         EXPECT_FALSE(keysTransmitter(wire.substr(off))) << "nothing keyed after the loss";
         run.type("\x1b");
         EXPECT_EQ(run.ended(5s), std::optional<int>(0));
         EXPECT_EQ(run.errors(), "");
       }},
      {"answers 2.5 s late from the second request after keying",
       [] {
         Setting setting = withFaults([](SimulatedRadio& radio) {
           FaultRule late = fromRequest(requestsToKeying + 2, RadioFault::answerLate);
           late.delay = 2500ms;
           radio.addFault(late);
         });
         setting.trace = true;  // shown when the run goes wrong
         return setting;
       }(),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.mark();
         run.type(right);
         // The lost line's message, or the menu with its notice: the transmitter-off went first.
         const std::string shown = run.showedOneOf({"(RETURN)", "ADJUSTMENT"});
         ASSERT_NE(shown, "") << run.trace();
         const std::string wire = run.wireSinceMark();
         const std::size_t off = wire.find(transmitterOff);
         ASSERT_NE(off, std::string::npos) << "the transmitter-off went out before the screen";
         run.mark();
         std::this_thread::sleep_for(3s);  // retries in the wait
         if (shown == "(RETURN)") {
           run.type("\r");
           ASSERT_TRUE(run.showed("ADJUSTMENT"));
         }
         run.type("\x1b");
         // The exit's last try of what is owed may take a second per request.
         const std::optional<int> status = run.ended(10s);
         EXPECT_FALSE(keysTransmitter(wire.substr(off) + run.wireSinceMark()));
         ASSERT_TRUE(status == 0 || status == 1);
         EXPECT_EQ(run.errors().find("may still be transmitting") != std::string::npos,
                   status == 1);
       }},
      {"the terminal stopped, then SIGTERM",
       {},
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.type("\x13");  // Ctrl-S: the terminal takes no more output
         run.mark();
         run.type(right);  // a live update, and a screen change the terminal does not take
         ASSERT_TRUE(run.heard(powerRequest));
         run.mark();
         const auto sent = Clock::now();
         run.signal(SIGTERM);
         ASSERT_TRUE(run.heard(transmitterOff)) << "while the terminal is still stopped";
         const auto took = Clock::now() - sent;
         EXPECT_LT(took, 100ms);
         std::printf("transmitter-off %lld us after SIGTERM, terminal stopped\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
         run.type("\x11");  // Ctrl-Q
         EXPECT_EQ(run.ended(5s), std::optional<int>(128 + SIGTERM));
         EXPECT_FALSE(keysTransmitter(run.wireSinceMark())) << "nothing keyed after the signal";
       }},
      {"the terminal stopped, then reading again",
       {},
       [](ProgramRun& run) {
         ASSERT_TRUE(reachMenu(run));
         run.mark();
         run.type("\x1b[B\r");
         ASSERT_TRUE(run.heardSuch([](const std::string& wire) { return keyings(wire) == 1; }))
             << "the band keyed";
         run.type("\x13");  // Ctrl-S
         // The first change is painted, and dropped, before the second one goes out.
         run.type(right + right);
         ASSERT_TRUE(run.heardSuch([](const std::string& wire) { return keyings(wire) == 3; }))
             << "the radio is served while the terminal is stopped";
         run.mark();
         run.type("\x11");  // Ctrl-Q
         // The paint the terminal did not take is made whole: unchanged words come again.
         EXPECT_TRUE(run.showed("TRANSMIT"));
         EXPECT_TRUE(run.showed("455.0250"));
         run.type("\x1b\x1b\x1b");
         ASSERT_TRUE(run.showed("ADJUSTMENT"));
         run.type("\x1b");
         EXPECT_EQ(run.ended(5s), std::optional<int>(0));
       }},
      {"device errors, then SIGTERM",
       withFaults([](SimulatedRadio& radio) { radio.pullCableAfter(requestsToKeying + 2); }),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.signal(SIGTERM);
         EXPECT_EQ(run.ended(5s), std::optional<int>(128 + SIGTERM));
         const std::string errors = run.errors();
         EXPECT_NE(errors.find(transmitterWarning), std::string::npos) << errors;
         EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
       }},
      {"the transmitter-off refused", withFaults([](SimulatedRadio& radio) {
         radio.addFault({"51", "01", RadioFault::nak, -1});
       }),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         const std::string store = std::string(1, '\x01') + "11";
         for (int band = 1; band <= 3; ++band) {
           run.type("\x1b");  // the band's value stored as it was; the next band, or the menu
           ASSERT_TRUE(run.heard(store)) << band;
         }
         ASSERT_TRUE(run.showed(noticeWords));
         run.type("\x1b");
         EXPECT_EQ(run.ended(5s), std::optional<int>(1));
         EXPECT_NE(run.errors().find(transmitterWarning), std::string::npos) << run.errors();
       }},
      {"the mode writes refused", withFaults([](SimulatedRadio& radio) {
         radio.addFault({"21", "", RadioFault::nak, -1});
       }),
       [](ProgramRun& run) {
         ASSERT_TRUE(passPowerOn(run));
         run.mark();
         EXPECT_EQ(run.ended(5s), std::optional<int>(1));
         EXPECT_NE(run.errors().find("refused the adjustment mode"), std::string::npos)
             << run.errors();
         EXPECT_EQ(run.screenSinceMark().find("ADJUSTMENT"), std::string::npos) << "no menu";
       }},
  };
  runEach(cases);
}

// What the terminal shows now on `row` (the screen's own counting, from 1), from `column` on for
// `width` characters, blanks at the end left out. Only the cells that change are sent, so the
// text is read from the terminal replayed.
std::string shownAt(ProgramRun& run, int row, int column, int width) {
  ReplayTerminal terminal(25, 80);
  terminal.feed(run.screen(), true);
  std::string text;
  for (int c = column - 1; c < column - 1 + width; ++c) {
    const char32_t glyph = terminal.at(row - 1, c).glyph;
    text.push_back(glyph < 0x80 ? static_cast<char>(glyph) : '?');
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The percentage box of an adjustment screen.
std::string shownPercentage(ProgramRun& run) {
  return shownAt(run, 18, 39, 4);
}

// Waits until the terminal shows `text` on `row` from `column`.
bool cameToShow(ProgramRun& run, int row, int column, const std::string& text) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (shownAt(run, row, column, static_cast<int>(text.size())) != text) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

// The mode byte written by the closing's "21" request to 0014 in `wire` after `from`; empty when
// there is none.
std::optional<int> idleModeWrite(const std::string& wire, std::size_t from = 0) {
  const std::string lead = std::string(1, '\x01') + "210014";
  const std::size_t at = wire.find(lead, from);
  if (at == std::string::npos || at + lead.size() + 2 > wire.size()) return std::nullopt;
  return std::stoi(wire.substr(at + lead.size(), 2), nullptr, 16);
}

int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The names of the files in the run's archive folder.
std::vector<std::string> archiveNames(ProgramRun& run) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator(run.dir() / "state" / "rv2150qz" / "archive", error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

Setting labelled(const char* label) {
  Setting setting;
  setting.label = label;
  return setting;
}

TEST(ProgramOnPty, TheClosingAlwaysCompletes) {
  using namespace std::chrono_literals;
  const PtyCase cases[] = {
      {"the squelch reading never answered", silentReading(),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachSilentMeter(run));
         run.mark();
         const auto meterEnd = Clock::now();
         run.type("\r");
         ASSERT_TRUE(run.showed("(RETURN)"));
         run.type("\r");
         ASSERT_TRUE(run.showed("ADJUSTMENT"));
         ASSERT_TRUE(run.heardSuch([](const std::string& wire) {
           return idleModeWrite(wire).has_value();
         })) << "the mode restore never went out";
         const auto took = Clock::now() - meterEnd;
         std::printf("mode restore %lld ms after the meter's end\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
         EXPECT_LT(took, 5s);
         const std::string wire = run.wireSinceMark();
         EXPECT_NE(*idleModeWrite(wire) & ModeByte::receiveBit, 0) << "the receive bit is set";
         EXPECT_EQ(countOf(wire, transmitterOff), 1) << "acknowledged once, never asked again";
         EXPECT_LT(wire.find(transmitterOff), wire.find(frameOf("22", "0014")));
         run.type("\x1b");
         EXPECT_EQ(run.ended(5s), std::optional<int>(0));
         EXPECT_EQ(run.errors(), "");
       }},
      {"the line lost in a keyed band comes back", withFaults([](SimulatedRadio& radio) {
         radio.addFault(fromRequest(requestsToKeying + 2, RadioFault::dropAnswer, 3));
       }),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.mark();
         run.type(right);  // unanswered, as are the next two: the line is lost
         ASSERT_TRUE(run.showed(noticeWords));
         const std::string closing[] = {transmitterOff, frameOf("31", "01"), frameOf("61", "03F0"),
                                        frameOf("22", "0014")};
         const std::string before = run.wire();
         ASSERT_TRUE(heardInOrder(run, {closing[0], closing[1], closing[2], closing[3]}));
         ASSERT_TRUE(run.heardSuch([](const std::string& wire) {
           return idleModeWrite(wire).has_value();
         })) << "the mode restore follows the reset";
         const std::string wire = run.wire().substr(before.size());
         const std::string owed = wire.substr(wire.rfind(transmitterOff));
         EXPECT_EQ(countOf(owed, frameOf("31", "01")), 1) << "the owed closing goes out once";
         EXPECT_EQ(countOf(owed, frameOf("61", "03F0")), 1);
         EXPECT_FALSE(keysTransmitter(wire.substr(wire.find(transmitterOff))));
         run.type("\x1b");
         EXPECT_EQ(run.ended(5s), std::optional<int>(0));
         EXPECT_EQ(run.errors(), "");
       }},
      {"answers two requests behind from band 1 on", tracedWithFaults([](SimulatedRadio& radio) {
         radio.addFault(fromRequest(requestsToKeying + 3, RadioFault::answerTwoBehind));
       }),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         const std::string first = shownPercentage(run);
         ASSERT_NE(first.find('%'), std::string::npos) << first;
         run.type("\x1b");  // band 1 stored as it was; band 2 is set up
         ASSERT_TRUE(cameToShow(run, 9, 34, "465.0250")) << run.trace();
         EXPECT_NE(shownPercentage(run), first) << "band 1's value on band 2's screen";
         run.signal(SIGTERM);
         EXPECT_EQ(run.ended(5s), std::optional<int>(128 + SIGTERM));
       }},
      {"a refused store, then the line lost under the next band's keys",
       tracedWithFaults([](SimulatedRadio& radio) {
         radio.addFault(fromRequest(requestsToKeying + 4, RadioFault::dropAnswer));
         radio.addFault({"11", "", RadioFault::nak, 1});
       }),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.type("\x1b");  // band 1 kept: its store is refused
         ASSERT_TRUE(run.showed("STORED")) << run.trace();
         run.type("\r\x1b");  // ESC typed for band 2 while it is set up on a dying line
         ASSERT_TRUE(run.showed("ADJUSTMENT"));
         run.mark();
         run.type(down);  // the menu, not on its way out, moves its bar
         EXPECT_TRUE(run.showed("MIC. SENSITIVITY")) << "the menu took the band's ESC";
         run.type("\x1b");
         EXPECT_EQ(run.ended(10s), std::optional<int>(1));
         EXPECT_NE(run.errors().find(transmitterWarning), std::string::npos);
       }},
      {"a label that climbs folders", labelled("../../etc"),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.type("\x1b\x1b\x1b");
         ASSERT_TRUE(run.showed("ADJUSTMENT"));
         run.type("\x1b");
         EXPECT_EQ(run.ended(5s), std::optional<int>(0));
         const std::vector<std::string> names = archiveNames(run);
         ASSERT_FALSE(names.empty());
         for (const std::string& name : names) {
           EXPECT_TRUE(name.starts_with("_._.._etc_")) << name;
           std::ifstream file(run.dir() / "state" / "rv2150qz" / "archive" / name);
           const std::string text{std::istreambuf_iterator<char>(file), {}};
           EXPECT_NE(text.find("label ../../etc"), std::string::npos)
               << name << ": the label as typed";
         }
       }},
      {"a label read as an option", labelled("-x"),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.signal(SIGTERM);
         EXPECT_EQ(run.ended(5s), std::optional<int>(128 + SIGTERM));
         const std::vector<std::string> names = archiveNames(run);
         ASSERT_FALSE(names.empty());
         for (const std::string& name : names) EXPECT_TRUE(name.starts_with("_x_")) << name;
       }},
      {"the terminal stopped for good, then SIGTERM with the transmitter-off unanswered",
       [] {
         Setting setting = withFaults([](SimulatedRadio& radio) {
           radio.addFault({"51", "01", RadioFault::dropAnswer, -1});
         });
         setting.errorsOnTerminal = true;  // the warning meets the stopped terminal too
         return setting;
       }(),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.type("\x13");  // Ctrl-S, and no Ctrl-Q ever
         run.mark();
         run.type(right);
         ASSERT_TRUE(run.heard(powerRequest));
         run.mark();
         const auto sent = Clock::now();
         run.signal(SIGTERM);
         ASSERT_TRUE(run.heard(transmitterOff));
         const std::optional<int> status = run.ended(5s);
         const auto took = Clock::now() - sent;
         std::printf("exit %lld ms after SIGTERM, terminal stopped\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
         EXPECT_EQ(status, std::optional<int>(128 + SIGTERM));
         termios settings{};
         tcgetattr(run.master(), &settings);
         EXPECT_TRUE(settings.c_lflag & ICANON) << "the terminal's settings are restored";
         EXPECT_TRUE(settings.c_lflag & ECHO);
         run.type("\x11");  // Ctrl-Q: what was held back may now come
       }},
      {"Ctrl-C with the transmitter-off owed", tracedWithFaults([](SimulatedRadio& radio) {
         radio.addFault(fromRequest(requestsToKeying + 2, RadioFault::dropAnswer));
       }),
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.type(right);  // unanswered: the line is lost, the transmitter-off owed
         ASSERT_TRUE(run.showed(noticeWords));
         run.mark();
         run.type("\x03");
         EXPECT_EQ(run.ended(5s), std::optional<int>(128 + SIGINT));
         EXPECT_NE(run.wireSinceMark().find(transmitterOff), std::string::npos);
         const std::string trace = run.trace();
         EXPECT_NE(trace.find("510138<CR>\" request at a signal"), std::string::npos)
             << "a last transmitter-off after the key: " << trace;
         EXPECT_NE(run.errors().find(transmitterWarning), std::string::npos) << run.errors();
       }},
  };
  runEach(cases);
}

// A radio that falls silent after start-up: TX POWER's reset goes unanswered, its memory is not
// read and the no-answer message waits for ENTER while the closing is retried once a second in
// the wait, the line is found lost and the transmitter-off goes unanswered. ENTER typed at any
// moment of that is the answer to the message, and ESC typed with it reaches the menu. The runs
// go side by side, each keyed at its own delay after its own message.
TEST(ProgramOnPty, AKeyTypedAtAFaultMessageIsTakenOnceWhateverItsDelay) {
  using namespace std::chrono_literals;
  struct Run {
    Clock::duration delay;
    std::unique_ptr<ProgramRun> run;
    std::optional<Clock::time_point> shown;
    bool typed = false;
  };
  std::vector<Run> runs;
  for (const Clock::duration delay : {100ms, 500ms, 1000ms, 1500ms, 2000ms, 3000ms, 6000ms}) {
    Run& r = runs.emplace_back();
    r.delay = delay;
    r.run = std::make_unique<ProgramRun>(tracedWithFaults(
        [](SimulatedRadio& radio) { radio.addFault(fromRequest(6, RadioFault::dropAnswer)); }));
  }
  for (Run& r : runs) {
    ASSERT_TRUE(r.run->started());
    ASSERT_TRUE(reachMenu(*r.run));
    r.run->mark();
    r.run->type(down + "\r");  // TX POWER
  }
  const auto until = Clock::now() + 20s;
  for (bool waiting = true; waiting && Clock::now() < until;) {
    waiting = false;
    for (Run& r : runs) {
      if (r.typed) continue;
      waiting = true;
      if (!r.shown && r.run->showsNow("(RETURN)")) r.shown = Clock::now();
      if (r.shown && Clock::now() >= *r.shown + r.delay) {
        r.run->type("\r\x1b");
        r.typed = true;
      }
    }
    std::this_thread::sleep_for(2ms);
  }
  for (Run& r : runs) {
    const auto ms = std::chrono::duration_cast<milliseconds>(r.delay).count();
    SCOPED_TRACE("ENTER " + std::to_string(ms) + " ms after the message");
    ASSERT_TRUE(r.typed) << "no message";
    EXPECT_TRUE(r.run->showed("ADJUSTMENT")) << "the message stays\n" << r.run->trace();
    // ESC on the menu ends the run; the transmitter-off may have gone unanswered.
    const std::optional<int> status = r.run->ended(10s);
    EXPECT_TRUE(status == 0 || status == 1) << "ESC never reached the menu\n" << r.run->trace();
  }
}

// True when the last thing the terminal was sent leaves the alternate screen with the cursor
// shown: no paint, no hidden cursor and no cursor placed after it.
bool endsRestored(const std::string& screen) {
  const std::size_t shown = screen.rfind("\x1b[?25h");
  const std::size_t left = screen.rfind(leaveFullScreen);
  if (shown == std::string::npos || left == std::string::npos) return false;
  const std::size_t from = std::min(shown, left);
  const std::string after = screen.substr(from);
  return after.find(enterFullScreen) == std::string::npos &&
         after.find("\x1b[?25l") == std::string::npos &&
         !std::regex_search(after, std::regex("\x1b\\[[0-9]+;[0-9]+H"));
}

// At SIGTERM the reset of the terminal meets a terminal that takes nothing: the screen output
// queued in front of it is thrown away and the reset written again, so that the terminal, once
// it is read again, is back on its normal screen with the cursor shown.
TEST(ProgramOnPty, ATerminalThatTakesNoOutputAtTheEndIsStillGivenItsScreenBack) {
  using namespace std::chrono_literals;
  const PtyCase cases[] = {
      {"a terminal that is not read",
       {},
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         // Every resize draws the whole screen, into a terminal nobody reads any more, until it
         // takes no more (a NUL written beside the program's output shows nothing).
         const int side = ::open(ptsname(run.master()), O_WRONLY | O_NONBLOCK | O_NOCTTY);
         ASSERT_GE(side, 0);
         bool full = false;
         for (int i = 0; i < 400 && !full; ++i) {
           run.resize(25 + i % 2);
           std::this_thread::sleep_for(20ms);
           full = ::write(side, "", 1) < 0 && errno == EAGAIN;
         }
         ::close(side);
         ASSERT_TRUE(full) << "the terminal still takes output";
         run.signal(SIGTERM);
         EXPECT_EQ(run.ended(5s, false), std::optional<int>(128 + SIGTERM));
         EXPECT_TRUE(endsRestored(run.screen()));
       }},
      {"a terminal stopped with Ctrl-S",
       {},
       [](ProgramRun& run) {
         ASSERT_TRUE(reachPowerBand(run));
         run.type("\x13");
         run.mark();
         run.type(right);  // a screen change the terminal does not take
         ASSERT_TRUE(run.heard(powerRequest));
         run.signal(SIGTERM);
         EXPECT_EQ(run.ended(5s), std::optional<int>(128 + SIGTERM));
         run.type("\x11");  // Ctrl-Q
         std::this_thread::sleep_for(100ms);
         EXPECT_TRUE(endsRestored(run.screen()));
       }},
  };
  runEach(cases);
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
    const std::string said = run.errors();  // standard error, kept apart from the screen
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
  const std::string shown = run.screenSinceMark();
  EXPECT_EQ(shown.find("monitor"), std::string::npos) << "no question was asked: " << shown;
  const std::string said = run.errors();
  EXPECT_NE(said.find("/dev/missing: the device is not there"), std::string::npos) << said;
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
