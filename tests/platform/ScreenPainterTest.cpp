/*
 * Checks the bytes ScreenPainter emits by carrying them out on a small model terminal and
 * comparing the result with the screen model. The painter gets its control sequences from
 * ansiCodes(), scribble() fills a ConsoleScreen from a seeded generator, and paint() appends its
 * output to a string that ReplayTerminal::feed() replays. expectShows() then compares the replayed
 * cells with expected(), which asks lookOf() how a model cell should appear. The screen model
 * counts rows and columns from 1, the replaying terminal from 0, so comparisons shift by one. A
 * painter and its terminal must see the same paints in the same order, as later output builds on
 * earlier output.
 */
#include "platform/ScreenPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ScreenKit.h"

namespace rv {
namespace {

// The control sequences of a plain ANSI terminal, the only ones ReplayTerminal understands.
TerminalCodes ansiCodes(int colors, bool autoMargins, bool delayedWrap) {
  TerminalCodes codes;
  // Takes a row and column counted from 0, while the sequence counts from 1: moveTo(0, 0) gives
  // ESC[1;1H.
  codes.moveTo = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  codes.moveToRow = [](int row) { return "\x1b[" + std::to_string(row + 1) + "d"; };
  codes.moveToColumn = [](int column) { return "\x1b[" + std::to_string(column + 1) + "G"; };
  codes.left = "\b";
  // The replaying terminal keeps the column on a line feed, so this is a pure move down.
  codes.down = "\n";
  codes.plain = "\x1b(B\x1b[0m";  // as xterm: the line-drawing set goes off too
  codes.bold = "\x1b[1m";
  codes.reverse = "\x1b[7m";
  for (int i = 0; i < 16; ++i) {
    // Colours 8 to 15 use the bright range: i = 9 gives 91, which attribute() turns back into 91 -
    // 82 = 9.
    codes.foreground[static_cast<std::size_t>(i)] =
        "\x1b[" + std::to_string(i < 8 ? 30 + i : 82 + i) + "m";
  }
  for (int i = 0; i < 8; ++i) {
    codes.background[static_cast<std::size_t>(i)] = "\x1b[" + std::to_string(40 + i) + "m";
  }
  codes.clear = "\x1b[H\x1b[2J";
  codes.hideCursor = "\x1b[?25l";
  codes.showCursor = "\x1b[?25h";
  codes.lineDrawingOn = "\x1b(0";
  codes.lineDrawingOff = "\x1b(B";
  // Each character stands for itself, so the glyph replayed from the line-drawing set can be
  // compared directly with look.acs in expected().
  for (char c : std::string_view("+,-.0afghjklmnqtuvwx")) {
    codes.lineDrawing[static_cast<std::size_t>(c)] = c;
  }
  codes.colors = colors;
  codes.autoMargins = autoMargins;
  codes.delayedWrap = delayedWrap;
  return codes;
}

// What one cell of the replaying terminal shows.
struct Shown {
  // The defaults describe an erased cell, which is what a new terminal and a clear leave
  // everywhere.
  char32_t glyph = U' ';
  bool lineDrawing = false;
  int text = -1;  // -1: the terminal's default
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Shown&) const = default;
};

// A terminal that carries out the sequences of ansiCodes(), so a test can see what a stream of
// bytes leaves on the screen. Anything it does not understand, and any write past the right
// edge or below the bottom, is recorded as a fault. Writing the last column either leaves the
// cursor there until the next character (`delayedWrap`) or moves it to the next row at once.
class ReplayTerminal {
 public:
  ReplayTerminal(int rows, int columns, bool delayedWrap = true)
      : rows_(rows),
        columns_(columns),
        delayedWrap_(delayedWrap),
        cells_(static_cast<std::size_t>(rows * columns)) {}

