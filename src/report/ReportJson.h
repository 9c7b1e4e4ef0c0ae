#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace rv
