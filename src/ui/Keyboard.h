#pragma once

#include <string>

namespace rv {

// Key texts as pollKey returns them: empty (no key), one character for an ordinary key, or
// character 0 followed by the scan code for an extended key.
namespace keys {
inline const std::string enter = "\r";
inline const std::string escape = "\x1b";
inline const std::string up = std::string("\0H", 2);     // scan code 72
inline const std::string down = std::string("\0P", 2);   // scan code 80
inline const std::string left = std::string("\0K", 2);   // scan code 75
inline const std::string right = std::string("\0M", 2);  // scan code 77
}  // namespace keys

// The technician's keyboard: read without waiting and without echo.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Returns at once: the next key text, or an empty text when no key is waiting.
  virtual std::string pollKey() = 0;
  // Waits idly until a key may be waiting (or a short while has passed), so that key loops do
  // not spin a core. Returns at once when a key is already waiting.
  virtual void waitForKey() = 0;
  // Forgets every key typed so far: a fault, not a key, ended what they were typed for.
  virtual void dropTyped() {}
};

}  // namespace rv
