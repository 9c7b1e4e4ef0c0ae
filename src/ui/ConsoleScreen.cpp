#include "ui/ConsoleScreen.h"

#include <algorithm>

#include "ui/Cp437.h"

namespace rv {

namespace {

constexpr Cell blankCell{};

}  // namespace

ConsoleScreen::ConsoleScreen() = default;

void ConsoleScreen::clearScreen() {
  const Cell blank{' ', text_, background_};
  for (auto& row : cells_) row.fill(blank);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++revision_;
}

void ConsoleScreen::setColors(int text, int background) {
  text_ = static_cast<std::uint8_t>(std::clamp(text, 0, 15));
  background_ = static_cast<std::uint8_t>(std::clamp(background, 0, 7));
  ++revision_;
}

void ConsoleScreen::moveCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, rows);
  cursorColumn_ = std::clamp(column, 1, columns);
  ++revision_;
}

void ConsoleScreen::showCursor(bool visible) {
  cursorVisible_ = visible;
  ++revision_;
}

void ConsoleScreen::writeLine(std::string_view text) {
  put(text);
  endLine();
  ++revision_;
}

void ConsoleScreen::writeText(std::string_view text) {
  put(text);
  ++revision_;
}

const Cell& ConsoleScreen::cell(int row, int column) const {
  if (row < 1 || row > rows || column < 1 || column > columns) return blankCell;
  return cells_[row - 1][column - 1];
}

std::string ConsoleScreen::textAt(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length; ++c)
    text.push_back(static_cast<char>(cell(row, c).code));
  return text;
}

std::string ConsoleScreen::rowText(int row) const {
  return textAt(row, 1, columns);
}

std::string ConsoleScreen::dump() const {
  std::string picture;
  for (int r = 1; r <= rows; ++r) {
    std::string line;
    for (int c = 1; c <= columns; ++c) line.push_back(cp437ToAscii(cell(r, c).code));
    line.erase(line.find_last_not_of(' ') + 1);
    picture += line;
    picture.push_back('\n');
  }
  return picture;
}

// Characters go to consecutive cells; one that fills column 80 ends the row, so the next one
// lands on column 1 of the following row (or row 24 after a scroll).
void ConsoleScreen::put(std::string_view text) {
  for (char ch : text) {
    cells_[cursorRow_ - 1][cursorColumn_ - 1] =
        Cell{static_cast<std::uint8_t>(ch), text_, background_};
    if (cursorColumn_ < columns) {
      ++cursorColumn_;
    } else {
      endLine();
    }
  }
}

// Rows 1 to 23 move on to the next row; row 24 scrolls rows 1 to 24 up and stays; row 25 lies
// outside the scrolling area, so a line ended there stays on it.
void ConsoleScreen::endLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < scrollRows) {
    ++cursorRow_;
  } else if (cursorRow_ == scrollRows) {
    scrollUp();
  }
}

void ConsoleScreen::scrollUp() {
  std::move(cells_.begin() + 1, cells_.begin() + scrollRows, cells_.begin());
  cells_[scrollRows - 1].fill(Cell{' ', text_, background_});
}

}  // namespace rv
