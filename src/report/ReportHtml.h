#pragma once

#include <string>

#include "report/AlignmentReport.h"

namespace rv {

// A self-contained printable HTML page of `report`: the shop, the overall verdict, the radio and
// the date first, what went wrong with the run as a whole, the header, the summary table (each
// band's target, as found, as left and verdict, and the count of each verdict), the instruments,
// and per band its row with a small SVG plot of every reading against its value, the target +-
// tolerance shaded and the final value marked. No script, no file or address outside the page.
// It prints on A4 and US letter alike, no band split across two pages, the report's name and the
// page number in the page margins, the technician's sign-off lines at the end.
std::string reportHtml(const AlignmentReport& report);

// `text` with &, <, >, " and ' written as character references.
std::string htmlEscaped(std::string_view text);

// `text` as a quoted CSS string: every character but letters, digits, blanks and - : . _ as a
// CSS escape, so that no label can end the string or the style sheet.
std::string cssString(std::string_view text);

}  // namespace rv
