/*
 * Checks how a run's outcome and its alignment report become the exit status of the program. Small
 * helpers build a report in which every band has the same verdict, then change, drop or append
 * rows, and a table pairs each such report with an outcome and the status expected from
 * runExitStatus.
 */
#include "app/RunOutcome.h"

#include <gtest/gtest.h>

#include "adjust/AlignmentLog.h"
#include "adjust/AutomaticRun.h"

namespace rv::test {
namespace {

// A report with a row for every band of items 2 to 7, each `verdict`, and the squelch row with
// `squelch` (none: no squelch row).
AlignmentReport reportOf(Verdict verdict, std::optional<Verdict> squelch = Verdict::pass) {
  AlignmentReport report;
  for (int item = 2; item <= 7; ++item) {
    for (int step = 1; step <= stepsOf(item); ++step) {
      ReportRow row;
      row.item = item;
      row.band = bandLabel(item, step);
      row.verdict = verdict;
      report.rows.push_back(row);
    }
  }
  // Tests whether a verdict was given, not which one, so a failing squelch still gets its row. The
  // row goes last, and the table below relies on that when it changes index 19.
  if (squelch) {
    ReportRow row;
    row.item = 8;
    row.band = bandLabel(8, 1);
    row.verdict = *squelch;
    report.rows.push_back(row);
  }
  return report;
}

// Takes the report by value, so the shared `passed` and `checkOnly` stay as they were for the
// other cases. An index past the end throws.
AlignmentReport withRow(AlignmentReport report, std::size_t at, Verdict verdict) {
  report.rows.at(at).verdict = verdict;
  return report;
}

AlignmentReport withoutRow(AlignmentReport report, std::size_t at) {
  // Unlike at(), erase does not check the position: `at` must be below the number of rows.
  report.rows.erase(report.rows.begin() + static_cast<std::ptrdiff_t>(at));
  return report;
}

// After --auto --verify the check's row, the last of its band, decides.
AlignmentReport checkedAfter(AlignmentReport aligned, const AlignmentReport& check) {
  // The check's rows go behind the alignment's, so a band can appear twice. With 20 aligned rows,
  // the check's row 3 lands at index 23 and overrides index 3.
  aligned.rows.insert(aligned.rows.end(), check.rows.begin(), check.rows.end());
  return aligned;
}

TEST(RunOutcome, ARunByItselfEndsZeroOnlyWhenEveryBandWasMeasuredAndPassed) {
  const AlignmentReport passed = reportOf(Verdict::pass);
  const AlignmentReport checkOnly = reportOf(Verdict::pass, std::nullopt);
  struct Case {
    const char* what;
    RunOutcome outcome;
    std::optional<AlignmentReport> report;
    // The outcome's first value, when 1, is the status even if all bands passed. The second is
    // false for work by hand, where a FAIL still gives 0. The third is true where the squelch row
    // is required, and the fourth marks a declined archive.
    int status;
  } cases[] = {
      {"--auto, every band PASS", {0, true, true, false}, passed, 0},
      {"--verify, items 2 to 7 PASS", {0, true, false, false}, checkOnly, 0},
      {"--auto, one band FAIL", {0, true, true, false}, withRow(passed, 4, Verdict::fail), 3},
      {"--auto, an item NOT DONE", {0, true, true, false}, withRow(passed, 0, Verdict::notDone), 3},
      {"--auto, a band ABORTED", {0, true, true, false}, withRow(passed, 18, Verdict::aborted), 3},
      {"--auto, a band never reached", {0, true, true, false}, withoutRow(passed, 10), 3},
      {"--auto, the squelch NOT DONE",
       {0, true, true, false},
       withRow(passed, 19, Verdict::notDone),
       3},
      {"--auto, no squelch row", {0, true, true, false}, checkOnly, 3},
      {"--verify, a band FAIL", {0, true, false, false}, withRow(checkOnly, 2, Verdict::fail), 3},
      {"--auto, archive declined", {0, true, true, true}, passed, 3},
      {"--auto, no report", {0, true, true, false}, std::nullopt, 3},
      {"--auto --verify, the check passes what the alignment failed",
       {0, true, true, false},
       checkedAfter(withRow(passed, 3, Verdict::fail), checkOnly),
       0},
      {"--auto --verify, the check fails a band",
       {0, true, true, false},
       checkedAfter(passed, withRow(checkOnly, 3, Verdict::fail)),
       3},
      {"--auto, the radio never answered", {1, true, true, false}, std::nullopt, 1},
      {"--auto, transmitter not confirmed off", {1, true, true, false}, passed, 1},
      {"by hand, nothing measured", {0, false, false, false}, std::nullopt, 0},
      {"by hand, a band FAIL", {0, false, false, false}, withRow(passed, 1, Verdict::fail), 0},
  };
  for (const Case& c : cases) {
    // A case without a report passes a null pointer.
    EXPECT_EQ(runExitStatus(c.outcome, c.report ? &*c.report : nullptr), c.status) << c.what;
  }
}

}  // namespace
}  // namespace rv::test
