#include "app/ReportKeeper.h"

#include <cstdio>

#include "app/MenuItems.h"

namespace rv {

namespace {

std::string itemName(int item) {
  const MenuItem* entry = menuItem(menuItems(), item);
  if (entry == nullptr) return "ITEM " + std::to_string(item);
  std::string_view text = entry->menuText;
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string()
                                         : std::string(text.substr(first, last - first + 1));
}

Verdict verdictFor(const BandRecord& record, const ReportRow& row, std::string& note) {
  switch (record.end) {
    case BandRecord::End::notDone:
      return Verdict::notDone;
    case BandRecord::End::open:
    case BandRecord::End::aborted:
      return Verdict::aborted;
    case BandRecord::End::stored:
    case BandRecord::End::kept:
      break;
  }
  if (record.item == 8)
    return record.end == BandRecord::End::stored ? Verdict::pass : Verdict::notDone;
  if (!row.target) {
    if (note.empty()) note = "no target to judge it by";
    return Verdict::notDone;
  }
  if (!row.asLeft) {
    if (note.empty()) note = "no reading of the final value";
    return Verdict::fail;
  }
  const Verdict verdict = verdictOf(row);
  if (verdict == Verdict::fail && note.empty()) note = "OUT OF TOLERANCE";
  return verdict;
}

}  // namespace

ReportRow reportRowOf(const BandRecord& record) {
  ReportRow row;
  row.item = record.item;
  row.name = itemName(record.item);
  row.band = record.band;
  row.unit = record.unit;
  row.maximum = record.maximum;
  row.target = record.target;
  row.startValue = record.startValue;
  row.finalValue = record.finalValue;
  row.asFound = summaryOf(record.before);
  row.asLeft = summaryOf(record.after);
  row.tried = record.tried;
  row.keyedSeconds = std::chrono::duration<double>(record.keyed).count();
  row.automatic = record.automatic;
  row.note = record.note;
  row.verdict = verdictFor(record, row, row.note);
  return row;
}

bool calibrationPast(const std::string& due, const LocalTime& today) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.year, today.month, today.day);
  return !due.empty() && due < std::string(text);
}

ReportKeeper::ReportKeeper(StateFiles& files, std::string folder, AlignmentReport header)
    : files_(files), folder_(std::move(folder)), report_(std::move(header)) {}

void ReportKeeper::bandOpened(const BandRecord& record) {
  open_ = record;
}

void ReportKeeper::bandClosed(const BandRecord& record) {
  open_.reset();
  report_.rows.push_back(reportRowOf(record));
}

std::string ReportKeeper::finish(const std::string& archivePath, const std::string& stem) {
  if (finished_) return {};
  finished_ = true;
  if (open_) {
    BandRecord aborted = *open_;
    aborted.end = BandRecord::End::aborted;
    if (aborted.note.empty()) aborted.note = "the run ended in this band";
    report_.rows.push_back(reportRowOf(aborted));
    open_.reset();
  }
  report_.archive = archivePath.substr(archivePath.rfind('/') + 1);
  const ReportPaths paths = writeReport(files_, folder_, stem, report_);
  if (!paths.problem.empty() && paths.text.empty())
    return "report:  not written: " + paths.problem + "\n";
  std::string text = "report:  " + paths.text + "\n";
  if (!paths.problem.empty()) text += "         (not all of it: " + paths.problem + ")\n";
  return text;
}

}  // namespace rv
