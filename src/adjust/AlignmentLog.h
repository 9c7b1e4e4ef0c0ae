#pragma once

#include <optional>
#include <string>
#include <vector>

#include "adjust/AlignmentTargets.h"
#include "adjust/SearchRunner.h"

namespace rv {

// What the run keeps of one band opened with an instrument on the bench.
struct BandRecord {
  enum class End {
    open,     // the band is still open
    stored,   // ENTER, or the search ended inside tolerance under --auto
    kept,     // ESC, or --auto kept the start value: the start value written back
    aborted,  // the test set stopped answering, or ESC ended the --auto run, in this band
    notDone,  // not opened: no target, or an item whose needs the instrument cannot meet
  };
  int item = 0;      // the menu item, 2 to 8
  int step = 0;      // the band, or the pass
  std::string band;  // "band 1 455.0250 NARROW", "narrow 475.0250 NARROW"
  std::string unit;  // "W", "kHz"; empty for the squelch level, a byte
  int maximum = 0;
  std::optional<Target> target;
  int startValue = 0;
  int finalValue = 0;
  std::vector<double> before;  // the readings at the start value
  std::vector<double> after;   // the readings at the final value
  std::vector<MeasuredValue> tried;
  Duration keyed{0};
  bool automatic = false;  // the final value came from a search
  End end = End::open;
  std::string note;
  std::optional<double> generatorDbm;  // the squelch meter's: the generator's level fed to it
};

// Where the run's alignment report gathers its rows; the program's implementation is
// app/ReportKeeper. A session without one records nothing.
class AlignmentLog {
 public:
  virtual ~AlignmentLog() = default;
  // A band opened; an open band that never closes (a signal ends the run) is reported ABORTED.
  virtual void bandOpened(const BandRecord& record) = 0;
  // The band ended, or was not done at all.
  virtual void bandClosed(const BandRecord& record) = 0;
  // --auto --verify: true when the check of the alignment's work begins, false when it ends;
  // the bands it closes meanwhile are the check of the bands the alignment closed.
  virtual void checking(bool on) { (void)on; }
};

// What the closing screen of --auto and --verify tells: the report's rows by verdict and where
// the report went.
struct RunTally {
  int pass = 0;
  int fail = 0;
  int notDone = 0;
  int aborted = 0;
  std::string report;  // the report's name, or why it was not written
  int set = 0;         // the squelch level stored, which has no target to pass
};

// "band 1 455.0250 NARROW" for the bands, "narrow 465.0250 NARROW" for the passes of the
// microphone and the LTR deviations, "465.0250 NARROW" for the squelch meter.
std::string bandLabel(int item, int step);

}  // namespace rv
