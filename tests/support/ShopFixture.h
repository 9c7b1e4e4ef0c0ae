#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/RunFiles.h"
#include "core/FolderFiles.h"
#include "report/AlignmentReport.h"
#include "report/ReportJson.h"

namespace rv::test {

// One band of a service: as found and as left, the value stored.
struct FixtureBand {
  int item;
  std::string name;
  std::string band;
  std::string unit;
  double target;
  double tolerance;
  double found;
  double left;
  int startValue;
  int stored;
};

// A report of the program's own writer, with the bands given and every row PASS but where
// `left` lies outside the tolerance.
inline AlignmentReport fixtureReport(const std::string& label, const LocalTime& started,
                                     const std::string& operatorName,
                                     const std::vector<FixtureBand>& bands) {
  AlignmentReport report;
  report.program = "rv2150qz 1.20";
  report.started = started;
  report.radioLabel = label;
  report.operatorName = operatorName;
  report.archive = runStem(started, label) + ".dat";
  report.instruments.push_back({"service monitor", "tcp://127.0.0.1:5025",
                                "ACME,<b>Monitor</b>,1,2.0", "generic", "", false});
  for (const FixtureBand& b : bands) {
    ReportRow row;
    row.item = b.item;
    row.name = b.name;
    row.band = b.band;
    row.unit = b.unit;
    row.maximum = 127;
    row.target = Target{b.target, b.tolerance};
    row.startValue = b.startValue;
    row.finalValue = b.stored;
    row.asFound = ReadingSummary{b.found, 0, 3};
    row.asLeft = ReadingSummary{b.left, 0, 3};
    row.tried = {{static_cast<std::int16_t>(b.startValue), {b.found, b.found, b.found}},
                 {static_cast<std::int16_t>(b.stored), {b.left, b.left, b.left}}};
    row.automatic = true;
    row.verdict = (b.left > b.target + b.tolerance || b.left < b.target - b.tolerance)
                      ? Verdict::fail
                      : Verdict::pass;
    report.rows.push_back(row);
  }
  return report;
}

// Two bands of transmit power and one of tone deviation, found off by `drift`, left at `left`.
inline std::vector<FixtureBand> fixtureBands(double drift, double left, int stored) {
  return {
      {2, "TX POWER", "band 1 455.0250 NARROW", "W", 25.0, 0.5, 25.0 + drift, left, 100, stored},
      {2, "TX POWER", "band 2 465.0250 NARROW", "W", 25.0, 0.5, 25.5 + drift, 25.0, 96, stored - 4},
      {6, "TONE DEVIATION", "band 1 455.0250 NARROW", "kHz", 0.75, 0.08, 0.55 + drift / 10, 0.75, 3,
       5}};
}

// A record of the program's own form: its heading and one accepted store of each
// "ADDRESS BEFORE SENT" given.
inline std::string fixtureRecord(const std::string& heading,
                                 const std::vector<std::string>& stores) {
  std::string text = heading + "\n";
  for (const std::string& store : stores) {
    const std::string address = store.substr(0, 4);
    text += "2026-03-04 09:00:05 item 2 band 1 address " + address + " before " +
            store.substr(5, 2) + " sent " + store.substr(8, 2) + " accepted\n";
  }
  return text + "2026-03-04 09:00:09 end of the run: exit status 0\n";
}

// The folders held in memory: every file's text by its full name, and its time (0 unless a test
// sets one; each replaceWhole moves it on); a file named in `unreadable` cannot be read. A folder
// is there when a file is in it, or when it is in `folders`.
class MemoryFolderFiles : public FolderFiles {
 public:
  bool isFolder(const std::string& path) override {
    if (folders.count(path) > 0) return true;
    const auto next = files.lower_bound(path + "/");
    return next != files.end() && next->first.starts_with(path + "/");
  }
  void eachFile(const std::string& folder, const StampsFor& /*stamps: always given*/,
                const std::function<void(const FileFacts&)>& each, std::string& problem) override {
    problem.clear();
    const std::string prefix = folder + "/";
    for (const auto& [path, contents] : files) {
      if (!path.starts_with(prefix) || path.find('/', prefix.size()) != std::string::npos) continue;
      const auto time = times.find(path);
      each({path.substr(prefix.size()), static_cast<std::int64_t>(contents.size()),
            time == times.end() ? 0 : time->second});
    }
  }
  bool readStart(const std::string& path, std::size_t most, std::string& contents,
                 std::string& problem) override {
    const auto found = files.find(path);
    if (found == files.end() || unreadable.count(path) > 0) {
      problem = "permission denied";
      return false;
    }
    contents = found->second.substr(0, most);
    ++reads[path];
    return true;
  }
  std::string replaceWhole(const std::string& path, std::string_view contents) override {
    files[path] = std::string(contents);
    ++times[path];
    ++replaced;
    return {};
  }
  std::string remove(const std::string& path) override {
    files.erase(path);
    return {};
  }
  std::string makeFolder(const std::string& path) override {
    const std::string parent = path.substr(0, path.rfind('/'));
    if (!parent.empty() && !isFolder(parent)) return "No such file or directory";
    folders.insert(path);
    return {};
  }
  std::unique_ptr<FolderLock> lock(const std::string& path, std::string&) override {
    files.try_emplace(path);
    return std::make_unique<FolderLock>();
  }

  std::map<std::string, std::string> files;
  std::map<std::string, std::int64_t> times;
  std::map<std::string, bool> unreadable;
  std::set<std::string> folders;
  std::map<std::string, int> reads;  // how often each file was read
  int replaced = 0;
};

}  // namespace rv::test
