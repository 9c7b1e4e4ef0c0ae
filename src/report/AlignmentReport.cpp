/*
 * Turns report rows into the words and counts a report prints, and such words back into
 * enumerators. The summary line and the overall verdict both start from verdictCounts, so they
 * agree on the numbers. Those sums go by the verdict already stored in a row; verdictOf is what
 * works one out, from the target and the as-left reading. Nothing here keeps state between calls.
 */
#include "report/AlignmentReport.h"

#include <algorithm>

#include "core/ValueChanges.h"

namespace rv {

namespace {

// The index is the enumerator's number, for printing and for reading back, so the words must stand
// in the order of Verdict.
constexpr std::string_view verdictWords[] = {"PASS", "FAIL", "NOT DONE", "ABORTED", "SET"};
constexpr std::string_view modeWords[] = {"align", "verify", "align+verify"};

// The enumerator whose word in `words` is `text`.
template <typename Enum, std::size_t n>
std::optional<Enum> fromWord(const std::string_view (&words)[n], std::string_view text) {
  for (std::size_t i = 0; i < n; ++i) {
    if (words[i] == text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace

std::string_view verdictText(Verdict verdict) {
  return verdictWords[static_cast<int>(verdict)];
}

std::optional<Verdict> verdictFromText(std::string_view text) {
  return fromWord<Verdict>(verdictWords, text);
}

std::optional<ReadingSummary> summaryOf(const std::vector<double>& readings) {
  if (readings.empty()) return std::nullopt;
  return ReadingSummary{meanOf(readings), deviationOf(readings), static_cast<int>(readings.size())};
}

Verdict verdictOf(const ReportRow& row) {
  // Without a target or an as-left reading nothing proves the band good, so it counts as failed.
  if (!row.target || !row.asLeft) return Verdict::fail;
  return withinTolerance(row.asLeft->mean - row.target->value, row.target->tolerance)
             ? Verdict::pass
             : Verdict::fail;
}

std::string_view modeText(ReportMode mode) {
  return modeWords[static_cast<int>(mode)];
}

std::optional<ReportMode> modeFromText(std::string_view text) {
  return fromWord<ReportMode>(modeWords, text);
}

bool isLevelRow(const ReportRow& row) {
  return row.item == 8;
}

std::string_view howMeasured(const ReportRow& row, ReportMode mode) {
  // The level row is asked for first because its wording is the same in every mode.
  if (isLevelRow(row)) return "the meter's steady reading";
  if (mode == ReportMode::verify) return "checked";
  if (mode == ReportMode::alignVerify) return row.automatic ? "search, checked" : "checked";
  return row.automatic ? "search" : "by hand";
}

VerdictCounts verdictCounts(const AlignmentReport& report) {
  VerdictCounts counts;
  for (const ReportRow& row : report.rows) ++counts.of[static_cast<int>(row.verdict)];
  return counts;
}

std::string verdictCountsText(const AlignmentReport& report) {
  const VerdictCounts counts = verdictCounts(report);
  std::string text =
      std::to_string(report.rows.size()) + (report.rows.size() == 1 ? " band:" : " bands:");
  for (int i = 0; i < verdictKinds; ++i) {
    // SET is left out at zero, while the other verdicts are printed even then, as in "0 ABORTED".
    if (static_cast<Verdict>(i) == Verdict::set && counts.of[i] == 0) continue;
    text += std::string(i == 0 ? " " : ", ") + std::to_string(counts.of[i]) + " " +
            std::string(verdictWords[i]);
  }
  return text;
}

bool isGood(Verdict verdict) {
  return verdict == Verdict::pass || verdict == Verdict::set;
}

std::string_view overallVerdict(const AlignmentReport& report) {
  const VerdictCounts counts = verdictCounts(report);
  // A failure outranks an interruption: one FAIL in a run that was broken off still gives "FAIL".
  if (counts[Verdict::fail] > 0) return "FAIL";
  const bool allGood = std::all_of(report.rows.begin(), report.rows.end(),
                                   [](const ReportRow& row) { return isGood(row.verdict); });
  // all_of is true for no rows at all, hence the separate test that keeps an empty report from
  // passing.
  return allGood && !report.rows.empty() && report.interrupted.empty() ? "PASS" : "INCOMPLETE";
}

int valuesChangedOf(const std::vector<ReportRow>& rows) {
  ValueChanges changes;
  for (const ReportRow& row : rows) {
    if (row.verdict != Verdict::notDone)
      changes.wrote(std::to_string(row.item) + " " + row.band, row.startValue, row.finalValue);
  }
  return changes.count();
}

}  // namespace rv
