#include "report/RunHistory.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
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

// "YYYY-MM-DD HH:MM:SS" at the start of `text`, as the program writes it.
std::optional<LocalTime> timeAt(std::string_view text) {
  if (text.size() < 19) return std::nullopt;
  constexpr std::string_view form = "0000-00-00 00:00:00";
  for (std::size_t at = 0; at < form.size(); ++at) {
    const bool digit = text[at] >= '0' && text[at] <= '9';
    if (form[at] == '0' ? !digit : text[at] != form[at]) return std::nullopt;
  }
  const auto number = [text](std::size_t at, std::size_t size) {
    int value = 0;
    for (std::size_t i = at; i < at + size; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  LocalTime t;
  t.year = number(0, 4);
  t.month = number(5, 2);
  t.day = number(8, 2);
  t.hour = number(11, 2);
  t.minute = number(14, 2);
  t.second = number(17, 2);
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

// A byte as a record writes it ("3A"); -1 for "??", one not known.
int byteOf(std::string_view text) {
  return isHexData(text) ? hexTextValue(text) : -1;
}

// The word after `key` (" address ") in `line`; empty when there is none.
std::string_view wordAt(std::string_view line, std::string_view key) {
  const std::size_t at = line.rfind(key);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = line.substr(at + key.size());
  return rest.substr(0, rest.find(' '));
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
  HeaderFacts facts{*time, labelAfter(lines[0]), std::string(wordAt(lines[0], " bench "))};
  for (std::size_t at = 1; at < lines.size() && !timeAt(lines[at]); ++at) {
    if (std::string bench(wordAt(" " + std::string(lines[at]), " bench ")); !bench.empty())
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

// A report's facts are in its first few hundred bytes; a longer head is read whole.
constexpr std::size_t headBytes = 4096;

bool isReportForm(std::string_view name) {
  return endsWith(name, ".txt") || endsWith(name, ".html") || endsWith(name, ".csv");
}

constexpr std::array<std::string_view, runForms> endings = {".json", ".html", ".log", ".dat"};

std::string folded(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// True when `text` is `lower` (in lower case) but for the case of its letters.
bool sameFolded(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[at]) return false;
  }
  return true;
}

bool isDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYYMMDD-HHMMSS"
bool isStemTime(std::string_view text) {
  return text.size() == 15 && text[8] == '-' && isDigits(text.substr(0, 8)) &&
         isDigits(text.substr(9));
}

// Takes what a record or an archive tells where the report told nothing.
void addFacts(HistoryRun& run, const HeaderFacts& facts, bool first) {
  if (first) {
    run.started = facts.time;
    run.label = facts.label;
    run.labelIsFileSafe = true;
  }
  if (run.bench.empty()) run.bench = facts.bench;
}

std::string_view archiveStemOf(std::string_view archive) {
  const std::size_t slash = archive.rfind('/');
  if (slash != std::string_view::npos) archive.remove_prefix(slash + 1);
  return endsWith(archive, ".dat") ? stemOf(archive, ".dat") : std::string_view();
}

}  // namespace

// The names whose record and archive a report of another name has taken.
struct HistoryFolders::Claims {
  std::map<std::string, bool> taken;
};

RunStems::const_iterator RunStems::find(std::string_view stem) const {
  if (slots_.empty()) return end();
  const std::uint64_t slot = slots_[slotOf(stem, std::hash<std::string_view>{}(stem))];
  return slot == 0 ? end() : begin() + static_cast<std::ptrdiff_t>((slot & 0xFFFFFFFF) - 1);
}

RunStamps& RunStems::operator[](std::string_view stem) {
  if (slots_.size() < 2 * (entries_.size() + 1)) grow();
  const std::size_t hash = std::hash<std::string_view>{}(stem);
  std::uint64_t& slot = slots_[slotOf(stem, hash)];
  if (slot != 0) return entries_[(slot & 0xFFFFFFFF) - 1].second;
  entries_.emplace_back(std::string(stem), RunStamps{});
  slot = (static_cast<std::uint64_t>(hash) >> 32 << 32) | entries_.size();
  return entries_.back().second;
}

void RunStems::clear() {
  entries_.clear();
  slots_.clear();
}

std::size_t RunStems::slotOf(std::string_view stem, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t high = static_cast<std::uint64_t>(hash) >> 32;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) return at;
    if (slot >> 32 == high && entries_[(slot & 0xFFFFFFFF) - 1].first == stem) return at;
  }
}

void RunStems::grow() {
  slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = 0; at < entries_.size(); ++at) {
    const std::size_t hash = std::hash<std::string_view>{}(entries_[at].first);
    std::size_t free = hash & mask;
    while (slots_[free] != 0) free = (free + 1) & mask;
    slots_[free] = (static_cast<std::uint64_t>(hash) >> 32 << 32) | (at + 1);
  }
}

