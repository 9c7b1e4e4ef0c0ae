/*
 * Builds a run history by hand and checks the two steps that bring back earlier results.
 * newestAlignmentOf picks one report by the radio's label, and earlierServiceOf turns its rows
 * into a map from item and step to the value set and the readings taken on the way there.
 */
#include "app/EarlierService.h"

#include <gtest/gtest.h>

#include <memory>

#include "adjust/AlignmentLog.h"

namespace rv {
namespace {

// Makes a row with two tried values of two readings each. The readings average 1.1 at the start
// value and 2.1 at the final one, which are the single readings expected back.
ReportRow row(int item, int step, Verdict verdict, int start, int final) {
  ReportRow r;
  r.item = item;
  r.band = bandLabel(item, step);
  r.verdict = verdict;
  r.startValue = start;
  r.finalValue = final;
  r.tried = {{static_cast<std::int16_t>(start), {1.0, 1.2}},
             {static_cast<std::int16_t>(final), {2.0, 2.2}}};
  return r;
}

// The newest alignment of the label gives each band that passed its value set and its readings;
// a --verify run, another radio's run and a band that did not pass give nothing.
TEST(EarlierService, TheNewestAlignmentOfTheLabelGivesEachPassedBand) {
  RunHistory history;
  const auto run = [](std::string label, ReportMode mode, std::vector<ReportRow> rows) {
    HistoryRun r;
    r.label = std::move(label);
    r.kind = mode == ReportMode::align ? RunKind::align : RunKind::verify;
    auto report = std::make_shared<AlignmentReport>();
    report->mode = mode;
    report->rows = std::move(rows);
    r.report = std::move(report);
    return r;
  };
  // Runs are listed newest first. For SN-1 the verify run is passed over and the first alignment
  // after it wins, so power must come back as 96 and not the older 80.
  history.runs = {run("SN-2", ReportMode::align, {row(2, 1, Verdict::pass, 1, 2)}),
                  run("SN-1", ReportMode::verify, {row(2, 1, Verdict::pass, 3, 3)}),
                  run("SN-1", ReportMode::align,
                      {row(2, 1, Verdict::pass, 100, 96), row(2, 2, Verdict::fail, 96, 90),
                       row(6, 4, Verdict::pass, 4, 3), row(8, 1, Verdict::pass, 60, 64)}),
                  run("SN-1", ReportMode::align, {row(2, 1, Verdict::pass, 100, 80)})};
  EXPECT_FALSE(newestAlignmentOf(history, ""));
  EXPECT_FALSE(newestAlignmentOf(history, "SN-3"));
  const std::shared_ptr<const AlignmentReport> report = newestAlignmentOf(history, "SN-1");
  ASSERT_TRUE(report);
  const EarlierService service = earlierServiceOf(*report);
  // Four rows go in and two come out: band 2 of item 2 failed, and the row of item 8 gives no
  // entry although it passed.
  ASSERT_EQ(service.size(), 2u);
  const EarlierBand& power = service.at({2, 1});
  EXPECT_EQ(power.valueSet, 96);
  ASSERT_EQ(power.tried.size(), 2u);
  EXPECT_EQ(power.tried[0].value, 100);
  EXPECT_DOUBLE_EQ(power.tried[0].reading, 1.1);
  EXPECT_DOUBLE_EQ(power.tried[1].reading, 2.1);
  EXPECT_EQ(service.at({6, 4}).valueSet, 3);
}

}  // namespace
}  // namespace rv