  // Each helper consumes a piece from the front and returns the rest. Cursor, pen and cells
  // persist between calls, so successive paints add up, but a sequence split across two calls is a
  // fault.
  void feed(std::string_view bytes, bool utf8) {
    while (!bytes.empty()) {
      if (bytes[0] == '\x1b') {
        bytes = escape(bytes);
      } else if (bytes[0] == '\b') {
        // Column 0 becomes -1 here without a fault; put() reports it if a character follows before
        // the cursor is moved back inside.
        --column_;
        pendingWrap_ = false;
        bytes.remove_prefix(1);
      } else if (bytes[0] == '\n') {
        if (++row_ >= rows_) fault("line feed below the bottom");
        pendingWrap_ = false;
        bytes.remove_prefix(1);
      } else {
        bytes = character(bytes, utf8);
      }
    }
  }

  // Counts from 0 and checks no bounds, so callers must stay within the terminal's size.
  const Shown& at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  const std::string& faults() const { return faults_; }

 private:
  // Faults pile up in one string; an empty string means that the whole stream was understood.
  void fault(const std::string& what) { faults_ += what + "; "; }

  std::string_view escape(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes[1] == '(') {
      // ESC(0 selects line drawing and any other letter ends it. The flag is kept apart from the
      // pen, so an attribute reset alone does not clear it.
      lineDrawing_ = bytes[2] == '0';
      return bytes.substr(3);
    }
    if (bytes.size() < 3 || bytes[1] != '[') {
      fault("unknown escape");
      // An empty rest ends feed(): after an escape it cannot delimit, the terminal has no way to
      // tell where plain text resumes.
      return {};
    }
    std::size_t end = 2;
    // Skips digits, semicolons and question marks; the first other byte is the final one that
    // names the command.
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                  bytes[end] == ';' || bytes[end] == '?')) {
      ++end;
    }
    if (end == bytes.size()) {
      fault("unfinished sequence");
      return {};
    }
    control(bytes.substr(2, end - 2), bytes[end]);
    return bytes.substr(end + 1);
  }

  static std::vector<int> numbers(std::string_view text) {
    // Starts with a single 0, so the result is never empty and n[0] is valid for callers. "12;5"
    // gives {12, 5}, "?25" gives {25} and an empty text gives {0}.
    std::vector<int> values(1, 0);
    for (char c : text) {
      if (c == ';') {
        values.push_back(0);
      } else if (c != '?') {
        values.back() = values.back() * 10 + (c - '0');
      }
    }
    return values;
  }

  void control(std::string_view parameters, char final) {
    const std::vector<int> n = numbers(parameters);
    pendingWrap_ = false;
    if (final == 'H') {
      // Without two numbers the cursor goes home, as with the bare ESC[H in codes.clear;
      // ESC[25;80H gives row 24, column 79.
      row_ = n.size() > 1 ? n[0] - 1 : 0;
      column_ = n.size() > 1 ? n[1] - 1 : 0;
    } else if (final == 'd') {
      row_ = n[0] - 1;
    } else if (final == 'G') {
      column_ = n[0] - 1;
    } else if (final == 'J' && n[0] == 2) {
      for (Shown& cell : cells_) cell = Shown{};
    } else if (final == 'h' || final == 'l') {
      // The number is not looked at: ansiCodes() uses these two finals just for the cursor.
      cursorVisible_ = final == 'h';
    } else if (final == 'm') {
      for (int value : n) attribute(value);
    } else {
      fault(std::string("unknown control ") + final);
    }
  }

  void attribute(int value) {
    if (value == 0) {
      pen_ = Shown{};
    } else if (value == 1) {
      pen_.bold = true;
    } else if (value == 7) {
      pen_.reverse = true;
    } else if (value >= 30 && value <= 37) {
      pen_.text = value - 30;
    } else if (value >= 90 && value <= 97) {
      // Maps 90 to 97 onto 8 to 15, so the bright colours follow the eight normal ones.
      pen_.text = value - 82;
    } else if (value >= 40 && value <= 47) {
      pen_.background = value - 40;
    } else {
      fault("unknown attribute " + std::to_string(value));
    }
  }

  std::string_view character(std::string_view bytes, bool utf8) {
    char32_t c = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 1;
    if (utf8 && c >= 0xC0) {
      // Decodes two- and three-byte forms. For E2 94 80 the lead byte leaves 2, then (2 << 6) |
      // 0x14 = 0x94, then (0x94 << 6) | 0 = 0x2500, a horizontal line.
      length = c >= 0xE0 ? 3 : 2;
      c &= length == 3 ? 0x0F : 0x1F;
      for (std::size_t i = 1; i < length && i < bytes.size(); ++i) {
        c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
      }
    }
    put(c);
    // The limit matters for a character cut off at the end of the input: substr() throws when its
    // start lies past the end.
    return bytes.substr(std::min(length, bytes.size()));
  }

  void put(char32_t c) {
    // A character arriving while a wrap is pending would land on the next row, so it counts as
    // outside too. The cell and cursor are left as they were.
    if (pendingWrap_ || row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) {
      fault("character written outside the screen");
      return;
    }
    // The pen supplies colours and attributes; glyph and character set are filled in per
    // character.
    Shown cell = pen_;
    cell.glyph = c;
    cell.lineDrawing = lineDrawing_;
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = cell;
    if (column_ + 1 < columns_) {
      ++column_;
    } else if (delayedWrap_) {
      // The cursor stays on the last column, so column() still reports it there.
      pendingWrap_ = true;
    } else {
      column_ = 0;
      // With immediate wrapping, filling the bottom right cell pushes the row past the end. A
      // painter must leave that cell out on such a terminal.
      if (++row_ >= rows_) fault("scrolled by writing the last cell");
    }
  }

  int rows_;
  int columns_;
  bool delayedWrap_;
  std::vector<Shown> cells_;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
  bool cursorVisible_ = true;
  bool lineDrawing_ = false;
  Shown pen_;
  std::string faults_;
};

