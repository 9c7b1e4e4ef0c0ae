#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "adjust/AutoSearch.h"
#include "report/AlignmentReport.h"
#include "report/RunHistory.h"

namespace rv {

// What an earlier service of a radio tells the searches, by menu item and band.
using EarlierService = std::map<std::pair<int, int>, EarlierBand>;

// The newest alignment report of the radio `label` in `history` (a --verify run aligned
// nothing and is passed over; --auto --verify aligned first); none when there is none or `label`
// is empty.
std::shared_ptr<const AlignmentReport> newestAlignmentOf(const RunHistory& history,
                                                         std::string_view label);

// Per band of items 2 to 7 that `report` has as PASS: the value set then, and every value it
// measured with its mean reading (the first at the value found then).
EarlierService earlierServiceOf(const AlignmentReport& report);

}  // namespace rv
