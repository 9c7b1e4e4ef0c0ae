#include "app/StoreRecord.h"

#include "defaults/ArchiveFile.h"

namespace rv {

bool StoreRecord::open() {
  if (file_ != nullptr) return true;
  if (files_ == nullptr || !problem_.empty()) return false;
  file_ = files_->createRecord(problem_);
  if (file_ == nullptr) {
    if (problem_.empty()) problem_ = "it could not be made";
    return false;
  }
  path_ = files_->recordPath();
  if (!heading_.empty()) writeLine(heading_);
  return file_ != nullptr;
}

void StoreRecord::writeLine(std::string_view line) {
  if (file_->writeLine(line)) return;
  problem_ = "a line could not be written";
  file_.reset();
}

void StoreRecord::write(std::string_view event) {
  if (!open()) return;
  writeLine(dateTimeText(clock_.localNow()) + " " + std::string(event));
}

}  // namespace rv
