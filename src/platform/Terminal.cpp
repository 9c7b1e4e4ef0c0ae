#include "platform/Terminal.h"

#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string_view>
#include <vector>

#include "ui/Cp437.h"

namespace rv {
namespace {

// The rows the program draws on; row 25 only when the terminal has it.
constexpr int neededRows = 24;
constexpr int idleWaitMs = 250;

// The signals whose default action ends the program with a core dump. Ctrl-\ (SIGQUIT) is one
// of them and comes straight from the keyboard: when the program already handles it (to end
// its run in order) it is left to the program. The others always restore the terminal first and
// then go on to whatever handled them before (a sanitizer's report, the default core dump).
constexpr std::array<int, 8> crashSignals = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,
                                             SIGILL,  SIGQUIT, SIGTRAP, SIGSYS};

// What a crash handler needs to put the terminal back. Written by start() before the handlers
// are installed and read only by them, so it is safe to use from a signal handler.
struct EmergencyState {
  termios saved{};
  std::array<char, 256> reset{};
  std::size_t resetLength = 0;
  std::array<struct sigaction, crashSignals.size()> previous{};
};
EmergencyState emergency;
volatile std::sig_atomic_t emergencyArmed = 0;

void onCrash(int signal) {
  Terminal::emergencyRestore();
  for (std::size_t i = 0; i < crashSignals.size(); ++i) {
    if (crashSignals[i] == signal) sigaction(signal, &emergency.previous[i], nullptr);
  }
  raise(signal);  // delivered to the previous handling once this handler returns
}

void appendCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
  // Copies the capability without its padding delays ("$<2>"), which only curses understands.
  std::string text;
  for (std::string_view rest = value; !rest.empty();) {
    const std::size_t delay = rest.find("$<");
    text += rest.substr(0, delay);
    if (delay == std::string_view::npos) break;
    const std::size_t end = rest.find('>', delay);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (emergency.resetLength + text.size() > emergency.reset.size()) return;
  std::memcpy(emergency.reset.data() + emergency.resetLength, text.data(), text.size());
  emergency.resetLength += text.size();
}

void armEmergency(const termios& saved) {
  emergency.saved = saved;
  emergency.resetLength = 0;
  appendCapability("cnorm");
  appendCapability("sgr0");
  appendCapability("rmcup");
  struct sigaction action {};
  action.sa_handler = onCrash;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < crashSignals.size(); ++i) {
    sigaction(crashSignals[i], nullptr, &emergency.previous[i]);
    const bool programQuits = emergency.previous[i].sa_handler != SIG_DFL;
    if (crashSignals[i] == SIGQUIT && programQuits) continue;
    sigaction(crashSignals[i], &action, nullptr);
  }
  emergencyArmed = 1;
}

void disarmEmergency() {
  if (!emergencyArmed) return;
  emergencyArmed = 0;
  for (std::size_t i = 0; i < crashSignals.size(); ++i) {
    sigaction(crashSignals[i], &emergency.previous[i], nullptr);
  }
}

// Code page 437 colour numbers (bit 0 blue, bit 2 red) to curses ones (bit 0 red, bit 2 blue).
int cursesColor(int color) {
  return ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2) | (color & 8);
}

// Perceived brightness of a code page 437 colour, to decide which of two is the lighter.
int brightness(int color) {
  const int base = (color & 8) ? 0x55 : 0;
  const int red = base + ((color & 4) ? 0xaa : 0);
  const int green = base + ((color & 2) ? 0xaa : 0);
  const int blue = base + ((color & 1) ? 0xaa : 0);
  return 299 * red + 587 * green + 114 * blue;
}

// The line-drawing letter (the index of ncurses' ACS_* table) closest to a code page 437
// glyph; double lines fall back to single ones. 0 when there is none.
char acsLetter(std::uint8_t code) {
  // Codes 179 to 218: the box-drawing pieces.
  static constexpr std::string_view boxes = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
  if (code >= 179 && code <= 218) return boxes[code - 179];
  switch (code) {
    case 24:
      return '-';  // up arrow
    case 25:
      return '.';  // down arrow
    case 26:
      return '+';  // right arrow
    case 27:
      return ',';  // left arrow
    case 176:
      return 'h';  // light shade
    case 177:
      return 'a';  // medium shade
    case 178:
      return 'a';  // dark shade
    case 219:
      return '0';  // full block
    case 248:
      return 'f';  // degree
    case 241:
      return 'g';  // plus-minus
    default:
      return 0;
  }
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

}  // namespace

