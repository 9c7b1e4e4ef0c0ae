#pragma once

#include <string>

#include "ui/ConsoleScreen.h"

namespace rv {

// A rectangle of screen cells, rows and columns counted from 1 and both ends included.
struct ScreenArea {
  int firstRow = 1;
  int lastRow = ConsoleScreen::rows;
  int firstColumn = 1;
  int lastColumn = ConsoleScreen::columns;
};

// The cells of `area` as an SVG picture: each cell 10 x 20 pixels in its colour pair (the text
// console's 16 colours), line-drawing glyphs drawn as lines so that frames join from cell to
// cell, block glyphs as filled cells, shades as a pattern of dots in the text colour, every other
// glyph as its Unicode character.
// The cursor is not drawn. The same screen always gives the same text.
std::string renderSvg(const ConsoleScreen& screen, const ScreenArea& area = {});

}  // namespace rv
