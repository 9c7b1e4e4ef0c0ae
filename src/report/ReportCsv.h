#pragma once

#include <string>
#include <string_view>

#include "report/AlignmentReport.h"

namespace rv {

// The CSV form of `report` for spreadsheets: a heading line, then one line per band with the
// report's date, label, bench, operator, mode and program, and the band's item, name, band,
// target, tolerance, unit, as-found and as-left means (the level stored for the squelch), start
// and final value and verdict, then the squelch's generator level, the customer, the work order,
// the shop's lines joined by "; " and why the run was interrupted.
// RFC 4180 (CRLF, quoted where needed), UTF-8 without a byte order mark, numbers with a decimal
// point whatever the locale. A text cell that a spreadsheet would take for a formula (starting
// with =, +, -, @, a tab or a CR) gets a leading apostrophe; numbers are never touched.
std::string reportCsv(const AlignmentReport& report);

// `text` as one CSV cell: in double quotes, its quotes doubled, when it holds a comma, a quote,
// a CR or an LF; as it is otherwise.
std::string csvCell(std::string_view text);

}  // namespace rv
