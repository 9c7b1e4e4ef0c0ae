/*
 * Checks the alignment report from the records of single bands to the files on disk. Most report
 * tests start from one sample report, change a few fields and compare the text, HTML, CSV and JSON
 * made from it; the JSON is also read back, since the other three forms can be redrawn from it.
 * The keeper tests feed band records through opening, closing and finishing, the order a run
 * follows, and then look at the rows, the verdicts and the files written. Files go to in-memory
 * doubles, so a full disk can be played by setting a refusal text.
 */
#include "report/AlignmentReport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "StateDoubles.h"
#include "app/ReportKeeper.h"
#include "report/ReportCsv.h"
#include "report/ReportFiles.h"
#include "report/ReportHtml.h"
#include "report/ReportJson.h"
#include "report/ReportText.h"
#include "support/ShopFixture.h"

namespace rv::test {
namespace {

// Builds the report that most tests here compare against, with one row for each of PASS, FAIL, NOT
// DONE and ABORTED. Other tests rely on its exact numbers, such as 12 readings in two plotted
// bands, so a change here moves their expected values too. The label holds angle brackets to
// exercise HTML escaping, and the instrument's identity is long enough to force a line break in
// the text form.
AlignmentReport sampleReport() {
  AlignmentReport report;
  report.program = "rv2150qz 1.20";
  report.started = {2026, 12, 22, 10, 15, 2};
  report.radioLabel = "SN<4711>";
  report.operatorName = "Dana";
  report.bench = "bench-3";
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
  // As found comes from the first value tried and as left from the last, so the order of the list
  // matters: 80 gives a mean of 20.75 and 97 gives 25.00, with the 40 in between entering neither.
  power.asFound = summaryOf(power.tried.front().readings);
  power.asLeft = summaryOf(power.tried.back().readings);
  power.keyedSeconds = 3.4;
  power.automatic = true;
  power.verdict = Verdict::pass;
  // The copy keeps what is not overwritten below, such as the keyed time of 3.4 seconds.
  ReportRow level = power;
  level.item = 4;
  level.name = "TX LIMITING";
  level.band = "band 4 465.0250 WIDE";
  level.unit = "kHz";
  level.maximum = 31;
  level.target = Target{4.6, 0.2};
  level.startValue = level.finalValue = 12;
  level.tried = {{12, {3.9, 3.91, 3.89}}};
  level.asFound = level.asLeft = summaryOf(level.tried.front().readings);
  level.automatic = false;
  level.verdict = Verdict::fail;
  level.note = "OUT OF TOLERANCE";
  // This row has neither target nor readings, so the forms must cope with both being absent.
  ReportRow mic;
  mic.item = 3;
  mic.name = "MIC. SENSITIVITY";
  mic.band = "narrow 475.0250 NARROW";
  mic.unit = "kHz";
  mic.maximum = 15;
  mic.verdict = Verdict::notDone;
  mic.note = "no audio generator";
  ReportRow squelch;
  squelch.item = 8;
  squelch.name = "SQUELCH";
  squelch.band = "465.0250 NARROW";
  squelch.maximum = 255;
  squelch.startValue = squelch.finalValue = 140;
  // Squelch has no target; the summary shows the generator level in that column instead.
  squelch.generatorDbm = -118.0;
  squelch.verdict = Verdict::aborted;
  squelch.note = "the run ended in this band";
  report.rows = {power, level, mic, squelch};
  return report;
}

// Counts the places where the part starts, moving on by one character after a match, so
// overlapping matches count too. An empty part would match at every position.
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
        "band 1 455.0250 NARROW", "target 25.00 +- 0.50 W", "value 80 -> 97", "bench-3",
        "search, 3 values measured",
        "as found 20.75 +- 0.01 W   as left 25.00 +- 0.01 W   keyed 3.4 s",
        "target 4.600 +- 0.200 kHz", "by hand, 1 value measured", "OUT OF TOLERANCE",
        "no audio generator", "EIGHTY COLUMNS,0,1.20"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // Each verdict ends its line, in the summary and at the head of each band, at column 80.
  std::istringstream again(text);
  // Four bands, each with a line in the summary and one at the head of its detail, make eight. The
  // counts line has to be skipped because it ends in "1 ABORTED" and would otherwise be taken for
  // a band's verdict.
  int verdicts = 0;
  for (std::string line; std::getline(again, line);) {
    // The counts, and the report's verdict as a whole
    if (line.find("bands:") != std::string::npos || line.starts_with("Verdict ")) continue;
    for (const char* verdict : {" PASS", " FAIL", " NOT DONE", " ABORTED"}) {
      if (!line.ends_with(verdict)) continue;
      EXPECT_EQ(line.size(), 80u) << line;
      ++verdicts;
    }
  }
  EXPECT_EQ(verdicts, 8);
}

// The summary opens every form: a line per band and the count of each verdict, before the
// instruments and before any band's detail.
TEST(AlignmentReportTest, EveryFormOpensWithTheSummaryAndTheVerdictCounts) {
  AlignmentReport report = sampleReport();
  // The repeated first row brings a count of 2 into the totals and shows that two rows for the
  // same band are both listed.
  report.rows.push_back(report.rows.front());
  const std::string text = reportText(report);
  const std::string summary =
      "Summary\n"
      "ITEM BAND                    TARGET             AS FOUND   AS LEFT       VERDICT\n"
      " 2   band 1 455.0250 NARROW  25.00 +- 0.50 W    20.75      25.00            PASS\n"
      " 4   band 4 465.0250 WIDE    4.600 +- 0.200 kHz 3.900      3.900            FAIL\n"
      " 3   narrow 475.0250 NARROW  none               -          -            NOT DONE\n"
      " 8   465.0250 NARROW         generator -118.0 dBm -          -           ABORTED\n"
      " 2   band 1 455.0250 NARROW  25.00 +- 0.50 W    20.75      25.00            PASS\n"
      "5 bands: 2 PASS, 1 FAIL, 1 NOT DONE, 1 ABORTED\n";
  const std::size_t at = text.find(summary);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_LT(at, text.find("Instruments"));
  EXPECT_EQ(text.find("VERIFY"), std::string::npos);

  const std::string html = reportHtml(report);
  const std::size_t table = html.find("<table class=\"summary\">");
  ASSERT_NE(table, std::string::npos);
  EXPECT_LT(table, html.find("<h2>Instruments"));
  EXPECT_LT(table, html.find("<svg"));
  // The search is confined to the summary table: its heading row and five bands make six.
  EXPECT_EQ(count(html.substr(table, html.find("</table>", table) - table), "<tr>"), 6u);
  EXPECT_NE(
      html.find("<tr><td>8 SQUELCH</td><td>465.0250 NARROW</td><td>generator -118.0 dBm"
                "</td><td>&ndash;</td><td>&ndash;</td><td><span class=\"bad\">ABORTED</span>"),
      std::string::npos);
  EXPECT_NE(html.find(">5 bands: 2 PASS, 1 FAIL, 1 NOT DONE, 1 ABORTED<"), std::string::npos);
  EXPECT_NE(html.find("<td>Bench</td><td>bench-3</td>"), std::string::npos);

  // A check that changed nothing says so at its head in both forms.
  report.mode = ReportMode::verify;
  const std::string verifyText = reportText(report);
  // Searching backwards from position 0 can match nowhere but at the very start, so this tests
  // that the text begins with the heading.
  EXPECT_EQ(verifyText.rfind("RV2150QZ VERIFY REPORT", 0), 0u);
  EXPECT_LT(verifyText.find("nothing was changed"), verifyText.find("Summary"));
  const std::string verifyHtml = reportHtml(report);
  EXPECT_NE(verifyHtml.find("<h1>RV2150QZ VERIFY report</h1>"), std::string::npos);
  EXPECT_LT(verifyHtml.find("nothing was changed"), verifyHtml.find("<h2>Summary"));
  // Its bands were checked, neither searched nor set by hand.
  for (const std::string* form : {&verifyText, &verifyHtml}) {
    EXPECT_NE(form->find("checked"), std::string::npos);
    EXPECT_EQ(form->find("by hand"), std::string::npos);
    EXPECT_EQ(form->find("search,"), std::string::npos);
  }
}

TEST(AlignmentReportTest, TheJsonHoldsEveryReadingAndReadsBackToTheSameReport) {
  const AlignmentReport report = sampleReport();
  const std::string json = reportJson(report);
  EXPECT_NE(json.find("25.01"), std::string::npos);
  EXPECT_NE(json.find("\"verdict\":\"NOT DONE\""), std::string::npos);
  const ReportRead read = reportFromJson(json);
  ASSERT_TRUE(read.report) << read.problem;
  // Comparing the JSON written again with the first one covers the fields in one go: a field lost
  // or altered while reading would show as a difference.
  EXPECT_EQ(reportJson(*read.report), json);
  EXPECT_EQ(reportText(*read.report), reportText(report));
  ASSERT_EQ(read.report->rows.size(), 4u);
  EXPECT_EQ(read.report->rows[0].tried.size(), 3u);
  // The readings are compared exactly, not within a tolerance, so the decimal text must read back
  // to the same doubles.
  EXPECT_EQ(read.report->rows[0].tried[2].readings, (std::vector<double>{25.0, 25.01, 24.99}));
  EXPECT_FALSE(read.report->rows[2].target);
}

TEST(AlignmentReportTest, TheJsonIsVersionThreeWithTheModeTheBenchAndBothReadings) {
  AlignmentReport report = sampleReport();
  report.mode = ReportMode::verify;
  // The ordered JSON type keeps the keys in the order they were written; the plain one would sort
  // them, and the comparison of the key list below would say nothing about the order.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(reportJson(report));
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "mode", "program", "trainer",
                                            "started", "radio", "operator", "bench", "archive",
                                            "shop", "customer", "workOrder", "interrupted",
                                            "summary", "instruments", "rows"}));
  EXPECT_EQ(json["version"], 3);
  // FAIL is the overall verdict although there are also an aborted band and one not done, so a
  // failure outranks both. The number of changed values is null because this report was given
  // none.
  EXPECT_EQ(json["summary"], nlohmann::ordered_json::parse(
                                 R"({"bands":4,"PASS":1,"FAIL":1,"NOT DONE":1,"ABORTED":1,
                                     "SET":0,"overall":"FAIL","valuesChanged":null})"));
  EXPECT_EQ(json["mode"], "verify");
  EXPECT_EQ(json["bench"], "bench-3");
  const auto& power = json["rows"][0];
  EXPECT_FALSE(power.contains("before") || power.contains("after"));
  EXPECT_EQ(power["asFound"]["count"], 3);
  EXPECT_DOUBLE_EQ(power["asFound"]["mean"].get<double>(), 20.75);
  EXPECT_DOUBLE_EQ(power["asLeft"]["mean"].get<double>(), 25.0);
  // The squelch row has no readings, so its as left is written as an explicit null instead of
  // being left out.
  EXPECT_TRUE(json["rows"][3]["asLeft"].is_null());
  const ReportRead read = reportFromJson(json.dump());
  ASSERT_TRUE(read.report) << read.problem;
  EXPECT_EQ(read.report->mode, ReportMode::verify);
  EXPECT_EQ(read.report->bench, "bench-3");
}

