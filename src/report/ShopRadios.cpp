/*
 * Groups runs into radios and works out what the site's pages say of them. Runs come in by pointer
 * and stay with the caller, so they must outlive the Radio values made here. radiosOf gathers at
 * least one run under each key, and rowOf relies on that when it takes the front one as the
 * newest.
 */
#include "report/ShopRadios.h"

#include <algorithm>
#include <map>

#include "core/StateFolder.h"
#include "defaults/ArchiveFile.h"

namespace rv {

std::string stemOfRun(const HistoryRun& run) {
  for (const std::string* name : {&run.reportFile, &run.recordFile, &run.archiveFile}) {
    if (!name->empty()) return name->substr(0, name->rfind('.'));
  }
  return {};
}

std::vector<Radio> radiosOf(const std::vector<const HistoryRun*>& runs) {
  std::map<std::string, Radio> radios;
  for (const HistoryRun* run : runs) {
    // Full labels are gathered before any key is chosen, since a run with only the file-safe form
    // may come ahead of the one that tells its label in full.
    if (!run->labelIsFileSafe && !run->label.empty()) radios[run->label].label = run->label;
  }
  std::vector<std::string> keys;
  for (const HistoryRun* run : runs) {
    if (run->label.empty()) {
      keys.push_back("(no label) " + stemOfRun(*run));
      continue;
    }
    if (!run->labelIsFileSafe) {
      keys.push_back(run->label);
      continue;
    }
    std::vector<std::string> matches;
    for (const auto& [label, radio] : radios) {
      if (safeLabel(label) == run->label) matches.push_back(label);
    }
    // With no match or several, the run is filed under its file-safe form.
    keys.push_back(matches.size() == 1 ? matches.front() : run->label);
  }
  for (std::size_t at = 0; at < runs.size(); ++at) {
    Radio& radio = radios[keys[at]];
    radio.label = runs[at]->label.empty() ? std::string() : keys[at];
    radio.key = keys[at];
    radio.runs.push_back(runs[at]);
  }
  std::vector<Radio> sorted;
  for (auto& [key, radio] : radios) sorted.push_back(std::move(radio));
  // The map gives key order; the stable sort keeps it among runs without a label, which come
  // first.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Radio& a, const Radio& b) { return a.label < b.label; });
  return sorted;
}

std::string groupOf(const HistoryRun& run) {
  return run.label.empty() ? "run " + stemOfRun(run) : "label " + safeLabel(run.label);
}

RadioRow rowOf(const Radio& radio, const std::string& page) {
  const HistoryRun& last = *radio.runs.front();
  return {radio.label,   radio.key,        page, -1, last.started, last.bench, last.operatorName,
          last.verdicts, radio.runs.size()};
}

std::string minuteText(const LocalTime& time) {
  return dateTimeText(time).substr(0, 16);
}

long daysOf(const LocalTime& t) {
  // Years start in March, so the leap day comes last: 1970-01-01 falls in year 1969, era 4, day of
  // era 135080, and 584388 + 135080 - 719468 = 0.
  const long y = t.year - (t.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yearOfEra = y - era * 400;
  const long dayOfYear = (153 * (t.month + (t.month > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace rv
