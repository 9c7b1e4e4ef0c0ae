#include "report/AlignmentReport.h"

namespace rv {

namespace {

constexpr std::string_view verdictWords[] = {"PASS", "FAIL", "NOT DONE", "ABORTED"};

}  // namespace

std::string_view verdictText(Verdict verdict) {
  return verdictWords[static_cast<int>(verdict)];
}

std::optional<Verdict> verdictFromText(std::string_view text) {
  for (int i = 0; i < 4; ++i) {
    if (verdictWords[i] == text) return static_cast<Verdict>(i);
  }
  return std::nullopt;
}

std::optional<ReadingSummary> summaryOf(const std::vector<double>& readings) {
  if (readings.empty()) return std::nullopt;
  return ReadingSummary{meanOf(readings), deviationOf(readings), static_cast<int>(readings.size())};
}

Verdict verdictOf(const ReportRow& row) {
  if (!row.target || !row.after) return Verdict::fail;
  return withinTolerance(row.after->mean - row.target->value, row.target->tolerance)
             ? Verdict::pass
             : Verdict::fail;
}

}  // namespace rv
