#pragma once

#include <array>
#include <string>

#include "platform/terminal/CellLook.h"
#include "platform/terminal/TerminalCodes.h"
#include "ui/ConsoleScreen.h"
#include "ui/Panel.h"

namespace rv {

// Works out the bytes that make a terminal show the screen model: only the cells that changed
// since the previous paint, the cheapest cursor motion between them, and only the attribute
// changes a cell needs. It remembers what it left on the terminal (cells, attributes, cursor),
// so nothing is reset at the end of a paint. Pure: it writes into a text and never touches the
// terminal, so tests can replay its output.
class ScreenPainter {
 public:
  // `codes` must have cursor addressing and outlive the painter.
  ScreenPainter(const TerminalCodes& codes, bool utf8);

  ColorDepth depth() const { return depth_; }
  // Makes the next paint clear the terminal and draw every cell, assuming nothing of what the
  // terminal shows: after start-up, a resize, a suspension or anything else written to it.
  void invalidate() { valid_ = false; }
  // Appends to `out` what turns the terminal of `rows` x `columns` (80 columns or more) from the
  // previous paint into `screen`: the rows the terminal has, then the cursor as the model says.
  // A terminal of at least 25 + Panel::rows rows also gets the changed cells of `panel` below
  // row 25, when one is given; the rows above are painted exactly as without it.
  void paint(const ConsoleScreen& screen, int rows, int columns, std::string& out,
             const Panel* panel = nullptr);
  // True when the last paint drew the panel's rows.
  bool panelShown() const { return panelShown_; }

 private:
  void reset(std::string& out);
  void drawCell(int row, int column, const Cell& cell, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void setLook(const CellLook& look, std::string& out);
  void putGlyph(const CellLook& look, std::string& out);
  void setLineDrawing(bool on, std::string& out);
  void placeCursor(const ConsoleScreen& screen, int rows, std::string& out);

  const TerminalCodes& codes_;
  ColorDepth depth_;
  bool utf8_;
  void paintPanel(const Panel& panel, std::string& out);

  std::array<std::array<Cell, ConsoleScreen::columns>, ConsoleScreen::rows> shown_{};
  std::array<std::array<Cell, Panel::columns>, Panel::rows> shownBelow_{};
  bool panelShown_ = false;
  bool valid_ = false;
  int rows_ = 0;
  int columns_ = 0;
  // What the terminal is in now; -1 for not known.
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
  int cursorVisible_ = -1;
  int text_ = -1;
  int background_ = -1;
  bool bold_ = false;
  bool reverse_ = false;
  int lineDrawing_ = 0;
};

}  // namespace rv
