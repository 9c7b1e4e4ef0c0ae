#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "adjust/AdjustmentScreen.h"
#include "adjust/AlignmentKeeper.h"
#include "adjust/AlignmentLog.h"
#include "adjust/AlignmentTargets.h"
#include "adjust/AutoSearch.h"
#include "adjust/Instruments.h"
#include "core/ErrorPolicy.h"
#include "link/AdjustmentImage.h"
#include "link/RadioLink.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv {

// The program-wide state of one run, shared by the main menu and every procedure. There is one
// per run; nothing of it outlives the program.
struct Session {
  Session(ConsoleScreen& console, Keyboard& keys, RadioLink& link, ErrorPolicy& errors)
      : screen(console), keyboard(keys), radio(link), policy(errors), adjustment(screen, colors) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ConsoleScreen& screen;
  Keyboard& keyboard;
  RadioLink& radio;
  ErrorPolicy& policy;    // what happens to failed console, serial and file operations
  ColorScheme colors;     // chosen once from the monitor answer
  int menuSelection = 0;  // the marked or running menu item, 1 to 8; 0 means leave
  int runningItem = 0;    // the menu item whose procedure runs now; 0 on the menu
  // The technician answered the no-answer message with the line lost, in the running item: the
  // menu does not tell the lost line again.
  bool lostLineTold = false;
  AdjustmentImage image;  // the working copy of the radio's adjustment memory
  AdjustmentScreen adjustment;
  // The power the transmitter was last keyed at when a band was set up.
  std::int16_t keyedPower = 0;
  // While a band is live: puts the radio back into the band's live state (transmitter on, the
  // live value) after the program was stopped and continued. Empty otherwise.
  std::function<void()> resumeLive;
  AlignmentKeeper* keeper = nullptr;  // keeps the archive and the record; none keeps nothing
  std::string defaultsFile;           // the restore's file; empty for the working directory's
  const AlignmentTargets* targets = nullptr;  // what the automatic alignment aims at; none: nothing
  Instruments instruments;      // the bench's test set; none without an instrument option
  AlignmentLog* log = nullptr;  // gathers the alignment report; none without an instrument
  // --auto: items 2 to 8 run one after the other, each band searched and stored by itself.
  bool automatic = false;
  bool automaticEnded = false;  // ESC, or a test set gone, ended the --auto run
  // --verify (with `automatic` set, for its way of running and of ending): items 2 to 7 measured
  // at the values the radio holds; nothing is stored while it runs.
  bool verify = false;
  bool verifyAfterAuto = false;  // --auto --verify: the check follows the alignment
  // --auto and --verify: writes the run's report once the bands are done and tells its counts,
  // for the closing screen. Empty: there is no report.
  std::function<RunTally()> finishRun;
  // Without defaultsFile: where the restore looks for the defaults file, in order; the first that
  // is there is read. Empty: the working directory's alone.
  std::vector<std::string> defaultsPlaces;
  // What the searches learn as they go: the menu item searched last and the slope found there,
  // for the next band of the same item.
  int slopeItem = 0;
  std::optional<double> slopeFound;
  // The radio's earlier service, by menu item and band: what its report says each band was set to.
  // Empty when no earlier report of this radio's label is known.
  std::map<std::pair<int, int>, EarlierBand> earlierService;
};

}  // namespace rv
