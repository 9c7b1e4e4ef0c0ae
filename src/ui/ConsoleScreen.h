#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rv {

// One character cell: a code page 437 code and its colour pair.
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t text = 7;        // text colour 0-15
  std::uint8_t background = 0;  // background colour 0-7
  bool operator==(const Cell&) const = default;
};

// The 80 x 25 text console the program draws on. It is the truth of what the technician sees:
// every drawing operation changes only this model, and a ScreenSink mirrors it to a terminal.
// Rows and columns are counted from 1. Texts are sequences of code page 437 codes.
class ConsoleScreen {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;
  static constexpr int scrollRows = 24;  // ending a line on row 24 scrolls rows 1 to 24

  ConsoleScreen();

  // Blanks every cell in the current pair and moves the cursor to row 1, column 1.
  void clearScreen();
  // Sets the current pair used by every following write and clear.
  void setColors(int text, int background);
  void moveCursor(int row, int column);
  void showCursor(bool visible);
  // Writes `text` at the cursor in the current pair, then ends the line.
  void writeLine(std::string_view text);
  // Writes `text` at the cursor in the current pair; the cursor stays just after it.
  void writeText(std::string_view text);

  const Cell& cell(int row, int column) const;
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  int currentText() const { return text_; }
  int currentBackground() const { return background_; }
  // The codes of `length` cells from (row, column), as a text; for tests and dumps.
  std::string textAt(int row, int column, int length) const;
  // The whole row as a text of 80 codes.
  std::string rowText(int row) const;
  // A readable picture of the whole screen for tests and logs: 25 lines, each a row drawn
  // through cp437ToAscii with its trailing blanks removed, each ended by '\n'.
  std::string dump() const;
  // Grows by one on every change of a cell or of the cursor, so a sink can skip idle refreshes.
  std::uint64_t revision() const { return revision_; }

 private:
  void put(std::string_view text);
  void endLine();
  void scrollUp();

  std::array<std::array<Cell, columns>, rows> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  std::uint8_t text_ = 7;
  std::uint8_t background_ = 0;
  std::uint64_t revision_ = 0;
};

// Mirrors the model onto a real terminal. Called whenever the program is about to wait for a
// key or for the radio, so that what the technician sees always matches the model.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void present(const ConsoleScreen& screen) = 0;
};

}  // namespace rv