// A report written before the mode, the bench and the as-found names still reads: its before is
// the as found, its after the as left, and it was an alignment.
TEST(AlignmentReportTest, AVersionOneReportReadsAsAnAlignmentWithBeforeAsFound) {
  // The first row carries both summaries and the second has null for them and for the target, so
  // the old names are tried with a value and without one.
  const std::string v1 = R"({"format":"rv2150qz alignment report","version":1,
    "program":"rv2150qz 1.20","started":"2026-12-22T10:15:02","radio":"SN4711",
    "operator":"Dana","archive":"","instruments":[],"rows":[
    {"item":6,"name":"TONE DEVIATION","band":"band 1 455.0250 NARROW","unit":"kHz","maximum":6,
     "target":{"value":0.75,"tolerance":0.08},"startValue":3,"finalValue":4,
     "before":{"mean":0.61,"deviation":0.01,"count":2},
     "after":{"mean":0.76,"deviation":0.0,"count":3},
     "tried":[{"value":4,"readings":[0.76,0.76,0.76]}],"keyedSeconds":1.5,"automatic":true,
     "verdict":"PASS","note":""},
    {"item":2,"name":"TX POWER","band":"band 2 460.0250 NARROW","unit":"W","maximum":127,
     "target":null,"startValue":3,"finalValue":3,"before":null,"after":null,"tried":[],
     "keyedSeconds":0,"automatic":false,"verdict":"NOT DONE","note":"no target"}]})";
  const ReportRead read = reportFromJson(v1);
  ASSERT_TRUE(read.report) << read.problem;
  const AlignmentReport& report = *read.report;
  EXPECT_EQ(report.mode, ReportMode::align);
  EXPECT_EQ(report.bench, "");
  ASSERT_EQ(report.rows.size(), 2u);
  ASSERT_TRUE(report.rows[0].asFound && report.rows[0].asLeft);
  EXPECT_DOUBLE_EQ(report.rows[0].asFound->mean, 0.61);
  EXPECT_EQ(report.rows[0].asFound->count, 2);
  EXPECT_DOUBLE_EQ(report.rows[0].asLeft->mean, 0.76);
  EXPECT_FALSE(report.rows[1].asFound || report.rows[1].asLeft);
  // Written again, it is a version 3 report.
  const std::string again = reportJson(report);
  // Reading turns the old names into the new fields, and writing knows just the new form, so a
  // report that is read and saved is upgraded on the way.
  EXPECT_NE(again.find("\"version\":3,\"mode\":\"align\""), std::string::npos);
  EXPECT_NE(again.find("\"asFound\":{\"mean\":0.61"), std::string::npos);
  EXPECT_NE(reportText(report).find(" 6   band 1 455.0250 NARROW  0.750 +- 0.080 kHz 0.610"),
            std::string::npos);
}

