#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/StateFiles.h"
#include "core/StateFolder.h"  // programStateFolder, numberedName, safeLabel
#include "core/WallClock.h"

namespace rv {

// The name of a run's files without their ending, from the run's local start time:
// "20261222-101502", or "SN4711_20261222-101502" with a label. The label comes first and the
// time after the last '_' but one at most, so neither can be taken for the other, nor for the
// "_2" that RunFiles adds for a second run of the same second.
std::string runStem(const LocalTime& start, std::string_view label);

// The folder of a run's archive and record: `chosen` when given; otherwise the program's state
// folder, $XDG_STATE_HOME/rv2150qz (~/.local/state/rv2150qz when XDG_STATE_HOME is unset, empty
// or not an absolute path), with archive/ in it, or trainer/ for the trainer, whose simulated
// radio must never mix with real ones. Empty when there is no home folder either.
std::string stateFolder(std::string_view chosen, const char* xdgStateHome, const char* home,
                        bool trainer);

// The archive and the record of one run: <folder>/<stem>.dat and <folder>/<stem>.log. The first
// time a file is needed, the stem is settled: when either name is taken already, "_2", "_3" ...
// is added until both are free, so that no earlier file is ever written over and both files of a
// run share one name. What a killed run left half written in the folder is removed then.
class RunFiles {
 public:
  RunFiles(StateFiles& files, std::string folder, std::string stem);

  // Writes the archive whole, making the folder when it is missing.
  NewFileResult writeArchive(std::string_view text);
  // Creates the record file, making the folder when it is missing. Null on failure, with
  // `problem` saying why.
  std::unique_ptr<LineFile> createRecord(std::string& problem);

  // The full names once settled; empty before.
  std::string archivePath() const;
  std::string recordPath() const;

 private:
  std::string pathOf(int suffix, std::string_view ending) const;
  std::string settle();

  StateFiles& files_;
  std::string folder_;
  std::string stem_;
  int suffix_ = 0;  // 0 until settled; 1 for the plain stem, n for "-n"
};

}  // namespace rv