// What a cell of the model must look like on the replaying terminal.
Shown expected(const Cell& cell, ColorDepth depth, bool utf8) {
  const CellLook look = lookOf(cell, depth, utf8);
  Shown shown;
  // The order matters: a Unicode glyph wins over a line-drawing character, and plain ASCII is the
  // last resort.
  if (look.unicode != 0) {
    shown.glyph = look.unicode;
  } else if (look.acs != 0) {
    shown.glyph = static_cast<unsigned char>(look.acs);
    shown.lineDrawing = true;
  } else {
    shown.glyph = static_cast<unsigned char>(look.ascii);
  }
  // Without colours both stay at -1, the value a terminal keeps when no colour sequence reaches
  // it.
  if (depth != ColorDepth::none) {
    shown.text = look.text;
    shown.background = look.background;
  }
  shown.bold = look.bold;
  shown.reverse = look.reverse;
  return shown;
}

// Codes the program draws: text, the line pieces, shades, arrows, and the empty cell.
std::uint8_t randomCode(std::mt19937& random) {
  static constexpr std::uint8_t pool[] = {' ', 'A', 'z', '5', '%', 0,   24,  26,  27,
                                          176, 177, 178, 179, 186, 191, 196, 201, 217};
  // Draws straight from the generator, so a failing seed can be run again.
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
    // Cuts the run at the right edge: starting at column 79 with length 4, only columns 79 and 80
    // are written.
    for (int k = 0; k < length && column + k <= ConsoleScreen::columns; ++k) {
      text += static_cast<char>(randomCode(random));
    }
    screen.writeText(text);
  }
  // Stays within the first 24 rows, so the cursor has a place even on the 24-row terminal.
  screen.moveCursor(1 + static_cast<int>(random() % 24), 1 + static_cast<int>(random() % 80));
  screen.showCursor(random() % 2 == 0);
}