TEST(AlignmentReportTest, AJsonThatIsNoReportIsRefused) {
  std::string good = reportJson(sampleReport());
  // Changes the first place where the text occurs and leaves the good report as it was. If the
  // text is not found, replace gets a position past the end and throws std::out_of_range, so a
  // renamed key breaks the test instead of quietly passing an unchanged report to the reader.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The cases go from no JSON at all, through JSON of the wrong shape, to a report with one thing
  // wrong. Swapping names or version numbers shows that the fields are checked against the stated
  // version: version 1 does not accept asFound, and version 3 does not accept before.
  const std::string cases[] = {
      "",
      "not json",
      "{}",
      "[1, 2]",
      "\"rv2150qz alignment report\"",
      replaced("rv2150qz alignment report", "some other report"),
      replaced("\"version\":3", "\"version\":7"),
      replaced("\"version\":3", "\"version\":\"3\""),
      replaced("\"mode\":\"align\"", "\"mode\":\"fix\""),
      replaced("\"bench\":\"bench-3\",", ""),
      replaced("\"customer\":\"\",", ""),          // version 3 has a customer
      replaced("\"asFound\"", "\"before\""),       // version 2 and 3 have no before
      replaced("\"version\":3", "\"version\":1"),  // and version 1 no asFound
      replaced("\"verdict\":\"PASS\"", "\"verdict\":\"GOOD\""),
      replaced("\"finalValue\":97", "\"finalValue\":\"97\""),
      replaced("2026-12-22T10:15:02", "yesterday"),
  };
  for (const std::string& text : cases) {
    // The problem text is meant for the user, so it must be a single line and must not carry the
    // JSON library's own exception text.
    const ReportRead read = reportFromJson(text);
    EXPECT_FALSE(read.report) << text.substr(0, 40);
    EXPECT_FALSE(read.problem.empty());
    EXPECT_EQ(read.problem.find("json.exception"), std::string::npos) << read.problem;
    EXPECT_EQ(read.problem.find('\n'), std::string::npos) << read.problem;
  }
  EXPECT_EQ(reportFromJson("root:x:0:0:root:/root:/bin/bash\n").problem, "not JSON (at byte 1)");
  EXPECT_EQ(reportFromJson("[1, 2]").problem, "JSON, but not a report of this program");
  EXPECT_EQ(reportFromJson(replaced("\"version\":3", "\"version\":7")).problem,
            "a report of version 7, which this program does not read (it reads 1 to 3)");
}

