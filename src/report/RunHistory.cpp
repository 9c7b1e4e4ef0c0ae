#include "report/RunHistory.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "core/HexText.h"
#include "core/StateFolder.h"
#include "core/ValueChanges.h"
#include "report/ReportJson.h"

namespace rv {

namespace {

constexpr std::string_view noLabel = "(no label)";
constexpr std::string_view recordMark = " record of the run started ";
constexpr std::string_view archiveMark = "' RV2150QZ adjustment memory archive:";

bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() > ending.size() && text.substr(text.size() - ending.size()) == ending;
}

std::string_view stemOf(std::string_view name, std::string_view ending) {
  return name.substr(0, name.size() - ending.size());
}

// "YYYY-MM-DD HH:MM:SS" at the start of `text`.
std::optional<LocalTime> timeAt(std::string_view text) {
  LocalTime t;
  const std::string head(text.substr(0, 19));
  if (head.size() != 19 || std::sscanf(head.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &t.year, &t.month,
                                       &t.day, &t.hour, &t.minute, &t.second) != 6) {
    return std::nullopt;
  }
  return t;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// The word after " NAME " in `text` ("label SN-1" gives "SN-1"); empty when there is none.
std::string wordAfter(std::string_view text, std::string_view name) {
  const std::string key = " " + std::string(name) + " ";
  const std::size_t at = text.rfind(key);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = text.substr(at + key.size());
  return std::string(rest.substr(0, rest.find(' ')));
}

// A byte as a record writes it ("3A"); -1 for "??", one not known.
int byteOf(std::string_view text) {
  return isHexData(text) ? hexTextValue(text) : -1;
}

// The label a record's heading ends with: all of " label L" (a label may hold blanks) but a
// " bench HOST" after it, read back from its shown form.
std::string labelAfter(std::string_view heading) {
  constexpr std::string_view key = " label ";
  const std::size_t at = heading.find(key);
  if (at == std::string_view::npos) return {};
  std::string_view label = heading.substr(at + key.size());
  label = label.substr(0, label.find(" bench "));
  return labelFromShown(label);
}

// What a record or an archive tells of its run.
struct HeaderFacts {
  LocalTime time;
  std::string label;
  std::string bench;
};

// A record's heading, "<program> record of the run started <time> on <port>[ label L]", and a
// "bench HOST" line before its first event.
std::optional<HeaderFacts> recordFacts(std::string_view text) {
  const std::vector<std::string_view> lines = linesOf(text);
  if (lines.empty()) return std::nullopt;
  const std::size_t mark = lines[0].find(recordMark);
  if (mark == std::string_view::npos) return std::nullopt;
  const std::optional<LocalTime> time = timeAt(lines[0].substr(mark + recordMark.size()));
  if (!time) return std::nullopt;
  HeaderFacts facts{*time, labelAfter(lines[0]), wordAfter(lines[0], "bench")};
  for (std::size_t at = 1; at < lines.size() && !timeAt(lines[at]); ++at) {
    if (std::string bench = wordAfter(" " + std::string(lines[at]), "bench"); !bench.empty())
      facts.bench = bench;
  }
  return facts;
}

// An archive's comment lines: "' read <time> from <port>", "' label L", "' bench HOST".
std::optional<HeaderFacts> archiveFacts(std::string_view text) {
  const std::vector<std::string_view> lines = linesOf(text);
  if (lines.empty() || !lines[0].starts_with(archiveMark)) return std::nullopt;
  std::optional<HeaderFacts> facts;
  std::string label;
  std::string bench;
  for (std::string_view line : lines) {
    if (!line.starts_with("' ")) break;
    line.remove_prefix(2);
    if (line.starts_with("read ")) {
      if (const std::optional<LocalTime> time = timeAt(line.substr(5)))
        facts = HeaderFacts{*time, {}, {}};
    } else if (line.starts_with("label ")) {
      label = labelFromShown(line.substr(6));
    } else if (line.starts_with("bench ")) {
      bench = std::string(line.substr(6));
    }
  }
  if (facts) {
    facts->label = label;
    facts->bench = bench;
  }
  return facts;
}

// The files of one run, by the name they share.
struct RunFileSet {
  std::string json;
  std::string html;
  std::string record;
  std::string archive;
};

bool isReportForm(std::string_view name) {
  return endsWith(name, ".txt") || endsWith(name, ".html") || endsWith(name, ".csv");
}

bool newerFirst(const HistoryRun& a, const HistoryRun& b) {
  const auto key = [](const HistoryRun& r) {
    const LocalTime& t = r.started;
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, r.reportFile,
                           r.recordFile, r.archiveFile);
  };
  return key(a) > key(b);
}

class HistoryReader {
 public:
  HistoryReader(FolderFiles& files, std::string archiveFolder, std::string reportFolder)
      : files_(files),
        archiveFolder_(std::move(archiveFolder)),
        reportFolder_(std::move(reportFolder)) {}

