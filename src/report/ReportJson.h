#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/AlignmentReport.h"

namespace rv {

// The JSON form of `report`: every field, every value tried with all its readings.
std::string reportJson(const AlignmentReport& report);

struct ReportRead {
  std::optional<AlignmentReport> report;
  std::string problem;  // why `text` is no report of this program
};

// Reads back what reportJson wrote.
ReportRead reportFromJson(std::string_view text);

}  // namespace rv