// The shop, the customer and the work order, when given, stand in the head of every form; the
// HTML opens with the shop, the overall verdict, the radio and the date, and ends with the
// technician's sign-off. A label cannot break out of the page margins' CSS string.
TEST(AlignmentReportTest, EveryFormTellsTheShopTheCustomerAndTheWorkOrder) {
  AlignmentReport report = sampleReport();
  report.shop = {"Harbour Radio Service", "12 Quay Street"};
  report.customer = "Portown Ferries";
  report.workOrder = "WO-7731";
  // The quote and brace would end the CSS string and its rule, and the closing tag would end the
  // style block, if the label were copied into the page as it is.
  report.radioLabel = "SN\"}</style><script>";
  const std::string forms[] = {reportText(report), reportHtml(report), reportCsv(report),
                               reportJson(report)};
  for (const std::string& form : forms) {
    for (const char* part :
         {"Harbour Radio Service", "12 Quay Street", "Portown Ferries", "WO-7731"})
      EXPECT_NE(form.find(part), std::string::npos) << part << "\n" << form.substr(0, 300);
  }
  const std::string& html = forms[1];
  const std::size_t body = html.find("<body>");
  EXPECT_LT(body, html.find("Harbour Radio Service", body));
  EXPECT_LT(html.find("Harbour Radio Service", body),
            html.find("Verdict: <span class=\"bad\">FAIL"));
  EXPECT_LT(html.find("Verdict: "), html.find("<td>Radio</td>"));
  EXPECT_LT(html.find("<td>Radio</td>"), html.find("<td>Date</td>"));
  EXPECT_LT(html.find("CALIBRATION PAST DUE: service monitor due 2026-11-30"),
            html.find("<h2>Summary"));
  EXPECT_LT(html.find("<h2>Bands"), html.find("Sign-off"));
  EXPECT_NE(html.find("@bottom-right{content:\"page \" counter(page)"), std::string::npos);
  EXPECT_EQ(html.find("</style><script>"), std::string::npos);
  // The page's own closing tag must be the single one; a second would have come from the label.
  EXPECT_EQ(count(html, "</style>"), 1u);
  const ReportRead read = reportFromJson(forms[3]);
  ASSERT_TRUE(read.report) << read.problem;
  EXPECT_EQ(read.report->shop, report.shop);
  EXPECT_EQ(reportText(*read.report), forms[0]);
  // The quote, the backslash and the less-than sign become hex escapes, 22, 5C and 3C. The space
  // after an escape ends it and is not part of the text; without it the b after \22 would be read
  // as one more hex digit.
  EXPECT_EQ(cssString("a\"b\\c<"), "\"a\\22 b\\5C c\\3C \"");
}

// Readings are written with the digits they have: a mean's binary noise is not.
TEST(AlignmentReportTest, TheJsonWritesNoBinaryNoise) {
  AlignmentReport report = sampleReport();
  report.rows[0].asLeft->mean = 1.1822000000000001;
  // In binary 0.1 + 0.2 is 0.30000000000000004, and 25 / 3 has no end. Rounded to six decimals
  // they become 0.3 and 8.333333, with trailing zeros dropped.
  report.rows[0].tried[0].readings = {0.1 + 0.2, 25.0 / 3};
  const std::string json = reportJson(report);
  EXPECT_NE(json.find("\"mean\":1.1822,"), std::string::npos);
  EXPECT_NE(json.find("[0.3,8.333333]"), std::string::npos) << json;
  EXPECT_EQ(json.find("0000000"), std::string::npos);
  // The arguments after the number are the decimals and the width: 475.0250 takes eight
  // characters, so one space is put in front to fill nine.
  EXPECT_EQ(decimalText(475.025, 4, 9), " 475.0250");
  EXPECT_EQ(roundedTo(0.1 + 0.2, 6), 0.3);
}