CellLook lookOf(const Cell& cell, ColorDepth depth, bool utf8) {
  CellLook look;
  const int text = cell.text & 15;
  const int background = cell.background & 7;
  look.text = cursesColor(text);
  look.background = cursesColor(background);
  if (depth == ColorDepth::eight) {
    look.text = cursesColor(text & 7);
    look.bold = text >= 8;
  } else if (depth == ColorDepth::none) {
    look.reverse = brightness(background) > brightness(text);
    look.bold = text >= 8;
  }
  if (utf8) {
    look.unicode = cell.code == 0 ? U' ' : cp437ToUnicode(cell.code);
  } else {
    look.unicode = 0;
    look.acs = acsLetter(cell.code);
    if (look.acs == 0) look.ascii = cell.code == 0 ? ' ' : cp437ToAscii(cell.code);
  }
  return look;
}

struct Terminal::Screen {
  SCREEN* handle = nullptr;
  termios saved{};
  std::array<std::array<Cell, ConsoleScreen::columns>, ConsoleScreen::rows> shadow{};
  bool shadowValid = false;
  std::uint64_t revision = 0;
  int rows = 0;
  int columns = 0;
  bool tooSmall = false;
  int cursor = -1;  // the last curs_set value
  std::array<short, 16 * 8> pairs{};
  short nextPair = 1;
};

Terminal::Terminal(const ConsoleScreen& model)
    : model_(model), screen_(std::make_unique<Screen>()) {}

Terminal::~Terminal() {
  restore();
}

TerminalStatus Terminal::start() {
  if (started_) return TerminalStatus::ok;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return TerminalStatus::notATerminal;
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (tcgetattr(STDIN_FILENO, &screen_->saved) != 0) return TerminalStatus::setupFailed;
  screen_->handle = newterm(nullptr, stdout, stdin);
  if (screen_->handle == nullptr) return TerminalStatus::setupFailed;
  set_term(screen_->handle);
  cbreak();  // keeps ISIG, so Ctrl-C still reaches the program as SIGINT
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);  // keys are read by this class, not by curses: never hold back output for them
  scrollok(stdscr, FALSE);
  curs_set(0);
  screen_->cursor = 0;
  depth_ = ColorDepth::none;
  if (has_colors() && start_color() == OK) {
    depth_ = COLORS >= 16 ? ColorDepth::sixteen : ColorDepth::eight;
  }
  armEmergency(screen_->saved);
  started_ = true;
  inputClosed_ = false;
  lastRead_ = std::chrono::steady_clock::now();
  screen_->shadowValid = false;
  screen_->rows = screen_->columns = 0;
  return TerminalStatus::ok;
}

void Terminal::restore() {
  if (!started_) return;
  disarmEmergency();
  curs_set(1);
  attrset(A_NORMAL);
  endwin();
  delscreen(screen_->handle);
  screen_->handle = nullptr;
  tcsetattr(STDIN_FILENO, TCSANOW, &screen_->saved);
  started_ = false;
}

void Terminal::emergencyRestore() noexcept {
  if (!emergencyArmed) return;
  emergencyArmed = 0;
  std::size_t done = 0;
  while (done < emergency.resetLength) {
    const ssize_t n =
        write(STDOUT_FILENO, emergency.reset.data() + done, emergency.resetLength - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &emergency.saved);
}

// Follows the real size of the terminal; true when it changed, so everything is drawn again.
bool Terminal::checkSize() {
  int rows = LINES;
  int columns = COLS;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
    if (rows != LINES || columns != COLS) resizeterm(rows, columns);
  }
  if (rows == screen_->rows && columns == screen_->columns) return false;
  screen_->rows = rows;
  screen_->columns = columns;
  screen_->shadowValid = false;
  clearok(curscr, TRUE);
  return true;
}

void Terminal::present(const ConsoleScreen& screen) {
  if (!started_) return;
  const bool resized = checkSize();
  if (screen_->rows < neededRows || screen_->columns < ConsoleScreen::columns) {
    if (resized || !screen_->tooSmall) showTooSmall();
    return;
  }
  screen_->tooSmall = false;
  if (screen_->shadowValid && screen.revision() == screen_->revision) return;
  drawAll(screen);
  screen_->revision = screen.revision();
  screen_->shadowValid = true;
}

