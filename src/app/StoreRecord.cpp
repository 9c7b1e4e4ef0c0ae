#include "app/StoreRecord.h"

#include "defaults/ArchiveFile.h"

namespace rv {

namespace {

// Lines kept for a record that cannot be written now; beyond this the oldest go.
constexpr std::size_t mostWaiting = 2000;

}  // namespace

bool StoreRecord::open() {
  if (file_ != nullptr) return true;
  std::string problem;
  file_ = files_->createRecord(problem);
  if (file_ == nullptr) problem_ = problem.empty() ? "it could not be made" : problem;
  return file_ != nullptr;
}

bool StoreRecord::writeLine(const std::string& line) {
  if (file_->writeLine(line)) {
    path_ = files_->recordPath();
    return true;
  }
  const std::string why = file_->problem();
  problem_ = why.empty() ? "a line could not be written" : why;
  // A file that never got a line is closed, which removes it; the next event makes it again.
  if (path_.empty()) file_.reset();
  return false;
}

void StoreRecord::write(std::string_view event) {
  if (files_ == nullptr) return;
  waiting_.push_back(dateTimeText(clock_.localNow()) + " " + std::string(event));
  if (waiting_.size() > mostWaiting) waiting_.pop_front();
  if (!open()) return;
  // The heading goes in before the first event line; a heading line that fails goes in at the
  // next event, and one set after the first event changes nothing.
  if (path_.empty()) headingWritten_ = 0;
  if (headingWritten_ == 0 && !path_.empty()) headingWritten_ = heading_.size();
  while (headingWritten_ < heading_.size()) {
    if (!writeLine(heading_[headingWritten_])) return;
    ++headingWritten_;
  }
  while (!waiting_.empty()) {
    if (!writeLine(waiting_.front())) return;
    waiting_.pop_front();
  }
  problem_.clear();
}

}  // namespace rv
