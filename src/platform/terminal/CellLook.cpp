#include "platform/terminal/CellLook.h"

#include <cstdint>
#include <string_view>

#include "ui/Cp437.h"

namespace rv {
namespace {

// Code page 437 colour numbers (bit 0 blue, bit 2 red) to curses ones (bit 0 red, bit 2 blue).
int cursesColor(int color) {
  return ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2) | (color & 8);
}

// Perceived brightness of a code page 437 colour, to decide which of two is the lighter.
int brightness(int color) {
  const int base = (color & 8) ? 0x55 : 0;
  const int red = base + ((color & 4) ? 0xaa : 0);
  const int green = base + ((color & 2) ? 0xaa : 0);
  const int blue = base + ((color & 1) ? 0xaa : 0);
  return 299 * red + 587 * green + 114 * blue;
}

// The line-drawing letter (as terminfo's acsc names them) closest to a code page 437
// glyph; double lines fall back to single ones. 0 when there is none.
char acsLetter(std::uint8_t code) {
  // Codes 179 to 218: the box-drawing pieces.
  static constexpr std::string_view boxes = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
  if (code >= 179 && code <= 218) return boxes[code - 179];
  switch (code) {
    case 24:
      return '-';  // up arrow
    case 25:
      return '.';  // down arrow
    case 26:
      return '+';  // right arrow
    case 27:
      return ',';  // left arrow
    case 176:
      return 'h';  // light shade
    case 177:
      return 'a';  // medium shade
    case 178:
      return 'a';  // dark shade
    case 219:
      return '0';  // full block
    case 248:
      return 'f';  // degree
    case 241:
      return 'g';  // plus-minus
    default:
      return 0;
  }
}

}  // namespace

CellLook lookOf(const Cell& cell, ColorDepth depth, bool utf8) {
  CellLook look;
  const int text = cell.text & 15;
  const int background = cell.background & 7;
  look.text = cursesColor(text);
  look.background = cursesColor(background);
  if (depth == ColorDepth::eight) {
    look.text = cursesColor(text & 7);
    look.bold = text >= 8;
  } else if (depth == ColorDepth::none) {
    look.reverse = brightness(background) > brightness(text);
    look.bold = text >= 8;
  }
  if (utf8) {
    look.unicode = cell.code == 0 ? U' ' : cp437ToUnicode(cell.code);
  } else {
    look.unicode = 0;
    look.acs = acsLetter(cell.code);
    look.ascii = cell.code == 0 ? ' ' : cp437ToAscii(cell.code);
  }
  return look;
}

}  // namespace rv
