/*
 * Pins down the screen model: 25 rows of 80 columns counted from 1, a cursor, and a current colour
 * pair that writes and clears use. Text that passes column 80 or ends a line moves to the next
 * row, and on row 24 this scrolls rows 1 to 24 while row 25 stays put. The remaining tests cover
 * clamped positions, the revision counter that tells when something changed, and the plain text
 * dump.
 */
#include "ui/ConsoleScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace rv {
namespace {

// Every row r of 1 to 25 starts with a marker text "r<r>" so moved rows can be recognised.
class ScrollTest : public ::testing::Test {
 protected:
  // Uses writeText and not writeLine, because ending a line on row 24 would already scroll the
  // markers.
  void SetUp() override {
    for (int r = 1; r <= ConsoleScreen::rows; ++r) {
      screen.moveCursor(r, 1);
      screen.writeText(marker(r));
    }
  }
  // Appending to a named string: g++ 12 at -O2 warns falsely (-Wrestrict) about
  // "literal" + std::string&&.
  static std::string marker(int row) {
    std::string text = "r";
    return text += std::to_string(row);
  }
  // Reads only as many characters as this row's own marker has. After a scroll row 9 holds "r10"
  // but start(9) gives "r1", so comparisons with a moved marker must use that marker's length.
  std::string start(int row) const {
    return screen.textAt(row, 1, static_cast<int>(marker(row).size()));
  }

  ConsoleScreen screen;
};

TEST_F(ScrollTest, EndingALineOnRow23MovesToRow24WithoutScrolling) {
  screen.moveCursor(23, 10);
  screen.writeLine("x");
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(start(1), "r1");
  EXPECT_EQ(start(24), "r24");
}

TEST_F(ScrollTest, EndingALineOnRow24ScrollsRows1To24AndLeavesRow25) {
  // Set after the markers were written in another pair, so the row that the scroll blanks can be
  // told from the rows that keep their colours.
  screen.setColors(14, 4);
  screen.moveCursor(24, 10);
  screen.writeLine("x");

  for (int r = 1; r <= 23; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(screen.textAt(r, 1, static_cast<int>(marker(r + 1).size())), marker(r + 1));
  }
  // The x was written on row 24 before the line ended, so the scroll carries it up to row 23.
  EXPECT_EQ(screen.textAt(23, 10, 1), "x");
  EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(screen.cell(24, c), (Cell{' ', 14, 4})) << c;
  EXPECT_EQ(start(25), "r25");
  // Row 25 keeps the text colour it was written in; the scroll neither moves nor recolours it.
  EXPECT_EQ(screen.cell(25, 1).text, 7);
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(ScrollTest, TextRunningPastColumn80OnRow24ScrollsBeforeItContinues) {
  screen.moveCursor(24, 78);
  // ABC fills columns 78 to 80 and is lifted to row 23 by the scroll; DE opens the emptied row 24,
  // which leaves the cursor in column 3.
  screen.writeText("ABCDE");
  EXPECT_EQ(screen.textAt(23, 78, 3), "ABC");
  EXPECT_EQ(screen.textAt(24, 1, 2), "DE");
  EXPECT_EQ(start(22), "r23");
  EXPECT_EQ(screen.textAt(23, 1, 3), "r24");
  EXPECT_EQ(start(25), "r25");
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 3);
}

TEST_F(ScrollTest, ALineEndedOnRow25StaysThereAndScrollsNothing) {
  screen.moveCursor(25, 70);
  // Row 25 has no row below it and lies outside the scrolled area, so ending a line there only
  // returns the cursor to column 1.
  screen.writeLine("end");
  EXPECT_EQ(start(1), "r1");
  EXPECT_EQ(start(24), "r24");
  EXPECT_EQ(screen.textAt(25, 70, 3), "end");
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ConsoleScreenTest, TextRunningPastColumn80ContinuesOnTheNextRow) {
  ConsoleScreen screen;
  screen.moveCursor(5, 75);
  // Columns 75 to 80 take six characters; the other four go to row 6 and leave the cursor in
  // column 5.
  screen.writeText("0123456789");
  EXPECT_EQ(screen.textAt(5, 75, 6), "012345");
  EXPECT_EQ(screen.textAt(6, 1, 4), "6789");
  EXPECT_EQ(screen.cursorRow(), 6);
  EXPECT_EQ(screen.cursorColumn(), 5);
}

TEST(ConsoleScreenTest, WritesUseTheCurrentPairAndTheCursorFollowsTheText) {
  ConsoleScreen screen;
  screen.setColors(15, 1);
  screen.moveCursor(10, 20);
  screen.writeText("AB");
  EXPECT_EQ(screen.cell(10, 20), (Cell{'A', 15, 1}));
  EXPECT_EQ(screen.cell(10, 21), (Cell{'B', 15, 1}));
  EXPECT_EQ(screen.cell(10, 22), Cell{});
  EXPECT_EQ(screen.cursorRow(), 10);
  EXPECT_EQ(screen.cursorColumn(), 22);

  screen.writeLine("C");
  EXPECT_EQ(screen.cursorRow(), 11);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ConsoleScreenTest, ClearBlanksEveryCellInTheCurrentPairAndHomesTheCursor) {
  ConsoleScreen screen;
  screen.moveCursor(25, 80);
  // Marks the very last cell, since a clear has to reach row 25 although scrolling does not.
  screen.writeText("Z");
  screen.moveCursor(12, 40);
  screen.setColors(7, 1);
  screen.clearScreen();
  for (int r = 1; r <= 25; ++r) {
    // ASSERT stops at the first wrong cell, where EXPECT could report 2000 of them.
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(screen.cell(r, c), (Cell{' ', 7, 1})) << r << "," << c;
  }
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ConsoleScreenTest, PositionsOutsideTheScreenAreBroughtToItsEdge) {
  ConsoleScreen screen;
  // Row and column are clamped separately: row 0 becomes 1 and column 81 becomes 80.
  screen.moveCursor(0, 81);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 80);
  screen.moveCursor(30, -4);
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cell(0, 0), Cell{});
  EXPECT_EQ(screen.cell(26, 81), Cell{});
}

