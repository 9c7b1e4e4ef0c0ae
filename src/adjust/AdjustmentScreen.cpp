/*
 * Draws an adjusted value as a bar and a percentage, with the lines below them that tell which
 * keys apply. A full draw lays out the frames, the text and an empty track; after that updateBar
 * repaints just the columns between the old bar end and the new one, which barEnd remembers.
 * showKeyLines replaces the automatic line with the key lines of the last draw, so it relies on a
 * draw before it.
 */
#include "adjust/AdjustmentScreen.h"

#include <algorithm>
#include <string_view>

#include "ui/ScreenKit.h"

namespace rv {

namespace {

constexpr std::uint8_t shadeGlyph = 177;
constexpr std::uint8_t leftArrowGlyph = 27;
constexpr std::uint8_t rightArrowGlyph = 26;
constexpr int trackRowTop = 13;
constexpr int trackRowBottom = 14;
constexpr int trackFirstColumn = AdjustmentScreen::emptyBarEnd + 1;
constexpr int trackWidth = AdjustmentScreen::fullBarEnd - AdjustmentScreen::emptyBarEnd;
constexpr int textColumn = 10;
// "Press" fills columns 10 to 14, so the gap for a key word begins at column 16. The blanks in the
// sentences, this column and the fixed column 25 of the second key word have to change together.
constexpr int keyWordColumn = 16;

// Keeps barEndFor and percentageText from dividing by zero.
int guardedMaximum(std::int16_t maximum) {
  return maximum < 1 ? 1 : maximum;
}

}  // namespace

AdjustmentScreen::AdjustmentScreen(ConsoleScreen& screen, const ColorScheme& colors)
    : screen_(screen), colors_(colors) {}

void AdjustmentScreen::drawAdjustmentScreen(const ScreenLines& lines) {
  // The copy holds a view of the instruction, not its characters, so that text must outlive a
  // later showKeyLines.
  lastLines_ = lines;
  drawFrame(screen_, 3, 11, 78, 16, FrameStyle::singleLine);
  if (!hidePercentBox) drawFrame(screen_, 34, 17, 46, 19, FrameStyle::singleLine);
  if (!automaticLine.empty()) {
    writeAutomaticLines();
  } else {
    writeAt(screen_, 21, textColumn, lines.instruction);
    writeEnterEscLines(lines.lastStep);
    placeKeyWords(lines);
  }
  // The track is painted empty while barEnd keeps its old value, so resetBar belongs before the
  // next updateBar; otherwise columns counted as filled would stay shaded.
  const std::string track(trackWidth, static_cast<char>(shadeGlyph));
  writeAt(screen_, trackRowTop, trackFirstColumn, track);
  writeAt(screen_, trackRowBottom, trackFirstColumn, track);
}

void AdjustmentScreen::writeEnterEscLines(std::int16_t lastStep) {
  if (adjustmentStep < lastStep) {
    writeAt(screen_, 22, textColumn, "Press       to save current setting and go to the next band");
    writeAt(screen_, 23, textColumn,
            "Press     to go to the next band without saving current setting");
  } else if (adjustmentStep == lastStep) {
    writeAt(screen_, 22, textColumn,
            "Press       to save current setting and go back to main menu");
    writeAt(screen_, 23, textColumn,
            "Press     to go back to main menu without saving current setting");
  } else {
    writeAt(screen_, 23, textColumn, "Press       or     to go to back to main menu");
  }
}

void AdjustmentScreen::showKeyLines() {
  if (automaticLine.empty()) return;
  automaticLine.clear();
  // All three rows are blanked first: the key lines may be shorter than the automatic ones, and a
  // step above lastStep writes nothing on row 22.
  for (int row = 21; row <= 23; ++row)
    writeAt(screen_, row, 1, std::string(ConsoleScreen::columns - 1, ' '));
  writeAt(screen_, 21, textColumn, lastLines_.instruction);
  writeEnterEscLines(lastLines_.lastStep);
  placeKeyWords(lastLines_);
}

void AdjustmentScreen::writeAutomaticLines() {
  constexpr std::size_t width = ConsoleScreen::columns - textColumn;
  // Cut and padded to a fixed width, so a short progress line covers all of a longer one before
  // it.
  std::string line = automaticLine.substr(0, width);
  line.resize(width, ' ');
  writeAt(screen_, 21, textColumn, line);
  writeAt(screen_, 22, textColumn, std::string(width, ' '));
  std::string esc = "Press     to end the automatic run";
  esc.resize(width, ' ');
  writeAt(screen_, 23, textColumn, esc);
  setColors(screen_, colors_.bright());
  writeAt(screen_, 23, keyWordColumn, "ESC");
  setColors(screen_, colors_.normal());
}

void AdjustmentScreen::placeKeyWords(const ScreenLines& lines) {
  // Runs after the sentences are written, since their blanks would overwrite the key words. The
  // step test below must agree with the one in writeEnterEscLines.
  setColors(screen_, colors_.bright());
  if (!lines.instruction.empty()) {
    putGlyph(screen_, 21, 16, leftArrowGlyph);
    putGlyph(screen_, 21, 21, rightArrowGlyph);
  }
  if (adjustmentStep <= lines.lastStep) {
    writeAt(screen_, 22, keyWordColumn, "ENTER");
    writeAt(screen_, 23, keyWordColumn, "ESC");
  } else {
    writeAt(screen_, 23, keyWordColumn, "ENTER");
    writeAt(screen_, 23, 25, "ESC");
  }
  setColors(screen_, colors_.normal());
}

void AdjustmentScreen::updateBar(std::int16_t value, std::int16_t maximum) {
  const std::int16_t end = barEndFor(value, maximum);
  // With a maximum of 100, going from 50 to 40 moves the end from 40 to 33, so columns 34 to 40
  // turn back to shade.
  if (end < barEnd) {
    setColors(screen_, colors_.normal());
    drawBarColumns(end + 1, barEnd, shadeGlyph);
  } else if (end > barEnd) {
    setColors(screen_, colors_.reverse());
    drawBarColumns(barEnd + 1, end, ' ');
    setColors(screen_, colors_.normal());
  }
  barEnd = end;
}

// Columns outside the track are never drawn, whatever `barEnd` was set to.
void AdjustmentScreen::drawBarColumns(int first, int last, std::uint8_t code) {
  first = std::max(first, trackFirstColumn);
  last = std::min(last, static_cast<int>(fullBarEnd));
  for (int c = first; c <= last; ++c) {
    putGlyph(screen_, trackRowTop, c, code);
    putGlyph(screen_, trackRowBottom, c, code);
  }
}

void AdjustmentScreen::clearValue() {
  // Value 0 gives the empty end for any maximum, so the one passed here has no effect.
  updateBar(0, fullBarEnd);
  screen_.moveCursor(18, 39);
  screen_.writeLine(std::string(percentageText(0, 1).size(), ' '));
}

void AdjustmentScreen::showPercentage(std::int16_t value, std::int16_t maximum) {
  screen_.moveCursor(18, 39);
  screen_.writeLine(percentageText(value, maximum));
}

// The products are formed in int, so values up to the int16 limit cannot wrap around.
std::int16_t barEndFor(std::int16_t value, std::int16_t maximum) {
  // The dropped fraction means the bar is full only once the value reaches the maximum: 99 of 100
  // gives 6930 / 100 = 69, plus 5 is 74. The clamp catches values outside the range.
  const int end = value * trackWidth / guardedMaximum(maximum) + AdjustmentScreen::emptyBarEnd;
  return static_cast<std::int16_t>(
      std::clamp<int>(end, AdjustmentScreen::emptyBarEnd, AdjustmentScreen::fullBarEnd));
}

std::string percentageText(std::int16_t value, std::int16_t maximum) {
  const int percent = value * 100 / guardedMaximum(maximum);
  // The constant width lets "9%  " erase all of "10% " when the value falls.
  std::string text = std::to_string(percent) + "%  ";
  text.resize(4);
  return text;
}

}  // namespace rv
