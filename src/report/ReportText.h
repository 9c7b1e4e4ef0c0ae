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

}  // namespace rv
