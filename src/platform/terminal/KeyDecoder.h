#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace rv {

// Turns the raw bytes a terminal sends into the program's key texts (see rv::keys): one
// character for an ordinary key (ENTER as 13 whether the terminal sends CR or LF, ESC as 27),
// character 0 and the scan code for the arrows (Up 72, Down 80, Left 75, Right 77).
//
// Understood: CSI and SS3 cursor keys with or without modifiers (ESC [ A, ESC O A,
// ESC [ 1 ; 5 C), the application keypad arrows (SS3 x r t v for 8 2 4 6) and keypad Enter
// (SS3 M). Every other escape sequence (function keys, Home, PgUp, ESC [ 2 ~, Alt+key) and
// every multibyte UTF-8 character is consumed whole and yields no key.
//
// A lone ESC is told from the start of a sequence by time: once `escapeDelay` has passed with
// no further byte, a waiting ESC becomes the ESC key and anything after it is read afresh.
// The decoder is pure: it never reads a clock, the caller tells it how much time has passed.
class KeyDecoder {
 public:
  static constexpr std::chrono::milliseconds escapeDelay{50};
  // Where the rest of an overlong escape sequence stands while it is being dropped.
  enum class Skipping { no, csiParameters, csiIntermediates, ss3Parameters };

  // Takes bytes that arrived just now; the idle time starts again from zero.
  void feed(std::string_view bytes);
  // Tells the decoder that `elapsed` has passed without input since the previous call.
  void advance(std::chrono::nanoseconds elapsed);
  // The next decoded key, or an empty text when no complete key is waiting.
  std::string next();
  // True when next() would return a key.
  bool hasKey() const { return !keys_.empty(); }
  // Time left until a waiting ESC (or an unfinished sequence) is settled by the delay; empty
  // when nothing is waiting for more bytes.
  std::optional<std::chrono::nanoseconds> escapeDeadline() const;

 private:
  void decode(bool settle);
  bool skipped(unsigned char b);

  std::string pending_;
  std::deque<std::string> keys_;
  std::chrono::nanoseconds idle_{0};
  Skipping skipping_ = Skipping::no;
};

}  // namespace rv
