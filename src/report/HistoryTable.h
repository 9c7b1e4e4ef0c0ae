#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/RunHistory.h"

namespace rv {

// The narrowest table the history draws, whatever the terminal says.
constexpr int narrowestHistory = 80;

// One line per run, newest first: date and time, label, bench, operator, kind, the verdict counts,
// the values changed and the files. Every control character of a file's text is shown as '?'.
std::string runListText(const std::vector<HistoryRun>& runs);

// The band table of one radio's runs (newest first): one row per band, one column per run with a
// report, newest first, as many as fit `width` columns (narrowestHistory at least), each with the
// band's reading as found, as left, and the value stored. Empty when no run has a report.
std::string bandTableText(const std::vector<HistoryRun>& runs, int width);

// What --history prints: the runs of the radio `label` (all runs when empty) and, for one radio,
// its band table.
std::string historyText(const RunHistory& history, std::string_view label, int width);

// A band's name in one row of the table: "TX POWER band 1" of "band 1 455.0250 NARROW", without
// the frequency and the channel width, which every run of a radio shares.
std::string bandName(const ReportRow& row);

}  // namespace rv
