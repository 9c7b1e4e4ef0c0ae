/*
 * Finds the newest report in which a radio was aligned and boils its passed rows down to one
 * EarlierBand per menu item and step, the form in which the session keeps them for the searches.
 */
#include "app/EarlierService.h"

#include "adjust/AlignmentLog.h"
#include "adjust/AutomaticRun.h"
#include "adjust/SearchRunner.h"

namespace rv {

std::shared_ptr<const AlignmentReport> newestAlignmentOf(const RunHistory& history,
                                                         std::string_view label) {
  if (label.empty()) return nullptr;
  for (const HistoryRun& run : history.runs) {  // newest first
    if (!isRunOf(run, label) || !run.report || run.report->mode == ReportMode::verify) continue;
    return run.report;
  }
  return nullptr;
}

EarlierService earlierServiceOf(const AlignmentReport& report) {
  EarlierService service;
  for (const ReportRow& row : report.rows) {
    if (row.item < 2 || row.item > 7 || row.verdict != Verdict::pass || row.tried.empty()) continue;
    // The band's step, told by its label; a later row of the same band wins.
    int step = 1;
    while (step <= stepsOf(row.item) && bandLabel(row.item, step) != row.band) ++step;
    // No label matched: with four steps the loop leaves `step` at 5, and the row is passed over.
    if (step > stepsOf(row.item)) continue;
    EarlierBand band;
    band.valueSet = static_cast<std::int16_t>(row.finalValue);
    for (const MeasuredValue& m : row.tried) {
      // A value without readings has no mean, so it is left out; the band itself is still entered.
      if (!m.readings.empty()) band.tried.push_back({m.value, meanOf(m.readings), 0});
    }
    service[{row.item, step}] = band;
  }
  return service;
}

}  // namespace rv
