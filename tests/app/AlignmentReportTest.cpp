#include "report/AlignmentReport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "StateDoubles.h"
#include "app/ReportKeeper.h"
#include "report/ReportFiles.h"
#include "report/ReportHtml.h"
#include "report/ReportJson.h"
#include "report/ReportText.h"

namespace rv::test {
namespace {

AlignmentReport sampleReport() {
  AlignmentReport report;
  report.program = "rv2150qz 1.20";
  report.started = {2026, 12, 22, 10, 15, 2};
  report.radioLabel = "SN<4711>";
  report.operatorName = "Dana";
  report.archive = "20261222-101502-SN_4711_.dat";
  report.instruments.push_back({"service monitor", "tcp://127.0.0.1:5025",
                                "RV2150QZ TRAINER,SIMULATED SERVICE MONITOR WITH A VERY LONG "
                                "IDENTITY THAT RUNS PAST EIGHTY COLUMNS,0,1.20",
                                "generic", "2026-11-30", true});
  ReportRow power;
  power.item = 2;
  power.name = "TX POWER";
  power.band = "band 1 455.0250 NARROW";
  power.unit = "W";
  power.maximum = 127;
  power.target = Target{25.0, 0.5};
  power.startValue = 80;
  power.finalValue = 97;
  power.tried = {
      {80, {20.74, 20.76, 20.75}}, {40, {10.75, 10.74, 10.76}}, {97, {25.0, 25.01, 24.99}}};
  power.before = summaryOf(power.tried.front().readings);
  power.after = summaryOf(power.tried.back().readings);
  power.keyedSeconds = 3.4;
  power.automatic = true;
  power.verdict = Verdict::pass;
  ReportRow level = power;
  level.item = 4;
  level.name = "TX LIMITING";
  level.band = "band 4 465.0250 WIDE";
  level.unit = "kHz";
  level.maximum = 31;
  level.target = Target{4.6, 0.2};
  level.startValue = level.finalValue = 12;
  level.tried = {{12, {3.9, 3.91, 3.89}}};
  level.before = level.after = summaryOf(level.tried.front().readings);
  level.automatic = false;
  level.verdict = Verdict::fail;
  level.note = "OUT OF TOLERANCE";
  ReportRow mic;
  mic.item = 3;
  mic.name = "MIC. SENSITIVITY";
  mic.band = "narrow 475.0250 NARROW";
  mic.unit = "kHz";
  mic.maximum = 15;
  mic.verdict = Verdict::notDone;
  mic.note = "no audio generator";
  report.rows = {power, level, mic};
  return report;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(AlignmentReportTest, TheTextFitsEightyColumnsAndTellsEveryBand) {
  const std::string text = reportText(sampleReport());
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  for (const char* part :
       {"2026-12-22 10:15:02", "SN<4711>", "Dana", "20261222-101502-SN_4711_.dat",
        "calibration due 2026-11-30  PAST DUE", "driver generic", "TX POWER",
        "band 1 455.0250 NARROW", "target 25.00 +- 0.50 W", "value 80 -> 97",
        "search, 3 values measured", "20.75 +- 0.01 W -> 25.00 +- 0.01 W", "keyed 3.4 s",
        "target 4.600 +- 0.200 kHz", "by hand, 1 value measured", "OUT OF TOLERANCE",
        "no audio generator", "EIGHTY COLUMNS,0,1.20"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // Each verdict ends its band's first line, at column 80.
  for (const char* verdict : {"PASS\n", "FAIL\n", "NOT DONE\n"}) {
    const std::size_t at = text.find(verdict);
    ASSERT_NE(at, std::string::npos) << verdict;
    EXPECT_EQ(at - text.rfind('\n', at) - 1 + std::string(verdict).size() - 1, 80u) << verdict;
  }
}

TEST(AlignmentReportTest, TheJsonHoldsEveryReadingAndReadsBackToTheSameReport) {
  const AlignmentReport report = sampleReport();
  const std::string json = reportJson(report);
  EXPECT_NE(json.find("25.01"), std::string::npos);
  EXPECT_NE(json.find("\"verdict\":\"NOT DONE\""), std::string::npos);
  const ReportRead read = reportFromJson(json);
  ASSERT_TRUE(read.report) << read.problem;
  EXPECT_EQ(reportJson(*read.report), json);
  EXPECT_EQ(reportText(*read.report), reportText(report));
  ASSERT_EQ(read.report->rows.size(), 3u);
  EXPECT_EQ(read.report->rows[0].tried.size(), 3u);
  EXPECT_EQ(read.report->rows[0].tried[2].readings, (std::vector<double>{25.0, 25.01, 24.99}));
  EXPECT_FALSE(read.report->rows[2].target);
}

TEST(AlignmentReportTest, AJsonThatIsNoReportIsRefused) {
  std::string good = reportJson(sampleReport());
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string cases[] = {
      "",
      "not json",
      "{}",
      replaced("rv2150qz alignment report", "some other report"),
      replaced("\"version\":1", "\"version\":7"),
      replaced("\"PASS\"", "\"GOOD\""),
      replaced("\"finalValue\":97", "\"finalValue\":\"97\""),
      replaced("2026-12-22T10:15:02", "yesterday"),
  };
  for (const std::string& text : cases) {
    const ReportRead read = reportFromJson(text);
    EXPECT_FALSE(read.report) << text.substr(0, 40);
    EXPECT_FALSE(read.problem.empty());
  }
}

TEST(AlignmentReportTest, TheHtmlIsOnePageWithAPlotPerMeasuredBand) {
  const std::string html = reportHtml(sampleReport());
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(count(html, "<svg"), 2u);      // the band without readings has none
  EXPECT_EQ(count(html, "<circle"), 12u);  // 9 readings of power and 3 of the level
  EXPECT_EQ(count(html, "class=\"tolerance\""), 2u);
  EXPECT_EQ(count(html, "class=\"stored\""), 2u);
  EXPECT_NE(html.find("SN&lt;4711&gt;"), std::string::npos);
  EXPECT_EQ(html.find("SN<4711>"), std::string::npos);
  // Self-contained: nothing is fetched.
  for (const char* outside : {"<script", "src=", "href=", "<link", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_EQ(count(html, "http"), 2u);  // the SVG name space of the two plots
}

TEST(AlignmentReportTest, TheThreeFormsAreWrittenUnderOneFreeName) {
  MemoryStateFiles files;
  const AlignmentReport report = sampleReport();
  files.files["/s/reports/run.txt"] = "an earlier report";
  const ReportPaths paths = writeReport(files, "/s/reports", "run", report);
  EXPECT_TRUE(paths.problem.empty()) << paths.problem;
  EXPECT_EQ(paths.json, "/s/reports/run_2.json");
  EXPECT_EQ(paths.text, "/s/reports/run_2.txt");
  EXPECT_EQ(paths.html, "/s/reports/run_2.html");
  EXPECT_EQ(files.files["/s/reports/run.txt"], "an earlier report");
  EXPECT_EQ(files.files[paths.text], reportText(report));
  EXPECT_EQ(files.files.count("/s/reports/run.json"), 0u);

  // Redrawn from its JSON: the text and HTML forms again, under the JSON's name.
  const ReportPaths redrawn =
      redrawReport(files, "/s/reports", "/elsewhere/run_2.json", files.files[paths.json]);
  EXPECT_TRUE(redrawn.problem.empty()) << redrawn.problem;
  EXPECT_TRUE(redrawn.json.empty());
  EXPECT_EQ(redrawn.text, "/s/reports/run_2_2.txt");
  EXPECT_EQ(files.files[redrawn.text], reportText(report));
  EXPECT_EQ(files.files[redrawn.html], reportHtml(report));

  MemoryStateFiles full;
  full.refusal = "no space left on device";
  const ReportPaths refused = writeReport(full, "/s/reports", "run", report);
  EXPECT_EQ(refused.problem, "no space left on device");
  EXPECT_TRUE(full.files.empty());
  EXPECT_EQ(redrawReport(files, "/s/reports", "/x/old.json", "{").json, "");
  EXPECT_NE(redrawReport(files, "/s/reports", "/x/old.json", "{").problem.find("/x/old.json: "),
            std::string::npos);
}

TEST(AlignmentReportTest, ReportsHaveTheirOwnFolderBesideTheArchives) {
  EXPECT_EQ(reportFolder("", "/st", "/home/t", false), "/st/rv2150qz/reports");
  EXPECT_EQ(reportFolder("", "/st", "/home/t", true), "/st/rv2150qz/trainer/reports");
  EXPECT_EQ(reportFolder("", nullptr, "/home/t", false), "/home/t/.local/state/rv2150qz/reports");
  EXPECT_EQ(reportFolder("/mine", "/st", "/home/t", false), "/mine/reports");
  EXPECT_EQ(reportFolder("", "rel", nullptr, false), "");
}

}  // namespace
}  // namespace rv::test

namespace rv::test {
namespace {

BandRecord bandRecord(int item, BandRecord::End end, std::vector<double> after) {
  BandRecord record;
  record.item = item;
  record.step = 1;
  record.band = "band 1 455.0250 NARROW";
  record.unit = "W";
  record.maximum = 127;
  record.target = Target{25.0, 0.5};
  record.startValue = 90;
  record.finalValue = 97;
  record.before = {23.0, 23.0, 23.0};
  record.after = std::move(after);
  record.keyed = std::chrono::milliseconds(2500);
  record.end = end;
  return record;
}

TEST(ReportKeeperTest, EachWayABandEndsGivesItsVerdict) {
  struct Case {
    BandRecord record;
    Verdict verdict;
    std::string note;
  };
  BandRecord noTarget = bandRecord(4, BandRecord::End::stored, {2.3});
  noTarget.target.reset();
  BandRecord squelch = bandRecord(8, BandRecord::End::stored, {});
  squelch.target.reset();
  const Case cases[] = {
      {bandRecord(2, BandRecord::End::stored, {25.1, 25.2}), Verdict::pass, ""},
      {bandRecord(2, BandRecord::End::stored, {25.5}), Verdict::pass, ""},  // at the edge
      {bandRecord(2, BandRecord::End::stored, {25.6}), Verdict::fail, "OUT OF TOLERANCE"},
      {bandRecord(2, BandRecord::End::kept, {23.0}), Verdict::fail, "OUT OF TOLERANCE"},
      {bandRecord(2, BandRecord::End::stored, {}), Verdict::fail, "no reading of the final value"},
      {bandRecord(2, BandRecord::End::aborted, {}), Verdict::aborted, ""},
      {bandRecord(2, BandRecord::End::notDone, {}), Verdict::notDone, ""},
      {noTarget, Verdict::notDone, "no target to judge it by"},
      {squelch, Verdict::pass, ""},
  };
  for (const Case& c : cases) {
    const ReportRow row = reportRowOf(c.record);
    EXPECT_EQ(row.verdict, c.verdict) << row.note;
    EXPECT_EQ(row.note, c.note);
  }
  const ReportRow row = reportRowOf(bandRecord(2, BandRecord::End::stored, {25.0, 25.2}));
  EXPECT_EQ(row.name, "TX POWER");
  EXPECT_DOUBLE_EQ(row.after->mean, 25.1);
  EXPECT_DOUBLE_EQ(row.keyedSeconds, 2.5);
}

TEST(ReportKeeperTest, TheReportIsWrittenOnceWithTheOpenBandAbortedAndNamedAfterTheArchive) {
  MemoryStateFiles files;
  AlignmentReport header;
  header.program = "rv2150qz 1.20";
  ReportKeeper keeper(files, "/s/reports", header);
  keeper.bandClosed(bandRecord(2, BandRecord::End::stored, {25.0}));
  keeper.bandOpened(bandRecord(2, BandRecord::End::open, {}));
  const std::string said =
      keeper.finish("/s/archive/20261222-101502-SN1.dat", "20261222-101502-SN1");
  EXPECT_EQ(said, "report:  /s/reports/20261222-101502-SN1.txt\n");
  ASSERT_EQ(keeper.report().rows.size(), 2u);
  EXPECT_EQ(keeper.report().rows[1].verdict, Verdict::aborted);
  EXPECT_EQ(keeper.report().rows[1].note, "the run ended in this band");
  EXPECT_EQ(keeper.report().archive, "20261222-101502-SN1.dat");
  const ReportRead read = reportFromJson(files.files.at("/s/reports/20261222-101502-SN1.json"));
  ASSERT_TRUE(read.report) << read.problem;
  EXPECT_EQ(read.report->rows.size(), 2u);
  // A second way out (the signal after the normal end) writes nothing more.
  EXPECT_EQ(keeper.finish("", "other"), "");
  EXPECT_EQ(files.files.size(), 3u);

  MemoryStateFiles full;
  full.refusal = "no space left on device";
  ReportKeeper refused(full, "/s/reports", header);
  EXPECT_EQ(refused.finish("", "run"), "report:  not written: no space left on device\n");
}

TEST(ReportKeeperTest, ACalibrationIsPastTheDayAfterItWasDue) {
  const LocalTime today{2026, 12, 22, 10, 15, 2};
  EXPECT_TRUE(calibrationPast("2026-12-21", today));
  EXPECT_FALSE(calibrationPast("2026-12-22", today));
  EXPECT_FALSE(calibrationPast("2027-01-01", today));
  EXPECT_FALSE(calibrationPast("", today));
}

}  // namespace
}  // namespace rv::test
