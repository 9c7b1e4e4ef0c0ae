/*
 * Checks the two translations of a code page 437 byte, one to Unicode and one to plain ASCII. A
 * table fixes the expected result for chosen glyphs, then a sweep over codes 1 to 255 checks that
 * the Unicode shapes are distinct and the ASCII characters printable.
 */
#include "ui/Cp437.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(Cp437Test, GlyphsTheProgramDrawsMapToTheirShapes) {
  const struct {
    std::uint8_t code;
    char32_t unicode;
    // Codes may share a character: 179 and 186 both become '|', and corners become '+'. A code
    // with no near shape, such as 130, becomes '?'.
    char ascii;
  } cases[] = {
      {'A', U'A', 'A'},      {' ', U' ', ' '},      {'%', U'%', '%'},      {24, U'\u2191', '^'},
      {25, U'\u2193', 'v'},  {26, U'\u2192', '>'},  {27, U'\u2190', '<'},  {176, U'\u2591', '.'},
      {177, U'\u2592', ':'}, {178, U'\u2593', '#'}, {179, U'\u2502', '|'}, {186, U'\u2551', '|'},
      {196, U'\u2500', '-'}, {205, U'\u2550', '-'}, {218, U'\u250C', '+'}, {191, U'\u2510', '+'},
      {192, U'\u2514', '+'}, {217, U'\u2518', '+'}, {201, U'\u2554', '+'}, {187, U'\u2557', '+'},
      {200, U'\u255A', '+'}, {188, U'\u255D', '+'}, {197, U'\u253C', '+'}, {219, U'\u2588', '#'},
      {0, U' ', ' '},        {127, U'\u2302', '?'}, {130, U'\u00E9', '?'}, {255, U'\u00A0', ' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(cp437ToUnicode(c.code), c.unicode);
    EXPECT_EQ(cp437ToAscii(c.code), c.ascii);
  }
}

TEST(Cp437Test, EveryCodeHasADistinctVisibleShape) {
  // Starts at 1 because code 0 maps to a space, as code 32 does, and would fail the distinctness
  // check.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t shape = cp437ToUnicode(static_cast<std::uint8_t>(code));
    if (code != ' ' && code != 255) {
      EXPECT_NE(shape, U' ');
    }
    EXPECT_FALSE(shape < U' ') << "a control character would move the terminal's cursor";
    // Starting above `code` compares each pair once.
    for (int other = code + 1; other < 256; ++other) {
      ASSERT_NE(shape, cp437ToUnicode(static_cast<std::uint8_t>(other))) << other;
    }
    const char ascii = cp437ToAscii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(ascii >= ' ' && ascii <= '~');
  }
}

}  // namespace
}  // namespace rv
