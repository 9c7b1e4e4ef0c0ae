#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FolderFiles.h"
#include "core/WallClock.h"
#include "report/AlignmentReport.h"

namespace rv {

// What a run did: aligned with an instrument, only checked (--verify), or stored by hand without
// an instrument, so without a report.
enum class RunKind { align, verify, byHand };

std::string_view runKindText(RunKind kind);  // "align", "verify", "by hand"

// One run as its files in the folders tell it: its report, its record and its archive, found by
// the name they share.
struct HistoryRun {
  LocalTime started;
  std::string label;             // the radio's label; empty for none
  bool labelIsFileSafe = false;  // only the record or the archive told it, in safeLabel's form
  std::string bench;             // the bench's host name; empty when no file tells it
  std::string operatorName;      // from the report; empty without one
  RunKind kind = RunKind::byHand;
  std::optional<AlignmentReport> report;
  std::optional<int> valuesChanged;  // memory values left other than found; none when unknown
  std::string reportFile;            // the JSON report's name in the reports folder; empty: none
  std::string reportPage;            // its HTML form's name, when that is there
  std::string recordFile;            // names in the archive folder
  std::string archiveFile;
};

// The label a run is listed under: its own, or "(no label)".
std::string shownLabel(const HistoryRun& run);

// True when `run` is of the radio `label`: the same label, or the file-safe form of it for a run
// whose label only a record or an archive told. "(no label)" names the runs without one.
bool isRunOf(const HistoryRun& run, std::string_view label);

struct RunHistory {
  std::vector<HistoryRun> runs;      // newest first
  std::vector<std::string> skipped;  // "PATH: why" for each file that was not read
};

// Every run of the reports in `reportFolder` and the records and archives in `archiveFolder`.
// A file that cannot be read, or is none of the program's, is skipped and told in `skipped`.
RunHistory readRunHistory(FolderFiles& files, const std::string& archiveFolder,
                          const std::string& reportFolder);

// The memory values a record says the run left other than it found them; none when `record` is
// no record of this program.
std::optional<int> valuesChangedIn(std::string_view record);

// The verdict counts of a report: "18 PASS, 2 FAIL"; "no band" for a report without rows.
std::string shortVerdictCounts(const AlignmentReport& report);

}  // namespace rv