// Checks every cell the terminal has room for, and the cursor.
void expectShows(const ReplayTerminal& terminal, const ConsoleScreen& screen, ColorDepth depth,
                 bool utf8, int rows, int columns, bool lastCellSkipped) {
  // Faults come first, since cells compared after a misread stream would only mislead. An ASSERT
  // leaves just this function, not the calling test.
  ASSERT_EQ(terminal.faults(), "");
  for (int row = 0; row < std::min(rows, ConsoleScreen::rows); ++row) {
    for (int column = 0; column < ConsoleScreen::columns; ++column) {
      // Skips the one cell that cannot be written without scrolling, row 24 and column 79 from 0
      // on an 80 x 25 terminal.
      if (lastCellSkipped && row == rows - 1 && column == columns - 1) continue;
      ASSERT_EQ(terminal.at(row, column), expected(screen.cell(row + 1, column + 1), depth, utf8))
          << "row " << row + 1 << ", column " << column + 1;
    }
  }
  ASSERT_EQ(terminal.cursorVisible(), screen.cursorVisible());
  // The position of a hidden cursor is not compared.
  if (screen.cursorVisible()) {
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
  // The frames start at model columns 2 and 10, which are 1 and 9 here, and are five cells wide;
  // rows 1 and 2 are their top and first inner row.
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
    // True only for the last case, which wraps as soon as the last column is written.
    const bool skipsLast = c.autoMargins && !c.delayedWrap;
    for (unsigned seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(seed);
      std::mt19937 random(seed);
      ScreenPainter stepwise(codes, c.utf8);
      ReplayTerminal steps(c.rows, c.columns, c.delayedWrap);
      ConsoleScreen screen;
      scribble(screen, random, 300);
      // Every paint but the first sees a few changes since the one before. The last scribble is
      // painted after the loop, so both painters end on the same screen.
      for (int change = 0; change < 4; ++change) {
        std::string out;
        stepwise.paint(screen, c.rows, c.columns, out);
        steps.feed(out, c.utf8);
        scribble(screen, random, static_cast<int>(random() % 30));
      }
      std::string out;
      stepwise.paint(screen, c.rows, c.columns, out);
      steps.feed(out, c.utf8);

      // A new painter on a blank terminal has no earlier paint to rely on, so its output must draw
      // the complete screen by itself.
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
  // Compares bytes, not just looks: even a cursor move or a repeated attribute would fail here.
  EXPECT_EQ(again, "");

  painter.invalidate();
  std::string whole;
  painter.paint(screen, 25, 80, whole);
  ReplayTerminal terminal(25, 80);
  // Leaves stray text and a displaced cursor, so the repaint must neither trust old cells nor
  // assume where the cursor stands. The first paint is never fed to this terminal.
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
    // The panel starts at row 25 from 0, so its fifth row is row 29 and needs a terminal of 30
    // rows.
    const bool room = rows >= 30;
    EXPECT_EQ(painter.panelShown(), room);
    if (!room) {
      EXPECT_EQ(with, without) << "no room: not a byte more";
      continue;
    }
    for (int row = 1; row <= Panel::rows; ++row) {
      for (int column = 1; column <= Panel::columns; ++column) {
        ASSERT_EQ(terminal.at(24 + row, column - 1),
                  expected(panel.cell(row, column), painter.depth(), true))
            << "panel row " << row << ", column " << column;
      }
    }
    // Only the 40-row terminal has rows below the panel; at 30 rows this loop does nothing.
    for (int row = 30; row < rows; ++row) EXPECT_EQ(terminal.at(row, 0), Shown{});

    // One changed cell of the panel costs its move and its character, nothing else.
    panel.write(2, 10, "7", 7);
    std::string change;
    painter.paint(screen, rows, 80, change, &panel);
    terminal.feed(change, true);
    EXPECT_EQ(terminal.at(26, 9).glyph, U'7');
    // A full move such as ESC[27;10H already takes 8 bytes, so the limit leaves no room for
    // repainting a row.
    EXPECT_LE(change.size(), 20u) << change;
    std::string nothing;
    painter.paint(screen, rows, 80, nothing, &panel);
    EXPECT_EQ(nothing, "");
    // The panel is shared by all sizes. Without the blank, the next size would already start with
    // the 7 and its one-cell change would change nothing.
    panel.write(2, 10, " ", 7);
  }
}

}  // namespace
}  // namespace rv
