#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "ui/Keyboard.h"

namespace rv {

// The next key from `keyboard`, waiting idly while none is there.
inline std::string nextKey(Keyboard& keyboard) {
  for (;;) {
    std::string key = keyboard.pollKey();
    if (!key.empty()) return key;
    keyboard.waitForKey();
  }
}

// The next ordinary key that is one of `accepted`, folded to upper case first when asked. Every
// other key, extended keys included, is ignored.
inline char nextLetter(Keyboard& keyboard, std::string_view accepted, bool upperCase) {
  for (;;) {
    const std::string key = nextKey(keyboard);
    if (key.size() != 1) continue;
    char c = key[0];
    if (upperCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (accepted.find(c) != std::string_view::npos) return c;
  }
}

}  // namespace rv
