/*
 * Runs the main menu against a simulated radio with scripted keys and checks the drawing, the
 * movement of the bar and the exact requests sent around an item. The real procedures are swapped
 * for a recorder that notes the screen and the request count at the moment it is called, then
 * returns without using the line, so the traffic seen comes from the menu itself. Screens are
 * judged from the copies the keyboard keeps as it hands out a key, because leaving the menu clears
 * the display. A script therefore has to end with ESC, and its last copy shows the menu just
 * before the exit.
 */
#include "app/MainMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppBench.h"
#include "ui/Keyboard.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

// The menu on a connected simulated radio, with an item table whose procedures record what the
// screen and the line looked like when they were called.
struct MenuBench : AppBench {
  // What the recorder saw on entry. These are copies, since the menu clears and redraws the same
  // screen once the procedure returns.
  struct Call {
    int item;
    std::string row2, row3, row6;
    Cell headingStart;
    Cell row1Cell;
    std::size_t requestsBefore;
    std::int16_t barEnd;
  };

  // The port has to be filled before the menu runs, because even a lone ESC sends requests. The
  // table starts as the real one, so headings and texts stay genuine and the procedures alone are
  // replaced.
  explicit MenuBench(char monitor = 'C') {
    session.colors = colorSchemeFor(monitor);
    session.menuSelection = 1;
    port.fill(std::make_unique<SimulatedPort>(radio, clock));
    active = this;
    table = menuItems();
    for (MenuItem& item : table) item.procedure = &recordCall;
  }
  // The pointer is shared by all benches, so one bench at a time may exist; the tests that loop
  // build a new one in each pass, after the last has gone.
  ~MenuBench() { active = nullptr; }

  // A static function with no bench argument, so it finds its bench through `active`. Selections
  // count from 1 and the table from 0, hence the subtraction.
  static void recordCall(Session& s, FileSource&) {
    MenuBench& b = *active;
    const MenuItem& item = b.table[s.menuSelection - 1];
    b.calls.push_back({s.menuSelection, s.screen.rowText(2), s.screen.rowText(3),
                       s.screen.rowText(6), s.screen.cell(6, item.headingColumn),
                       s.screen.cell(1, 1), b.radio.requests().size(), s.adjustment.barEnd});
  }

  void run() {
    MainMenu menu(session, files, table);
    menu.run();
  }

  static inline MenuBench* active = nullptr;
  MenuTable table{};
  std::vector<Call> calls;
};

// Which item stands reversed on `screen`, or 0 for none and -1 for more than one.
int markedItemOn(const ConsoleScreen& screen, ColorPair reverse) {
  // Item 1 stands on row 13 and item 8 on row 20, in columns 27 to 53. All 27 cells must be
  // reversed for an item to count. Once two are found the result is -1 and stays so, since a
  // further one no longer finds 0.
  int marked = 0;
  for (int item = 1; item <= 8; ++item) {
    bool reversed = true;
    for (int c = 27; c <= 53; ++c) {
      const Cell& cell = screen.cell(12 + item, c);
      reversed = reversed && cell.text == reverse.text && cell.background == reverse.background;
    }
    if (reversed) marked = marked == 0 ? item : -1;
  }
  return marked;
}

TEST(MainMenu, DrawsTheItemsInADoubleFrameWithTheFirstMarked) {
  MenuBench b;
  MainMenu menu(b.session, b.files, b.table);
  menu.drawMenu();
  EXPECT_EQ(b.screen.textAt(2, 25, 25), "KELVANE ELECTRONICS CORP.");
  EXPECT_EQ(b.screen.textAt(3, 32, 21), "RV2150QZ(F3) VER 1.20");
  EXPECT_EQ(b.screen.textAt(8, 25, 32), "ADJUSTMENT MENU FOR THE RV2150QZ");
  EXPECT_EQ(b.screen.textAt(23, 31, 17), "PRESS ESC TO EXIT");
  EXPECT_EQ(b.screen.rowText(24), std::string(80, ' '));
  EXPECT_EQ(b.screen.cell(11, 24).code, 201);
  EXPECT_EQ(b.screen.cell(22, 55).code, 188);
  EXPECT_EQ(b.screen.cell(13, 24).code, 186);
  EXPECT_EQ(b.screen.textAt(13, 27, 27), "  RESTORE DEFAULT SETTING  ");
  EXPECT_EQ(b.screen.textAt(16, 27, 27), "  TX LIMITING              ");
  EXPECT_EQ(b.screen.textAt(20, 27, 27), "  SQUELCH                  ");
  EXPECT_EQ(markedItemOn(b.screen, b.session.colors.reverse()), 1);
  // The cell holds code, text colour and background: the marked item has 1 on 7, its neighbour the
  // normal 7 on 1.
  EXPECT_EQ(b.screen.cell(13, 27), (Cell{' ', 1, 7}));
  EXPECT_EQ(b.screen.cell(14, 27), (Cell{' ', 7, 1}));
  EXPECT_EQ(b.screen.currentBackground(), 1) << "back in the normal pair";
}

