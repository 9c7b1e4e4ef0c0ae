#include "report/AlignmentReport.h"

#include <charconv>

namespace rv {

namespace {

constexpr std::string_view verdictWords[] = {"PASS", "FAIL", "NOT DONE", "ABORTED"};
constexpr std::string_view modeWords[] = {"align", "verify"};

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

std::string_view howMeasured(const ReportRow& row, ReportMode mode) {
  if (mode == ReportMode::verify) return "checked";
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
  for (int i = 0; i < 4; ++i) {
    text += std::string(i == 0 ? " " : ", ") + std::to_string(counts.of[i]) + " " +
            std::string(verdictWords[i]);
  }
  return text;
}

std::string decimalText(double value, int decimals) {
  // std::to_chars never reads the locale, which the terminal's set-up sets from the environment:
  // printf would write "25,00" under a comma-decimal locale, and break the SVG plots with it.
  char text[512];  // room for any double in fixed notation
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "?";
  return std::string(text, end);
}

}  // namespace rv
