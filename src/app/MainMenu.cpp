#include "app/MainMenu.h"

#include <algorithm>
#include <utility>

#include "adjust/AutomaticRun.h"
#include "adjust/ProcedureMemory.h"
#include "ui/KeyInput.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

constexpr int menuColumn = 27;
constexpr int noticeRow = 24;

}  // namespace

void MainMenu::runAutomatic() {
  // A check leaves out the squelch meter: its setting is the radio's own reading.
  const int last = session_.verify ? menuItemCount - 1 : menuItemCount;
  for (int item = 2; item <= last && !session_.automaticEnded; ++item) {
    if (const std::string obstacle = automaticObstacle(session_, item); !obstacle.empty()) {
      recordNotDone(session_, item, obstacle);
      continue;
    }
    session_.menuSelection = item;
    runSelectedItem();
    if (session_.radio.lineLost()) break;
  }
  // From here on the technician goes on by hand.
  session_.automatic = false;
  session_.verify = false;
}

void MainMenu::startPage(int headingColumn, std::string_view heading) {
  ConsoleScreen& screen = session_.screen;
  setColors(screen, session_.colors.normal());
  screen.clearScreen();
  drawBanner(screen);
  showKeeperTrouble(session_);
  writeAt(screen, 8, headingColumn, heading);
}

void MainMenu::showRunSummary() {
  const RunTally tally = session_.finishRun ? session_.finishRun() : RunTally{};
  ConsoleScreen& screen = session_.screen;
  startPage(28, "END OF THE AUTOMATIC RUN");
  const std::pair<std::string_view, int> counts[] = {{"PASS", tally.pass},
                                                     {"FAIL", tally.fail},
                                                     {"NOT DONE", tally.notDone},
                                                     {"ABORTED", tally.aborted}};
  int row = 11;
  for (const auto& [word, count] : counts) {
    std::string line(word);
    line.resize(10, ' ');
    writeAt(screen, row++, 30, line + std::to_string(count));
  }
  if (tally.set > 0) writeAt(screen, row, 30, "SET       " + std::to_string(tally.set));
  std::string report = "Report: " + (tally.report.empty() ? "none" : tally.report);
  report.resize(std::min<std::size_t>(report.size(), ConsoleScreen::columns - 11));
  writeAt(screen, 16, 10, report);
  showTransmitterLine();
  writeAt(screen, 23, 25, "PRESS ANY KEY TO LEAVE THE PROGRAM");
}

void MainMenu::showTransmitterLine() {
  std::string line = session_.radio.transmitterOffConfirmed() ? "The transmitter is off."
                                                              : std::string(transmitterNotice);
  line.resize(ConsoleScreen::columns - 10, ' ');
  writeAt(session_.screen, 18, 10, line);
}

void MainMenu::run() {
  const bool byItself = session_.automatic;
  if (session_.automatic) runAutomatic();
  // --auto --verify: the alignment's work checked, unless ESC or the line ended it.
  if (session_.verifyAfterAuto && !session_.automaticEnded && !session_.radio.lineLost()) {
    session_.automatic = session_.verify = true;
    if (session_.log != nullptr) session_.log->checking(true);
    runAutomatic();
    if (session_.log != nullptr) session_.log->checking(false);
  }
  if (byItself) {
    // The radio put at rest as ESC on the menu leaves it, then how the run ended; any key leaves.
    session_.menuSelection = 0;
    runSelectedItem();
    showRunSummary();
    for (;;) {
      // A closing still owed is retried, and the transmitter's line follows its answer.
      session_.radio.settleClosing();
      showTransmitterLine();
      if (!session_.keyboard.pollKey().empty()) return;
      session_.keyboard.waitForKey();
    }
  }
  drawMenu();
  for (;;) {
    const std::string key = nextMenuKey();
    if (key == keys::down) {
      moveBar(+1);
    } else if (key == keys::up) {
      moveBar(-1);
    } else if (key == keys::enter) {
      runSelectedItem();
    } else if (key == keys::escape) {
      session_.menuSelection = 0;
      runSelectedItem();
      return;
    }
  }
}

