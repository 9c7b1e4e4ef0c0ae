#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ConsoleScreen.h"

namespace rv {

// A few rows of cells that a terminal shows below the 80 x 25 screen when it is tall enough; the
// screen above never changes for it. Rows and columns are counted from 1; texts are code page
// 437 codes. Writing only changes the cells that differ, so a sink copying changed cells sends no
// more than the change needs.
class Panel {
 public:
  static constexpr int rows = 5;
  static constexpr int columns = ConsoleScreen::columns;

  // Writes `text` from (row, column) in the pair, cut at the right edge; the rest of the row is
  // blanked in the same pair when `clearRest` is set.
  void write(int row, int column, std::string_view text, std::uint8_t textColor,
             std::uint8_t background = 0, bool clearRest = false);

  const Cell& cell(int row, int column) const;
  // The whole row as a text of 80 codes, for tests.
  std::string rowText(int row) const;
  // Grows by one on every call that changed a cell.
  std::uint64_t revision() const { return revision_; }

 private:
  std::array<std::array<Cell, columns>, rows> cells_{};
  std::uint64_t revision_ = 0;
};

}  // namespace rv
