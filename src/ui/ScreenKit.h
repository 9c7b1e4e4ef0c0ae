#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"
#include "ui/ProgramVersion.h"

namespace rv {

// The radio variant the program aligns, shown in the model line beside the version.
inline constexpr std::string_view variantCode = "F3";

// "RV2150QZ(F3) VER 1.20".
std::string modelLine();

// Moves the cursor to (row, column) and writes the single code page 437 `code` in the current
// pair, ending the line.
void putGlyph(ConsoleScreen& screen, int row, int column, std::uint8_t code);

// Moves the cursor to (row, column) and writes `text` in the current pair, ending the line.
void writeAt(ConsoleScreen& screen, int row, int column, std::string_view text);

// The maker line at row 2, column 25 and the model line at row 3, column 32, in the current pair.
void drawBanner(ConsoleScreen& screen);

enum class FrameStyle { singleLine, doubleLine };

// The code page 437 pieces of one frame style.
struct FrameGlyphs {
  std::uint8_t topLeft;
  std::uint8_t horizontal;  // top and bottom edges
  std::uint8_t topRight;
  std::uint8_t bottomLeft;
  std::uint8_t bottomRight;
  std::uint8_t vertical;  // left and right sides
};
FrameGlyphs frameGlyphs(FrameStyle style);

// Draws the frame whose corners lie on the four coordinates, one glyph at a time: top-left, top
// edge, top-right, bottom-left, bottom edge, bottom-right, then each inner row's left and right
// side from the top down. The inside is not touched. Current pair.
void drawFrame(ConsoleScreen& screen, int left, int top, int right, int bottom, FrameStyle style);

// Writes `text` at row 6 from `column` in the highlight pair and returns to the normal pair.
void showHeading(ConsoleScreen& screen, const ColorScheme& scheme, int column,
                 std::string_view text);

// A text that goes into a blank left for it in a question or instruction line.
struct PlacedText {
  int row;
  int column;
  std::string_view text;
};

// The prompt-letter convention: writes each of `letters` (one move and one write each, in the
// order given) in the `accent` pair, then makes `back` the current pair again. The question
// itself was written beforehand with blanks where the letters go. Each write ends its line unless
// `endLines` is false (on row 24, where ending a line scrolls the screen).
void placeLetters(ConsoleScreen& screen, ColorPair accent, ColorPair back,
                  std::initializer_list<PlacedText> letters, bool endLines = true);

// The answer of a letter question: shows the cursor at (row, column), waits for one of the
// letters `accepted` in either case and hides the cursor again. Returns it in upper case.
char askLetter(ConsoleScreen& screen, Keyboard& keyboard, int row, int column,
               std::string_view accepted);

// Blanks columns 1 to 79 of `row` in the current pair without ending the line: a write into
// column 80 of row 24 would scroll the screen.
void blankRow(ConsoleScreen& screen, int row);

// Reads one line typed on `keyboard`, echoing it at the cursor in the current pair without ending
// the line: printable characters are written as they come, backspace (8 or 127) removes the last
// typed character and blanks its cell, ENTER ends the line and leaves the cursor just after the
// echoed text. Every other key is ignored. Waits idly for keys, never spinning. Returns the text
// typed.
std::string readEchoedLine(ConsoleScreen& screen, Keyboard& keyboard);

// Writes `message` at the cursor in the current pair without ending the line, then reads one
// echoed line, whose text is not used: how an error waits for the technician's ENTER.
void showMessageAndWait(ConsoleScreen& screen, Keyboard& keyboard, std::string_view message);

}  // namespace rv