TEST(MainMenu, UpAndDownMoveTheBarAndWrapAround) {
  const std::string u = keys::up, d = keys::down;
  struct Case {
    std::vector<std::string> keys;
    int marked;
  } cases[] = {
      {{u}, 8},
      {{d}, 2},
      {{u, d}, 1},
      {{u, u}, 7},
      {{d, d, d, d, d, d, d}, 8},
      {{d, d, d, d, d, d, d, d}, 1},
  };
  for (const Case& c : cases) {
    MenuBench b('M');
    for (const std::string& key : c.keys) b.keyboard.press(key);
    b.keyboard.press(keys::escape);
    b.run();
    // The copy taken as ESC was read, which is after the last arrow key was handled.
    const ConsoleScreen& beforeEsc = b.keyboard.seen.back().screen;
    EXPECT_EQ(markedItemOn(beforeEsc, b.session.colors.reverse()), c.marked);
    // The item left behind is back in the normal pair with its text intact.
    EXPECT_EQ(beforeEsc.textAt(13, 27, 27), "  RESTORE DEFAULT SETTING  ");
  }
}

TEST(MainMenu, OtherKeysLeaveTheScreenAsItWas) {
  MenuBench b;
  b.keyboard.press(keys::down);
  // The string starting with a NUL needs its length given, or it would end up empty.
  for (const std::string& key :
       {keys::left, keys::right, std::string("a"), std::string("Z"), std::string("5"),
        std::string(" "), std::string("\0;", 2), std::string("\n"), std::string("\t")})
    b.keyboard.press(key);
  b.keyboard.press(keys::escape);
  b.run();
  ASSERT_GE(b.keyboard.seen.size(), 3u);
  // Entry 0 was taken as Down was read, before it acted; entry 1 is the first to show its effect
  // and serves as the reference for the later ones.
  const ConsoleScreen& afterDown = b.keyboard.seen[1].screen;
  for (std::size_t i = 2; i < b.keyboard.seen.size(); ++i) {
    for (int r = 1; r <= 25; ++r)
      EXPECT_EQ(b.keyboard.seen[i].screen.rowText(r), afterDown.rowText(r));
    EXPECT_EQ(markedItemOn(b.keyboard.seen[i].screen, b.session.colors.reverse()), 2);
  }
  EXPECT_EQ(b.calls.size(), 0u);
}

TEST(MainMenu, EscSendsTheTestResetAndNothingElse) {
  MenuBench b;
  b.keyboard.press(keys::down).press(keys::escape);
  b.run();
  EXPECT_THAT(b.traffic(), ElementsAre("31 01", "61 03F0"));
  // Selection 0 belongs to no item and is what the menu leaves behind on exit.
  EXPECT_EQ(b.session.menuSelection, 0);
  EXPECT_EQ(b.screen.rowText(2), std::string(80, ' ')) << "no banner is drawn on the way out";
  EXPECT_EQ(b.screen.rowText(6), std::string(80, ' '));
  EXPECT_TRUE(b.calls.empty());
}

