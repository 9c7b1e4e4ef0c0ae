#pragma once

namespace rv {

// The signals the run acts on, as noted where they arrived; the run acts on them in its own
// context, at its next key poll or radio wait.
class RunSignals {
 public:
  virtual ~RunSignals() = default;
  // The last ending signal received (its number), or 0.
  virtual int pending() const = 0;
  // The number of the hang-up signal, the ending taken when the terminal has gone away.
  virtual int hangUp() const = 0;
  // True once after the program was asked to stop (Ctrl-Z).
  virtual bool takeStop() = 0;
  // True once after the program was continued, whoever had stopped it.
  virtual bool takeContinue() = 0;
  // Stops the program as Ctrl-Z does by default, and returns once it is continued.
  virtual void stopHere() = 0;
};

}  // namespace rv
