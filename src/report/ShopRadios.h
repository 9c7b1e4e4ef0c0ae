#pragma once

#include <string>
#include <vector>

#include "core/WallClock.h"
#include "report/RunHistory.h"
#include "report/SiteIndex.h"

// The runs of the shop's site grouped into radios, for its pages and for updating it.
namespace rv {

// One radio of the site: its runs, newest first.
struct Radio {
  std::string label;  // empty for a run without one
  std::string key;    // what its page is named and sorted after: the label, or for a run without
                      // one (each a radio of its own, as nothing tells which it was)
                      // "(no label) " and its files' name
  std::vector<const HistoryRun*> runs;
};

// The name of a run's files without their ending.
std::string stemOfRun(const HistoryRun& run);

// The radios of `runs` (newest first), by label. A run whose label only a record or an archive
// told (in its file-safe form) joins the radio whose label gives that form, when exactly one does.
std::vector<Radio> radiosOf(const std::vector<const HistoryRun*>& runs);

// The group of a run: the file-safe form of its label, or the run alone when it has none.
std::string groupOf(const HistoryRun& run);

// The index page's row of `radio`, whose page is `page`.
RadioRow rowOf(const Radio& radio, const std::string& page);

// A service's date and time to the minute, as the pages show it.
std::string minuteText(const LocalTime& time);

// Days from 1970-01-01 to the date of `t`, on the proleptic Gregorian calendar.
long daysOf(const LocalTime& t);

}  // namespace rv