// The next key; while waiting, the closing still owed is retried and the transmitter notice kept
// up to date.
std::string MainMenu::nextMenuKey() {
  for (;;) {
    session_.radio.settleClosing();
    showTransmitterNotice();
    std::string key = session_.keyboard.pollKey();
    if (!key.empty()) return key;
    session_.keyboard.waitForKey();
  }
}

void MainMenu::showTransmitterNotice() {
  const bool wanted = !session_.radio.transmitterOffConfirmed();
  if (wanted == noticeShown_) return;
  ConsoleScreen& screen = session_.screen;
  setColors(screen, wanted ? session_.colors.highlightPair() : session_.colors.normal());
  const std::string text = wanted ? std::string(transmitterNotice) : std::string();
  // Written without ending the line, which on row 24 would scroll the screen.
  screen.moveCursor(noticeRow, 1);
  // Padded to one column short of the full width, so an empty text wipes the old notice.
  screen.writeText(text + std::string(ConsoleScreen::columns - 1 - text.size(), ' '));
  setColors(screen, session_.colors.normal());
  noticeShown_ = wanted;
}

void MainMenu::drawMenu() {
  noticeShown_ = false;
  ConsoleScreen& screen = session_.screen;
  startPage(25, "ADJUSTMENT MENU FOR THE RV2150QZ");
  writeAt(screen, 23, 31, "PRESS ESC TO EXIT");
  drawFrame(screen, 24, 11, 55, 22, FrameStyle::doubleLine);
  for (int item = 1; item <= menuItemCount; ++item) printMenuItem(item);
  setColors(screen, session_.colors.reverse());
  printMenuItem(session_.menuSelection);
  setColors(screen, session_.colors.normal());
}

void MainMenu::printMenuItem(int item) {
  const MenuItem* entry = menuItem(items_, item);
  if (entry == nullptr) return;
  writeAt(session_.screen, 12 + item, menuColumn, entry->menuText);
}

void MainMenu::moveBar(int step) {
  ConsoleScreen& screen = session_.screen;
  int& selection = session_.menuSelection;
  // The normal pair is current here, so rewriting the old item takes its bar away.
  printMenuItem(selection);
  selection += step;
  // Down from item 8 gives 9, which wraps to 1; up from item 1 gives 0, which wraps to 8.
  if (selection > menuItemCount) selection = 1;
  if (selection < 1) selection = menuItemCount;
  setColors(screen, session_.colors.reverse());
  printMenuItem(selection);
  setColors(screen, session_.colors.normal());
}

void MainMenu::runSelectedItem() {
  ConsoleScreen& screen = session_.screen;
  setColors(screen, session_.colors.normal());
  screen.clearScreen();
  session_.radio.resetRadioTestState();
  session_.adjustment.resetBar();
  const MenuItem* entry = menuItem(items_, session_.menuSelection);
  if (entry == nullptr) return;

  drawBanner(screen);
  showKeeperTrouble(session_);
  showHeading(screen, session_.colors, entry->headingColumn, entry->heading);
  session_.runningItem = session_.menuSelection;
  session_.lostLineTold = false;
  if (entry->procedure != nullptr) entry->procedure(session_, files_);
  session_.runningItem = 0;
  // The technician may have answered the item's own no-answer message while the line was lost:
  // then it has been told, and what was typed after it is meant for the menu.
  const bool lost = session_.radio.lineLost() && !session_.lostLineTold;
  // The radio is put back at rest first, lost line or not; a transmitter not confirmed off is
  // told by the menu, in place of the lost line.
  if (entry->resetsTestStateAfter) session_.radio.resetRadioTestState();
  returnRadioToIdle(session_.radio);
  // The line, not a key, ended the item: what was typed for it (or while it was closed) must not
  // act on the message or the menu. What is typed once the message is up is the technician's
  // answer to it, and is kept.
  if (lost) session_.keyboard.dropTyped();
  if (lost && session_.radio.transmitterOffConfirmed()) {
    showProcedureError(session_, noAnswerMessage);
  }
  drawMenu();
}

void returnRadioToIdle(RadioLink& radio) {
  radio.sendClosing(ClosingStep::transmitterOff);
  radio.sendClosing(ClosingStep::idleMode);
}

}  // namespace rv