TEST(ConsoleScreenTest, RevisionGrowsOnEveryChange) {
  ConsoleScreen screen;
  std::uint64_t last = screen.revision();
  // Moves `last` forward on each call, so every check covers just the changes since the check
  // before it.
  auto grew = [&] {
    const bool result = screen.revision() > last;
    last = screen.revision();
    return result;
  };
  screen.clearScreen();
  EXPECT_TRUE(grew());
  screen.setColors(3, 1);
  EXPECT_TRUE(grew());
  screen.moveCursor(4, 4);
  EXPECT_TRUE(grew());
  screen.showCursor(true);
  EXPECT_TRUE(grew());
  screen.writeText("a");
  EXPECT_TRUE(grew());
  screen.writeLine("b");
  EXPECT_TRUE(grew());
  (void)screen.rowText(4);
  // Reading the screen must not count as a change.
  EXPECT_FALSE(grew());
}

TEST(ConsoleScreenTest, DumpShowsRowsAsLinesWithTrailingBlanksRemoved) {
  ConsoleScreen screen;
  screen.moveCursor(2, 3);
  screen.writeText("\xDA\xC4\xBF \xB1 \x1B");
  // Row 1 is empty and gives the first line break, row 2 gives the drawn line, and rows 3 to 25
  // give 23 more. Code 0x1B is the left arrow glyph here, not an escape, so it is dumped as '<'.
  const std::string expected = "\n  +-+ : <\n" + std::string(23, '\n');
  EXPECT_EQ(screen.dump(), expected);
}

}  // namespace
}  // namespace rv
