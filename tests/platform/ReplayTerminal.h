#pragma once

// A terminal replayed from the bytes written to it, and what a cell of the screen model must
// look like on it.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/CellLook.h"
#include "ui/ConsoleScreen.h"

namespace rv {

// What one cell of the replaying terminal shows.
struct Shown {
  char32_t glyph = U' ';
  bool lineDrawing = false;
  int text = -1;  // -1: the terminal's default
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Shown&) const = default;
};

// A terminal that carries out the sequences of plain ANSI terminals (those of xterm's terminfo
// entry among them), so a test can see what a stream of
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

  void feed(std::string_view bytes, bool utf8) {
    while (!bytes.empty()) {
      if (bytes[0] == '\x1b') {
        bytes = escape(bytes);
      } else if (bytes[0] == '\b') {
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

  const Shown& at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  const std::string& faults() const { return faults_; }

 private:
  void fault(const std::string& what) { faults_ += what + "; "; }

  std::string_view escape(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes[1] == '(') {
      lineDrawing_ = bytes[2] == '0';
      return bytes.substr(3);
    }
    if (bytes.size() < 3 || bytes[1] != '[') {
      fault("unknown escape");
      return {};
    }
    std::size_t end = 2;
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
      row_ = n.size() > 1 ? n[0] - 1 : 0;
      column_ = n.size() > 1 ? n[1] - 1 : 0;
    } else if (final == 'd') {
      row_ = n[0] - 1;
    } else if (final == 'G') {
      column_ = n[0] - 1;
    } else if (final == 'J' && n[0] == 2) {
      for (Shown& cell : cells_) cell = Shown{};
    } else if (final == 'h' || final == 'l') {
      cursorVisible_ = final == 'h';
    } else if (final == 't') {
      // window title stack (xterm's full-screen mode): nothing on the screen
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
      length = c >= 0xE0 ? 3 : 2;
      c &= length == 3 ? 0x0F : 0x1F;
      for (std::size_t i = 1; i < length && i < bytes.size(); ++i) {
        c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
      }
    }
    put(c);
    return bytes.substr(std::min(length, bytes.size()));
  }

  void put(char32_t c) {
    if (pendingWrap_ || row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) {
      fault("character written outside the screen");
      return;
    }
    Shown cell = pen_;
    cell.glyph = c;
    cell.lineDrawing = lineDrawing_;
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = cell;
    if (column_ + 1 < columns_) {
      ++column_;
    } else if (delayedWrap_) {
      pendingWrap_ = true;
    } else {
      column_ = 0;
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
inline Shown expected(const Cell& cell, ColorDepth depth, bool utf8) {
  const CellLook look = lookOf(cell, depth, utf8);
  Shown shown;
  if (look.unicode != 0) {
    shown.glyph = look.unicode;
  } else if (look.acs != 0) {
    shown.glyph = static_cast<unsigned char>(look.acs);
    shown.lineDrawing = true;
  } else {
    shown.glyph = static_cast<unsigned char>(look.ascii);
  }
  if (depth != ColorDepth::none) {
    shown.text = look.text;
    shown.background = look.background;
  }
  shown.bold = look.bold;
  shown.reverse = look.reverse;
  return shown;
}

}  // namespace rv