// A plot's axes come from its finite readings and its target alone; a row without a target has
// no plot, whatever it measured.
TEST(AlignmentReportTest, NoPlotAxisLiesOutsideItsData) {
  AlignmentReport report = sampleReport();
  report.rows.resize(1);
  // The value 99 is added to widen the horizontal axis, with readings that must not reach the
  // vertical one.
  report.rows[0].tried.push_back(
      {99,
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300}});
  // Takes the 1e300 out again. It is a finite number and would stretch the axis like other data,
  // so infinity and NaN are what remain to be passed over.
  report.rows[0].tried.back().readings.pop_back();
  // The copy has the same readings as the first row and lacks just the target, so the missing plot
  // can be put down to that alone.
  ReportRow untargeted = report.rows[0];
  untargeted.target.reset();
  report.rows.push_back(untargeted);
  const std::string html = reportHtml(report);
  EXPECT_EQ(count(html, "<svg"), 1u);
  EXPECT_NE(html.find("no target: no plot"), std::string::npos);
  for (const char* bad : {"inf", "nan", "e+", "000000"})
    EXPECT_EQ(html.find(bad, html.find("<svg")), std::string::npos) << bad;
  // The axis labels: the readings 10.74 W up to the tolerance's 25.5 W, and a tenth more.
  EXPECT_NE(html.find(">26.98</text>"), std::string::npos);
  EXPECT_NE(html.find(">9.26</text>"), std::string::npos);
  // Across: a value beside the outermost ones, never outside 0 to the value's maximum.
  EXPECT_NE(html.find(">39</text>"), std::string::npos);
  // The outermost values tried are 40 and 99, so one step beside them gives 39 and 100.
  EXPECT_NE(html.find(">100</text>"), std::string::npos);
  report.rows.resize(1);
  report.rows[0].maximum = 6;
  report.rows[0].startValue = 0;
  report.rows[0].finalValue = 6;
  // Both ends of the range have been tried here, and a step beyond them would give -1 and 7. The
  // labels must stay at 0 and 6.
  report.rows[0].tried = {{0, {24.9}}, {6, {25.0}}};
  const std::string edge = reportHtml(report);
  EXPECT_NE(edge.find("\"start\">0</text>"), std::string::npos);
  EXPECT_NE(edge.find("\"end\">6</text>"), std::string::npos);
}

TEST(AlignmentReportTest, TheHtmlIsOnePageWithAPlotPerMeasuredBand) {
  const std::string html = reportHtml(sampleReport());
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(count(html, "<svg"), 2u);      // the bands without readings or target have none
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

TEST(AlignmentReportTest, CsvCellsAreQuotedAsRfc4180Says) {
  // A cell is quoted when it holds a comma, a quote, a line feed or a carriage return, and quotes
  // inside it are doubled. An apostrophe needs neither, so a text that starts with one comes
  // through unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"'already", "'already"},
  };
  for (const auto& [text, cell] : cases) EXPECT_EQ(csvCell(text), cell) << text;
}

// One line per band under a heading line, CRLF, no byte order mark. Text a spreadsheet would run
// as a formula gets an apostrophe; a negative reading stays a number.
TEST(AlignmentReportTest, TheCsvHasABandALineWithTheHeaderFieldsOnEach) {
  AlignmentReport report = sampleReport();
  report.radioLabel = "=HYPERLINK(\"http://x\")";
  report.operatorName = "O'Neil, D\xff";  // not UTF-8: the byte is replaced
  report.bench = "-bench";
  report.rows.resize(2);
  // Puts the squelch row back after the cut to two rows. It has no target and no readings, and its
  // -118.0 shows that a negative number gets no apostrophe while the bench name starting with a
  // minus does.
  report.rows.push_back(sampleReport().rows.back());
  // The header fields are repeated on each line, so one expected text serves the three rows. The
  // label needs both treatments: the apostrophe for its equals sign and the quoting for the quotes
  // inside. The bytes ef bf bd are the UTF-8 form of U+FFFD, the replacement character.
  const std::string head =
      "2026-12-22 10:15:02,\"'=HYPERLINK(\"\"http://x\"\")\",'-bench,\"O'Neil, D\xef\xbf\xbd\","
      "align,rv2150qz 1.20,";
  EXPECT_EQ(reportCsv(report),
            "date,label,bench,operator,mode,program,item,name,band,target,tolerance,unit,"
            "as found,as left,start value,final value,verdict,generator dBm,customer,work order,"
            "shop,interrupted\r\n" +
                head +
                "2,TX POWER,band 1 455.0250 NARROW,25.00,0.50,W,20.75,25.00,80,97,PASS,,,,,\r\n" +
                head +
                "4,TX LIMITING,band 4 465.0250 WIDE,4.600,0.200,kHz,3.900,3.900,12,12,FAIL,,,,,"
                "\r\n" +
                head + "8,SQUELCH,465.0250 NARROW,,,,,,140,140,ABORTED,-118.0,,,,\r\n");
  report.mode = ReportMode::verify;
  // The at sign also starts a formula in a spreadsheet. This label has no comma or quote, so the
  // apostrophe is put in front and the cell stays unquoted.
  report.radioLabel = "@SUM(A1)";
  EXPECT_NE(reportCsv(report).find(",'@SUM(A1),'-bench,"), std::string::npos);
  EXPECT_NE(reportCsv(report).find(",verify,"), std::string::npos);
}