HistoryFolders::HistoryFolders(FolderFiles& files, std::string archiveFolder,
                               std::string reportFolder)
    : files_(files),
      archiveFolder_(std::move(archiveFolder)),
      reportFolder_(std::move(reportFolder)) {}

void HistoryFolders::list(std::string_view label, bool stamps) {
  stems_.clear();
  const std::string wanted = label.empty() ? std::string() : folded(safeLabel(label));
  if (!reportFolder_.empty()) listFolder(reportFolder_, true, wanted, stamps);
  if (!archiveFolder_.empty()) listFolder(archiveFolder_, false, wanted, stamps);
}

void HistoryFolders::listFolder(const std::string& folder, bool reports, std::string_view label,
                                bool stamps) {
  std::string problem;
  // Sizes and times of the forms the history reads alone: the others need no look.
  const auto forms = [reports](std::string_view name) {
    for (std::size_t form = reports ? 0 : 2; form < (reports ? 2 : runForms); ++form) {
      if (endsWith(name, endings[form])) return true;
    }
    return false;
  };
  files_.eachFile(
      folder, stamps ? FolderFiles::StampsFor(forms) : FolderFiles::StampsFor(),
      [&](const FileFacts& file) {
        const std::string_view name = file.name;
        for (std::size_t form = reports ? 0 : 2; form < (reports ? 2 : runForms); ++form) {
          if (!endsWith(name, endings[form])) continue;
          const std::string_view stem = stemOf(name, endings[form]);
          if (!label.empty()) {
            const std::optional<std::string_view> named = labelOfStem(stem);
            if (named && !named->empty() && !sameFolded(*named, label)) return;
          }
          stems_[stem][form] = FileStamp{file.size, file.modified};
          return;
        }
        if (isTemporaryName(name) || (reports && isReportForm(name))) return;
        // A foreign file is told when every run is read, not each time one radio's are.
        if (label.empty()) skip(folder + "/" + file.name, "not a file of this program");
      },
      problem);
  if (!problem.empty()) skip(folder, problem);
}

void HistoryFolders::skip(const std::string& path, std::string_view why) {
  // A file read twice (as a site's groups are) is told once.
  std::string line = path + ": " + std::string(why);
  const std::lock_guard<std::mutex> hold(telling_);
  if (told_.insert(line).second) skipped_.push_back(std::move(line));
}

std::optional<std::string> HistoryFolders::contentsOf(const std::string& path, std::size_t most) {
  std::string contents;
  std::string problem;
  const bool read = most == 0 ? files_.readWhole(path, contents, problem)
                              : files_.readStart(path, most, contents, problem);
  if (!read) {
    skip(path, problem);
    return std::nullopt;
  }
  // An empty file is a name another bench has taken and not yet filled: it is left out quietly.
  if (contents.empty()) return std::nullopt;
  return contents;
}

std::string HistoryFolders::pathOf(const std::string& stem, RunForm form) const {
  const bool report = form == RunForm::report || form == RunForm::page;
  return (report ? reportFolder_ : archiveFolder_) + "/" + stem +
         std::string(endings[static_cast<std::size_t>(form)]);
}