TEST(MainMenu, EnterRunsTheItemBetweenResetAndIdleAndComesBackMarked) {
  for (int item = 1; item <= 8; ++item) {
    MenuBench b;
    for (int i = 1; i < item; ++i) b.keyboard.press(keys::down);
    b.session.adjustment.barEnd = 40;
    b.keyboard.press(keys::enter).press(keys::escape);
    b.run();

    ASSERT_EQ(b.calls.size(), 1u);
    const MenuBench::Call& call = b.calls[0];
    const MenuItem& entry = b.table[item - 1];
    EXPECT_EQ(call.item, item);
    EXPECT_EQ(call.row2.substr(24, 25), "KELVANE ELECTRONICS CORP.");
    EXPECT_EQ(call.row3.substr(31, 21), "RV2150QZ(F3) VER 1.20");
    EXPECT_EQ(call.row6.substr(entry.headingColumn - 1, entry.heading.size()), entry.heading);
    // Columns count from 1 and string positions from 0, so a heading at column 30 would start at
    // position 29. Nothing else may stand on the row before it.
    EXPECT_EQ(call.row6.find_first_not_of(' '), std::size_t(entry.headingColumn - 1));
    EXPECT_EQ(call.headingStart.text, 3) << "heading in the highlight pair";
    EXPECT_EQ(call.row1Cell, (Cell{' ', 7, 1})) << "cleared in the normal pair";
    EXPECT_EQ(call.requestsBefore, 2u) << "the test reset comes right before the procedure";

    std::vector<std::string> expected = {"31 01", "61 03F0"};
    // Item 8 gets a second reset after its procedure. The recorder sends nothing, so the extra
    // pair must come from the menu.
    if (item == 8) expected.insert(expected.end(), {"31 01", "61 03F0"});
    // The way back to idle: transmitter off, then mode byte 0014 is read and written back as 22.
    expected.insert(expected.end(), {"51 01", "22 0014", "21 001422"});
    expected.insert(expected.end(), {"31 01", "61 03F0"});  // the ESC that follows
    EXPECT_THAT(b.traffic(), ::testing::ElementsAreArray(expected)) << "item " << item;

    const ConsoleScreen& backOnMenu = b.keyboard.seen.back().screen;
    EXPECT_EQ(markedItemOn(backOnMenu, b.session.colors.reverse()), item);
    EXPECT_EQ(backOnMenu.textAt(8, 25, 32), "ADJUSTMENT MENU FOR THE RV2150QZ");
    EXPECT_EQ(backOnMenu.rowText(6), std::string(80, ' ')) << "cleared before the menu";
  }
}

TEST(MainMenu, EachRunStartsFromAnEmptyBar) {
  MenuBench b;
  // A leftover 40 stands for the bar of an earlier run; the menu has to clear it between the ENTER
  // and the call.
  b.session.adjustment.barEnd = 40;
  b.keyboard.press(keys::enter).press(keys::escape);
  b.run();
  ASSERT_EQ(b.calls.size(), 1u);
  EXPECT_EQ(b.calls[0].barEnd, AdjustmentScreen::emptyBarEnd) << "as the procedure starts";
}

TEST(MainMenu, AnItemWithoutAProcedureReturnsAtOnce) {
  MenuBench b;
  b.table[2].procedure = nullptr;
  b.keyboard.press(keys::down).press(keys::down).press(keys::enter).press(keys::escape);
  b.run();
  // The same seven requests as for an ordinary item: two for the reset, three for idle, two for
  // the ESC.
  EXPECT_THAT(b.traffic(),
              ElementsAre("31 01", "61 03F0", "51 01", "22 0014", "21 001422", "31 01", "61 03F0"));
  EXPECT_EQ(markedItemOn(b.keyboard.seen.back().screen, b.session.colors.reverse()), 3);
}

TEST(MenuItems, EveryTextIs27CharactersAndEveryItemHasItsProcedure) {
  for (int item = 1; item <= menuItemCount; ++item) {
    const MenuItem* entry = menuItem(menuItems(), item);
    ASSERT_NE(entry, nullptr);
    // 27 characters fill columns 27 to 53 exactly; a shorter text would leave part of the bar
    // unpainted.
    EXPECT_EQ(entry->menuText.size(), 27u) << item;
    EXPECT_EQ(entry->menuText.substr(0, 2), "  ") << item;
    EXPECT_NE(entry->procedure, nullptr) << "item " << item << " is not wired";
  }
  // Numbers just outside 1 to 8 give null rather than a neighbouring entry.
  EXPECT_EQ(menuItem(menuItems(), 0), nullptr);
  EXPECT_EQ(menuItem(menuItems(), 9), nullptr);
}

}  // namespace
}  // namespace rv::test