  RunHistory read() {
    sortReports();
    sortArchiveFolder();
    for (auto& [stem, set] : sets_) {
      if (std::optional<HistoryRun> run = runOf(set)) history_.runs.push_back(std::move(*run));
    }
    std::sort(history_.runs.begin(), history_.runs.end(), newerFirst);
    return std::move(history_);
  }

 private:
  std::vector<std::string> namesIn(const std::string& folder) {
    std::string problem;
    std::vector<std::string> names = files_.fileNames(folder, problem);
    if (!problem.empty()) skip(folder, problem);
    return names;
  }

  void skip(const std::string& path, std::string_view why) {
    history_.skipped.push_back(path + ": " + std::string(why));
  }

  std::optional<std::string> contentsOf(const std::string& path) {
    std::string contents;
    std::string problem;
    if (!files_.readWhole(path, contents, problem)) {
      skip(path, problem);
      return std::nullopt;
    }
    // An empty file is a name another bench has taken and not yet filled: it is left out quietly.
    if (contents.empty()) return std::nullopt;
    return contents;
  }

  // Reads each JSON report now: the archive it names gives the run's shared name.
  void sortReports() {
    if (reportFolder_.empty()) return;
    const std::vector<std::string> names = namesIn(reportFolder_);
    for (const std::string& name : names) {
      if (endsWith(name, ".json")) {
        addReport(name, std::binary_search(names.begin(), names.end(),
                                           std::string(stemOf(name, ".json")) + ".html"));
      } else if (!isReportForm(name) && !isTemporaryName(name)) {
        skip(reportFolder_ + "/" + name, "not a file of this program");
      }
    }
  }

  void addReport(const std::string& name, bool withPage) {
    const std::optional<std::string> text = contentsOf(reportFolder_ + "/" + name);
    if (!text) return;
    ReportRead read = reportFromJson(*text);
    if (!read.report) return skip(reportFolder_ + "/" + name, read.problem);
    std::string stem(stemOf(name, ".json"));
    if (endsWith(read.report->archive, ".dat")) stem = stemOf(read.report->archive, ".dat");
    // Two reports naming one archive: each is a run of its own.
    if (const auto known = sets_.find(stem); known != sets_.end() && !known->second.json.empty())
      stem = name;
    RunFileSet& set = sets_[stem];
    set.json = name;
    if (withPage) set.html = std::string(stemOf(name, ".json")) + ".html";
    reports_[name] = std::move(*read.report);
  }

  void sortArchiveFolder() {
    if (archiveFolder_.empty()) return;
    for (const std::string& name : namesIn(archiveFolder_)) {
      if (endsWith(name, ".log")) {
        sets_[std::string(stemOf(name, ".log"))].record = name;
      } else if (endsWith(name, ".dat")) {
        sets_[std::string(stemOf(name, ".dat"))].archive = name;
      } else if (!isTemporaryName(name)) {
        skip(archiveFolder_ + "/" + name, "not a file of this program");
      }
    }
  }

