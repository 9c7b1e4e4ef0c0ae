#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ErrorPolicy.h"
#include "core/FileSource.h"

namespace rv::test {

// Files held in memory. Reads can be made to fail, in order, before the file is read.
class MemoryFiles : public FileSource {
 public:
  void add(const std::string& name, std::string contents) { files_[name] = std::move(contents); }
  void failNext(const std::vector<IoStatus>& failures) {
    failures_.insert(failures_.end(), failures.begin(), failures.end());
  }

  IoStatus readAll(const std::string& name, std::string& contents) override {
    reads_.push_back(name);
    contents.clear();
    if (!failures_.empty()) {
      const IoStatus failure = failures_.front();
      failures_.pop_front();
      return failure;
    }
    const auto found = files_.find(name);
    if (found == files_.end()) return IoStatus::fileNotFound;
    contents = found->second;
    return IoStatus::ok;
  }
  Instant now() override { return Instant{0}; }
  bool exists(const std::string& name) override { return files_.count(name) > 0; }

  // The name of every read attempted, in order.
  const std::vector<std::string>& reads() const { return reads_; }

 private:
  std::map<std::string, std::string> files_;
  std::deque<IoStatus> failures_;
  std::vector<std::string> reads_;
};

// Records every failure reported and answers each with the same outcome.
class RecordingPolicy : public ErrorPolicy {
 public:
  explicit RecordingPolicy(FailureOutcome outcome = FailureOutcome::passOver) : outcome_(outcome) {}

  FailureOutcome onFailure(IoStatus status, Instant) override {
    reports_.push_back(status);
    return outcome_;
  }

  const std::vector<IoStatus>& reports() const { return reports_; }

 private:
  FailureOutcome outcome_;
  std::vector<IoStatus> reports_;
};

}  // namespace rv::test
