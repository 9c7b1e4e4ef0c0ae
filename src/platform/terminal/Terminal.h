#pragma once

#include <termios.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/terminal/CellLook.h"
#include "platform/terminal/ScreenPainter.h"
#include "platform/terminal/TerminalCodes.h"
#include "platform/terminal/TerminalKeys.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"
#include "ui/Panel.h"
#include "ui/TerminalControl.h"

namespace rv {

// What start() found.
enum class TerminalStatus {
  ok,                  // the terminal is in full-screen mode
  notATerminal,        // standard input or output is not a terminal
  setupFailed,         // the terminal type is unknown or the settings could not be changed
  noCursorAddressing,  // the terminal type cannot place the cursor (TERM=dumb)
};

// Why the program cannot run here, or empty when standard input and output are a terminal.
std::string standardStreamsProblem();

// The real terminal: mirrors a ConsoleScreen onto it through its terminfo entry and reads the
// keyboard.
//
// start() switches to full-screen mode; restore() (also run by the destructor) switches back.
// While started, a crash restores the terminal first (see crashRestore).
class Terminal final : public ScreenSink, public Keyboard, public TerminalControl {
 public:
  explicit Terminal(const ConsoleScreen& model);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Needs a terminal on standard input and output. Sets the locale from the environment.
  TerminalStatus start();
  // Leaves full-screen mode and puts the terminal back as it was. Safe to call more than once.
  // A terminal that takes no output (stopped with Ctrl-S, or not read) has the screen output it
  // holds thrown away and its stopped output started again, so that the reset reaches it.
  void restore() override;
  // Leaves full-screen mode for a while (the program is about to stop); the terminal stays
  // started. Safe to call more than once.
  void suspend() override;
  // Back in full-screen mode after suspend() or after the program was stopped from outside: the
  // settings are made again and the next present draws the whole screen.
  void resume() override;

  // Copies the cells that changed since the last call to the terminal, places the cursor as
  // the model says when it is shown, and writes it out. A terminal smaller than 80 x 24 shows a
  // notice instead. Never waits for the terminal: what a stopped terminal does not take is
  // dropped, and the whole screen is drawn once it takes output again. After any window resize
  // (SIGWINCH), whatever size it ends at, the whole screen is drawn.
  void present(const ConsoleScreen& screen) override;

  // Reads what the keyboard has sent without waiting and returns the next key, or "".
  // Presents the model first when it changed. While the too-small notice is up, keys are
  // dropped: they would act on a screen the technician cannot see.
  std::string pollKey() override;
  // Presents the model, then waits idly for input, at most until a waiting ESC is due or a
  // quarter second has passed (so resizes and signals are noticed); returns early on a signal.
  void waitForKey() override;
  void dropTyped() override { keys_.dropAll(); }
  // Called at the start of every pollKey() and waitForKey().
  void setPollHook(std::function<void()> hook);
  // Rows that a terminal of at least 25 + Panel::rows rows shows below the screen, kept up to
  // date by every present(); nothing is drawn below row 25 on a shorter one.
  void setPanel(const Panel* panel) { panel_ = panel; }
  // True once the terminal has shown the panel.
  bool panelShown() const { return panelShown_; }

  bool started() const { return started_; }
  ColorDepth colorDepth() const;
  bool utf8() const { return utf8_; }
  // True once standard input has reached its end or failed (the terminal went away).
  bool inputClosed() const override { return keys_.closed(); }

 private:
  bool enterFullScreen();
  // `forGood` (the end of the run): a reset the terminal does not take is made to reach it.
  void leaveFullScreen(bool forGood = false);
  bool checkSize();
  void showTooSmall();
  // Writes without waiting; what the terminal does not take is dropped (see present). With
  // `mustReach` it waits a short while for a terminal that is slow to take the bytes.
  void write(const std::string& bytes, bool mustReach = false);
  int outputFd() const;
  bool takesOutput() const;
  void closeOutput();

  const ConsoleScreen& model_;
  TerminalCodes codes_;
  std::unique_ptr<ScreenPainter> painter_;
  TerminalKeys keys_;
  std::function<void()> hook_;
  termios saved_{};
  std::string output_;
  std::uint64_t revision_ = 0;
  const Panel* panel_ = nullptr;
  std::uint64_t panelRevision_ = 0;
  bool panelShown_ = false;
  int rows_ = 0;
  int columns_ = 0;
  bool started_ = false;
  bool fullScreen_ = false;
  bool tooSmall_ = false;
  bool drawn_ = false;    // the terminal shows a paint of the model
  int out_ = -1;          // the terminal for output, opened without blocking; -1: standard output
  bool dropped_ = false;  // output was dropped: the terminal shows an unknown part of a paint
  bool utf8_ = false;
};

}  // namespace rv
