/*
 * Lays out an alignment report as plain text of 80 columns, appended to one string from top to
 * bottom: header, summary table, instruments, then each band in full. Everything goes through
 * addLine, which does the wrapping, so the helpers above it may build lines of any length. The
 * small functions outside the unnamed namespace turn single values, the mode and the calibration
 * state into words, and reportText is built from them too. A squelch level row holds a stored
 * level instead of mean readings, so several of them branch on isLevelRow first. There is no state
 * between calls.
 */
#include "report/ReportText.h"

namespace rv {

namespace {

constexpr std::size_t width = 80;

// Appends `line`, broken at blanks into lines of at most 80 columns; the rest of a broken line
// is indented by four.
void addLine(std::string& text, std::string line) {
  while (line.size() > width) {
    // A blank at index 80 still counts, as the 80 characters before it just fill the line.
    std::size_t cut = line.rfind(' ', width);
    // Continuation lines begin with four blanks, so a long word after them would have its only
    // blank inside the indent, and cutting there would take off no more than is put back: the loop
    // would not end. Cutting at 8 or later shortens the line by at least four each time. A word of
    // 100 characters becomes 80, then 20 behind the indent.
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

// `text` as a column `to` wide, or followed by one blank when it is wider.
std::string column(std::string text, std::size_t to) {
  // A text of exactly `to` characters gets the blank too, so neighbours stay apart: for 4, "12"
  // gives "12  " and "1234" gives "1234 ".
  return text.size() < to ? padded(std::move(text), to) : text + " ";
}

// `left`, then `verdict` ending at column 80.
std::string withVerdict(const std::string& left, std::string_view verdict) {
  return column(left, width - verdict.size()) + std::string(verdict);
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

// One line per band, the verdicts at column 80, and the count of each verdict below.
void addSummary(std::string& text, const AlignmentReport& report) {
  addLine(text, "Summary");
  addLine(text, withVerdict("ITEM BAND                    TARGET             AS FOUND   AS LEFT",
                            "VERDICT"));
  for (const ReportRow& row : report.rows) {
    // The widths (1 + 4, 24, 19, 11) are those of the heading text above, so the columns start at
    // 0, 5, 29, 48 and 59; change both together. A wide cell is not cut but pushes the rest right:
    // "generator -118.0 dBm" has 20 characters and takes 21.
    addLine(text, withVerdict(" " + column(std::to_string(row.item), 4) + column(row.band, 24) +
                                  column(targetText(row), 19) + column(asFoundText(row), 11) +
                                  asLeftText(row),
                              verdictText(row.verdict)));
  }
  addLine(text, verdictCountsText(report));
}

void addRow(std::string& text, const ReportRow& row, ReportMode mode) {
  addLine(text, withVerdict(padded(row.name, 19) + row.band, verdictText(row.verdict)));
  const std::string target = "  target " + targetText(row);
  std::string how(howMeasured(row, mode));
  // A level row is not given a count of the values tried.
  if (!isLevelRow(row)) {
    how += ", " + std::to_string(row.tried.size()) +
           (row.tried.size() == 1 ? " value" : " values") + " measured";
  }
  // The longest usual cells still leave a gap: "  target generator -118.0 dBm" is 29 of 30, "value
  // 120 -> 135" is 16 of 18.
  addLine(text, padded(target, 30) +
                    padded("value " + std::to_string(row.startValue) + " -> " +
                               std::to_string(row.finalValue),
                           18) +
                    how);
  if (isLevelRow(row)) {
    addLine(text, "  " + asLeftText(row) + " stored, the level the radio read with the " +
                      targetText(row));
  } else {
    addLine(text, "  as found " + summaryText(row.asFound, row.unit) + "   as left " +
                      summaryText(row.asLeft, row.unit) + "   keyed " +
                      decimalText(row.keyedSeconds, 1) + " s");
  }
  if (!row.note.empty()) addLine(text, "  " + row.note);
}

}  // namespace

std::string figureText(double value, std::string_view unit) {
  // The unit must match exactly; others, such as dBm, get one decimal. Tolerances and deviations
  // pass through here too, so a deviation of 0.004 W shows as "0.00".
  return decimalText(value, unit == "kHz" ? 3 : unit == "W" ? 2 : 1);
}

std::string targetText(const ReportRow& row, std::string_view plusMinus) {
  // Tested before row.target, because a level row's target is the generator's setting and not a
  // value with a tolerance.
  if (isLevelRow(row))
    return row.generatorDbm ? "generator " + decimalText(*row.generatorDbm, 1) + " dBm" : "none";
  if (!row.target) return "none";
  return figureText(row.target->value, row.unit) + " " + std::string(plusMinus) + " " +
         figureText(row.target->tolerance, row.unit) + " " + row.unit;
}

std::string asFoundText(const ReportRow& row) {
  if (isLevelRow(row)) return "-";
  return row.asFound ? figureText(row.asFound->mean, row.unit) : "-";
}

std::string asLeftText(const ReportRow& row) {
  // finalValue is shown as a level only under the verdict `set`; with another verdict the row
  // shows "-" whatever finalValue holds.
  if (isLevelRow(row))
    return row.verdict == Verdict::set ? "level " + std::to_string(row.finalValue) : "-";
  return row.asLeft ? figureText(row.asLeft->mean, row.unit) : "-";
}

std::string reportTitle(const AlignmentReport& report) {
  // Without a default, a compiler that warns of unhandled enumerators points here when a mode is
  // added. Until it has its own case, a new mode gets the plain alignment title; modeLine and
  // modeNote are built alike.
  switch (report.mode) {
    case ReportMode::verify:
      return "RV2150QZ VERIFY REPORT";
    case ReportMode::alignVerify:
      return "RV2150QZ ALIGNMENT AND VERIFY REPORT";
    case ReportMode::align:
      break;
  }
  return "RV2150QZ ALIGNMENT REPORT";
}

std::string modeLine(const AlignmentReport& report) {
  const std::string mode(modeText(report.mode));
  switch (report.mode) {
    case ReportMode::verify:
      return mode + " (checked only)";
    case ReportMode::alignVerify:
      return mode + " (aligned, then checked)";
    case ReportMode::align:
      break;
  }
  return mode;
}

std::string modeNote(const AlignmentReport& report) {
  switch (report.mode) {
    case ReportMode::verify:
      return "VERIFY: every band measured at the value it held; nothing was changed.";
    case ReportMode::alignVerify:
      return "ALIGN+VERIFY: each band aligned, then checked: as found from the alignment, as "
             "left and the verdict from the check.";
    case ReportMode::align:
      break;
  }
  return {};
}

std::string calibrationWarning(const AlignmentReport& report) {
  std::string text;
  for (const ReportInstrument& instrument : report.instruments) {
    if (!instrument.calibrationPast) continue;
    // The text is still empty at the first instrument past due, which therefore brings the
    // heading; later ones bring a comma. With none past due it stays empty, and reportText then
    // leaves the line out.
    text += std::string(text.empty() ? "CALIBRATION PAST DUE: " : ", ") + instrument.role +
            " due " + instrument.calibrationDue;
  }
  return text;
}

std::string reportText(const AlignmentReport& report) {
  std::string text;
  // Sets the program's name flush right: one of 20 characters has the title padded to 60 and ends
  // at column 80. The subtraction is unsigned, so the name must not exceed 80 characters.
  addLine(text, padded(reportTitle(report), width - report.program.size()) + report.program);
  for (const std::string& line : report.shop) addLine(text, line);
  addLine(text, "Verdict    " + std::string(overallVerdict(report)));
  if (!report.interrupted.empty()) addLine(text, "INTERRUPTED: " + report.interrupted);
  if (const std::string warning = calibrationWarning(report); !warning.empty())
    addLine(text, warning);
  addLine(text, "Date       " + dateTimeText(report.started));
  addLine(text, "Radio      " + (report.radioLabel.empty() ? "(no label)" : report.radioLabel));
  if (!report.customer.empty()) addLine(text, "Customer   " + report.customer);
  if (!report.workOrder.empty()) addLine(text, "Work order " + report.workOrder);
  addLine(text, "Operator   " + report.operatorName);
  addLine(text, "Bench      " + (report.bench.empty() ? "(not recorded)" : report.bench));
  addLine(text, "Archive    " + (report.archive.empty() ? "(none taken)" : report.archive));
  addLine(text, "Mode       " + modeLine(report));
  if (const std::string note = modeNote(report); !note.empty()) addLine(text, note);
  // A count carried by the report wins, even when it is 0; the rows are the source only where it
  // has none.
  addLine(text, "Changed    " +
                    std::to_string(report.valuesChanged.value_or(valuesChangedOf(report.rows))) +
                    " memory values left other than found");
  addLine(text, "");
  addSummary(text, report);
  addLine(text, "");
  addLine(text, "Instruments");
  for (const ReportInstrument& instrument : report.instruments) addInstrument(text, instrument);
  addLine(text, "");
  addLine(text, "Bands");
  for (const ReportRow& row : report.rows) {
    // Exactly 80 dashes, which addLine leaves in one piece because it breaks only longer lines.
    addLine(text, std::string(width, '-'));
    addRow(text, row, report.mode);
  }
  if (report.rows.empty()) addLine(text, "  (no band was opened)");
  return text;
}

}  // namespace rv
