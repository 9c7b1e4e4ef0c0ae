#pragma once

namespace rv {

// The real terminal's full-screen mode, as the end of the run and job control drive it.
class TerminalControl {
 public:
  virtual ~TerminalControl() = default;
  // Leaves full-screen mode for good and puts the terminal back as it was.
  virtual void restore() = 0;
  // Leaves full-screen mode for a while (the program is about to stop).
  virtual void suspend() = 0;
  // Back in full-screen mode; the next present draws the whole screen.
  virtual void resume() = 0;
  // True once the terminal's input has closed (the terminal has gone away).
  virtual bool inputClosed() const = 0;
};

}  // namespace rv
