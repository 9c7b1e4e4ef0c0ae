#include "platform/terminal/Terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/terminal/BoundedWrite.h"
#include "platform/terminal/CrashRestore.h"

namespace rv {
namespace {

// The rows the program draws on; row 25 only when the terminal has it.
constexpr int neededRows = 24;
constexpr std::chrono::milliseconds idleWait{250};
// How long the sequences that enter or leave full-screen mode may wait for a slow terminal.
constexpr std::chrono::milliseconds mustReachTime{200};

// Set by SIGWINCH: the window was resized, perhaps back to the size it had; its content is then
// whatever the terminal made of it, so the next present draws everything.
std::atomic<bool> windowResized{false};
struct sigaction previousWinch {};

extern "C" void noteResize(int) {
  windowResized = true;
}

void watchResizes() {
  struct sigaction action {};
  action.sa_handler = noteResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // waits (poll) still end early; other calls go on
  sigaction(SIGWINCH, &action, &previousWinch);
}

void stopWatchingResizes() {
  sigaction(SIGWINCH, &previousWinch, nullptr);
}

// The terminal of standard output opened once more, without blocking, so that a stopped terminal
// never holds the program up; other users of the terminal keep their blocking one. -1 when it
// cannot be opened: standard output is then used as it is.
int openOutputWithoutBlocking() {
  const char* name = ttyname(STDOUT_FILENO);
  if (name == nullptr) return -1;
  return ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Splits `text` into lines of at most `width` characters at blanks.
std::vector<std::string> wrapWords(std::string_view text, int width) {
  std::vector<std::string> lines(1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    std::string& line = lines.back();
    const std::size_t room = static_cast<std::size_t>(std::max(width, 1));
    if (!line.empty() && line.size() + 1 + word.size() > room) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    start = end + 1;
  }
  return lines;
}

// Output stopped by the stop character (Ctrl-S) starts again when the start/stop control is
// switched off; it is switched on again at once, as it was.
void restartStoppedOutput(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0 || (settings.c_iflag & IXON) == 0) return;
  termios unstopped = settings;
  unstopped.c_iflag &= ~static_cast<tcflag_t>(IXON);
  tcsetattr(fd, TCSANOW, &unstopped);
  tcsetattr(fd, TCSANOW, &settings);
}

// The settings of full-screen mode: keys arrive one by one and unechoed, ENTER as CR, and a line
// feed written moves down without going back to column 1. Ctrl-C and Ctrl-Z still become
// signals.
termios fullScreenSettings(const termios& saved) {
  termios settings = saved;
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  settings.c_lflag |= ISIG;
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

std::string standardStreamsProblem() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  return {};
}

Terminal::Terminal(const ConsoleScreen& model) : model_(model) {}

Terminal::~Terminal() {
  restore();
}

TerminalStatus Terminal::start() {
  if (started_) return TerminalStatus::ok;
  if (!standardStreamsProblem().empty()) return TerminalStatus::notATerminal;
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return TerminalStatus::setupFailed;
  if (!loadTerminalCodes(codes_)) return TerminalStatus::setupFailed;
  if (!codes_.moveTo) {
    unloadTerminalCodes();
    return TerminalStatus::noCursorAddressing;
  }
  painter_ = std::make_unique<ScreenPainter>(codes_, utf8_);
  out_ = openOutputWithoutBlocking();
  if (!enterFullScreen()) {
    painter_.reset();
    unloadTerminalCodes();
    closeOutput();
    return TerminalStatus::setupFailed;
  }
  windowResized = false;
  watchResizes();
  crashRestore::arm(saved_, codes_.showCursor + codes_.plain + codes_.leaveFullScreen);
  started_ = true;
  keys_.restartClock();
  return TerminalStatus::ok;
}

void Terminal::restore() {
  if (!started_) return;
  crashRestore::disarm();
  stopWatchingResizes();
  leaveFullScreen(true);
  painter_.reset();
  unloadTerminalCodes();
  closeOutput();
  started_ = false;
}

void Terminal::closeOutput() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

void Terminal::suspend() {
  if (started_) leaveFullScreen();
}

void Terminal::resume() {
  if (!started_) return;
  fullScreen_ = false;  // whatever was done to the terminal meanwhile, set it up afresh
  enterFullScreen();
  keys_.restartClock();
}

ColorDepth Terminal::colorDepth() const {
  return painter_ ? painter_->depth() : ColorDepth::none;
}

bool Terminal::enterFullScreen() {
  if (fullScreen_) return true;
  const termios settings = fullScreenSettings(saved_);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0) return false;
  // A terminal such as the Linux console draws lines only once enacs has set its second
  // character set up; outside a UTF-8 locale the painter uses that set.
  const bool drawsLines = !utf8_ && !codes_.lineDrawingOn.empty();
  write(codes_.enterFullScreen + (drawsLines ? codes_.enableLineDrawing : std::string()) +
            codes_.hideCursor,
        true);
  rows_ = columns_ = 0;
  tooSmall_ = false;
  drawn_ = false;
  fullScreen_ = true;
  return true;
}

void Terminal::leaveFullScreen(bool forGood) {
  if (!fullScreen_) return;
  fullScreen_ = false;
  // The settings first: TCSANOW does not wait for output, which a stopped terminal never takes.
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  const std::string reset = codes_.plain + codes_.showCursor + codes_.leaveFullScreen;
  const auto deadline = std::chrono::steady_clock::now() + mustReachTime;
  if (writeWithin(outputFd(), reset, deadline) || !forGood) return;
  // A terminal that is stopped or not read holds screen output that it would show before the
  // reset, if ever: that output is thrown away, output stopped by Ctrl-S is started again, and
  // the reset is written once more within what is left of the time.
  tcflush(outputFd(), TCOFLUSH);
  restartStoppedOutput(outputFd());
  writeWithin(outputFd(), reset, deadline);
}

// Follows the real size of the terminal; true when it changed.
bool Terminal::checkSize() {
  int rows = codes_.entryRows;
  int columns = codes_.entryColumns;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  if (rows == rows_ && columns == columns_) return false;
  rows_ = rows;
  columns_ = columns;
  return true;
}

void Terminal::present(const ConsoleScreen& screen) {
  if (!started_ || !fullScreen_) return;
  // A terminal that dropped output gets the whole screen, but only once it takes output again.
  if (dropped_ && !takesOutput()) return;
  const bool resized = checkSize() || windowResized.exchange(false) || dropped_;
  dropped_ = false;
  if (rows_ < neededRows || columns_ < ConsoleScreen::columns) {
    if (resized || !tooSmall_) showTooSmall();
    return;
  }
  const bool whole = resized || tooSmall_ || !drawn_;
  tooSmall_ = false;
  const std::uint64_t panelRevision = panel_ != nullptr ? panel_->revision() : 0;
  if (!whole && screen.revision() == revision_ && panelRevision == panelRevision_) return;
  if (whole) painter_->invalidate();
  output_.clear();
  painter_->paint(screen, rows_, columns_, output_, panel_);
  write(output_);
  revision_ = screen.revision();
  panelRevision_ = panelRevision;
  panelShown_ = panelShown_ || painter_->panelShown();
  drawn_ = true;
}

void Terminal::showTooSmall() {
  tooSmall_ = true;
  drawn_ = false;
  const std::string notice = "Terminal too small: 80 x 24 needed, this one is " +
                             std::to_string(columns_) + " x " + std::to_string(rows_) +
                             ". Enlarge the window to go on.";
  std::string out = codes_.plain + codes_.clear + codes_.hideCursor;
  const std::vector<std::string> lines = wrapWords(notice, columns_);
  for (int i = 0; i < static_cast<int>(lines.size()) && i < rows_; ++i) {
    out += codes_.moveTo(i, 0);
    out += lines[static_cast<std::size_t>(i)].substr(0, static_cast<std::size_t>(columns_));
  }
  write(out);
}

void Terminal::write(const std::string& bytes, bool mustReach) {
  const int fd = outputFd();
  if (mustReach) {
    if (!writeWithin(fd, bytes, std::chrono::steady_clock::now() + mustReachTime)) dropped_ = true;
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      dropped_ = true;  // a stopped terminal: the rest is dropped and drawn again later
      return;
    } else {
      return;  // the terminal has gone; the key input notices it
    }
  }
}

int Terminal::outputFd() const {
  return out_ >= 0 ? out_ : STDOUT_FILENO;
}

bool Terminal::takesOutput() const {
  pollfd writable{outputFd(), POLLOUT, 0};
  return ::poll(&writable, 1, 0) > 0 && (writable.revents & POLLOUT) != 0;
}

std::string Terminal::pollKey() {
  if (hook_) hook_();
  if (!started_) return {};
  present(model_);
  keys_.readWaiting();
  std::string key = keys_.next();
  // While the notice hides the screen a key would act unseen, so it is dropped.
  if (tooSmall_) return {};
  return key;
}

void Terminal::waitForKey() {
  if (hook_) hook_();
  if (!started_) {
    ::poll(nullptr, 0, static_cast<int>(idleWait.count()));  // nothing to watch: do not spin
    return;
  }
  present(model_);
  keys_.readWaiting();
  keys_.wait(idleWait);
}

void Terminal::setPollHook(std::function<void()> hook) {
  hook_ = std::move(hook);
}

}  // namespace rv
