#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/RunHistory.h"

namespace rv {

// The narrowest table the history draws, whatever the terminal says.
constexpr int narrowestHistory = 80;

// The list of runs, one line per run, newest first: date and time, label, bench, operator, kind,
// the verdict counts, the values changed and the files. Every control character of a file's text
// is shown as '?'. It keeps of each run only the text of its line, so that a folder of any size
// is listed in little memory.
class RunListing {
 public:
  void add(const HistoryRun& run);
  bool empty() const { return lines_.empty(); }
  // The lines, each cut to `width` columns (narrowestHistory at least) with '>' as its last
  // column when it is longer; whole lines when `width` is 0.
  std::string text(int width);
  // The same, handed to `each` line by line (with its line end), so that none is held whole.
  void eachLine(int width, const std::function<void(const std::string&)>& each);

 private:
  struct Line {
    LocalTime started;
    std::string cells;  // separated by '\t'
  };
  std::vector<Line> lines_;
};

// The RunListing of `runs`.
std::string runListText(const std::vector<HistoryRun>& runs, int width);

// The band table of one radio's runs (newest first): one row per band, one column per run with a
// report, newest first, as many as fit `width` columns (narrowestHistory at least), each with the
// band's reading as found, as left, and the value stored. Empty when no run has a report.
std::string bandTableText(const std::vector<HistoryRun>& runs, int width);

// What --history prints: the runs of the radio `label` (all runs when empty) and, for one radio,
// its band table. The run list is cut to `listWidth` (0: whole lines), the band table fits
// `width`.
std::string historyText(const RunHistory& history, std::string_view label, int width,
                        int listWidth = 0);

// A band's name in one row of the table: "TX POWER band 1" of "band 1 455.0250 NARROW", without
// the frequency and the channel width, which every run of a radio shares.
std::string bandName(const ReportRow& row);

}  // namespace rv
