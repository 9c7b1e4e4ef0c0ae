#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"

namespace rv {

// What the adjustment screen shows for one procedure below its bar: the instruction line on row
// 21, with blanks where the arrow glyphs go, and the step after which the ENTER and ESC lines lead
// back to the main menu instead of to the next band. An empty instruction line (the squelch meter)
// also leaves the arrows out.
struct ScreenLines {
  std::string_view instruction;
  std::int16_t lastStep;
};

// The common screen of every value adjustment: the bar box with a two-row bar graph of the value
// on rows 13 and 14 (columns 6 to 75), the percentage box with the value as a percentage on row
// 18, and the instruction lines on rows 21 to 23 chosen by the procedure's lines and the step.
class AdjustmentScreen {
 public:
  static constexpr std::int16_t emptyBarEnd = 5;  // no column filled
  static constexpr std::int16_t fullBarEnd = 75;  // columns 6 to 75 filled

  // `colors` is read on every draw, so it follows the session's scheme.
  AdjustmentScreen(ConsoleScreen& screen, const ColorScheme& colors);

  // Draws frames, the procedure's `lines`, key words and an empty bar track for the current
  // `adjustmentStep` and `hidePercentBox`. Does not clear the screen or touch `barEnd`. Leaves
  // the normal pair current. A step above `lines.lastStep` shows the single line of the meter.
  void drawAdjustmentScreen(const ScreenLines& lines);
  // Moves the filled part of the bar to the column that stands for `value` of `maximum`, drawing
  // only the columns that change, and records it in `barEnd`. Leaves the normal pair current.
  void updateBar(std::int16_t value, std::int16_t maximum);
  // The technician took a band over from --auto: the last draw's instruction lines replace the
  // automatic line, whose run goes on with the next band. Leaves the normal pair current.
  void showKeyLines();
  // Writes the percentage text of `value` of `maximum` at row 18, column 39, current pair.
  void showPercentage(std::int16_t value, std::int16_t maximum);
  // Empties the bar and blanks the percentage: the screen shows no value until the next one is
  // known (a new band is being set up). Leaves the normal pair current.
  void clearValue();
  // Marks the bar as empty; draws nothing.
  void resetBar() { barEnd = emptyBarEnd; }

  // Band 1 to 4, microphone pass 1 or 2, or 5 for the squelch meter.
  std::int16_t adjustmentStep = 0;
  // The last column drawn as filled: 5 empty, 75 full.
  std::int16_t barEnd = emptyBarEnd;
  // Leaves the percentage box out of the next draw (the squelch meter).
  bool hidePercentBox = false;
  // Under --auto and --verify: what the program is doing ("SEARCHING band 7 of 20"), drawn on
  // row 21 in place of the instruction lines, whose keys do not apply then, with only ESC's
  // line below it. Empty: the procedure's lines.
  std::string automaticLine;

 private:
  void writeEnterEscLines(std::int16_t lastStep);
  void writeAutomaticLines();
  void placeKeyWords(const ScreenLines& lines);
  void drawBarColumns(int first, int last, std::uint8_t code);

  ConsoleScreen& screen_;
  const ColorScheme& colors_;
  ScreenLines lastLines_{};  // the procedure's lines of the last draw
};

// The end column for `value` of `maximum`: value * 70 / maximum + 5, kept within 5 to 75. A
// maximum below 1 counts as 1.
std::int16_t barEndFor(std::int16_t value, std::int16_t maximum);

// The four-character percentage text: value * 100 / maximum, fraction dropped, then "%  ", cut
// to four characters ("5%  ", "53% ", "100%"). A maximum below 1 counts as 1.
std::string percentageText(std::int16_t value, std::int16_t maximum);

}  // namespace rv
