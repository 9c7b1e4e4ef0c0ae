/*
 * Checks how a cell's character code and two colour numbers become what the terminal is told to
 * show. Both tests walk a table through `lookOf`, which takes the cell, the colour depth and
 * whether the locale is UTF-8. Colour and attribute results depend on the depth in the first
 * table, glyph results on the UTF-8 flag in the second.
 */
#include <gtest/gtest.h>

#include "platform/terminal/CellLook.h"

namespace rv {
namespace {

// curses colour numbers
constexpr int black = 0, red = 1, blue = 4, cyan = 6, white = 7;

// Cells number blue 1 and red 4, curses the other way round, so 12 (8 + 4) is expected as 8 + 1
// with sixteen colours. With eight, the 8 is dropped and bold carries the brightness: 9 becomes
// bold 4. Without colours, dark text on grey must come out reversed.
TEST(CellLook, ColoursFollowTheTerminalsDepth) {
  struct Case {
    const char* name;
    Cell cell;
    ColorDepth depth;
    int text, background;
    bool bold, reverse;
  } cases[] = {
      {"grey on blue, 16 colours", {'A', 7, 1}, ColorDepth::sixteen, white, blue, false, false},
      {"cyan on blue, 16 colours", {'A', 3, 1}, ColorDepth::sixteen, cyan, blue, false, false},
      {"bright white keeps its number with 16",
       {'A', 15, 0},
       ColorDepth::sixteen,
       15,
       black,
       false,
       false},
      {"light red keeps its number with 16",
       {'A', 12, 0},
       ColorDepth::sixteen,
       8 + red,
       black,
       false,
       false},
      {"bright white is bold white with 8",
       {'A', 15, 0},
       ColorDepth::eight,
       white,
       black,
       true,
       false},
      {"light blue is bold blue with 8", {'A', 9, 7}, ColorDepth::eight, blue, white, true, false},
      {"grey stays plain with 8", {'A', 7, 1}, ColorDepth::eight, white, blue, false, false},
      {"black on grey is reversed without colours",
       {'A', 0, 7},
       ColorDepth::none,
       black,
       white,
       false,
       true},
      {"blue on grey is reversed without colours",
       {'A', 1, 7},
       ColorDepth::none,
       blue,
       white,
       false,
       true},
      {"grey on blue is not reversed without colours",
       {'A', 7, 1},
       ColorDepth::none,
       white,
       blue,
       false,
       false},
      {"bright white is bold without colours",
       {'A', 15, 0},
       ColorDepth::none,
       15,
       black,
       true,
       false},
  };
  for (const Case& c : cases) {
    const CellLook look = lookOf(c.cell, c.depth, true);
    EXPECT_EQ(look.text, c.text) << c.name;
    EXPECT_EQ(look.background, c.background) << c.name;
    EXPECT_EQ(look.bold, c.bold) << c.name;
    EXPECT_EQ(look.reverse, c.reverse) << c.name;
  }
}

// Double and single lines share a line-drawing letter: 205 and 196 both give 'q'. Code 0 must come
// out as a blank in either mode.
TEST(CellLook, GlyphsAreUnicodeInUtf8AndLineDrawingOtherwise) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;  // in a UTF-8 locale
    char acs;          // otherwise: the line-drawing letter, or 0
    char ascii;        // and the plain stand-in when there is no line-drawing letter
  } cases[] = {
      {'A', U'A', 0, 'A'},        {0, U' ', 0, ' '},          {201, U'\u2554', 'l', ' '},
      {205, U'\u2550', 'q', ' '}, {186, U'\u2551', 'x', ' '}, {217, U'\u2518', 'j', ' '},
      {192, U'\u2514', 'm', ' '}, {191, U'\u2510', 'k', ' '}, {196, U'\u2500', 'q', ' '},
      {177, U'\u2592', 'a', ' '}, {176, U'\u2591', 'h', ' '}, {26, U'\u2192', '+', ' '},
      {27, U'\u2190', ',', ' '},
  };
  for (const Case& c : cases) {
    const CellLook wide = lookOf({c.code, 7, 0}, ColorDepth::sixteen, true);
    EXPECT_EQ(wide.unicode, c.unicode) << int(c.code);
    // A Unicode glyph and a line-drawing letter exclude each other: `acs` stays 0 here, as
    // `unicode` does below.
    EXPECT_EQ(wide.acs, 0) << int(c.code);
    const CellLook narrow = lookOf({c.code, 7, 0}, ColorDepth::sixteen, false);
    EXPECT_EQ(narrow.unicode, 0U) << int(c.code);
    EXPECT_EQ(narrow.acs, c.acs) << int(c.code);
    // Rows with a line-drawing letter hold a blank in `ascii` that is not compared.
    if (c.acs == 0) {
      EXPECT_EQ(narrow.ascii, c.ascii) << int(c.code);
    }
  }
}

}  // namespace
}  // namespace rv
