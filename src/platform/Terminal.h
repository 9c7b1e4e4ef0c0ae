#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/KeyDecoder.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv {

// What start() found.
enum class TerminalStatus {
  ok,            // the terminal is in full-screen mode
  notATerminal,  // standard input or output is not a terminal
  setupFailed,   // the terminal type is unknown or the screen could not be set up
};

// How many colours the terminal offers, which decides how a cell's pair is drawn.
enum class ColorDepth {
  none,     // no colours: pairs with a background brighter than the text are drawn reversed
  eight,    // 8 colours: text colours 8-15 are drawn as bold of colour 0-7
  sixteen,  // 16 or more colours: every colour as it is
};

// How one model cell is shown on the terminal; worked out without touching the terminal.
struct CellLook {
  char32_t unicode = U' ';  // the character in a UTF-8 locale (0 when `acs` or `ascii` is used)
  char acs = 0;             // a line-drawing letter (the ACS_* index) outside a UTF-8 locale
  char ascii = ' ';         // the plain stand-in when neither of the above applies
  int text = 7;             // terminal colour numbers (curses order: 1 red, 4 blue)
  int background = 0;
  bool bold = false;
  bool reverse = false;
};

// The look of `cell` on a terminal with `depth` colours, in a UTF-8 locale or not.
CellLook lookOf(const Cell& cell, ColorDepth depth, bool utf8);

// The real terminal (ncursesw): mirrors a ConsoleScreen onto it and reads the keyboard.
//
// start() switches to full-screen mode; restore() (also run by the destructor) switches back.
// While started, a crash or a quit from the keyboard (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL,
// SIGQUIT, SIGTRAP, SIGSYS) first restores the terminal with emergencyRestore() and then goes
// on to the handling of that signal that was there before.
class Terminal final : public ScreenSink, public Keyboard {
 public:
  explicit Terminal(const ConsoleScreen& model);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Needs a terminal on standard input and output. Sets the locale from the environment.
  TerminalStatus start();
  // Leaves full-screen mode and puts the terminal back as it was. Safe to call more than once.
  void restore();
  // Async-signal-safe: shows the cursor, resets attributes, leaves the alternate screen and
  // puts back the terminal settings saved by start(). Does nothing unless started.
  static void emergencyRestore() noexcept;

  // Copies the cells that changed since the last call to the terminal, places the cursor as
  // the model says, and refreshes. A terminal smaller than 80 x 24 shows a notice instead.
  void present(const ConsoleScreen& screen) override;

  // Reads what the keyboard has sent without waiting and returns the next key, or "".
  // Presents the model first when it changed. While the too-small notice is up, keys are
  // dropped: they would act on a screen the technician cannot see.
  std::string pollKey() override;
  // Presents the model, then waits idly for input, at most until a waiting ESC is due or a
  // quarter second has passed (so resizes and signals are noticed); returns early on a signal.
  void waitForKey() override;
  // Called at the start of every pollKey() and waitForKey().
  void setPollHook(std::function<void()> hook);

  bool started() const { return started_; }
  ColorDepth colorDepth() const { return depth_; }
  bool utf8() const { return utf8_; }
  // True once standard input has reached its end or failed (the terminal went away).
  bool inputClosed() const { return inputClosed_; }

 private:
  struct Screen;

  void readInput();
  bool checkSize();
  void drawAll(const ConsoleScreen& screen);
  void drawCell(int row, int column, const Cell& cell);
  void showTooSmall();
  short pairFor(int text, int background);

  const ConsoleScreen& model_;
  std::unique_ptr<Screen> screen_;
  KeyDecoder decoder_;
  std::function<void()> hook_;
  std::chrono::steady_clock::time_point lastRead_{};
  bool started_ = false;
  bool utf8_ = false;
  bool inputClosed_ = false;
  ColorDepth depth_ = ColorDepth::none;
};

}  // namespace rv
