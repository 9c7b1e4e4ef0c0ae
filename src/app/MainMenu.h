#pragma once

#include <string>
#include <string_view>

#include "adjust/Session.h"
#include "app/MenuItems.h"
#include "core/FileSource.h"
#include "link/RadioLink.h"

namespace rv {

// Row 24 of the menu while the radio has not confirmed its transmitter off.
inline constexpr std::string_view transmitterNotice =
    "NO ANSWER: THE TRANSMITTER MAY STILL BE ON - SWITCH THE RADIO OFF";

// The program's home screen after a successful connection: the eight items in a double frame,
// a reverse bar moved with Up and Down, ENTER to run the marked item and ESC to leave. The
// marked item is the session's menuSelection (1 to 8; 0 once the technician leaves).
class MainMenu {
 public:
  MainMenu(Session& session, FileSource& files, const MenuTable& items = menuItems())
      : session_(session), files_(files), items_(items) {}

  // Under --auto, runs items 2 to 8 in menu order (each item the instrument cannot serve
  // reported NOT DONE), until ESC or a test set that stops answering ends the run; under
  // --verify, items 2 to 7, changing nothing (after the alignment, with both). Such a run then
  // resets the radio's test state, shows its closing screen (the bands by verdict, the report,
  // the transmitter) and returns at any key. Otherwise draws the menu and runs its key loop,
  // returning after ESC once the radio's test state has been reset. The program then ends.
  void run();

  // Clears the screen and draws banner, title, frame and items, the marked one reversed.
  void drawMenu();
  // Writes item `item`'s text at row 12 + item, column 27 in the current pair; outside 1 to 8
  // nothing is written.
  void printMenuItem(int item);
  // Runs the marked item between a reset of the radio's test state and its return to idle, then
  // draws the menu again. With menuSelection 0 only the reset is sent.
  void runSelectedItem();

 private:
  void moveBar(int step);
  std::string nextMenuKey();
  void showTransmitterNotice();
  void runAutomatic();
  // Clears the screen to the banner, the archive's trouble and `heading` on row 8.
  void startPage(int headingColumn, std::string_view heading);
  void showRunSummary();
  void showTransmitterLine();

  Session& session_;
  FileSource& files_;
  const MenuTable& items_;
  bool noticeShown_ = false;
};

// After every procedure: transmitter off, then mode letter "B", as closing requests.
void returnRadioToIdle(RadioLink& radio);

}  // namespace rv
