#pragma once

#include "adjust/AdjustmentScreen.h"
#include "core/ErrorPolicy.h"
#include "link/AdjustmentImage.h"
#include "link/RadioLink.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv {

// The program-wide state of one run, shared by the main menu and every procedure. There is one
// per run; nothing of it outlives the program.
struct Session {
  Session(ConsoleScreen& console, Keyboard& keys, RadioLink& link, ErrorPolicy& errors)
      : screen(console), keyboard(keys), radio(link), policy(errors), adjustment(screen, colors) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ConsoleScreen& screen;
  Keyboard& keyboard;
  RadioLink& radio;
  ErrorPolicy& policy;    // what happens to failed console, serial and file operations
  ColorScheme colors;     // chosen once from the monitor answer
  int menuSelection = 0;  // the marked or running menu item, 1 to 8; 0 means leave
  AdjustmentImage image;  // the working copy of the radio's adjustment memory
  AdjustmentScreen adjustment;
};

}  // namespace rv
