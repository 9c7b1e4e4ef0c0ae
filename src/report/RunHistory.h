#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/FolderFiles.h"
#include "core/WallClock.h"
#include "report/AlignmentReport.h"

namespace rv {

// What a run did: aligned with an instrument, only checked (--verify), or stored by hand without
// an instrument, so without a report.
enum class RunKind { align, verify, byHand };

std::string_view runKindText(RunKind kind);  // "align", "verify", "by hand"

// One run as its files in the folders tell it: its report, its record and its archive, found by
// the name they share.
struct HistoryRun {
  LocalTime started;
  std::string label;             // the radio's label; empty for none
  bool labelIsFileSafe = false;  // only the record or the archive told it, in safeLabel's form
  std::string bench;             // the bench's host name; empty when no file tells it
  std::string operatorName;      // from the report; empty without one
  RunKind kind = RunKind::byHand;
  std::string mode;      // the report's mode word as written: "align", "verify" or a newer one
  std::string verdicts;  // the report's verdict counts, "18 PASS, 2 FAIL"; empty without a report
  // The whole report, when the reading was asked to keep it (HistoryQuery::reports).
  std::shared_ptr<const AlignmentReport> report;
  std::optional<int> valuesChanged;  // memory values left other than found; none when unknown
  std::string reportFile;            // the JSON report's name in the reports folder; empty: none
  std::string reportPage;            // its HTML form's name, when that is there
  std::string recordFile;            // names in the archive folder
  std::string archiveFile;
};

// The label a run is listed under: its own, or "(no label)".
std::string shownLabel(const HistoryRun& run);
// The kind a run is listed as: the report's own mode word when it is a newer one.
std::string kindText(const HistoryRun& run);

// True when `run` is of the radio `label`, whatever the case of its letters: the same label, or
// the file-safe form of it for a run whose label only a record or an archive told. "(no label)"
// names the runs without one.
bool isRunOf(const HistoryRun& run, std::string_view label);

struct RunHistory {
  std::vector<HistoryRun> runs;      // newest first
  std::vector<std::string> skipped;  // "PATH: why" for each file that was not read
};

// Which runs a reading gives, and how much of each.
struct HistoryQuery {
  std::string label;    // only the runs of this radio (as isRunOf); empty: every run
  bool reports = true;  // keep each run's whole report; otherwise only what a listing prints
};

// Every run of the reports in `reportFolder` and the records and archives in `archiveFolder`.
// A file that cannot be read, or is none of the program's, is skipped and told in `skipped`.
RunHistory readRunHistory(FolderFiles& files, const std::string& archiveFolder,
                          const std::string& reportFolder, const HistoryQuery& query = {});

// The label a run's file name carries (see runStem): "SN-4711" of "SN-4711_20261222-101502_2",
// "" of "20261222-101502"; none for a name that does not follow that pattern.
std::optional<std::string_view> labelOfStem(std::string_view stem);

// The forms of a run's files the history reads, by the ending after the name they share.
enum class RunForm { report, page, record, archive };  // .json .html (reports), .log .dat
constexpr std::size_t runForms = 4;

// A file of a run as the folder's listing tells it; size -1 when it is not there.
struct FileStamp {
  std::int64_t size = -1;
  std::int64_t modified = 0;
  bool there() const { return size >= 0; }
  bool operator==(const FileStamp&) const = default;
};
using RunStamps = std::array<FileStamp, runForms>;
// Every run's files by the name they share, in the order they were first listed. A long
// listing looks a name up for each of its files: the names are found through a table of their
// hashes kept apart from them, which costs less than a tree or a hash map of linked nodes.
class RunStems {
 public:
  using value_type = std::pair<std::string, RunStamps>;
  using const_iterator = std::vector<value_type>::const_iterator;

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  const_iterator find(std::string_view stem) const;
  // The files of `stem`, added with none there when it is new.
  RunStamps& operator[](std::string_view stem);
  void clear();

 private:
  // The slot that holds `stem`, or the empty one where it goes.
  std::size_t slotOf(std::string_view stem, std::size_t hash) const;
  void grow();

  std::vector<value_type> entries_;
  // Per slot, 0 when empty, otherwise the entry's place plus 1 with the high half of its hash
  // above; as many slots as a power of 2, kept at least twice the entries.
  std::vector<std::uint64_t> slots_;
};

// The folders of the history, listed once: every run's files by the name they share, with their
// sizes and times, so that a reader can take the runs it wants and read only their files. A
// listing holds some 200 bytes a run; a run read holds what it prints, and its report if asked.
class HistoryFolders {
 public:
  HistoryFolders(FolderFiles& files, std::string archiveFolder, std::string reportFolder);

  // Lists both folders: the names of the runs that may be of `label` (those whose names carry
  // its file-safe form, whatever the case, and those whose names carry no label to tell), or of
  // every run when it is empty.
  // With the sizes and times of the files when `stamps` asks.
  void list(std::string_view label = {}, bool stamps = false);
  const RunStems& stems() const { return stems_; }

  // Reads the runs of the listed names `stems` (of every listed name when it is empty) and hands
  // each to `each`, in no set order; safe to call from several threads once listed. A report that
  // names the archive of another name is one run with that archive and record.
  void read(const std::vector<std::string_view>& stems, bool reports,
            const std::function<void(HistoryRun&&)>& each);

  // "PATH: why" for each file that was not read.
  std::vector<std::string>& skipped() { return skipped_; }

 private:
  struct Claims;
  void listFolder(const std::string& folder, bool reports, std::string_view label, bool stamps);
  void skip(const std::string& path, std::string_view why);
  // The first `most` bytes of the file, or all of it when `most` is 0.
  std::optional<std::string> contentsOf(const std::string& path, std::size_t most);
  std::optional<HistoryRun> runOf(const std::string& stem, bool reports, Claims& claims);
  void addRecordAndArchive(HistoryRun& run, const std::string& stem, bool told);
  std::string pathOf(const std::string& stem, RunForm form) const;

  FolderFiles& files_;
  std::string archiveFolder_;
  std::string reportFolder_;
  RunStems stems_;
  std::vector<std::string> skipped_;
  std::set<std::string> told_;
  std::mutex telling_;  // read() may be called from several threads at once
};

// The memory values a record says the run left other than it found them; none when `record` is
// no record of this program.
std::optional<int> valuesChangedIn(std::string_view record);

// Newest first; runs of one second by their files' names.
bool newerFirst(const HistoryRun& a, const HistoryRun& b);

}  // namespace rv
