#pragma once

#include "ui/ConsoleScreen.h"

namespace rv {

// How many colours the terminal offers, which decides how a cell's pair is drawn.
enum class ColorDepth {
  none,     // no colours: pairs with a background brighter than the text are drawn reversed
  eight,    // 8 colours: text colours 8-15 are drawn as bold of colour 0-7
  sixteen,  // 16 or more colours: every colour as it is
};

// How one model cell is shown on the terminal; worked out without touching the terminal.
struct CellLook {
  char32_t unicode = U' ';  // the character in a UTF-8 locale (0 when `acs` or `ascii` is used)
  char acs = 0;             // a line-drawing letter (the terminfo acsc letter) outside UTF-8
  char ascii = ' ';         // the plain stand-in: when neither applies, or `acs` cannot be drawn
  int text = 7;             // terminal colour numbers (terminfo order: 1 red, 4 blue)
  int background = 0;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellLook&) const = default;
};

// The look of `cell` on a terminal with `depth` colours, in a UTF-8 locale or not.
CellLook lookOf(const Cell& cell, ColorDepth depth, bool utf8);

}  // namespace rv
