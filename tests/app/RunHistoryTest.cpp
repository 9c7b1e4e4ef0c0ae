/*
 * Fills in-memory folders with reports, records and archives, reads them back with readRunHistory
 * and checks the runs found and the text that historyText makes of them. Files with the same stem
 * are joined into one run, sorted newest first, and files that can't be understood are listed as
 * skipped. Label, bench and time come from file contents as well as names, so many tests vary how
 * a header is written. The smaller tests cover the parts beneath this: the count of changed
 * values, the label in a stem and the map of stems.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/StateFolder.h"
#include "defaults/ArchiveFile.h"
#include "report/HistoryTable.h"
#include "report/RunHistory.h"
#include "support/ShopFixture.h"

namespace rv {
namespace {

using test::fixtureBands;
using test::fixtureRecord;
using test::fixtureReport;

const std::string archives = "/s/archive";
const std::string reports = "/s/reports";

void addReport(test::MemoryFolderFiles& files, const AlignmentReport& report) {
  // The name is built with runStem, as the program names its own files, so a record or archive
  // stored under the same stem joins this report. Two reports with the same label and second would
  // overwrite each other here.
  files.files[reports + "/" + runStem(report.started, report.radioLabel) + ".json"] =
      reportJson(report);
}

// Three radios: SN-4711 with three services, "SN 0815" with one and a run by hand (record and
// archive only, which tell its label in file-safe form), and one without a label; beside them a
// broken report, a foreign file, a foreign record and a record that cannot be read.
test::MemoryFolderFiles threeRadios() {
  test::MemoryFolderFiles files;
  addReport(files,
            fixtureReport("SN-4711", {2025, 3, 1, 10, 0, 0}, "Ann", fixtureBands(0.4, 25.0, 95)));
  addReport(files,
            fixtureReport("SN-4711", {2026, 3, 4, 9, 0, 0}, "Bob", fixtureBands(0.6, 25.1, 94)));
  addReport(files,
            fixtureReport("SN-4711", {2024, 2, 10, 8, 30, 0}, "Ann", fixtureBands(0.2, 25.6, 97)));
  // Each store reads address, byte before, byte sent. Here 001A goes from 60 to 59 and back and
  // 0003 is written with its own value, so 000A alone counts as changed.
  files.files[archives + "/SN-4711_20260304-090000.log"] = fixtureRecord(
      "rv2150qz 1.20 record of the run started 2026-03-04 09:00:00 on COM1 label SN-4711",
      {"000A 64 5F", "001A 60 59", "001A 59 60", "0003 08 08"});
  addReport(files,
            fixtureReport("SN 0815", {2026, 1, 10, 14, 0, 0}, "Cy", fixtureBands(1.0, 25.0, 90)));
  // This record and the archive below share a stem and make one run. The record gives the start
  // and the two changed values, the archive gives the bench.
  files.files[archives + "/SN_0815_20260601-110000.log"] = fixtureRecord(
      "rv2150qz 1.20 record of the run started 2026-06-01 11:00:00 on COM2 label SN_0815",
      {"000A 64 60", "0003 08 09"});
  files.files[archives + "/SN_0815_20260601-110000.dat"] =
      "' RV2150QZ adjustment memory archive: the radio's own values before rv2150qz 1.20 wrote to "
      "it\r\n' read 2026-06-01 11:00:03 from COM2\r\n' label SN_0815\r\n' bench bench-2\r\n00\r\n";
  addReport(files, fixtureReport("", {2025, 12, 1, 16, 0, 0}, "Di", fixtureBands(0.1, 25.0, 92)));
  files.files[reports + "/broken.json"] = "{\"format\": \"rv2150qz alignment report\", ";
  files.files[reports + "/notes.docx"] = "PK";
  files.files[reports + "/SN-4711_20250301-100000.html"] = "<html>";
  files.files[archives + "/other.log"] = "shopping list\n";
  files.files[archives + "/locked_20250101-000000.log"] = "";
  // The file is empty too, but being unreadable it must be told as skipped, while the empty
  // readable files below are passed over in silence.
  files.unreadable[archives + "/locked_20250101-000000.log"] = true;
  // Another bench's run in progress: names taken but not filled yet, and temporaries being
  // written. They are no run yet, and nothing to tell.
  files.files[archives + "/SN-9_20260601-120000.log"] = "";
  files.files[archives + "/SN-9_20260601-120000.dat.a1B2c3"] = "' RV2150QZ adj";
  files.files[reports + "/SN-9_20260601-120000.json"] = "";
  files.files[reports + "/SN-9_20260601-120000.html.Zz9y8X"] = "<ht";
  return files;
}

// The cells of a line of the run list: the text between runs of two blanks or more.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  while (at < line.size()) {
    // Without a further gap find returns npos, the largest value, and min turns that into the end
    // of the line.
    const std::size_t gap = std::min(line.find("  ", at), line.size());
    cells.push_back(line.substr(at, gap - at));
    at = line.find_first_not_of(' ', gap);
    if (at == std::string::npos) break;
  }
  return cells;
}

// Blank lines are kept as empty strings, so positions match the text. A newline at the very end
// adds no further line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RunHistory, ReadsEveryRunNewestFirstAndSkipsWhatItCannotRead) {
  test::MemoryFolderFiles files = threeRadios();
  const RunHistory history = readRunHistory(files, archives, reports);

  // The parts of a run worth comparing, in plain form, so that the expected history can be read as
  // a table.
  struct Seen {
    std::string date;
    std::string label;
    RunKind kind;
    std::string bench;
    int changed;
  };
  // Runs of all radios are mixed and sorted by start alone. The March 2026 run has a report and a
  // record, and the record's count of 1 is used; the runs with a report only show 3.
  const std::vector<Seen> expected = {
      {"2026-06-01 11:00:00", "SN_0815", RunKind::byHand, "bench-2", 2},
      {"2026-03-04 09:00:00", "SN-4711", RunKind::align, "", 1},  // 001A went back to 60
      {"2026-01-10 14:00:00", "SN 0815", RunKind::align, "", 3},
      {"2025-12-01 16:00:00", "", RunKind::align, "", 3},
      {"2025-03-01 10:00:00", "SN-4711", RunKind::align, "", 3},
      {"2024-02-10 08:30:00", "SN-4711", RunKind::align, "", 3},
  };
  ASSERT_EQ(history.runs.size(), expected.size());
  for (std::size_t at = 0; at < expected.size(); ++at) {
    const HistoryRun& run = history.runs[at];
    // Names the run by its date in any failure below, since the checks themselves don't tell which
    // pass of the loop they belong to.
    SCOPED_TRACE(expected[at].date);
    EXPECT_EQ(dateTimeText(run.started), expected[at].date);
    EXPECT_EQ(run.label, expected[at].label);
    EXPECT_EQ(run.kind, expected[at].kind);
    EXPECT_EQ(run.bench, expected[at].bench);
    EXPECT_EQ(run.valuesChanged, expected[at].changed);
  }
  EXPECT_EQ(history.runs[1].recordFile, "SN-4711_20260304-090000.log");
  // A page is no run of its own. It is attached to the run whose stem it shares, and is not listed
  // as skipped.
  EXPECT_EQ(history.runs[4].reportPage, "SN-4711_20250301-100000.html");
  EXPECT_EQ(history.runs[0].archiveFile, "SN_0815_20260601-110000.dat");
  EXPECT_EQ(shownLabel(history.runs[3]), "(no label)");

  std::vector<std::string> skipped;
  // A skipped line is the path, a colon and the reason. Only the path is compared, and the list is
  // sorted first so that the order of reading doesn't matter.
  for (const std::string& line : history.skipped) skipped.push_back(line.substr(0, line.find(':')));
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, (std::vector<std::string>{archives + "/locked_20250101-000000.log",
                                               archives + "/other.log", reports + "/broken.json",
                                               reports + "/notes.docx"}));
}

TEST(RunHistory, ValuesChangedCountEachAddressByWhatTheRunLeftThere) {
  const std::string heading = "rv2150qz 1.20 record of the run started 2026-03-04 09:00:00 on COM1";
  struct Case {
    std::vector<std::string> stores;
    int changed;
  };
  // What counts is the first byte before against the last byte sent for each address. 64 to 5F to
  // 64 gives 0, and 64 to 5F to 60 gives 1.
  const std::vector<Case> cases = {
      {{}, 0},
      {{"000A 64 64"}, 0},                              // written unchanged
      {{"000A 64 5F", "000A 5F 64"}, 0},                // changed and put back
      {{"000A 64 5F", "000A 5F 60"}, 1},                // changed twice: one value
      {{"000A 64 5F", "001A 60 59", "0003 ?? 08"}, 3},  // a value not known before counts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valuesChangedIn(fixtureRecord(heading, c.stores)), c.changed) << c.stores.size();
  }
  // Text that is not a record has no count at all, which is kept apart from 0, the count of a
  // record without stores.
  EXPECT_EQ(valuesChangedIn("shopping list\n"), std::nullopt);
}

// The bench's host name, wherever a record's header or an archive's comment lines hold it.
TEST(RunHistory, TheBenchIsReadFromTheRecordsHeaderOrTheArchive) {
  // The last digit of the seconds is left off and added by each file, so the four runs have
  // different starts and a known order.
  const std::string heading = "rv2150qz 1.20 record of the run started 2026-03-04 09:00:0";
  test::MemoryFolderFiles files;
  // The bench may follow the label on the heading line, stand on a line of its own, or come before
  // the label. In each case the label must end up as the single letter, without the bench's words.
  files.files[archives + "/a.log"] = fixtureRecord(heading + "1 on COM1 label A bench pc-1", {});
  files.files[archives + "/b.log"] = fixtureRecord(heading + "2 on COM1 label B\nbench pc-2", {});
  files.files[archives + "/c.log"] =
      fixtureRecord(heading + "3 on COM1 (x) bench pc-3 label C", {});
  // With no record beside it, the archive's read time serves as the start of the run. Its bench
  // and label lines stand the other way round from those in threeRadios, as their order must not
  // matter.
  files.files[archives + "/d.dat"] =
      "' RV2150QZ adjustment memory archive: x\r\n' read 2026-03-04 09:00:04 from COM1\r\n"
      "' bench pc-4\r\n' label D\r\n00\r\n";
  const RunHistory history = readRunHistory(files, archives, reports);
  ASSERT_EQ(history.runs.size(), 4u);
  for (int at = 0; at < 4; ++at) {
    // The newest run comes first, so file a, started at second 1, is the last of the four and is
    // checked when at is 0.
    const HistoryRun& run = history.runs[3 - at];
    EXPECT_EQ(run.bench, "pc-" + std::to_string(at + 1));
    EXPECT_EQ(run.label, std::string(1, static_cast<char>('A' + at)));
    EXPECT_EQ(run.kind, RunKind::byHand);
  }
  EXPECT_EQ(history.runs[0].valuesChanged, std::nullopt) << "an archive alone tells no stores";
}

// A run by hand is known by the label its record's heading and its archive show: blanks, and
// bytes shown as \xNN, are the label as typed.
TEST(RunHistory, ALabelIsReadBackAsTypedFromTheHeadersThatShowIt) {
  const std::string typed = "SN 47\xC3\x9C";  // "SN 47" and a U with umlaut, in UTF-8
  const std::string heading = "rv2150qz 1.20 record of the run started 2026-03-04 09:00:0";
  // The file names a and b carry no label, so it can come only from the headers, where shownLabel
  // has put it in printable form. Reading has to undo that to get the typed bytes back.
  test::MemoryFolderFiles files;
  files.files[archives + "/a.log"] =
      fixtureRecord(heading + "1 on COM1 label " + shownLabel(typed) + "\nbench pc-1", {});
  files.files[archives + "/b.dat"] =
      "' RV2150QZ adjustment memory archive: x\r\n' read 2026-03-04 09:00:02 from COM1\r\n"
      "' label " +
      shownLabel(typed) + "\r\n00\r\n";
  const RunHistory history = readRunHistory(files, archives, reports);
  ASSERT_EQ(history.runs.size(), 2u);
  for (const HistoryRun& run : history.runs) {
    EXPECT_EQ(run.label, typed);
    // A query uses the label as typed, so the run must match it and not only hold an equal string.
    EXPECT_TRUE(isRunOf(run, typed));
  }
}

TEST(HistoryText, ALabelShowsThatRadiosRunsAndItsBandsNewestFirstAsFarAsTheyFit) {
  test::MemoryFolderFiles files = threeRadios();
  const RunHistory history = readRunHistory(files, archives, reports);

  const std::vector<std::string> lines = linesOf(historyText(history, "SN-4711", 80));
  ASSERT_GE(lines.size(), 3u);
  // The run list comes first in the text, one line per service, and the table of bands follows it.
  for (int at = 0; at < 3; ++at) EXPECT_NE(lines[at].find("  SN-4711  "), std::string::npos);
  EXPECT_TRUE(lines[0].starts_with("2026-03-04 09:00:00"));
  // The hyphen stands for a bench that no file tells. The files of the run are shown as one stem
  // with the endings found, here a report and a record.
  EXPECT_EQ(cellsOf(lines[0]), (std::vector<std::string>{"2026-03-04 09:00:00", "SN-4711", "-",
                                                         "Bob", "align", "3 PASS", "1 changed",
                                                         "SN-4711_20260304-090000 (.json .log)"}));
  EXPECT_TRUE(lines[2].starts_with("2024-02-10 08:30:00"));
  EXPECT_NE(lines[2].find("2 PASS, 1 FAIL"), std::string::npos) << lines[2];

  // Returns the first line that starts with the given text, or an empty string if there is none,
  // which then fails the comparison at the caller.
  const auto rowOf = [](const std::vector<std::string>& all, const std::string& start) {
    for (const std::string& line : all) {
      if (line.starts_with(start)) return line;
    }
    return std::string();
  };
  // The dates stand above the value columns, so their line is the first that begins with blanks
  // where the band names would be.
  const std::string dates = rowOf(lines, "      ");
  EXPECT_LT(dates.find("2026-03-04 09:00"), dates.find("2025-03-01 10:00")) << dates;
  EXPECT_EQ(dates.find("2024-02-10"), std::string::npos) << "does not fit in 80 columns";
  EXPECT_NE(rowOf(lines, "1 older service").find("do not fit"), std::string::npos);
  // As found, as left, stored: the newest service first.
  EXPECT_EQ(rowOf(lines, "TX POWER band 1 W"),
            "TX POWER band 1 W            25.60  25.10  94    25.40  25.00  95");
  EXPECT_EQ(rowOf(lines, "TONE DEVIATION band 1 kHz"),
            "TONE DEVIATION band 1 kHz    0.610  0.750   5    0.590  0.750   5");
  // The limit holds for the table only: the first three lines are the run list, which may be wider
  // because of the file names. The check for at least three lines above keeps this range valid.
  EXPECT_LE(std::max_element(lines.begin() + 3, lines.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); })
                ->size(),
            80u);

  // At 200 columns all three services fit, so the note about older ones must vanish as well.
  const std::string wide = historyText(history, "SN-4711", 200);
  EXPECT_NE(wide.find("2024-02-10 08:30"), std::string::npos);
  EXPECT_EQ(wide.find("do not fit"), std::string::npos);
  EXPECT_EQ(historyText(history, "SN-4711", 20), historyText(history, "SN-4711", 80))
      << "never narrower than 80";
}

TEST(HistoryText, RunsAreFoundByTheLabelAndByItsFileSafeForm) {
  test::MemoryFolderFiles files = threeRadios();
  const RunHistory history = readRunHistory(files, archives, reports);
  // Keeps the run list alone, which ends at the first empty line, so that table rows are not
  // counted as runs.
  const auto runLines = [&](const std::string& label) {
    const std::string text = historyText(history, label, 80);
    return linesOf(text.substr(0, text.find("\n\n")));
  };
  // One run tells its label as SN_0815 and the other as SN 0815. Asking for the typed form must
  // find both, because a file name can't hold the blank.
  const std::vector<std::string> spaced = runLines("SN 0815");
  ASSERT_EQ(spaced.size(), 2u);
  EXPECT_EQ(
      cellsOf(spaced[0]),
      (std::vector<std::string>{"2026-06-01 11:00:00", "SN_0815", "bench-2", "-", "by hand",
                                "no report", "2 changed", "SN_0815_20260601-110000 (.log .dat)"}));
  EXPECT_EQ(cellsOf(spaced[1])[1], "SN 0815");
  // With a single file the ending is joined to the stem, without the brackets used for several.
  EXPECT_EQ(cellsOf(spaced[1]).back(), "SN_0815_20260110-140000.json");
  // "(no label)" asks for the runs without a label, whereas an empty text asks for no label in
  // particular and lists all six.
  EXPECT_EQ(runLines("(no label)").size(), 1u);
  EXPECT_EQ(runLines("").size(), 6u);
  EXPECT_EQ(historyText(history, "SN-9999", 80), "No run of SN-9999 in the folders.\n");
}

// One radio's history reads the files whose names carry its label, whatever the case, and those
// whose names carry none (read once each to learn their label): never another radio's.
TEST(RunHistory, OneRadioReadsOnlyItsOwnFilesAndThoseThatNameNoLabel) {
  test::MemoryFolderFiles files = threeRadios();
  // A run whose name carries no label, its label inside the report only.
  const AlignmentReport inside =
      fixtureReport("SN-4711", {2026, 8, 1, 9, 0, 0}, "Ed", fixtureBands(0.3, 25.0, 95));
  // Stored by hand and not through addReport, which would put the label into the name. The reader
  // has to open this file to learn whose it is.
  files.files[reports + "/bench3-run.json"] = reportJson(inside);
  // The label is given in small letters on purpose, and must still match SN-4711 in names and in
  // contents.
  const RunHistory history =
      readRunHistory(files, archives, reports, HistoryQuery{"sn-4711", true});
  // Three services from threeRadios and the one just added, which is the newest and so comes
  // first.
  ASSERT_EQ(history.runs.size(), 4u);
  EXPECT_EQ(history.runs[0].reportFile, "bench3-run.json");
  for (const HistoryRun& run : history.runs) EXPECT_TRUE(run.report != nullptr);
  for (const auto& [path, count] : files.reads) {
    EXPECT_EQ(path.find("0815"), std::string::npos) << path << " is another radio's";
    // A file opened to learn its label must not be read again for its contents. These counts are
    // checked before the next query, which reads the same folders once more.
    EXPECT_EQ(count, 1) << path;
  }
  EXPECT_TRUE(
      readRunHistory(files, archives, reports, HistoryQuery{"SN-9999", false}).runs.empty());
}

TEST(RunHistory, TheLabelOfAFileNameIsTheOneRunStemGaveIt) {
  // An empty label means the name follows runStem's form and has none; nullopt means the name is
  // not of that form. A trailing number such as _12 is dropped first, and underscores inside a
  // label are kept, as in A_B.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"SN-4711_20261222-101502", "SN-4711"},
      {"SN-4711_20261222-101502_2", "SN-4711"},
      {"A_B_20261222-101502_12", "A_B"},
      {"20261222-101502", ""},
      {"20261222-101502_3", ""},
      {"_20261222-101502", std::nullopt},
      {"SN-4711-20261222-101502", std::nullopt},
      {"SN-4711_2026122-101502", std::nullopt},
      {"bench3-run", std::nullopt},
      {"SN-4711_20261222-101502_x", std::nullopt},
  };
  for (const auto& [stem, label] : cases) {
    const std::optional<std::string_view> found = labelOfStem(stem);
    // The view that was found is copied into a string so that both sides have the same optional
    // type.
    EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, label)
        << stem;
  }
}

TEST(RunHistory, TheStemMapFindsEveryNameItWasGivenAndNoOther) {
  RunStems stems;
  constexpr int count = 5000;  // enough for the table to grow many times
  // The first pass adds the names and the second must find each of them again and fill another
  // stamp of the same entry, even though the table has grown since.
  for (int pass = 0; pass < 2; ++pass) {
    for (int at = 0; at < count; ++at) {
      stems["SN-" + std::to_string(at) + "_20261222-101502"][pass] = FileStamp{at, pass};
    }
  }
  EXPECT_EQ(stems.size(), static_cast<std::size_t>(count)) << "a name given twice is one";
  int listed = 0;
  // Going through the map follows the order of adding, so a plain counter can rebuild the name
  // expected at each step.
  for (const auto& [stem, stamps] : stems) {
    EXPECT_EQ(stem, "SN-" + std::to_string(listed) + "_20261222-101502") << "in the order given";
    EXPECT_EQ(stamps[0], (FileStamp{listed, 0}));
    EXPECT_EQ(stamps[1], (FileStamp{listed, 1}));
    // No pass filled the third stamp, so it must still say that no such file is there.
    EXPECT_FALSE(stamps[2].there());
    ++listed;
  }
  for (const int at : {0, 1, count / 2, count - 1}) {
    const std::string stem = "SN-" + std::to_string(at) + "_20261222-101502";
    const auto found = stems.find(stem);
    ASSERT_NE(found, stems.end()) << stem;
    EXPECT_EQ(found->first, stem);
  }
  // Near misses: the number just past the last one, a given name short of its final character, and
  // an empty name.
  for (const std::string stem : {"SN-5000_20261222-101502", "SN-1_20261222-10150", ""})
    EXPECT_EQ(stems.find(stem), stems.end()) << stem;
  stems.clear();
  // Clearing must empty the lookup as well as the list, otherwise a search would lead to an entry
  // that is gone.
  EXPECT_EQ(stems.find("SN-0_20261222-101502"), stems.end());
  EXPECT_EQ(stems.size(), 0u);
}

TEST(HistoryText, ControlCharactersOfAFileReachTheTerminalAsQuestionMarks) {
  test::MemoryFolderFiles files;
  // The label holds an escape sequence that sets a terminal's window title, and the name ends in a
  // carriage return. Both come from a report file, so they must be replaced when shown.
  addReport(files, fixtureReport("SN\x1b]0;owned\x07", {2026, 1, 1, 0, 0, 0}, "Ed\r",
                                 fixtureBands(0, 25, 95)));
  const std::string text = historyText(readRunHistory(files, archives, reports), "", 80);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Each control character becomes one question mark and the printable ones between stay: escape
  // and bell in the label, the carriage return after Ed.
  EXPECT_NE(text.find("SN?]0;owned?  -  Ed?"), std::string::npos) << text;
}

}  // namespace
}  // namespace rv
