/*
 * Gathers the results of the bands as rows and writes them as one report when the run ends.
 * bandOpened keeps a copy of the band in progress; bandClosed drops it and turns the final record
 * into a row with a verdict. After checking(true), addRow merges a checked band into the row the
 * alignment left for it. finish comes last: it closes a band still open, marks what was not
 * reached and then writes the files, in that order.
 */
#include "app/ReportKeeper.h"

#include <algorithm>
#include <cstdio>

#include "adjust/AutomaticRun.h"
#include "app/MenuItems.h"

namespace rv {

namespace {

// Trims the blanks that pad the menu text. A number outside the table gives a name such as "ITEM
// 9".
std::string itemName(int item) {
  const MenuItem* entry = menuItem(menuItems(), item);
  if (entry == nullptr) return "ITEM " + std::to_string(item);
  std::string_view text = entry->menuText;
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string()
                                         : std::string(text.substr(first, last - first + 1));
}

// Settles the cases that need no measurement first and leaves the rest to verdictOf. A reason is
// put in note only when the band brought none, so an earlier note survives.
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
  // Item 8 is judged by whether a value was stored, ahead of the target test, which would report
  // it not done if it had no target.
  if (record.item == 8)
    return record.end == BandRecord::End::stored ? Verdict::set : Verdict::notDone;
  // No target means no judgement, so the band is not done; a target without a final reading is a
  // fail.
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
  row.generatorDbm = record.generatorDbm;
  // Comes last: the verdict needs the target and summaries set above, and the note passed by
  // reference is this row's own.
  row.verdict = verdictFor(record, row, row.note);
  return row;
}

// Zero-padded dates sort as text the way they sort in time. Due 2027-01-03 is not past on that day
// but is on 2027-01-04; an empty due date is never past.
bool calibrationPast(const std::string& due, const LocalTime& today) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.year, today.month, today.day);
  return !due.empty() && due < std::string(text);
}

namespace {

bool sameBand(const ReportRow& a, const ReportRow& b) {
  return a.item == b.item && a.band == b.band;
}

// The row of a band checked after the alignment: as found and the values tried first from the
// alignment, as left, the verdict and the note from the check.
ReportRow checkedRow(const ReportRow& aligned, ReportRow checked) {
  checked.startValue = aligned.startValue;
  checked.asFound = aligned.asFound;
  // Put in front, so the list runs from the alignment's tries to the check's.
  checked.tried.insert(checked.tried.begin(), aligned.tried.begin(), aligned.tried.end());
  checked.keyedSeconds += aligned.keyedSeconds;
  checked.automatic = aligned.automatic;
  return checked;
}

}  // namespace

ReportKeeper::ReportKeeper(StateFiles& files, std::string folder, AlignmentReport header,
                           bool automatic)
    : files_(files),
      folder_(std::move(folder)),
      report_(std::move(header)),
      automatic_(automatic) {}

void ReportKeeper::bandOpened(const BandRecord& record) {
  open_ = record;
}

void ReportKeeper::bandClosed(const BandRecord& record) {
  open_.reset();
  addRow(reportRowOf(record));
}

// Fixes how many rows belong to the alignment, so rows appended during the check are not taken for
// aligned ones. Switching off keeps aligned_ and checked_, which markUnreached needs at the end.
void ReportKeeper::checking(bool on) {
  checking_ = on;
  if (!on) return;
  report_.mode = ReportMode::alignVerify;
  aligned_ = report_.rows.size();
  checked_.assign(aligned_, false);
}

void ReportKeeper::addRow(ReportRow row) {
  if (checking_) {
    for (std::size_t i = 0; i < aligned_; ++i) {
      // Rows already checked are passed over: if a band was aligned twice, its second check goes
      // to the second row, and a third finds no match and is appended.
      if (checked_[i] || !sameBand(report_.rows[i], row)) continue;
      report_.rows[i] = checkedRow(report_.rows[i], std::move(row));
      checked_[i] = true;
      return;
    }
  }
  report_.rows.push_back(std::move(row));
}

void ReportKeeper::markUnreached() {
  // Bands the alignment closed that the check never reached were aligned but not checked; the
  // check has no squelch level to check.
  for (std::size_t i = 0; i < checked_.size(); ++i) {
    ReportRow& row = report_.rows[i];
    if (checked_[i] || row.verdict == Verdict::notDone || isLevelRow(row)) continue;
    // The note quotes the alignment's verdict, so it is built before that verdict is replaced.
    row.note = "not checked: the check ended before this band (aligned " +
               std::string(verdictText(row.verdict)) + ")";
    row.verdict = Verdict::notDone;
  }
  // An automatic run means every band of items 2 to 7: those it did not reach are listed, once it
  // has reached one (before that it may not have met the radio at all).
  if (!automatic_ || report_.rows.empty()) return;
  std::vector<ReportRow> missing;
  for (int item = 2; item <= 7; ++item) {
    for (int step = 1; step <= stepsOf(item); ++step) {
      ReportRow row;
      row.item = item;
      row.name = itemName(item);
      row.band = bandLabel(item, step);
      row.unit = item == 2 ? "W" : "kHz";
      // Aborted rows count as reached, including the open band finish has just added, so such a
      // band is not listed twice.
      const bool reached = std::any_of(report_.rows.begin(), report_.rows.end(),
                                       [&](const ReportRow& r) { return sameBand(r, row); });
      if (reached) continue;
      // The verdict is not set here; the row keeps the one ReportRow starts with.
      row.note = "not reached: the run ended before this band";
      missing.push_back(std::move(row));
    }
  }
  // A reason already given, by the caller or for an open band, is kept over this general one.
  if (!missing.empty() && report_.interrupted.empty())
    report_.interrupted = "the run ended before every band was reached";
  report_.rows.insert(report_.rows.end(), missing.begin(), missing.end());
}

std::string ReportKeeper::finish(const std::string& archivePath, const std::string& stem,
                                 const RunEnding& ending) {
  if (finished_) return {};
  // Set before any work, so a second call returns nothing even if this one could not write.
  finished_ = true;
  report_.interrupted = ending.interrupted;
  report_.valuesChanged = ending.valuesChanged;
  if (open_) {
    BandRecord aborted = *open_;
    aborted.end = BandRecord::End::aborted;
    if (aborted.note.empty()) aborted.note = "the run ended in this band";
    // Going through addRow lets a band broken off during the check merge into its aligned row.
    addRow(reportRowOf(aborted));
    open_.reset();
    if (report_.interrupted.empty()) report_.interrupted = "the run ended in a band";
  }
  markUnreached();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name or an empty path is
  // kept whole.
  report_.archive = archivePath.substr(archivePath.rfind('/') + 1);
  const ReportPaths paths = writeReport(files_, folder_, stem, report_);
  if (!paths.problem.empty() && paths.text.empty()) {
    writtenName_ = "not written: " + paths.problem;
    return "report:  " + writtenName_ + "\n";
  }
  writtenName_ = paths.text.substr(paths.text.rfind('/') + 1);
  std::string text = "report:  " + paths.text + "\n";
  if (!paths.problem.empty()) text += "         (not all of it: " + paths.problem + ")\n";
  return text;
}

}  // namespace rv