void Terminal::drawAll(const ConsoleScreen& screen) {
  const bool full = !screen_->shadowValid;
  if (full) erase();
  const int lastRow = std::min(screen_->rows, ConsoleScreen::rows);
  for (int row = 1; row <= lastRow; ++row) {
    for (int column = 1; column <= ConsoleScreen::columns; ++column) {
      const Cell& cell = screen.cell(row, column);
      Cell& shadow = screen_->shadow[row - 1][column - 1];
      if (!full && shadow == cell) continue;
      drawCell(row, column, cell);
      shadow = cell;
    }
  }
  const int visible = screen.cursorVisible() ? 1 : 0;
  if (visible != screen_->cursor) {
    curs_set(visible);
    screen_->cursor = visible;
  }
  const int row = std::clamp(screen.cursorRow(), 1, lastRow);
  const int column = std::clamp(screen.cursorColumn(), 1, ConsoleScreen::columns);
  move(row - 1, column - 1);
  refresh();
}

void Terminal::drawCell(int row, int column, const Cell& cell) {
  const CellLook look = lookOf(cell, depth_, utf8_);
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.reverse) attributes |= A_REVERSE;
  const short pair = depth_ == ColorDepth::none ? 0 : pairFor(look.text, look.background);
  if (look.unicode != 0) {
    const wchar_t text[2] = {static_cast<wchar_t>(look.unicode), L'\0'};
    cchar_t wide{};
    setcchar(&wide, text, attributes, pair, nullptr);
    mvadd_wch(row - 1, column - 1, &wide);  // ERR in the last cell of the screen, yet drawn
  } else {
    const chtype glyph =
        look.acs != 0 ? NCURSES_ACS(look.acs) : static_cast<unsigned char>(look.ascii);
    mvaddch(row - 1, column - 1, glyph | attributes | COLOR_PAIR(pair));
  }
}

short Terminal::pairFor(int text, int background) {
  short& pair = screen_->pairs[static_cast<std::size_t>(text * 8 + background)];
  if (pair != 0) return pair;
  if (screen_->nextPair >= COLOR_PAIRS) return 0;  // out of pairs: the terminal's default
  if (init_pair(screen_->nextPair, static_cast<short>(text), static_cast<short>(background)) != OK)
    return 0;
  pair = screen_->nextPair++;
  return pair;
}

void Terminal::showTooSmall() {
  screen_->tooSmall = true;
  screen_->shadowValid = false;
  const std::string notice = "Terminal too small: 80 x 24 needed, this one is " +
                             std::to_string(screen_->columns) + " x " +
                             std::to_string(screen_->rows) + ". Enlarge the window to go on.";
  erase();
  attrset(A_NORMAL);
  const std::vector<std::string> lines = wrapWords(notice, screen_->columns);
  for (int i = 0; i < static_cast<int>(lines.size()) && i < screen_->rows; ++i) {
    mvaddnstr(i, 0, lines[static_cast<std::size_t>(i)].c_str(), screen_->columns);
  }
  if (screen_->cursor != 0) {
    curs_set(0);
    screen_->cursor = 0;
  }
  refresh();
}

// Moves whatever standard input holds into the decoder, never waiting.
void Terminal::readInput() {
  const auto now = std::chrono::steady_clock::now();
  decoder_.advance(now - lastRead_);
  lastRead_ = now;
  while (!inputClosed_) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) return;
    if ((input.revents & POLLIN) == 0) {
      inputClosed_ = (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      return;
    }
    std::array<char, 256> bytes{};
    const ssize_t got = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got > 0) {
      decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(got)));
    } else {
      if (got == 0 || (errno != EINTR && errno != EAGAIN)) inputClosed_ = true;
      return;
    }
  }
}

std::string Terminal::pollKey() {
  if (hook_) hook_();
  if (!started_) return {};
  present(model_);
  readInput();
  std::string key = decoder_.next();
  // While the notice hides the screen a key would act unseen, so it is dropped.
  if (screen_->tooSmall) return {};
  return key;
}

void Terminal::waitForKey() {
  if (hook_) hook_();
  int timeout = idleWaitMs;
  if (started_) {
    present(model_);
    readInput();
    if (decoder_.hasKey()) return;
    if (const auto due = decoder_.escapeDeadline()) {
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due).count();
      timeout = static_cast<int>(std::clamp<long long>(ms, 1, idleWaitMs));
    }
  }
  if (!started_ || inputClosed_) {
    ::poll(nullptr, 0, timeout);  // nothing to watch: just do not spin
    return;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  ::poll(&input, 1, timeout);  // EINTR too ends the wait: the caller looks at its signals
}

void Terminal::setPollHook(std::function<void()> hook) {
  hook_ = std::move(hook);
}

}  // namespace rv