// The run's terminal set-up sets the locale from the environment, and the report is written after
// it. Every form still writes its numbers with a decimal point under a comma-decimal locale.
// ctest runs this again through with_comma_locale.sh, which makes one; elsewhere it looks for an
// installed one and skips without.
TEST(ReportLocaleTest, EveryFormKeepsTheDecimalPointUnderACommaLocale) {
  // These forms are made before the locale changes and serve as the measure for the ones made
  // afterwards.
  const AlignmentReport report = sampleReport();
  const std::string forms[] = {reportText(report), reportHtml(report), reportCsv(report),
                               reportJson(report)};
  const char* named = std::getenv("RV_COMMA_LOCALE");
  bool comma = false;
  for (const char* name : {named, "de_DE.UTF-8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    // The environment variable may be unset, so the null test has to come before setlocale, for
    // which a null name is a query and not a change. A locale that can be set but has a decimal
    // point is passed over as well.
    comma = name != nullptr && std::setlocale(LC_ALL, name) != nullptr &&
            std::localeconv()->decimal_point == std::string(",");
    if (comma) break;
  }
  if (!comma) {
    // The loop may have left a locale without a comma in force, and the setting holds for the
    // whole process, so it is put back before the test is skipped.
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no comma-decimal locale here; tests/app/with_comma_locale.sh makes one";
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.2f", 25.5);
  EXPECT_STREQ(probe, "25,50");  // the locale is in force for printf
  EXPECT_EQ(reportText(report), forms[0]);
  EXPECT_EQ(reportHtml(report), forms[1]);
  EXPECT_EQ(reportCsv(report), forms[2]);
  EXPECT_EQ(reportJson(report), forms[3]);
  // Reading takes place under the comma locale too, because parsing numbers can depend on it just
  // as printing does.
  const ReportRead read = reportFromJson(forms[3]);
  // The locale is restored before the assertion, since a failed ASSERT leaves the test at once and
  // the tests after it would run with the comma.
  std::setlocale(LC_ALL, "C");
  ASSERT_TRUE(read.report) << read.problem;
  EXPECT_DOUBLE_EQ(read.report->rows[0].asLeft->mean, 25.0);
  EXPECT_EQ(read.report->rows[0].tried[2].readings, (std::vector<double>{25.0, 25.01, 24.99}));
}

TEST(AlignmentReportTest, TheFourFormsAreWrittenUnderOneFreeName) {
  MemoryStateFiles files;
  const AlignmentReport report = sampleReport();
  // One form under the name run is enough to make it taken for the four of them. They move to
  // run_2 together, so the files of one report keep a common name and the earlier text is not
  // overwritten.
  files.files["/s/reports/run.txt"] = "an earlier report";
  const ReportPaths paths = writeReport(files, "/s/reports", "run", report);
  EXPECT_TRUE(paths.problem.empty()) << paths.problem;
  EXPECT_EQ(paths.json, "/s/reports/run_2.json");
  EXPECT_EQ(paths.text, "/s/reports/run_2.txt");
  EXPECT_EQ(paths.html, "/s/reports/run_2.html");
  EXPECT_EQ(paths.csv, "/s/reports/run_2.csv");
  EXPECT_EQ(files.files[paths.csv], reportCsv(report));
  EXPECT_EQ(files.files["/s/reports/run.txt"], "an earlier report");
  EXPECT_EQ(files.files[paths.text], reportText(report));
  EXPECT_EQ(files.files.count("/s/reports/run.json"), 0u);

  // Redrawn from its JSON: the text, HTML and CSV forms again, under the JSON's name, in place
  // of the forms drawn before.
  MemoryFolderFiles folder;
  const ReportRead read = reportFromJson(files.files[paths.json]);
  ASSERT_TRUE(read.report) << read.problem;
  // The second turn finds the files of the first and must write over them: with a free name sought
  // again there would be six files at the end instead of three.
  for (int time = 0; time < 2; ++time) {
    const ReportPaths redrawn =
        redrawReport(folder, "/s/reports", "/elsewhere/run_2.json", *read.report);
    EXPECT_TRUE(redrawn.problem.empty()) << redrawn.problem;
    EXPECT_TRUE(redrawn.json.empty());
    EXPECT_EQ(redrawn.text, "/s/reports/run_2.txt");
    EXPECT_EQ(folder.files[redrawn.text], reportText(report));
    EXPECT_EQ(folder.files[redrawn.html], reportHtml(report));
    EXPECT_EQ(folder.files[redrawn.csv], reportCsv(report));
  }
  EXPECT_EQ(folder.files.size(), 3u);
  // With an empty second argument the forms go to the JSON's own folder, which is "." when its
  // path names none. Otherwise they go to reports under the folder given.
  EXPECT_EQ(redrawFolder("/elsewhere/run_2.json", ""), "/elsewhere");
  EXPECT_EQ(redrawFolder("run_2.json", ""), ".");
  EXPECT_EQ(redrawFolder("/elsewhere/run_2.json", "/shop"), "/shop/reports");

  MemoryStateFiles full;
  // The refusal makes the double fail its writes with this text, which must come back unchanged as
  // the problem, with no file left behind.
  full.refusal = "no space left on device";
  const ReportPaths refused = writeReport(full, "/s/reports", "run", report);
  EXPECT_EQ(refused.problem, "no space left on device");
  EXPECT_TRUE(full.files.empty());
}

TEST(AlignmentReportTest, ReportsHaveTheirOwnFolderBesideTheArchives) {
  // The first argument wins when it is given and gets just /reports added. Otherwise the state
  // folder in the second is used, or .local/state under the home folder when that is null, both
  // with the program's name. The trainer gets a folder of its own, so its reports do not mix with
  // real ones. A relative state folder and no home leave nowhere to write, and the result is
  // empty.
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

// Makes a record with a target of 25.0 +- 0.5, so readings from 24.5 to 25.5 pass. The readings
// before are 23.0, outside that range, which means a pass can come from the readings after and not
// from these.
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
  // Both records lack a target, yet their verdicts differ: without one an ordinary band cannot be
  // judged and counts as not done, while item 8, the squelch, is SET by being stored.
  BandRecord noTarget = bandRecord(4, BandRecord::End::stored, {2.3});
  noTarget.target.reset();
  BandRecord squelch = bandRecord(8, BandRecord::End::stored, {});
  squelch.target.reset();
  // How the band ended is not enough for a verdict: stored can mean PASS, FAIL, SET or NOT DONE. A
  // kept value is judged by its readings just as a stored one is, and a stored value without a
  // reading fails, since nothing shows that it is right.
  const Case cases[] = {
      {bandRecord(2, BandRecord::End::stored, {25.1, 25.2}), Verdict::pass, ""},
      {bandRecord(2, BandRecord::End::stored, {25.5}), Verdict::pass, ""},  // at the edge
      {bandRecord(2, BandRecord::End::stored, {25.6}), Verdict::fail, "OUT OF TOLERANCE"},
      {bandRecord(2, BandRecord::End::kept, {23.0}), Verdict::fail, "OUT OF TOLERANCE"},
      {bandRecord(2, BandRecord::End::stored, {}), Verdict::fail, "no reading of the final value"},
      {bandRecord(2, BandRecord::End::aborted, {}), Verdict::aborted, ""},
      {bandRecord(2, BandRecord::End::notDone, {}), Verdict::notDone, ""},
      {noTarget, Verdict::notDone, "no target to judge it by"},
      {squelch, Verdict::set, ""},
  };
  for (const Case& c : cases) {
    const ReportRow row = reportRowOf(c.record);
    EXPECT_EQ(row.verdict, c.verdict) << row.note;
    EXPECT_EQ(row.note, c.note);
  }
  // The mean of 25.0 and 25.2 is 25.1, and 2500 ms of keying become 2.5 seconds.
  const ReportRow row = reportRowOf(bandRecord(2, BandRecord::End::stored, {25.0, 25.2}));
  EXPECT_EQ(row.name, "TX POWER");
  EXPECT_DOUBLE_EQ(row.asLeft->mean, 25.1);
  EXPECT_DOUBLE_EQ(row.keyedSeconds, 2.5);
}

TEST(ReportKeeperTest, TheReportIsWrittenOnceWithTheOpenBandAbortedAndNamedAfterTheArchive) {
  MemoryStateFiles files;
  AlignmentReport header;
  header.program = "rv2150qz 1.20";
  ReportKeeper keeper(files, "/s/reports", header);
  keeper.bandClosed(bandRecord(2, BandRecord::End::stored, {25.0}));
  // This band is opened and not closed again, so finish has to turn it into a row itself and mark
  // it aborted.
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
  EXPECT_EQ(files.files.size(), 4u);  // .json, .txt, .html and .csv

  MemoryStateFiles full;
  full.refusal = "no space left on device";
  ReportKeeper refused(full, "/s/reports", header);
  // A failed write comes back in the text that finish returns, so the end of a run can tell it
  // without handling an exception.
  EXPECT_EQ(refused.finish("", "run"), "report:  not written: no space left on device\n");
}

// Builds on the record above and sets the band label, the values and both sets of readings, so
// that a test can follow one band through an alignment and its check.
BandRecord bandOf(int item, int step, BandRecord::End end, int start, int final,
                  std::vector<double> before, std::vector<double> after) {
  BandRecord record = bandRecord(item, end, std::move(after));
  record.step = step;
  record.band = bandLabel(item, step);
  record.startValue = start;
  record.finalValue = final;
  record.before = std::move(before);
  // The readings are taken from the record, not from the parameters, which have been moved from by
  // now. The start value gets the readings before and the final value those after, which makes two
  // values tried per record.
  record.tried = {{static_cast<std::int16_t>(start), record.before},
                  {static_cast<std::int16_t>(final), record.after}};
  record.automatic = true;
  return record;
}

// --auto --verify: each band once, as found and the first values tried from the alignment, as
// left and the verdict from the check; the squelch level, which the check does not touch, SET.
TEST(ReportKeeperTest, AnAlignmentAndItsCheckGiveOneRowABand) {
  MemoryStateFiles files;
  // The last argument marks an automatic run, which has a list of bands it means to do; finish
  // adds the ones that were not reached.
  ReportKeeper keeper(files, "/s/reports", AlignmentReport{}, true);
  for (int step = 1; step <= 3; ++step)
    keeper.bandClosed(bandOf(2, step, BandRecord::End::stored, 80, 97, {20.0}, {25.0}));
  BandRecord squelch;
  squelch.item = 8;
  squelch.band = bandLabel(8, 1);
  squelch.startValue = squelch.finalValue = 142;
  squelch.end = BandRecord::End::stored;
  squelch.generatorDbm = -118.0;
  keeper.bandClosed(squelch);
  // From here on a closed band is joined to the row its alignment made instead of adding a new
  // one. The order matters: the alignment's bands have to be closed before the check begins.
  keeper.checking(true);
  keeper.bandClosed(bandOf(2, 1, BandRecord::End::kept, 97, 97, {25.0}, {25.1}));
  // 25.9 lies above the limit of 25.5, so the check fails a band that the alignment had passed
  // with 25.0.
  keeper.bandClosed(bandOf(2, 2, BandRecord::End::kept, 97, 97, {25.9}, {25.9}));  // drifted
  keeper.checking(false);
  // The last argument gives the reason the run was cut short, empty here, and the number of
  // changed values, which appears in the JSON summary as 2.
  keeper.finish("", "run", {"", 2});
  const AlignmentReport& report = keeper.report();
  EXPECT_EQ(report.mode, ReportMode::alignVerify);
  // 2 bands checked, 1 aligned but not reached by the check, the squelch, and the 16 bands of
  // items 3 to 7 the run never reached.
  ASSERT_EQ(report.rows.size(), 20u);
  const ReportRow& checked = report.rows[0];
  EXPECT_EQ(checked.verdict, Verdict::pass);
  EXPECT_DOUBLE_EQ(checked.asFound->mean, 20.0);
  EXPECT_DOUBLE_EQ(checked.asLeft->mean, 25.1);
  EXPECT_EQ(checked.startValue, 80);
  EXPECT_EQ(checked.finalValue, 97);
  // The alignment tried two values and the check adds two more, so the row keeps the readings of
  // both.
  EXPECT_EQ(checked.tried.size(), 4u);
  EXPECT_EQ(howMeasured(checked, report.mode), "search, checked");
  EXPECT_EQ(report.rows[1].verdict, Verdict::fail);
  // The alignment's PASS does not stand in for a check that was meant to happen. The band counts
  // as not done, and its earlier verdict is kept in the note.
  EXPECT_EQ(report.rows[2].verdict, Verdict::notDone);
  EXPECT_EQ(report.rows[2].note, "not checked: the check ended before this band (aligned PASS)");
  EXPECT_EQ(report.rows[3].verdict, Verdict::set);
  EXPECT_EQ(report.rows[4].note, "not reached: the run ended before this band");
  // No reason was passed to finish, so this text comes from the bands that were left over.
  EXPECT_EQ(report.interrupted, "the run ended before every band was reached");
  // The 17 not done are the 16 bands that were not reached and the one aligned but not checked;
  // with one PASS, one FAIL and one SET that makes 20.
  EXPECT_EQ(verdictCountsText(report), "20 bands: 1 PASS, 1 FAIL, 17 NOT DONE, 0 ABORTED, 1 SET");
  EXPECT_EQ(overallVerdict(report), "FAIL");
  const nlohmann::json json = nlohmann::json::parse(files.files.at("/s/reports/run.json"));
  EXPECT_EQ(json["mode"], "align+verify");
  EXPECT_EQ(json["summary"]["bands"], 20);
  EXPECT_EQ(json["summary"]["valuesChanged"], 2);
  EXPECT_NE(files.files.at("/s/reports/run.csv").find(",align+verify,"), std::string::npos);
  EXPECT_NE(files.files.at("/s/reports/run.txt").find("INTERRUPTED: the run ended before"),
            std::string::npos);
}

// A run by hand has no list of bands it meant to do: only the band it was in when it ended is
// told, ABORTED, and the header says the run was interrupted.
TEST(ReportKeeperTest, ARunByHandListsNoBandItNeverOpened) {
  MemoryStateFiles files;
  ReportKeeper keeper(files, "/s/reports", AlignmentReport{});
  // A closed band and a plain finish make a complete report: one row, no interruption, and PASS as
  // a whole.
  keeper.bandClosed(bandOf(2, 1, BandRecord::End::stored, 80, 97, {20.0}, {25.0}));
  keeper.finish("", "done");
  EXPECT_EQ(keeper.report().rows.size(), 1u);
  EXPECT_EQ(keeper.report().interrupted, "");
  EXPECT_EQ(overallVerdict(keeper.report()), "PASS");

  ReportKeeper ended(files, "/s/reports", AlignmentReport{});
  ended.bandOpened(bandOf(2, 1, BandRecord::End::open, 80, 97, {20.0}, {}));
  // The reason given here goes into the header as it stands. With its one band aborted and no
  // failure, the report as a whole is INCOMPLETE, not FAIL.
  ended.finish("", "ended", {"a signal ended the run", 0});
  ASSERT_EQ(ended.report().rows.size(), 1u);
  EXPECT_EQ(ended.report().rows[0].verdict, Verdict::aborted);
  EXPECT_EQ(ended.report().interrupted, "a signal ended the run");
  EXPECT_EQ(overallVerdict(ended.report()), "INCOMPLETE");

  // An automatic run that never reached a band lists none either.
  ReportKeeper never(files, "/s/reports", AlignmentReport{}, true);
  never.finish("", "never", {"a signal ended the run", 0});
  EXPECT_TRUE(never.report().rows.empty());
}

TEST(ReportKeeperTest, ACalibrationIsPastTheDayAfterItWasDue) {
  const LocalTime today{2026, 12, 22, 10, 15, 2};
  // The due day itself still counts as in date, and the day after is the first one past it. An
  // empty date means no due date is known, which is not treated as past due.
  EXPECT_TRUE(calibrationPast("2026-12-21", today));
  EXPECT_FALSE(calibrationPast("2026-12-22", today));
  EXPECT_FALSE(calibrationPast("2027-01-01", today));
  EXPECT_FALSE(calibrationPast("", today));
}

}  // namespace
}  // namespace rv::test