void HistoryFolders::read(const std::vector<std::string_view>& stems, bool reports,
                          const std::function<void(HistoryRun&&)>& each) {
  Claims claims;
  const auto eachListed = [&](const auto& visit) {
    if (stems.empty()) {
      // In the order of the names, so that of two reports naming one archive the first has it.
      std::vector<const RunStems::value_type*> sorted;
      sorted.reserve(stems_.size());
      for (const auto& entry : stems_) sorted.push_back(&entry);
      std::sort(sorted.begin(), sorted.end(),
                [](const auto* a, const auto* b) { return a->first < b->first; });
      for (const auto* entry : sorted) visit(entry->first, entry->second);
      return;
    }
    for (const std::string_view stem : stems) {
      if (const auto found = stems_.find(stem); found != stems_.end())
        visit(found->first, found->second);
    }
  };
  // The reports first: each says which record and archive are its run's.
  eachListed([&](const std::string& stem, const RunStamps& stamps) {
    if (!stamps[0].there()) return;
    if (std::optional<HistoryRun> run = runOf(stem, reports, claims)) each(std::move(*run));
  });
  // Then the records and archives no report took: runs by hand, or whose report is gone.
  eachListed([&](const std::string& stem, const RunStamps& stamps) {
    if ((!stamps[2].there() && !stamps[3].there()) || claims.taken.count(stem) > 0) return;
    HistoryRun run;
    addRecordAndArchive(run, stem, false);
    if (!run.recordFile.empty() || !run.archiveFile.empty()) each(std::move(run));
  });
}

std::optional<HistoryRun> HistoryFolders::runOf(const std::string& stem, bool reports,
                                                Claims& claims) {
  const RunStamps& stamps = stems_.find(stem)->second;
  HistoryRun run;
  bool told = false;
  std::optional<int> toldChanged;
  std::string recordStem = stem;
  if (stamps[0].there()) {
    const std::string path = pathOf(stem, RunForm::report);
    // The rows are read for the values changed only where no record tells them.
    const bool rows = !stamps[2].there();
    std::optional<std::string> text = contentsOf(path, reports ? 0 : headBytes);
    ReportFacts facts = text ? reportFactsFromJson(*text, rows) : ReportFacts{};
    if (text && facts.cut && text->size() == headBytes) {
      text = contentsOf(path, 0);
      if (text) facts = reportFactsFromJson(*text, rows);
    }
    if (text && !facts.problem.empty()) {
      skip(path, facts.problem);
    } else if (text) {
      run.started = facts.started;
      run.label = facts.radio;
      run.bench = facts.bench;
      run.operatorName = facts.operatorName;
      run.mode = facts.mode;
      run.kind = facts.mode == "verify" ? RunKind::verify : RunKind::align;
      run.verdicts = countsText(facts.counts);
      run.valuesChanged = facts.changed;
      toldChanged = facts.toldChanged;
      run.reportFile = stem + ".json";
      if (stamps[1].there()) run.reportPage = stem + ".html";
      if (reports) {
        ReportRead read = reportFromJson(*text);
        if (read.report) {
          run.report = std::make_shared<const AlignmentReport>(std::move(*read.report));
        } else {
          skip(path, "its bands are not shown: " + read.problem);
        }
      }
      const std::string_view archive = archiveStemOf(facts.archive);
      if (!archive.empty()) recordStem = std::string(archive);
      // Two reports naming one archive: each is a run of its own.
      if (claims.taken.count(recordStem) > 0) recordStem.clear();
      told = true;
    }
  }
  if (!recordStem.empty()) {
    claims.taken[recordStem] = true;
    addRecordAndArchive(run, recordStem, told);
  }
  // The run's own count, where its report tells it, is the one its exit line gave.
  if (toldChanged) run.valuesChanged = toldChanged;
  if (run.reportFile.empty() && run.recordFile.empty() && run.archiveFile.empty())
    return std::nullopt;
  return run;
}

