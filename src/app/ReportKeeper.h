#pragma once

#include <optional>
#include <string>

#include "adjust/AlignmentLog.h"
#include "core/StateFiles.h"
#include "report/AlignmentReport.h"
#include "report/ReportFiles.h"

namespace rv {

// The program's keeper of the alignment report: one row per band opened with the instrument on,
// written whole at the end of the run, whatever way the run ends.
class ReportKeeper : public AlignmentLog {
 public:
  // `header` holds everything but the rows and the archive's name.
  ReportKeeper(StateFiles& files, std::string folder, AlignmentReport header);

  void bandOpened(const BandRecord& record) override;
  void bandClosed(const BandRecord& record) override;

  // Writes the report, a band still open counted ABORTED, named `stem` (the archive's name, or
  // the run's when no archive was taken; `archivePath` empty then). Returns the lines for
  // standard output: where the report is, or why it is not. Only the first call writes.
  std::string finish(const std::string& archivePath, const std::string& stem);

  const AlignmentReport& report() const { return report_; }

 private:
  StateFiles& files_;
  std::string folder_;
  AlignmentReport report_;
  std::optional<BandRecord> open_;
  bool finished_ = false;
};

// The report's row of `record`, named after menu item `record.item`.
ReportRow reportRowOf(const BandRecord& record);

// True when `due` (YYYY-MM-DD) lies before the day of `today`.
bool calibrationPast(const std::string& due, const LocalTime& today);

}  // namespace rv
