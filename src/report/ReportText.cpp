#include "report/ReportText.h"

#include <cstdio>

namespace rv {

namespace {

constexpr std::size_t width = 80;

// Appends `line`, broken at blanks into lines of at most 80 columns; the rest of a broken line
// is indented by four.
void addLine(std::string& text, std::string line) {
  while (line.size() > width) {
    std::size_t cut = line.rfind(' ', width);
    if (cut == std::string::npos || cut < 8) cut = width;
    text += line.substr(0, cut) + "\n";
    const std::size_t rest = line.find_first_not_of(' ', cut);
    line = "    " + (rest == std::string::npos ? std::string() : line.substr(rest));
  }
  text += line + "\n";
}

std::string padded(std::string text, std::size_t to) {
  if (text.size() < to) text.resize(to, ' ');
  return text;
}

std::string summaryText(const std::optional<ReadingSummary>& summary, std::string_view unit) {
  if (!summary) return "no reading";
  return figureText(summary->mean, unit) + " +- " + figureText(summary->deviation, unit) + " " +
         std::string(unit);
}

void addInstrument(std::string& text, const ReportInstrument& instrument) {
  addLine(text, "  " + padded(instrument.role, 17) + instrument.address);
  addLine(text, "    " + (instrument.identity.empty() ? "(no identity)" : instrument.identity));
  std::string line = "    driver " + instrument.driver;
  if (!instrument.calibrationDue.empty()) {
    line += "   calibration due " + instrument.calibrationDue;
    if (instrument.calibrationPast) line += "  PAST DUE";
  }
  addLine(text, line);
}

void addRow(std::string& text, const ReportRow& row) {
  const std::string verdict(verdictText(row.verdict));
  addLine(text, padded(padded(row.name, 19) + row.band, width - verdict.size()) + verdict);
  std::string target = "  target ";
  target += row.target ? figureText(row.target->value, row.unit) + " +- " +
                             figureText(row.target->tolerance, row.unit) + " " + row.unit
                       : std::string("none");
  std::string how = row.automatic ? "search" : "by hand";
  how += ", " + std::to_string(row.tried.size()) + (row.tried.size() == 1 ? " value" : " values") +
         " measured";
  addLine(text, padded(target, 30) +
                    padded("value " + std::to_string(row.startValue) + " -> " +
                               std::to_string(row.finalValue),
                           18) +
                    how);
  char keyed[32];
  std::snprintf(keyed, sizeof keyed, "keyed %.1f s", row.keyedSeconds);
  addLine(text, "  reading " + summaryText(row.before, row.unit) + " -> " +
                    summaryText(row.after, row.unit) + "   " + keyed);
  if (!row.note.empty()) addLine(text, "  " + row.note);
}

}  // namespace

std::string figureText(double value, std::string_view unit) {
  const int decimals = unit == "kHz" ? 3 : unit == "W" ? 2 : 1;
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string reportText(const AlignmentReport& report) {
  std::string text;
  const std::string title = "RV2150QZ ALIGNMENT REPORT";
  addLine(text, padded(title, width - report.program.size()) + report.program);
  addLine(text, "Date       " + dateTimeText(report.started));
  addLine(text, "Radio      " + (report.radioLabel.empty() ? "(no label)" : report.radioLabel));
  addLine(text, "Operator   " + report.operatorName);
  addLine(text, "Archive    " + (report.archive.empty() ? "(none taken)" : report.archive));
  addLine(text, "");
  addLine(text, "Instruments");
  for (const ReportInstrument& instrument : report.instruments) addInstrument(text, instrument);
  addLine(text, "");
  addLine(text, "Bands");
  for (const ReportRow& row : report.rows) {
    addLine(text, std::string(width, '-'));
    addRow(text, row);
  }
  if (report.rows.empty()) addLine(text, "  (no band was opened)");
  return text;
}

}  // namespace rv
