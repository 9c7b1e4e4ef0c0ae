#pragma once

#include <string>
#include <string_view>

#include "defaults/ArchiveFile.h"  // dateTimeText
#include "report/AlignmentReport.h"

namespace rv {

// The printable text form of `report`: the header, a summary (one line per band, the count of
// each verdict), the instruments and each band in full; no line longer than 80 columns.
std::string reportText(const AlignmentReport& report);

// A reading in `unit` with the decimals that unit is read to ("25.00", "1.480", "-118.0").
std::string figureText(double value, std::string_view unit);

// A row's target as the forms show it: "25.00 +- 0.50 W", "none", or for the squelch level
// "generator -118.0 dBm"; `plusMinus` is written between the value and the tolerance.
std::string targetText(const ReportRow& row, std::string_view plusMinus = "+-");

// A mean as the forms show it, without its unit: "1.480", "-" for none; the squelch row's as
// left is its level byte stored, "level 142".
std::string asFoundText(const ReportRow& row);
std::string asLeftText(const ReportRow& row);

// The report's title line, "RV2150QZ ALIGNMENT REPORT", "... VERIFY REPORT", or "... ALIGNMENT
// AND VERIFY REPORT".
std::string reportTitle(const AlignmentReport& report);

// What the mode says was done, for the header of every form: "align+verify (aligned, then
// checked)"; and what that means for the rows, a sentence; empty for an alignment.
std::string modeLine(const AlignmentReport& report);
std::string modeNote(const AlignmentReport& report);

// "CALIBRATION PAST DUE: service monitor due 2026-11-30, ..."; empty when none is past due.
std::string calibrationWarning(const AlignmentReport& report);

}  // namespace rv
