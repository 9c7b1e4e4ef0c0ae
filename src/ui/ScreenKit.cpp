/*
 * Builds banners, frames, headings, letter questions and typed lines out of the console's move,
 * colour and write calls. Drawing uses the current colour pair; showHeading and placeLetters
 * switch pairs themselves and leave a stated one behind. putGlyph and writeAt end the line after
 * writing, which scrolls the screen on row 24, while blankRow and the echo code use writeText,
 * which does not. Keys come through nextKey, so waiting is idle.
 */
#include "ui/ScreenKit.h"

#include <utility>

#include "ui/KeyInput.h"

namespace rv {

namespace {

constexpr std::string_view makerLine = "KELVANE ELECTRONICS CORP.";
constexpr int headingRow = 6;

// Echoing into the last cell of row 24 would wrap the cursor and scroll the whole screen away.
bool wouldScroll(const ConsoleScreen& screen) {
  return screen.cursorRow() >= ConsoleScreen::scrollRows &&
         screen.cursorColumn() >= ConsoleScreen::columns;
}

bool isBackspace(const std::string& key) {
  return key == "\b" || key == "\x7f";
}

bool isPrintable(const std::string& key) {
  return key.size() == 1 && key[0] >= ' ' && key[0] <= '~';
}

// The cell just before the cursor in reading order: where the last echoed character stands, even
// when it wrapped onto the next row or the screen scrolled under it.
std::pair<int, int> cellBeforeCursor(const ConsoleScreen& screen) {
  if (screen.cursorColumn() > 1) return {screen.cursorRow(), screen.cursorColumn() - 1};
  // After a character fills (10, 80) the cursor is at (11, 1), and this gives (10, 80) back. At
  // (1, 1) it gives row 0, which eraseLastEchoed refuses.
  return {screen.cursorRow() - 1, ConsoleScreen::columns};
}

void eraseLastEchoed(ConsoleScreen& screen) {
  const auto [row, column] = cellBeforeCursor(screen);
  if (row < 1) return;
  screen.moveCursor(row, column);
  screen.writeText(" ");
  // Writing the blank moved the cursor on, so it is put back for the next character to land in
  // this cell.
  screen.moveCursor(row, column);
}

}  // namespace

std::string modelLine() {
  std::string line = "RV2150QZ(";
  line += variantCode;
  line += ") VER ";
  line += versionText;
  return line;
}

void putGlyph(ConsoleScreen& screen, int row, int column, std::uint8_t code) {
  screen.moveCursor(row, column);
  const char glyph = static_cast<char>(code);
  screen.writeLine(std::string_view(&glyph, 1));
}

void writeAt(ConsoleScreen& screen, int row, int column, std::string_view text) {
  screen.moveCursor(row, column);
  screen.writeLine(text);
}

void drawBanner(ConsoleScreen& screen) {
  writeAt(screen, 2, 25, makerLine);
  writeAt(screen, 3, 32, modelLine());
}

FrameGlyphs frameGlyphs(FrameStyle style) {
  if (style == FrameStyle::doubleLine) return {201, 205, 187, 200, 188, 186};
  return {218, 196, 191, 192, 217, 179};
}

void drawFrame(ConsoleScreen& screen, int left, int top, int right, int bottom, FrameStyle style) {
  // Each glyph ends its line, so a frame that touches row 24 would scroll the parts already drawn.
  const FrameGlyphs g = frameGlyphs(style);
  putGlyph(screen, top, left, g.topLeft);
  for (int c = left + 1; c <= right - 1; ++c) putGlyph(screen, top, c, g.horizontal);
  putGlyph(screen, top, right, g.topRight);
  putGlyph(screen, bottom, left, g.bottomLeft);
  for (int c = left + 1; c <= right - 1; ++c) putGlyph(screen, bottom, c, g.horizontal);
  putGlyph(screen, bottom, right, g.bottomRight);
  for (int r = top + 1; r <= bottom - 1; ++r) {
    putGlyph(screen, r, left, g.vertical);
    putGlyph(screen, r, right, g.vertical);
  }
}

void showHeading(ConsoleScreen& screen, const ColorScheme& scheme, int column,
                 std::string_view text) {
  setColors(screen, scheme.highlightPair());
  writeAt(screen, headingRow, column, text);
  setColors(screen, scheme.normal());
}

void placeLetters(ConsoleScreen& screen, ColorPair accent, ColorPair back,
                  std::initializer_list<PlacedText> letters, bool endLines) {
  setColors(screen, accent);
  for (const PlacedText& letter : letters) {
    screen.moveCursor(letter.row, letter.column);
    if (endLines) {
      screen.writeLine(letter.text);
    } else {
      screen.writeText(letter.text);
    }
  }
  setColors(screen, back);
}

char askLetter(ConsoleScreen& screen, Keyboard& keyboard, int row, int column,
               std::string_view accepted) {
  screen.moveCursor(row, column);
  screen.showCursor(true);
  // Keys are folded to upper case before the comparison, so `accepted` must hold capitals: a
  // lower-case letter in it could never match.
  const char answer = nextLetter(keyboard, accepted, true);
  screen.showCursor(false);
  return answer;
}

void blankRow(ConsoleScreen& screen, int row) {
  screen.moveCursor(row, 1);
  screen.writeText(std::string(ConsoleScreen::columns - 1, ' '));
}

std::string readEchoedLine(ConsoleScreen& screen, Keyboard& keyboard) {
  // Remembered so that ENTER restores the caller's cursor state instead of simply hiding the
  // cursor.
  const bool cursorWasVisible = screen.cursorVisible();
  screen.showCursor(true);  // the technician is being asked for a line
  std::string typed;
  for (;;) {
    const std::string key = nextKey(keyboard);
    if (key == keys::enter) {
      screen.showCursor(cursorWasVisible);
      return typed;
    } else if (isBackspace(key)) {
      // With nothing typed, erasing would blank the prompt's own last character.
      if (typed.empty()) continue;
      typed.pop_back();
      eraseLastEchoed(screen);
    } else if (isPrintable(key) && !wouldScroll(screen)) {
      // The text and the screen grow together, so each backspace can remove one from both. A
      // character refused by wouldScroll is neither stored nor echoed, but backspace and ENTER
      // still work there.
      typed += key;
      screen.writeText(key);
    }
  }
}

void showMessageAndWait(ConsoleScreen& screen, Keyboard& keyboard, std::string_view message) {
  screen.writeText(message);
  readEchoedLine(screen, keyboard);
}

}  // namespace rv
