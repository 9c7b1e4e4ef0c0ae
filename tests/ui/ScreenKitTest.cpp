/*
 * Tests the drawing helpers on a real ConsoleScreen, then the reader that echoes a typed line. The
 * drawing tests compare exact cells, often one column or row beyond the shape, to catch strokes
 * that stray outside it. The line tests queue keys on a scripted keyboard over a fake clock, call
 * readEchoedLine, and then check the returned text, the screen and the cursor. Their keyboard
 * throws when it is polled repeatedly without a wait, so a busy loop fails at once.
 */
#include "ui/ScreenKit.h"

#include <gtest/gtest.h>

#include "support/ScriptedKeyboard.h"

namespace rv {
namespace {

// The glyph codes on `row` from `first` to `last`, as a text.
std::string glyphs(const ConsoleScreen& screen, int row, int first, int last) {
  // Both end columns are included: 23 to 56 is 34 characters.
  return screen.textAt(row, first, last - first + 1);
}

std::string repeated(std::uint8_t code, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

// A one-row frame edge: a corner, `count` edge glyphs and the other corner. Built by appending,
// because g++ 12 at -O2 warns falsely (-Wrestrict) about "literal" + std::string&&.
std::string edge(char left, std::uint8_t code, int count, char right) {
  // For example, count 4 gives six characters, enough for a frame from column 30 to 35.
  std::string text(1, left);
  text += repeated(code, count);
  text += right;
  return text;
}

TEST(ScreenKitTest, ColourSchemesAndTheirPairs) {
  const ColorScheme colour = colorSchemeFor('C');
  const ColorScheme mono = colorSchemeFor('M');
  EXPECT_EQ(colour.normal(), (ColorPair{7, 1}));
  // Pairs are text colour, then background. The highlight has a colour of its own here; in
  // monochrome it is the same pair as bright.
  EXPECT_EQ(colour.highlightPair(), (ColorPair{3, 1}));
  EXPECT_EQ(colour.reverse(), (ColorPair{1, 7}));
  EXPECT_EQ(colour.bright(), (ColorPair{15, 1}));
  EXPECT_EQ(mono.normal(), (ColorPair{7, 0}));
  EXPECT_EQ(mono.highlightPair(), (ColorPair{15, 0}));
  EXPECT_EQ(mono.reverse(), (ColorPair{0, 7}));
  EXPECT_EQ(mono.bright(), (ColorPair{15, 0}));
  // The monitor letter is accepted in lower case too.
  EXPECT_EQ(colorSchemeFor('c').background, 1);
  EXPECT_EQ(colorSchemeFor('m').background, 0);
}

TEST(ScreenKitTest, BannerStandsOnRows2And3InTheCurrentPair) {
  ConsoleScreen screen;
  // drawBanner is given no scheme, so the pair must be set before the call.
  setColors(screen, ColorPair{7, 1});
  drawBanner(screen);
  EXPECT_EQ(modelLine(), "RV2150QZ(F3) VER 1.20");
  EXPECT_EQ(screen.textAt(2, 24, 27), " KELVANE ELECTRONICS CORP. ");
  // The line is 21 characters with a blank on each side, so its last character stands in column
  // 52.
  EXPECT_EQ(screen.textAt(3, 31, 23), " RV2150QZ(F3) VER 1.20 ");
  EXPECT_EQ(screen.cell(2, 25).background, 1);
  EXPECT_EQ(screen.cell(3, 52).background, 1);
}

TEST(ScreenKitTest, DoubleMenuFrameHasEdgesBetweenItsCornersAndSidesOnInnerRowsOnly) {
  ConsoleScreen screen;
  // The arguments are left, top, right and bottom. Columns 23 and 56 lie just outside, and 30 edge
  // glyphs fit between the corners at 24 and 55.
  drawFrame(screen, 24, 11, 55, 22, FrameStyle::doubleLine);
  EXPECT_EQ(glyphs(screen, 11, 23, 56), " \xC9" + repeated(205, 30) + "\xBB ");
  EXPECT_EQ(glyphs(screen, 22, 23, 56), " \xC8" + repeated(205, 30) + "\xBC ");
  for (int r = 12; r <= 21; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(glyphs(screen, r, 23, 56), " \xBA" + std::string(30, ' ') + "\xBA ");
  }
  EXPECT_EQ(screen.rowText(10), std::string(80, ' '));
  EXPECT_EQ(screen.rowText(23), std::string(80, ' '));
}

// With no column or row between the corners the loops for edges or sides must draw nothing, not
// run backwards or overwrite a corner.
TEST(ScreenKitTest, NarrowAndFlatFramesHaveNoEdgesOrSidesBetweenCorners) {
  ConsoleScreen screen;
  drawFrame(screen, 10, 2, 11, 5, FrameStyle::singleLine);  // right = left + 1
  EXPECT_EQ(glyphs(screen, 2, 9, 12), " \xDA\xBF ");
  EXPECT_EQ(glyphs(screen, 3, 9, 12), " \xB3\xB3 ");
  EXPECT_EQ(glyphs(screen, 5, 9, 12), " \xC0\xD9 ");

  drawFrame(screen, 30, 8, 35, 9, FrameStyle::singleLine);  // bottom = top + 1
  EXPECT_EQ(glyphs(screen, 8, 30, 35), edge('\xDA', 196, 4, '\xBF'));
  EXPECT_EQ(glyphs(screen, 9, 30, 35), edge('\xC0', 196, 4, '\xD9'));
  EXPECT_EQ(screen.rowText(7), std::string(80, ' '));
  EXPECT_EQ(screen.rowText(10), std::string(80, ' '));
}

TEST(ScreenKitTest, FramePiecesAreDrawnInOrderSoLaterPiecesWinWhereTheyMeet) {
  ConsoleScreen screen;
  drawFrame(screen, 5, 3, 5, 3, FrameStyle::singleLine);    // every corner on one cell
  EXPECT_EQ(screen.cell(3, 5).code, 217);                   // bottom-right is the last corner
  drawFrame(screen, 10, 6, 14, 6, FrameStyle::doubleLine);  // top and bottom on one row
  // The bottom row is drawn after the top, so its corners are the ones left showing.
  EXPECT_EQ(glyphs(screen, 6, 10, 14), edge('\xC8', 205, 3, '\xBC'));
  // The last piece is the right side of the last inner row; its line ends there.
  drawFrame(screen, 40, 12, 60, 15, FrameStyle::singleLine);
  EXPECT_EQ(screen.cursorRow(), 15);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenKitTest, FrameLeavesItsInsideAlone) {
  ConsoleScreen screen;
  screen.moveCursor(13, 6);
  screen.writeText("inside");
  // Row 13, column 6 lies within the frame, so a frame that blanked its interior would wipe this
  // text.
  drawFrame(screen, 3, 11, 78, 16, FrameStyle::singleLine);
  EXPECT_EQ(screen.textAt(13, 6, 6), "inside");
}

TEST(ScreenKitTest, HeadingIsHighlightedOnRow6AndTheNormalPairReturns) {
  ConsoleScreen screen;
  const ColorScheme scheme = colorSchemeFor('C');
  setColors(screen, scheme.normal());
  // The scheme is passed because the helper needs both the highlight pair and the normal pair it
  // must restore.
  showHeading(screen, scheme, 30, "SQUELCH SENSITIVITY");
  EXPECT_EQ(screen.textAt(6, 30, 19), "SQUELCH SENSITIVITY");
  EXPECT_EQ(screen.cell(6, 30), (Cell{'S', 3, 1}));
  // The 19 letters run from column 30 to 48, so this is the last of them.
  EXPECT_EQ(screen.cell(6, 48), (Cell{'Y', 3, 1}));
  EXPECT_EQ(screen.currentText(), 7);
  EXPECT_EQ(screen.currentBackground(), 1);
}

TEST(ScreenKitTest, PromptLettersFillTheirBlanksInTheAccentPair) {
  ConsoleScreen screen;
  setColors(screen, greyOnBlack);
  // The prompt leaves blanks for its letters: the opening bracket falls in column 40, so C goes in
  // 41, and M takes the last of the four blanks, column 52, just before its colon.
  writeAt(screen, 10, 10, "Color or Monochrome monitor ? ( : Color    : Monochrome) :   ");
  // The first pair colours the letters, the second is left current afterwards.
  placeLetters(screen, whiteOnBlack, greyOnBlack, {{10, 41, "C"}, {10, 52, "M"}});
  EXPECT_EQ(screen.textAt(10, 40, 30), "(C: Color   M: Monochrome) :  ");
  EXPECT_EQ(screen.cell(10, 41), (Cell{'C', 15, 0}));
  EXPECT_EQ(screen.cell(10, 52), (Cell{'M', 15, 0}));
  EXPECT_EQ(screen.cell(10, 42), (Cell{':', 7, 0}));
  EXPECT_EQ(screen.currentText(), 7);
}

// Counts polls and fails fast when a reader polls again and again without waiting. Notes whether
// the watched screen showed its cursor while keys were read.
class CountingKeyboard : public test::ScriptedKeyboard {
 public:
  using ScriptedKeyboard::ScriptedKeyboard;
  std::string pollKey() override {
    // Looks before the key is taken, so it records the cursor as it stood while the reader was
    // asking.
    if (watched != nullptr && watched->cursorVisible()) cursorShownWhileWaiting = true;
    ++polls;
    // Two polls in a row without a key or a wait are allowed; the third throws. The base class
    // gives up only after 100000 polls of an empty script.
    if (++pollsSinceWait > 2) throw std::runtime_error("polled without waiting");
    std::string key = ScriptedKeyboard::pollKey();
    // A key taken starts the count again, so keys that are ready may be read back to back without
    // waiting.
    if (!key.empty()) pollsSinceWait = 0;
    return key;
  }
  void waitForKey() override {
    pollsSinceWait = 0;
    ScriptedKeyboard::waitForKey();
  }
  int polls = 0;
  int pollsSinceWait = 0;
  // Not owned; while it is null, the cursor is not checked.
  const ConsoleScreen* watched = nullptr;
  bool cursorShownWhileWaiting = false;
};

class EchoedLineTest : public ::testing::Test {
 protected:
  // The prompt fills columns 1 to 8 of row 19, so typed text begins in column 9.
  EchoedLineTest() {
    screen.moveCursor(19, 1);
    screen.writeText("(RETURN)");
  }
  test::FakeClock clock;
  CountingKeyboard keyboard{clock};
  ConsoleScreen screen;
};

TEST_F(EchoedLineTest, EchoesTypedTextAndStopsAfterItOnEnter) {
  // The backspace removes b, and the up arrow and ESC are ignored, which leaves "ac x" in columns
  // 9 to 12 and the cursor in column 13.
  keyboard.type("ab").press("\b").press(keys::up).press(keys::escape).type("c x");
  keyboard.press(keys::enter).type("z");
  EXPECT_EQ(readEchoedLine(screen, keyboard), "ac x");
  EXPECT_EQ(screen.textAt(19, 1, 14), "(RETURN)ac x  ");
  EXPECT_EQ(screen.cursorRow(), 19);
  EXPECT_EQ(screen.cursorColumn(), 13);
  EXPECT_FALSE(keyboard.finished()) << "keys after ENTER belong to the next reader";
}

TEST_F(EchoedLineTest, BackspaceErasesOnlyWhatWasTyped) {
  // Both backspace codes erase. Four erasures meet two letters, so the last two find nothing and
  // must not eat into the prompt.
  keyboard.type("ok").press("\x7f").press("\b").press("\b").press("\x7f").press(keys::enter);
  EXPECT_EQ(readEchoedLine(screen, keyboard), "");
  EXPECT_EQ(screen.textAt(19, 1, 10), "(RETURN)  ");
  EXPECT_EQ(screen.cursorColumn(), 9);
}

TEST_F(EchoedLineTest, BackspaceFollowsTextThatWrappedOntoTheNextRow) {
  screen.moveCursor(19, 79);
  // The a and b take columns 79 and 80 and c lands on row 20. Two backspaces go back over the row
  // break, then Z fills column 80 and the cursor moves on to row 20, column 1.
  keyboard.type("abc").press("\b").press("\b").type("Z").press(keys::enter);
  EXPECT_EQ(readEchoedLine(screen, keyboard), "aZ");
  EXPECT_EQ(screen.textAt(19, 79, 2), "aZ");
  EXPECT_EQ(screen.textAt(20, 1, 1), " ");
  EXPECT_EQ(screen.cursorRow(), 20);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(EchoedLineTest, EchoOnTheLastRowStopsBeforeItWouldScrollAndShowsTheCursor) {
  screen.moveCursor(23, 1);
  screen.writeText("above");
  screen.moveCursor(24, 77);
  keyboard.watched = &screen;
  // Only columns 77 to 79 are usable, since filling column 80 would move the cursor on and scroll.
  // So d, e and f are dropped from the echo and the result alike; the backspace removes c and x
  // takes its place.
  keyboard.type("abcdef").press("\b").type("x").press(keys::enter);
  EXPECT_EQ(readEchoedLine(screen, keyboard), "abx");
  EXPECT_EQ(screen.textAt(23, 1, 5), "above") << "nothing scrolled";
  EXPECT_EQ(screen.textAt(24, 77, 4), "abx ");
  // The reader shows the cursor while it waits and must put back the state it found.
  EXPECT_FALSE(screen.cursorVisible()) << "hidden again, as it was before the line";
  EXPECT_TRUE(keyboard.cursorShownWhileWaiting);
}

TEST_F(EchoedLineTest, WaitsIdlyForKeysThatComeLater) {
  // The keys are due at 5 and 9 seconds; only waitForKey moves the fake clock to them.
  keyboard.press("y", Instant{std::chrono::seconds(5)})
      .press(keys::enter, Instant{std::chrono::seconds(9)});
  EXPECT_EQ(readEchoedLine(screen, keyboard), "y");
  EXPECT_EQ(clock.now(), Instant{std::chrono::seconds(9)});
  // One empty poll and one successful poll for each of the two keys makes four.
  EXPECT_LE(keyboard.polls, 4);
}

}  // namespace
}  // namespace rv
