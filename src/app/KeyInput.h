#pragma once

#include <string>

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

}  // namespace rv