  // Takes what a record or an archive tells where the report told nothing.
  static void addFacts(HistoryRun& run, const HeaderFacts& facts, bool first) {
    if (first) {
      run.started = facts.time;
      run.label = facts.label;
      run.labelIsFileSafe = true;
    }
    if (run.bench.empty()) run.bench = facts.bench;
  }

  std::optional<HistoryRun> runOf(const RunFileSet& set) {
    HistoryRun run;
    bool told = false;
    if (!set.json.empty()) {
      AlignmentReport& report = reports_.at(set.json);
      run.started = report.started;
      run.label = report.radioLabel;
      run.bench = report.bench;
      run.operatorName = report.operatorName;
      run.kind = report.mode == ReportMode::verify ? RunKind::verify : RunKind::align;
      run.reportFile = set.json;
      run.reportPage = set.html;
      run.report = std::move(report);
      told = true;
    }
    if (!set.record.empty()) {
      const std::string path = archiveFolder_ + "/" + set.record;
      if (const std::optional<std::string> text = contentsOf(path)) {
        if (const std::optional<HeaderFacts> facts = recordFacts(*text)) {
          addFacts(run, *facts, !told);
          run.valuesChanged = valuesChangedIn(*text);
          run.recordFile = set.record;
          told = true;
        } else {
          skip(path, "not a record of this program");
        }
      }
    }
    if (!set.archive.empty()) {
      const std::string path = archiveFolder_ + "/" + set.archive;
      if (const std::optional<std::string> text = contentsOf(path)) {
        if (const std::optional<HeaderFacts> facts = archiveFacts(*text)) {
          addFacts(run, *facts, !told);
          run.archiveFile = set.archive;
          told = true;
        } else {
          skip(path, "not an archive of this program");
        }
      }
    }
    if (!told) return std::nullopt;
    if (run.report && run.report->valuesChanged) run.valuesChanged = run.report->valuesChanged;
    if (!run.valuesChanged && run.report) run.valuesChanged = valuesChangedOf(run.report->rows);
    return run;
  }

  FolderFiles& files_;
  std::string archiveFolder_;
  std::string reportFolder_;
  std::map<std::string, RunFileSet> sets_;
  std::map<std::string, AlignmentReport> reports_;
  RunHistory history_;
};

}  // namespace

std::string_view runKindText(RunKind kind) {
  switch (kind) {
    case RunKind::align:
      return "align";
    case RunKind::verify:
      return "verify";
    case RunKind::byHand:
      break;
  }
  return "by hand";
}

std::string shownLabel(const HistoryRun& run) {
  return run.label.empty() ? std::string(noLabel) : run.label;
}

bool isRunOf(const HistoryRun& run, std::string_view label) {
  if (label == noLabel) return run.label.empty();
  return run.label == label || (run.labelIsFileSafe && run.label == safeLabel(label));
}

std::optional<int> valuesChangedIn(std::string_view record) {
  if (!recordFacts(record)) return std::nullopt;
  // Counted from the accepted writes as the run counted them for its exit line.
  ValueChanges changes;
  for (std::string_view line : linesOf(record)) {
    if (!timeAt(line) || !endsWith(line, " accepted")) continue;
    const std::string address = wordAfter(line, "address");
    const std::string before = wordAfter(line, "before");
    const std::string sent = wordAfter(line, "sent");
    if (address.empty() || before.empty() || sent.empty()) continue;
    changes.wrote(address, byteOf(before), byteOf(sent));
  }
  return changes.count();
}

std::string shortVerdictCounts(const AlignmentReport& report) {
  const VerdictCounts counts = verdictCounts(report);
  std::string text;
  for (const Verdict verdict :
       {Verdict::pass, Verdict::fail, Verdict::notDone, Verdict::aborted, Verdict::set}) {
    if (counts[verdict] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(counts[verdict]) + " " + std::string(verdictText(verdict));
  }
  return text.empty() ? std::string("no band") : text;
}

RunHistory readRunHistory(FolderFiles& files, const std::string& archiveFolder,
                          const std::string& reportFolder) {
  return HistoryReader(files, archiveFolder, reportFolder).read();
}

}  // namespace rv
