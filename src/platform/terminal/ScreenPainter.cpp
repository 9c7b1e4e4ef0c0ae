#include "platform/terminal/ScreenPainter.h"

#include <algorithm>

#include "ui/Cp437.h"

namespace rv {
namespace {

ColorDepth depthOf(const TerminalCodes& codes) {
  if (codes.colors >= 16) return ColorDepth::sixteen;
  if (codes.colors >= 8) return ColorDepth::eight;
  return ColorDepth::none;
}

// Keeps the shorter of two ways to move the cursor; an empty way does not count.
void keepShorter(std::string& best, std::string candidate) {
  if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

ScreenPainter::ScreenPainter(const TerminalCodes& codes, bool utf8)
    : codes_(codes), depth_(depthOf(codes)), utf8_(utf8) {}

void ScreenPainter::paint(const ConsoleScreen& screen, int rows, int columns, std::string& out,
                          const Panel* panel) {
  if (!valid_ || rows != rows_ || columns != columns_) reset(out);
  rows_ = rows;
  columns_ = columns;
  if (!screen.cursorVisible() && cursorVisible_ != 0) {
    out += codes_.hideCursor;
    cursorVisible_ = 0;
  }
  const int lastRow = std::min(rows, ConsoleScreen::rows);
  for (int row = 1; row <= lastRow; ++row) {
    for (int column = 1; column <= ConsoleScreen::columns; ++column) {
      const Cell& cell = screen.cell(row, column);
      Cell& shown = shown_[row - 1][column - 1];
      if (valid_ && shown == cell) continue;
      drawCell(row - 1, column - 1, cell, out);
      shown = cell;
    }
  }
  if (!valid_) panelShown_ = false;
  if (panel != nullptr && rows >= ConsoleScreen::rows + Panel::rows) paintPanel(*panel, out);
  valid_ = true;
  placeCursor(screen, lastRow, out);
}

// The rows below the screen, after its 25 rows; a cell already shown is skipped.
void ScreenPainter::paintPanel(const Panel& panel, std::string& out) {
  for (int row = 1; row <= Panel::rows; ++row) {
    for (int column = 1; column <= Panel::columns; ++column) {
      const Cell& cell = panel.cell(row, column);
      Cell& shown = shownBelow_[row - 1][column - 1];
      if (panelShown_ && shown == cell) continue;
      drawCell(ConsoleScreen::rows + row - 1, column - 1, cell, out);
      shown = cell;
    }
  }
  panelShown_ = true;
}

// Blanks the terminal; what it shows and what it is in are known again afterwards.
void ScreenPainter::reset(std::string& out) {
  out += codes_.plain;
  out += codes_.clear;
  text_ = background_ = -1;
  bold_ = reverse_ = false;
  lineDrawing_ = -1;
  cursorRow_ = cursorColumn_ = -1;
  cursorVisible_ = -1;
  valid_ = false;
}

void ScreenPainter::drawCell(int row, int column, const Cell& cell, std::string& out) {
  const bool lastCell = row == rows_ - 1 && column == columns_ - 1;
  // Writing there would scroll a terminal that wraps at once; it stays blank instead.
  if (lastCell && codes_.autoMargins && !codes_.delayedWrap) return;
  const CellLook look = lookOf(cell, depth_, utf8_);
  moveTo(row, column, out);
  setLook(look, out);
  putGlyph(look, out);
  // At the right edge the terminal may have wrapped or be waiting to: the place is not known.
  cursorColumn_ = column + 1 < columns_ ? column + 1 : -1;
  if (cursorColumn_ < 0) cursorRow_ = -1;
}

void ScreenPainter::moveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  std::string best = codes_.moveTo(row, column);
  if (cursorRow_ >= 0 && cursorColumn_ >= 0) {
    const bool sameRow = row == cursorRow_;
    const bool nextRow = row == cursorRow_ + 1;
    const bool sameColumn = column == cursorColumn_;
    const bool oneLeft = column == cursorColumn_ - 1;
    if (sameRow && oneLeft) keepShorter(best, codes_.left);
    if (nextRow && sameColumn) keepShorter(best, codes_.down);
    if (nextRow && oneLeft && !codes_.left.empty() && !codes_.down.empty()) {
      keepShorter(best, codes_.left + codes_.down);
    }
    if (sameColumn && codes_.moveToRow) keepShorter(best, codes_.moveToRow(row));
    if (sameRow && codes_.moveToColumn) keepShorter(best, codes_.moveToColumn(column));
  }
  out += best;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenPainter::setLook(const CellLook& look, std::string& out) {
  if ((bold_ && !look.bold) || (reverse_ && !look.reverse)) {
    out += codes_.plain;  // the only way to switch bold or reverse off; colours go too
    text_ = background_ = -1;
    bold_ = reverse_ = false;
    lineDrawing_ = -1;
  }
  if (look.bold && !bold_) out += codes_.bold;
  if (look.reverse && !reverse_) out += codes_.reverse;
  bold_ = look.bold;
  reverse_ = look.reverse;
  if (depth_ == ColorDepth::none) return;
  if (look.text != text_) out += codes_.foreground[static_cast<std::size_t>(look.text & 15)];
  if (look.background != background_) {
    out += codes_.background[static_cast<std::size_t>(look.background & 7)];
  }
  text_ = look.text;
  background_ = look.background;
}

void ScreenPainter::putGlyph(const CellLook& look, std::string& out) {
  if (look.unicode != 0) {
    setLineDrawing(false, out);
    appendUtf8(look.unicode, out);
    return;
  }
  const char drawn =
      look.acs != 0 ? codes_.lineDrawing[static_cast<unsigned char>(look.acs) & 127] : 0;
  if (drawn != 0 && !codes_.lineDrawingOn.empty()) {
    setLineDrawing(true, out);
    out += drawn;
  } else {
    setLineDrawing(false, out);
    out += look.ascii;
  }
}

// In a UTF-8 locale the line-drawing set is never switched on, so nothing is written for it.
void ScreenPainter::setLineDrawing(bool on, std::string& out) {
  const int wanted = on ? 1 : 0;
  if (lineDrawing_ == wanted || (utf8_ && !on)) return;
  out += on ? codes_.lineDrawingOn : codes_.lineDrawingOff;
  lineDrawing_ = wanted;
}

void ScreenPainter::placeCursor(const ConsoleScreen& screen, int rows, std::string& out) {
  if (!screen.cursorVisible()) return;  // a hidden cursor stays wherever the last cell left it
  const int row = std::clamp(screen.cursorRow(), 1, rows) - 1;
  const int column = std::clamp(screen.cursorColumn(), 1, ConsoleScreen::columns) - 1;
  moveTo(row, column, out);
  if (cursorVisible_ != 1) out += codes_.showCursor;
  cursorVisible_ = 1;
}

}  // namespace rv
