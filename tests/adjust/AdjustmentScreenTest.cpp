/*
 * Tests the drawing of the adjustment screen cell by cell: a framed bar on rows 13 and 14, an
 * optional percentage box, and instruction lines that depend on the item and the step. The fixture
 * draws onto an in-memory screen, and its helpers compare text, colour pairs and bar cells. The
 * bar's last filled column is kept in barEnd, and updateBar repaints just the columns between it
 * and the new end. So the track is drawn first, and barEnd has to match what the screen shows
 * before an update.
 */
#include "adjust/AdjustmentScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "adjust/BandAlignments.h"
#include "adjust/MicSensitivity.h"
#include "adjust/Squelch.h"
#include "ui/ScreenKit.h"

namespace rv {
namespace {

// A plain char may be signed, which would make this negative, so it is cast to an unsigned byte
// where it meets a cell's code.
constexpr char shade = '\xB1';

// The colour scheme makes the normal (7 on 1), bright (15 on 1) and reverse (1 on 7) pairs all
// different, so a cell in the wrong pair shows.
class AdjustmentScreenTest : public ::testing::Test {
 protected:
  AdjustmentScreenTest() {
    setColors(screen, colors.normal());
    screen.clearScreen();
  }

  // The step and the hidden box are read from the object and not passed to drawAdjustmentScreen,
  // so they are set before the call.
  void draw(const ScreenLines& lines, int step, bool hideBox = false) {
    adjustment.adjustmentStep = static_cast<std::int16_t>(step);
    adjustment.hidePercentBox = hideBox;
    adjustment.drawAdjustmentScreen(lines);
  }

