/*
 * Checks the bytes ScreenPainter produces by replaying them in ReplayTerminal and comparing the
 * resulting cells with the ConsoleScreen model. `ansiCodes` supplies the sequences both sides
 * agree on, and `scribble` fills the model from a seeded generator, so a failing seed can be
 * repeated. A painter that is used again emits differences from what it painted before, so its
 * output has to reach the same terminal in order, with no paint left out. `expectShows` does the
 * comparison for the randomly filled screens; the ASCII frame test looks at glyphs directly.
 */
#include "platform/terminal/ScreenPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ReplayTerminal.h"
#include "ui/ScreenKit.h"

namespace rv {
namespace {

// The control sequences of a plain ANSI terminal, the only ones ReplayTerminal understands.
TerminalCodes ansiCodes(int colors, bool autoMargins, bool delayedWrap) {
  TerminalCodes codes;
  // These callbacks take positions from 0 while the sequences count from 1: row 0, column 0 gives
  // ESC[1;1H.
  codes.moveTo = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  codes.moveToRow = [](int row) { return "\x1b[" + std::to_string(row + 1) + "d"; };
  codes.moveToColumn = [](int column) { return "\x1b[" + std::to_string(column + 1) + "G"; };
  codes.left = "\b";
  codes.down = "\n";
  codes.plain = "\x1b(B\x1b[0m";  // as xterm: the line-drawing set goes off too
  codes.bold = "\x1b[1m";
  codes.reverse = "\x1b[7m";
  for (int i = 0; i < 16; ++i) {
    // Colours 0 to 7 become 30 to 37 and 8 to 15 become 90 to 97 (82 + 8 = 90); ReplayTerminal
    // subtracts the same offsets to get the colour back.
    codes.foreground[static_cast<std::size_t>(i)] =
        "\x1b[" + std::to_string(i < 8 ? 30 + i : 82 + i) + "m";
  }
  for (int i = 0; i < 8; ++i) {
    codes.background[static_cast<std::size_t>(i)] = "\x1b[" + std::to_string(40 + i) + "m";
  }
  // The cursor goes home explicitly because ReplayTerminal's erase leaves it where it was.
  codes.clear = "\x1b[H\x1b[2J";
  codes.hideCursor = "\x1b[?25l";
  codes.showCursor = "\x1b[?25h";
  codes.lineDrawingOn = "\x1b(0";
  codes.lineDrawingOff = "\x1b(B";
  // Each piece maps to its own letter, so the glyph the terminal stores can be compared directly
  // with the `acs` letter in `expected()`.
  for (char c : std::string_view("+,-.0afghjklmnqtuvwx")) {
    codes.lineDrawing[static_cast<std::size_t>(c)] = c;
  }
  codes.colors = colors;
  codes.autoMargins = autoMargins;
  codes.delayedWrap = delayedWrap;
  return codes;
}

// Codes the program draws: text, the line pieces, shades, arrows, and the empty cell.
std::uint8_t randomCode(std::mt19937& random) {
  static constexpr std::uint8_t pool[] = {' ', 'A', 'z', '5', '%', 0,   24,  26,  27,
                                          176, 177, 178, 179, 186, 191, 196, 201, 217};
  // The standard fixes the output of mt19937 for a given seed, and a plain remainder keeps the
  // choice the same with every standard library.
  return pool[random() % std::size(pool)];
}

// Changes `count` cells (a short run each) and the cursor of `screen` at random.
void scribble(ConsoleScreen& screen, std::mt19937& random, int count) {
  for (int i = 0; i < count; ++i) {
    screen.setColors(static_cast<int>(random() % 16), static_cast<int>(random() % 8));
    const int row = 1 + static_cast<int>(random() % ConsoleScreen::rows);
    const int column = 1 + static_cast<int>(random() % ConsoleScreen::columns);
    const int length = 1 + static_cast<int>(random() % 4);
    screen.moveCursor(row, column);
    std::string text;
    // A run stops at the right edge: length 4 starting one column before the last writes 2
    // characters.
    for (int k = 0; k < length && column + k <= ConsoleScreen::columns; ++k) {
      text += static_cast<char>(randomCode(random));
    }
    screen.writeText(text);
  }
  // Rows stop at 24, not at the model's last row, so the cursor also has a place on the 24-row
  // terminal.
  screen.moveCursor(1 + static_cast<int>(random() % 24), 1 + static_cast<int>(random() % 80));
  screen.showCursor(random() % 2 == 0);
}

// Checks every cell the terminal has room for, and the cursor.
void expectShows(const ReplayTerminal& terminal, const ConsoleScreen& screen, ColorDepth depth,
                 bool utf8, int rows, int columns, bool lastCellSkipped) {
  // A fatal assertion leaves this helper only; the calling test carries on with its next check.
  ASSERT_EQ(terminal.faults(), "");
  // Rows the terminal lacks are left out, but columns are not limited: the terminal must be at
  // least as wide as the model, or `at()` would read into the next row.
  for (int row = 0; row < std::min(rows, ConsoleScreen::rows); ++row) {
    for (int column = 0; column < ConsoleScreen::columns; ++column) {
      // Writing the bottom right cell scrolls a terminal that wraps at once, so that cell is not
      // compared.
      if (lastCellSkipped && row == rows - 1 && column == columns - 1) continue;
      ASSERT_EQ(terminal.at(row, column), expected(screen.cell(row + 1, column + 1), depth, utf8))
          << "row " << row + 1 << ", column " << column + 1;
    }
  }
  ASSERT_EQ(terminal.cursorVisible(), screen.cursorVisible());
  if (screen.cursorVisible()) {
    // The model counts from 1 and the terminal from 0. A hidden cursor may be anywhere, so its
    // position is checked only while it is visible.
    EXPECT_EQ(terminal.row(), screen.cursorRow() - 1);
    EXPECT_EQ(terminal.column(), screen.cursorColumn() - 1);
  }
}

// A terminal without any line-drawing set gets frames of '+', '-' and '|'.
TEST(ScreenPainter, WithoutALineDrawingSetFramesAreDrawnInAscii) {
  TerminalCodes codes = ansiCodes(16, true, true);
  codes.lineDrawingOn.clear();
  codes.lineDrawingOff.clear();
  codes.lineDrawing.fill(0);
  ConsoleScreen screen;
  drawFrame(screen, 2, 2, 6, 4, FrameStyle::doubleLine);
  drawFrame(screen, 10, 2, 14, 4, FrameStyle::singleLine);
  ScreenPainter painter(codes, false);
  std::string out;
  painter.paint(screen, 25, 80, out);
  ReplayTerminal shown(25, 80, true);
  shown.feed(out, false);
  // Left edges counted from 0: the frames start at model columns 2 and 10 and are five wide.
  // Terminal rows 1 and 2 are their top and middle.
  for (int left : {1, 9}) {
    std::string top;
    std::string middle;
    for (int column = left; column < left + 5; ++column) {
      top += static_cast<char>(shown.at(1, column).glyph);
      middle += static_cast<char>(shown.at(2, column).glyph);
      EXPECT_FALSE(shown.at(1, column).lineDrawing);
    }
    EXPECT_EQ(top, "+---+");
    EXPECT_EQ(middle, "|   |");
  }
  EXPECT_EQ(out.find("\x1b(0"), std::string::npos);
}

TEST(ScreenPainter, ChangesPaintedOneAfterAnotherShowWhatAWholePaintShows) {
  struct Case {
    const char* name;
    int colors;
    bool utf8;
    int rows, columns;
    bool autoMargins, delayedWrap;
  } cases[] = {
      {"16 colours, UTF-8, 80 x 25", 256, true, 25, 80, true, true},
      {"8 colours, line drawing, 80 x 24", 8, false, 24, 80, true, true},
      {"no colours, UTF-8, 100 x 30", 0, true, 30, 100, true, true},
      {"wraps at once, 80 x 25", 16, false, 25, 80, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalCodes codes = ansiCodes(c.colors, c.autoMargins, c.delayedWrap);
    // With automatic margins but no delayed wrap, the last cell cannot be filled without
    // scrolling.
    const bool skipsLast = c.autoMargins && !c.delayedWrap;
    for (unsigned seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(seed);
      std::mt19937 random(seed);
      // This painter and `steps` live through all five paints of a seed, so an error in any
      // difference stays visible in the final comparison.
      ScreenPainter stepwise(codes, c.utf8);
      ReplayTerminal steps(c.rows, c.columns, c.delayedWrap);
      ConsoleScreen screen;
      scribble(screen, random, 300);
      for (int change = 0; change < 4; ++change) {
        std::string out;
        stepwise.paint(screen, c.rows, c.columns, out);
        steps.feed(out, c.utf8);
        // The count can be 0, which still moves the cursor and sets its visibility. The last
        // scribble is painted after the loop.
        scribble(screen, random, static_cast<int>(random() % 30));
      }
      std::string out;
      stepwise.paint(screen, c.rows, c.columns, out);
      steps.feed(out, c.utf8);

      // A fresh painter and terminal get the final model in one paint; both terminals must then
      // match it.
      ScreenPainter whole(codes, c.utf8);
      ReplayTerminal once(c.rows, c.columns, c.delayedWrap);
      out.clear();
      whole.paint(screen, c.rows, c.columns, out);
      once.feed(out, c.utf8);

      const ColorDepth depth = whole.depth();
      expectShows(steps, screen, depth, c.utf8, c.rows, c.columns, skipsLast);
      expectShows(once, screen, depth, c.utf8, c.rows, c.columns, skipsLast);
    }
  }
}

TEST(ScreenPainter, AnUnchangedScreenCostsNothingAndInvalidateDrawsItAllAgain) {
  const TerminalCodes codes = ansiCodes(256, true, true);
  std::mt19937 random(7);
  ConsoleScreen screen;
  scribble(screen, random, 200);
  ScreenPainter painter(codes, true);
  std::string first;
  painter.paint(screen, 25, 80, first);
  std::string again;
  painter.paint(screen, 25, 80, again);
  EXPECT_EQ(again, "");

  painter.invalidate();
  std::string whole;
  painter.paint(screen, 25, 80, whole);
  ReplayTerminal terminal(25, 80);
  // The text lands on the first row and moves the cursor, so the repaint must clear it away and
  // not rely on the cursor's earlier position.
  terminal.feed("garbage left by the shell", true);
  terminal.feed(whole, true);
  expectShows(terminal, screen, painter.depth(), true, 25, 80, false);
}

TEST(ScreenPainter, APanelShowsBelowTheScreenOnlyOnATerminalWithItsRows) {
  const TerminalCodes codes = ansiCodes(256, true, true);
  std::mt19937 random(11);
  ConsoleScreen screen;
  scribble(screen, random, 200);
  Panel panel;
  panel.write(1, 1, "Bench", 15, 1, true);
  // Eight characters from column 70 end at column 77, on the panel's last row, so a panel cut
  // short at the bottom would be noticed.
  panel.write(5, 70, "OUTSIDE\xB1", 12);
  for (const int rows : {24, 25, 29, 30, 40}) {
    SCOPED_TRACE(rows);
    ScreenPainter plain(codes, true);
    std::string without;
    plain.paint(screen, rows, 80, without);
    ScreenPainter painter(codes, true);
    std::string with;
    painter.paint(screen, rows, 80, with, &panel);
    ReplayTerminal terminal(rows, 80);
    terminal.feed(with, true);
    expectShows(terminal, screen, painter.depth(), true, rows, 80, false);
    // The screen's 25 rows and the panel's 5 need 30; 29 is the largest height that must leave the
    // panel out.
    const bool room = rows >= 30;
    EXPECT_EQ(painter.panelShown(), room);
    if (!room) {
      EXPECT_EQ(with, without) << "no room: not a byte more";
      continue;
    }
    for (int row = 1; row <= Panel::rows; ++row) {
      for (int column = 1; column <= Panel::columns; ++column) {
        // Panel row 1 is terminal row 25 counted from 0, directly below the screen.
        ASSERT_EQ(terminal.at(24 + row, column - 1),
                  expected(panel.cell(row, column), painter.depth(), true))
            << "panel row " << row << ", column " << column;
      }
    }
    for (int row = 30; row < rows; ++row) EXPECT_EQ(terminal.at(row, 0), Shown{});

    // One changed cell of the panel costs its move and its character, nothing else.
    panel.write(2, 10, "7", 7);
    std::string change;
    painter.paint(screen, rows, 80, change, &panel);
    terminal.feed(change, true);
    EXPECT_EQ(terminal.at(26, 9).glyph, U'7');
    // A full move such as ESC[27;10H takes 8 bytes, so 20 leaves some to spare but is far too few
    // to redraw a row of 80 cells.
    EXPECT_LE(change.size(), 20u) << change;
    std::string nothing;
    painter.paint(screen, rows, 80, nothing, &panel);
    EXPECT_EQ(nothing, "");
    // The panel outlives this round: with the 7 left in, the round at 40 rows would have no change
    // to paint.
    panel.write(2, 10, " ", 7);
  }
}

}  // namespace
}  // namespace rv
