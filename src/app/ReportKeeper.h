#pragma once

#include <optional>
#include <string>

#include "adjust/AlignmentLog.h"
#include "core/StateFiles.h"
#include "report/AlignmentReport.h"
#include "report/ReportFiles.h"

namespace rv {

// How the run ended, as the report's header tells it.
struct RunEnding {
  std::string interrupted;           // why the run ended before its end; empty when it did not
  std::optional<int> valuesChanged;  // the memory values left other than found
};

// The program's keeper of the alignment report: one row per band opened with the instrument on,
// written whole at the end of the run, whatever way the run ends. After --auto --verify a band
// has one row: the check's, with the alignment's as found.
class ReportKeeper : public AlignmentLog {
 public:
  // `header` holds everything but the rows and the archive's name. An `automatic` run (--auto,
  // --verify) is one of every band of items 2 to 7: once it reached one, those it never reached
  // are reported NOT DONE.
  ReportKeeper(StateFiles& files, std::string folder, AlignmentReport header,
               bool automatic = false);

  void bandOpened(const BandRecord& record) override;
  void bandClosed(const BandRecord& record) override;
  void checking(bool on) override;

  // Writes the report, a band still open counted ABORTED, named `stem` (the archive's name, or
  // the run's when no archive was taken; `archivePath` empty then). Returns the lines for
  // standard output: where the report is, or why it is not. Only the first call writes. A run
  // that ended in a band, or an automatic one that did not reach every band, is interrupted.
  std::string finish(const std::string& archivePath, const std::string& stem,
                     const RunEnding& ending = {});

  const AlignmentReport& report() const { return report_; }
  // After finish: the text form's file name ("SN4711_20270103-101502.txt"), or "not written: "
  // and why; empty before.
  const std::string& writtenName() const { return writtenName_; }

 private:
  void addRow(ReportRow row);
  void markUnreached();

  StateFiles& files_;
  std::string folder_;
  AlignmentReport report_;
  bool automatic_;
  std::optional<BandRecord> open_;
  bool checking_ = false;
  std::size_t aligned_ = 0;    // the rows the alignment closed before the check began
  std::vector<bool> checked_;  // of those, which the check has closed
  bool finished_ = false;
  std::string writtenName_;
};

// The report's row of `record`, named after menu item `record.item`.
ReportRow reportRowOf(const BandRecord& record);

// True when `due` (YYYY-MM-DD) lies before the day of `today`.
bool calibrationPast(const std::string& due, const LocalTime& today);

}  // namespace rv
