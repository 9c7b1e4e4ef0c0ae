#pragma once

#include <chrono>
#include <string>

#include "platform/terminal/KeyDecoder.h"

namespace rv {

// The keys of the terminal on standard input: what has arrived is read without waiting and
// decoded into the program's key texts.
class TerminalKeys {
 public:
  // Moves whatever standard input holds into the decoder, never waiting, and tells the decoder
  // how much time has passed since the previous read.
  void readWaiting();
  // The next decoded key, or "".
  std::string next() { return decoder_.next(); }
  bool hasKey() const { return decoder_.hasKey(); }
  // Waits until input may be waiting, a waiting ESC is due or `limit` has passed, whichever comes
  // first. A signal ends the wait early.
  void wait(std::chrono::milliseconds limit);
  // Reads what has arrived and forgets it, with any key decoded and not yet taken.
  void dropAll() {
    readWaiting();
    decoder_ = KeyDecoder{};
  }
  // Forgets the idle time before now: call when reading starts (again).
  void restartClock() { lastRead_ = std::chrono::steady_clock::now(); }
  // True once standard input has reached its end or failed (the terminal went away).
  bool closed() const { return closed_; }

 private:
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point lastRead_ = std::chrono::steady_clock::now();
  bool closed_ = false;
};

}  // namespace rv
