#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "adjust/Session.h"
#include "app/MainMenu.h"
#include "core/FileSource.h"
#include "link/RadioCommands.h"
#include "link/RadioLink.h"
#include "link/TextForms.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "support/FakeClock.h"
#include "support/TestPolicy.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv::test {

// A technician who reads the screen: on the menu, moves to one item and runs it once, then leaves
// with ESC; answers an error message with ENTER and the restore question with Y; in a procedure
// raises the value once and stores it with ENTER, band after band. Every error message seen is
// kept. Gives up (throws) after too many keys, so a loop that never ends fails the test.
class Technician : public Keyboard {
 public:
  Technician(const ConsoleScreen& screen, int item) : screen_(screen), item_(item) {}
  // The menu's marked item, which the technician sees as the reversed bar.
  void watchSelection(const int& menuSelection) { selection_ = &menuSelection; }

  std::string pollKey() override {
    if (++keys_ > keyLimit) throw std::runtime_error("the technician gave up: no way out");
    const std::string cursorRowText = screen_.rowText(screen_.cursorRow());
    const std::size_t error = cursorRowText.find("ERROR!");
    if (screen_.cursorVisible() && error != std::string::npos) {
      messages.push_back(cursorRowText.substr(error, cursorRowText.find(')') + 1 - error));
      return keys::enter;
    }
    if (screen_.textAt(8, 25, 32) == "ADJUSTMENT MENU FOR THE RV2150QZ") return onMenu();
    if (screen_.cursorVisible() && screen_.textAt(10, 22, 12) == "Are you sure") return "Y";
    raise_ = !raise_;
    return raise_ ? keys::right : keys::enter;
  }
  void waitForKey() override {}

  bool sawMessage(std::string_view start) const {
    for (const std::string& m : messages) {
      if (m.starts_with(start)) return true;
    }
    return false;
  }

  std::vector<std::string> messages;  // every error message answered, in order
  bool menuAfterItem = false;         // the menu came back after the item had been run

 private:
  static constexpr int keyLimit = 400;

  std::string onMenu() {
    raise_ = false;
    if (started_) {
      menuAfterItem = true;
      return keys::escape;
    }
    if (*selection_ != item_) return keys::down;
    started_ = true;
    return keys::enter;
  }

  const ConsoleScreen& screen_;
  const int* selection_ = nullptr;
  int item_;
  int keys_ = 0;
  bool started_ = false;
  bool raise_ = false;
};

// The working directory of the restore: a defaults file whose 47 values are all 05.
class DefaultsDirectory : public FileSource {
 public:
  IoStatus readAll(const std::string&, std::string& contents) override {
    contents.clear();
    for (int slot = 1; slot < 48; ++slot) contents += "05\r\n";
    contents += "*\r\n";
    return IoStatus::ok;
  }
  Instant now() override { return Instant{0}; }
};

// One run of the main menu on the simulated radio: the technician runs `item` and leaves.
struct LineFaultBench {
  explicit LineFaultBench(int item) : technician(screen, item) {
    session.colors = colorSchemeFor('C');
    session.menuSelection = 1;
    technician.watchSelection(session.menuSelection);
  }

  void runMenu() {
    MainMenu menu(session, files);
    menu.run();
  }

  // The value of every adjustment memory write the radio heard, by address.
  std::map<int, std::set<int>> adjustmentWrites() const {
    std::map<int, std::set<int>> writes;
    for (const HeardRequest& r : radio.requests()) {
      if (r.command != Command::writeAdjustmentByte || r.data.size() != 6) continue;
      writes[hexTextValue(r.data.substr(0, 4))].insert(hexTextValue(r.data.substr(4)));
    }
    return writes;
  }

  FakeClock clock;
  SimulatedRadio radio{clock};
  SimulatedPort port{radio, clock};
  TestPolicy policy{clock};
  RadioLink link{port, clock, policy};
  ConsoleScreen screen;
  Technician technician;
  Session session{screen, technician, link, policy};
  DefaultsDirectory files;
};

}  // namespace rv::test