  // Text of `row` from column 10 up to its last non-blank character.
  std::string lineAt(int row) const {
    // 71 columns reach from column 10 to the right edge at 80. On a blank row the search gives
    // npos, and npos + 1 wraps to 0, so the whole text is erased and the result is empty.
    std::string text = screen.textAt(row, 10, 71);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  ::testing::AssertionResult pairIs(int row, int first, int length, ColorPair pair) const {
    for (int c = first; c < first + length; ++c) {
      const Cell& cell = screen.cell(row, c);
      if (cell.text != pair.text || cell.background != pair.background) {
        return ::testing::AssertionFailure() << "row " << row << " column " << c << " is "
                                             << int(cell.text) << " on " << int(cell.background);
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The bar is filled (reverse blanks) from column 6 to `end` on both rows, shaded after it.
  ::testing::AssertionResult barShows(int end) const {
    for (int row : {13, 14}) {
      for (int c = 6; c <= 75; ++c) {
        const Cell& cell = screen.cell(row, c);
        // The track has 70 columns, 6 to 75, so an end of 5 means empty and 75 means full. Filled
        // cells are blanks with the colours swapped, which is why the colours are compared along
        // with the code.
        const Cell expected = c <= end ? Cell{' ', 1, 7} : Cell{std::uint8_t(shade), 7, 1};
        if (!(cell == expected)) {
          return ::testing::AssertionFailure() << "row " << row << " column " << c << " wrong";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  ConsoleScreen screen;
  ColorScheme colors = colorSchemeFor('C');
  // Members are built in the order they are declared, so the screen and the colours have to stand
  // above the object constructed from them.
  AdjustmentScreen adjustment{screen, colors};
  const ScreenLines power = screenLinesOf(transmitPower);
};

TEST_F(AdjustmentScreenTest, MicrophoneFirstPassScreen) {
  draw(micLines, 1);
  const std::string expected =
      "  +--------------------------------------------------------------------------+\n"
      "  |                                                                          |\n"
      "  |  ::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::  |\n"
      "  |  ::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::  |\n"
      "  |                                                                          |\n"
      "  +--------------------------------------------------------------------------+\n"
      "                                 +-----------+\n"
      "                                 |           |\n"
      "                                 +-----------+\n"
      "\n"
      "         Press < or > key to decrease or increase the MIC. sensitivity\n"
      "         Press ENTER to save current setting and go to the next band\n"
      "         Press ESC to go to the next band without saving current setting\n";
  const std::string dump = screen.dump();
  // The first plus sign is the frame's corner in column 3, so going back 2 characters reaches the
  // start of its row. Ten line ends before it mean that rows 1 to 10 are empty and the frame
  // starts on row 11.
  EXPECT_EQ(dump.substr(dump.find('+') - 2, expected.size()), expected);
  EXPECT_EQ(dump.substr(0, dump.find('+') - 2), std::string(10, '\n'));

  // The dump shows the arrows as < and >, so their real codes 27 and 26 are checked in the cells.
  // "Press " fills columns 10 to 15, which puts the first arrow in column 16 and, after " or ",
  // the second in 21.
  EXPECT_EQ(screen.cell(21, 16), (Cell{27, 15, 1}));
  EXPECT_EQ(screen.cell(21, 21), (Cell{26, 15, 1}));
  EXPECT_TRUE(pairIs(22, 16, 5, colors.bright()));
  EXPECT_TRUE(pairIs(23, 16, 3, colors.bright()));
  EXPECT_TRUE(pairIs(22, 10, 6, colors.normal()));
  EXPECT_TRUE(pairIs(22, 21, 10, colors.normal()));
  EXPECT_TRUE(pairIs(23, 19, 10, colors.normal()));
  EXPECT_TRUE(pairIs(11, 3, 76, colors.normal()));
  EXPECT_TRUE(barShows(5));
  EXPECT_EQ(screen.currentText(), 7);
  EXPECT_EQ(screen.currentBackground(), 1);
}

TEST_F(AdjustmentScreenTest, LastStepLeadsBackToTheMainMenu) {
  const struct {
    ScreenLines lines;
    int step;
    const char* instruction;
  } cases[] = {
      {micLines, 2, "Press \x1B or \x1A key to decrease or increase the MIC. sensitivity"},
      {power, 3, "Press \x1B or \x1A key to decrease or increase the output power"},
      {screenLinesOf(ltrDeviation), 2,
       "Press \x1B or \x1A key to decrease or increase the LTR deviation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instruction);
    screen.clearScreen();
    draw(c.lines, c.step);
    EXPECT_EQ(lineAt(21), c.instruction);
    EXPECT_EQ(lineAt(22), "Press ENTER to save current setting and go back to main menu");
    EXPECT_EQ(lineAt(23), "Press ESC to go back to main menu without saving current setting");
    EXPECT_TRUE(pairIs(22, 16, 5, colors.bright()));
    EXPECT_TRUE(pairIs(23, 16, 3, colors.bright()));
  }
}

TEST_F(AdjustmentScreenTest, TransmitPowerSecondBandStillLeadsToTheNextBand) {
  draw(power, 2);
  EXPECT_EQ(lineAt(22), "Press ENTER to save current setting and go to the next band");
}

TEST_F(AdjustmentScreenTest, SquelchMeterHasNoPercentageBoxNoArrowsAndOneLine) {
  writeAt(screen, 18, 8, "Apply an 465.0250 MHz signal with no modulation from the");
  writeAt(screen, 22, 1, "row 22 before");
  draw(meterLines, 5, true);

  // With the box hidden, the drawing leaves rows 18 and 22 alone, so text that a caller put there
  // beforehand survives.
  EXPECT_EQ(screen.textAt(18, 8, 56), "Apply an 465.0250 MHz signal with no modulation from the");
  EXPECT_EQ(screen.rowText(17), std::string(80, ' '));
  EXPECT_EQ(screen.rowText(19), std::string(80, ' '));
  EXPECT_EQ(screen.rowText(21), std::string(80, ' '));
  EXPECT_EQ(screen.rowText(22).substr(0, 14), "row 22 before ");
  EXPECT_EQ(lineAt(23), "Press ENTER or ESC to go to back to main menu");
  EXPECT_TRUE(pairIs(23, 16, 5, colors.bright()));
  EXPECT_TRUE(pairIs(23, 25, 3, colors.bright()));
  EXPECT_TRUE(pairIs(23, 21, 4, colors.normal()));
  EXPECT_TRUE(barShows(5));
}

TEST_F(AdjustmentScreenTest, RedrawForTheNextStepLeavesNothingOfTheLastOne) {
  draw(micLines, 1);
  draw(micLines, 2);
  const std::string redrawn = screen.dump();
  screen.clearScreen();
  draw(micLines, 2);
  EXPECT_EQ(redrawn, screen.dump());
}

TEST_F(AdjustmentScreenTest, DrawingLeavesTheBarEndAlone) {
  adjustment.barEnd = 40;
  draw(screenLinesOf(modulationLevel), 1);
  EXPECT_EQ(adjustment.barEnd, 40);
}

TEST(BarEndTest, EndColumnForValueAndMaximum) {
  // The column is value * 70 / maximum + 5 in whole numbers, held between 5 and 75: 8 of 15 gives
  // 37 + 5 = 42, and -3 of 15 gives -9, raised to 5. The product for 32767 does not fit in 16
  // bits, so it needs a wider type. A maximum of 0 must not be divided by: there a value of 0
  // gives an empty bar and 1 a full one.
  const struct {
    std::int16_t value;
    std::int16_t maximum;
    std::int16_t end;
  } cases[] = {
      {0, 127, 5}, {127, 127, 75}, {128, 127, 75}, {200, 137, 75}, {137, 137, 75},
      {8, 15, 42}, {64, 127, 40},  {65, 127, 40},  {1, 127, 5},    {2, 127, 6},
      {3, 6, 40},  {-3, 15, 5},    {32767, 1, 75}, {0, 0, 5},      {1, 0, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(barEndFor(c.value, c.maximum), c.end) << c.value << " of " << c.maximum;
  }
}

TEST(PercentageTest, TextForValueAndMaximum) {
  // The percentage is cut down to a whole number (1 of 6 is 16.7, shown as 16) and, unlike the
  // bar, is not held at 100. The text is padded with blanks or cut to four characters: 32767 of 1
  // would be 3276700%, of which 3276 is left. A maximum of 0 counts as 1.
  const struct {
    std::int16_t value;
    std::int16_t maximum;
    const char* text;
  } cases[] = {
      {0, 127, "0%  "},
      {5, 100, "5%  "},
      {53, 100, "53% "},
      {100, 100, "100%"},
      {8, 15, "53% "},
      {127, 127, "100%"},
      {200, 137, "145%"},
      {32767, 1, "3276"},
      {-5, 100, "-5% "},
      {3, 0, "300%"},
      // the tone deviation steps 0 to 6
      {0, 6, "0%  "},
      {1, 6, "16% "},
      {2, 6, "33% "},
      {3, 6, "50% "},
      {4, 6, "66% "},
      {5, 6, "83% "},
      {6, 6, "100%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentageText(c.value, c.maximum), c.text) << c.value << " of " << c.maximum;
  }
}

TEST_F(AdjustmentScreenTest, PercentageOverwritesALongerEarlierTextInsideTheBox) {
  draw(power, 1);
  adjustment.showPercentage(127, 127);
  EXPECT_EQ(screen.textAt(18, 34, 13), "\xB3    100%   \xB3");
  // The two padding blanks after 6% are what wipes the last two characters of 100%.
  adjustment.showPercentage(8, 127);
  EXPECT_EQ(screen.textAt(18, 34, 13), "\xB3    6%     \xB3");
  EXPECT_TRUE(pairIs(18, 39, 4, colors.normal()));
}

TEST_F(AdjustmentScreenTest, BarGrowsAndShrinksToTheValue) {
  draw(power, 1);
  const struct {
    std::int16_t value;
    std::int16_t maximum;
    int end;
  } steps[] = {
      {127, 127, 75}, {0, 127, 5}, {8, 15, 42}, {200, 137, 75}, {137, 137, 75}, {1, 15, 9},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.value);
    adjustment.updateBar(s.value, s.maximum);
    EXPECT_EQ(adjustment.barEnd, s.end);
    EXPECT_TRUE(barShows(s.end));
    EXPECT_EQ(screen.currentText(), 7);
    EXPECT_EQ(screen.currentBackground(), 1);
  }
}

TEST_F(AdjustmentScreenTest, SameEndColumnDrawsNothing) {
  draw(power, 1);
  // 64 * 70 / 127 and 65 * 70 / 127 both come to 35, so the second call finds barEnd already at
  // 40.
  adjustment.updateBar(64, 127);
  const std::uint64_t before = screen.revision();
  adjustment.updateBar(65, 127);
  EXPECT_EQ(screen.revision(), before);
  EXPECT_EQ(adjustment.barEnd, 40);
}

TEST_F(AdjustmentScreenTest, OnlyTheColumnsThatChangeAreRewritten) {
  draw(power, 1);
  adjustment.updateBar(50, 70);  // end 55
  writeAt(screen, 13, 8, "X");   // inside the part that stays filled
  writeAt(screen, 14, 60, "Y");  // beyond the new end after shrinking
  writeAt(screen, 13, 75, "Z");
  adjustment.updateBar(5, 70);  // end 10: columns 11 to 55 freed
  EXPECT_EQ(screen.textAt(13, 8, 1), "X");
  EXPECT_EQ(screen.textAt(14, 60, 1), "Y");
  EXPECT_EQ(screen.textAt(13, 75, 1), "Z");
  EXPECT_EQ(screen.textAt(13, 10, 2), " \xB1");
  EXPECT_EQ(screen.textAt(14, 11, 45), std::string(45, shade));

  adjustment.updateBar(59, 70);  // end 64: grows over 11 to 64 only
  EXPECT_EQ(screen.textAt(14, 60, 1), " ");
  EXPECT_EQ(screen.cell(14, 60), (Cell{' ', 1, 7}));
  EXPECT_EQ(screen.textAt(13, 8, 1), "X");
  EXPECT_EQ(screen.textAt(13, 75, 1), "Z");
  EXPECT_EQ(screen.cell(13, 65).code, std::uint8_t(shade));
}

TEST_F(AdjustmentScreenTest, AStrayBarEndNeverDrawsOutsideTheTrack) {
  draw(power, 1);
  // Column 100 lies beyond the track, so the shrinking has to stop at 75; otherwise it would
  // overwrite the margin in 76 and 77 and the frame in 78. With -20 the growing has to start at 6
  // in the same way.
  adjustment.barEnd = 100;
  adjustment.updateBar(0, 127);
  EXPECT_EQ(screen.cell(13, 78).code, 179);
  EXPECT_EQ(screen.cell(13, 76).code, ' ');
  adjustment.barEnd = -20;
  adjustment.updateBar(127, 127);
  EXPECT_EQ(screen.cell(13, 3).code, 179);
  EXPECT_EQ(screen.cell(13, 5).code, ' ');
  EXPECT_TRUE(barShows(75));
}

TEST_F(AdjustmentScreenTest, ResetBarEmptiesTheEndWithoutDrawing) {
  draw(power, 1);
  adjustment.updateBar(127, 127);
  const std::uint64_t before = screen.revision();
  // The full bar stays visible after this, so the track has to be redrawn before the next update,
  // which would take those columns as empty already.
  adjustment.resetBar();
  EXPECT_EQ(adjustment.barEnd, 5);
  EXPECT_EQ(screen.revision(), before);
}

}  // namespace
}  // namespace rv