void HistoryFolders::addRecordAndArchive(HistoryRun& run, const std::string& stem, bool told) {
  const auto found = stems_.find(stem);
  if (found == stems_.end()) return;
  const RunStamps& stamps = found->second;
  if (stamps[2].there()) {
    const std::string path = pathOf(stem, RunForm::record);
    if (const std::optional<std::string> text = contentsOf(path, 0)) {
      if (const std::optional<HeaderFacts> facts = recordFacts(*text)) {
        addFacts(run, *facts, !told);
        run.valuesChanged = valuesChangedIn(*text);
        run.recordFile = stem + ".log";
        told = true;
      } else {
        skip(path, "not a record of this program");
      }
    }
  }
  // The archive is read when it tells what the report and the record did not: the run's time and
  // label, or its bench.
  if (stamps[3].there() && told && !run.bench.empty() && !run.recordFile.empty()) {
    run.archiveFile = stem + ".dat";
  } else if (stamps[3].there()) {
    const std::string path = pathOf(stem, RunForm::archive);
    if (const std::optional<std::string> text = contentsOf(path, headBytes)) {
      if (const std::optional<HeaderFacts> facts = archiveFacts(*text)) {
        addFacts(run, *facts, !told);
        run.archiveFile = stem + ".dat";
      } else {
        skip(path, "not an archive of this program");
      }
    }
  }
}

std::optional<std::string_view> labelOfStem(std::string_view stem) {
  const auto endsInTime = [](std::string_view name) {
    return name.size() >= 15 && isStemTime(name.substr(name.size() - 15));
  };
  if (!endsInTime(stem)) {
    // A later run of the same second: "_2", "_3" ...
    const std::size_t last = stem.rfind('_');
    if (last == std::string_view::npos || !isDigits(stem.substr(last + 1))) return std::nullopt;
    stem = stem.substr(0, last);
    if (!endsInTime(stem)) return std::nullopt;
  }
  if (stem.size() == 15) return std::string_view();
  if (stem.size() == 16 || stem[stem.size() - 16] != '_') return std::nullopt;
  return stem.substr(0, stem.size() - 16);
}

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

std::string kindText(const HistoryRun& run) {
  if (run.kind == RunKind::byHand || run.mode.empty()) return std::string(runKindText(run.kind));
  return run.mode;
}

bool isRunOf(const HistoryRun& run, std::string_view label) {
  if (label == noLabel) return run.label.empty();
  if (run.label.empty()) return false;
  const std::string mine = folded(run.label);
  return mine == folded(label) || (run.labelIsFileSafe && mine == folded(safeLabel(label)));
}

std::optional<int> valuesChangedIn(std::string_view record) {
  if (!recordFacts(record)) return std::nullopt;
  // Counted from the accepted writes as the run counted them for its exit line.
  ValueChanges changes;
  for (std::string_view line : linesOf(record)) {
    if (!endsWith(line, " accepted") || !timeAt(line)) continue;
    const std::string_view address = wordAt(line, " address ");
    const std::string_view before = wordAt(line, " before ");
    const std::string_view sent = wordAt(line, " sent ");
    if (address.empty() || before.empty() || sent.empty()) continue;
    changes.wrote(std::string(address), byteOf(before), byteOf(sent));
  }
  return changes.count();
}

bool newerFirst(const HistoryRun& a, const HistoryRun& b) {
  const auto key = [](const HistoryRun& r) {
    const LocalTime& t = r.started;
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second,
                           std::cref(r.reportFile), std::cref(r.recordFile),
                           std::cref(r.archiveFile));
  };
  return key(a) > key(b);
}

RunHistory readRunHistory(FolderFiles& files, const std::string& archiveFolder,
                          const std::string& reportFolder, const HistoryQuery& query) {
  HistoryFolders folders(files, archiveFolder, reportFolder);
  folders.list(query.label);
  RunHistory history;
  folders.read({}, query.reports, [&](HistoryRun&& run) {
    if (query.label.empty() || isRunOf(run, query.label)) history.runs.push_back(std::move(run));
  });
  std::sort(history.runs.begin(), history.runs.end(), newerFirst);
  history.skipped = std::move(folders.skipped());
  return history;
}

}  // namespace rv
