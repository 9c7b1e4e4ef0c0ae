#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "adjust/AlignmentKeeper.h"
#include "app/RunFiles.h"
#include "app/StoreRecord.h"
#include "core/ValueChanges.h"
#include "core/WallClock.h"

namespace rv {

// The question asked when the archive cannot be written, at row 24 from column 1.
inline constexpr std::string_view archiveQuestion =
    "ERROR!   ARCHIVE NOT WRITTEN   GO ON WITHOUT IT ? ( : Yes    : No) :  ";

// The program's keeper of the radio's alignment: the archive of the memory as first read in the
// run, taken before the first write, and the record of every write, with the counts for the
// summary printed at the end of the run.
class RadioKeeper : public AlignmentKeeper {
 public:
  // Without `archive` no archive is taken (and the restore reads nothing extra). `start` is when
  // the run started; `program` the name and version for the headers; `bench` the bench PC's host
  // name, a "bench HOST" line of both headers (none when empty).
  RadioKeeper(RunFiles* archive, StoreRecord& record, WallClock& clock, const LocalTime& start,
              std::string program, std::string label, std::string bench = {});

  void radioConnected(std::string_view port, const ModeBytes& modes) override;
  bool wantsMemory() const override { return archiveState_ == ArchiveState::wanted; }
  bool memoryRead(Session& session, const AdjustmentMemory& memory) override;
  void stored(int item, const MemoryWrite& write) override;
  void restored(std::string_view file, const std::vector<MemoryWrite>& writes) override;
  void loadFailed(int item) override;
  std::string trouble() const override;
  // True once the technician, asked under --auto or --verify, chose not to go on without an
  // archive: the run ended there and is not asked again.
  bool archiveDeclined() const { return declined_; }
  // True once the radio answered: a run that ends before keeps nothing of itself.
  bool connected() const { return connected_; }
  // A line the technician must see all through the run (a calibration past due); it leads the
  // trouble line.
  void setNotice(std::string notice) { notice_ = std::move(notice); }

  // Ends the record with the exit status and returns the summary for standard output: the values
  // changed, the counts of the "11" writes and where the archive and the record are. Empty when no
  // "11" write was made.
  std::string finish(int exitStatus);

  // The memory values the run left other than it found them, by the accepted writes: the count
  // the history reads back from the record's lines of those writes, the same way.
  int valuesChanged() const { return changes_.count(); }

 private:
  enum class ArchiveState { wanted, taken, declined, off };

  void setPort(std::string_view port);
  bool takeArchive(Session& session, const AdjustmentMemory& memory);
  // Counts `write` and keeps the memory copy in step; returns the byte held before, "??" when
  // unknown.
  std::string tally(const MemoryWrite& write);
  std::string archiveSummary() const;
  std::string recordSummary() const;

  RunFiles* archive_;
  StoreRecord& record_;
  WallClock& clock_;
  std::string program_;
  std::string label_;
  std::string bench_;
  std::string port_;
  LocalTime start_;
  ModeBytes modes_;
  ArchiveState archiveState_;
  std::string archiveProblem_;
  bool declined_ = false;
  bool connected_ = false;
  std::string notice_;
  std::array<int, AdjustmentMemory::size> known_;  // the radio's bytes as last read or written;
                                                   // -1 where not known
  ValueChanges changes_;                           // the accepted writes
  int written_ = 0;                                // writes the radio accepted
  int unchanged_ = 0;                              // of them, those that stored the byte it held
  int refused_ = 0;
  int unconfirmed_ = 0;  // went out, but no answer came
};

}  // namespace rv
