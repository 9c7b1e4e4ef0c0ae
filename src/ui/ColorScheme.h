#pragma once

namespace rv {

class ConsoleScreen;

// A text colour (0-15) on a background colour (0-7).
struct ColorPair {
  int text;
  int background;
  bool operator==(const ColorPair&) const = default;
};

// The three colour numbers chosen once at start-up from the monitor answer, and the pairs that
// every screen draws with.
struct ColorScheme {
  int foreground = 7;
  int background = 0;
  int highlight = 15;

  // Ordinary text, frames, unselected menu items; every screen returns to it.
  ColorPair normal() const { return {foreground, background}; }
  // Answer letters of the port question, "ENTER" on the power-on screen, headings.
  ColorPair highlightPair() const { return {highlight, background}; }
  // The selected menu item and the filled part of the bar graph.
  ColorPair reverse() const { return {background, foreground}; }
  // Key names and arrow glyphs in instruction lines, the restore answer letters.
  ColorPair bright() const { return {15, background}; }
};

// 'C' or 'c' gives the colour scheme (7 on 1, highlight 3); any other answer, that is 'M',
// gives the monochrome one (7 on 0, highlight 15).
ColorScheme colorSchemeFor(char answer);

// The fixed pairs outside the scheme: before it is chosen and at the end of the run, and the
// answer letters of the very first question.
inline constexpr ColorPair greyOnBlack{7, 0};
inline constexpr ColorPair whiteOnBlack{15, 0};

// Makes `pair` the current pair of `screen`.
void setColors(ConsoleScreen& screen, ColorPair pair);

}  // namespace rv
