/*
 * Turns a run's report into its exit status, judging each band by its latest row only.
 */
#include "app/RunOutcome.h"

#include <algorithm>

#include "adjust/AlignmentLog.h"
#include "adjust/AutomaticRun.h"

namespace rv {

namespace {

constexpr int squelchItem = 8;

// The last row of the band or pass `step` of `item`; null when it has none.
const ReportRow* lastRowOf(const AlignmentReport& report, int item, int step) {
  const std::string band = bandLabel(item, step);
  // Searches from the end, so a repeated band's newer row hides the older one.
  const auto row = std::find_if(report.rows.rbegin(), report.rows.rend(), [&](const ReportRow& r) {
    return r.item == item && r.band == band;
  });
  return row == report.rows.rend() ? nullptr : &*row;
}

}  // namespace

bool everyBandPassed(const AlignmentReport& report, bool aligns) {
  for (int item = 2; item < squelchItem; ++item) {
    for (int step = 1; step <= stepsOf(item); ++step) {
      const ReportRow* row = lastRowOf(report, item, step);
      // A missing row counts like a bad verdict, so a run cut short cannot pass.
      if (row == nullptr || row->verdict != Verdict::pass) return false;
    }
  }
  if (!aligns) return true;
  const ReportRow* squelch = lastRowOf(report, squelchItem, 1);
  // Looser than for the bands: any verdict but these three will do.
  return squelch != nullptr && squelch->verdict != Verdict::fail &&
         squelch->verdict != Verdict::notDone && squelch->verdict != Verdict::aborted;
}

int runExitStatus(const RunOutcome& outcome, const AlignmentReport* report) {
  // A nonzero status is kept, and without byItself even 0 returns here, the report unread.
  if (outcome.ended != 0 || !outcome.byItself) return outcome.ended;
  const bool passed = report != nullptr && everyBandPassed(*report, outcome.aligns);
  return passed && !outcome.archiveDeclined ? 0 : 3;
}

}  // namespace rv
