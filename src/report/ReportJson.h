#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/AlignmentReport.h"

namespace rv {

// The JSON form of `report`, version 2: every field, every value tried with all its readings.
std::string reportJson(const AlignmentReport& report);

struct ReportRead {
  std::optional<AlignmentReport> report;
  std::string problem;  // why `text` is no report of this program
};

// Reads back what reportJson wrote, and version 1 (before it had the mode and the bench): its
// "before" and "after" are taken as as found and as left, its mode as align, its bench as "".
ReportRead reportFromJson(std::string_view text);

// What a list of runs shows of a report, read without building it: the head's fields, and the
// verdict counts of its summary, or of its rows where it has none (version 1). Words and modes
// this program does not know are kept as written.
struct ReportFacts {
  std::string problem;  // why `text` is no report of this program; empty when read
  bool cut = false;     // `text` ended before the facts did: it is only the start of the file
  LocalTime started;
  std::string radio;
  std::string operatorName;
  std::string bench;
  std::string archive;
  std::string mode = "align";
  std::vector<std::pair<std::string, int>> counts;  // each verdict word with its rows, as written
  std::optional<int> changed;  // rows whose stored value is not their start value, when read
  std::optional<int>
      toldChanged;  // the run's own count of values changed, where its summary has it
};

// The facts of the report `text`, reading on through the rows when `rows` asks for `changed` or
// the head has no summary, and stopping before them otherwise.
ReportFacts reportFactsFromJson(std::string_view text, bool rows);

// "18 PASS, 2 FAIL" of the counts, leaving out the words of no row; "no band" when none.
std::string countsText(const std::vector<std::pair<std::string, int>>& counts);

}  // namespace rv
