/*
 * Keeps a small grid of character cells and raises its revision once per write that alters one.
 * Callers count from 1 and the array from 0; reads outside the grid return a shared blank cell.
 */
#include "ui/Panel.h"

#include <algorithm>

namespace rv {

namespace {

constexpr Cell outside{};

}  // namespace

void Panel::write(int row, int column, std::string_view text, std::uint8_t textColor,
                  std::uint8_t background, bool clearRest) {
  if (row < 1 || row > rows || column < 1) return;
  bool changed = false;
  // `end` is inclusive: 5 characters from column 78 give min(80, 82) = 80, so 3 are written. An
  // empty text without clearRest writes nothing.
  const int end =
      clearRest ? columns : std::min<int>(columns, column - 1 + static_cast<int>(text.size()));
  for (int c = column; c <= end; ++c) {
    const std::size_t at = static_cast<std::size_t>(c - column);
    const auto code = at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{' '};
    Cell& cell = cells_[row - 1][c - 1];
    const Cell wanted{code, textColor, background};
    if (cell == wanted) continue;
    cell = wanted;
    changed = true;
  }
  if (changed) ++revision_;
}

const Cell& Panel::cell(int row, int column) const {
  if (row < 1 || row > rows || column < 1 || column > columns) return outside;
  return cells_[row - 1][column - 1];
}

std::string Panel::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= columns; ++c) text.push_back(static_cast<char>(cell(row, c).code));
  return text;
}

}  // namespace rv
