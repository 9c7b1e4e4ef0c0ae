#include <gtest/gtest.h>

#include "app/StateDoubles.h"
#include "report/ShopPage.h"
#include "report/SiteUpdate.h"
#include "support/ShopFixture.h"

namespace rv {
namespace {

using test::fixtureBands;
using test::fixtureReport;

const std::string reports = "/s/reports";

test::MemoryFolderFiles hostileRadios() {
  test::MemoryFolderFiles files;
  int day = 1;
  for (const std::string label :
       {"<script>alert(1)</script>", "\"quoted\" 'label'", "../../etc", "SN-1", "SN-1"}) {
    const AlignmentReport report =
        fixtureReport(label, {2026, 5, day++, 9, 0, 0}, "<i>Op</i>", fixtureBands(0.5, 25, 95));
    files.files[reports + "/" + runStem(report.started, label) + ".json"] = reportJson(report);
  }
  return files;
}

TEST(ShopPage, RadioPagesAreNamedAsArchivesAreAndNeverTwiceOnAFoldingFileSystem) {
  const std::vector<std::string> labels = {"", "../x", "INDEX", "SN 1", "SN_1", "sn-1", "SN-1"};
  std::vector<std::string> expected;
  for (const std::string label : {"(no label)", "../x"})
    expected.push_back(safeLabel(label) + ".html");
  for (const std::string name : {"INDEX_2", "SN_1", "SN_1_2", "sn-1", "SN-1_2"})
    expected.push_back(name + ".html");
  EXPECT_EQ(radioPageNames(labels), expected);
}

TEST(ShopPage, EveryLabelOperatorAndIdentityIsTextNeverMarkup) {
  test::MemoryFolderFiles files = hostileRadios();
  const RunHistory history = readRunHistory(files, "/s/archive", reports);
  const std::vector<SitePage> pages = shopSite(history, "../");
  ASSERT_EQ(pages.size(), 5u);  // the index and four radios: SN-1 has two services
  for (const SitePage& page : pages) {
    SCOPED_TRACE(page.name);
    EXPECT_EQ(page.html.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.html.find("\"quoted\""), std::string::npos);
    EXPECT_EQ(page.html.find("<i>"), std::string::npos);
    EXPECT_EQ(page.html.find("<b>"), std::string::npos);
    EXPECT_EQ(page.html.find("<script>") != std::string::npos, page.name == "index.html")
        << "the index alone has a script: its sort";
  }
  const std::string& index = pages.front().html;
  EXPECT_NE(index.find("&lt;script&gt;alert(1)&lt;/script&gt;</a>"), std::string::npos);
  EXPECT_NE(index.find("&quot;quoted&quot; &#39;label&#39;</a>"), std::string::npos);
  EXPECT_NE(index.find("<td class=\"n\">2</td></tr>"), std::string::npos) << "SN-1's services";
}

// The site's files as a rebuild from nothing makes them, beside what is in `files`' site folder.
std::map<std::string, std::string> pagesIn(const test::MemoryFolderFiles& files) {
  std::map<std::string, std::string> pages;
  for (const auto& [path, text] : files.files) {
    if (path.starts_with(reports + "/site/") && path.ends_with(".html"))
      pages[path.substr(reports.size() + 6)] = text;
  }
  return pages;
}

std::map<std::string, std::string> rebuilt(test::MemoryFolderFiles& files) {
  std::map<std::string, std::string> pages;
  for (const SitePage& page : shopSite(readRunHistory(files, "/s/archive", reports), "../"))
    pages[page.name] = page.html;
  return pages;
}

int update(test::MemoryFolderFiles& files) {
  HistoryFolders folders(files, "/s/archive", reports);
  const SiteUpdate done = updateSite(files, folders, reports + "/site", "../");
  EXPECT_EQ(done.problem, "");
  return done.written;
}

// Each later --shop-page rewrites the pages whose radio's files changed (by size or by time) and
// the index page, and the site is always the one a rebuild from nothing makes, byte for byte.
TEST(ShopPage, ALaterWriteRewritesOnlyWhatChangedAndEqualsARebuild) {
  test::MemoryFolderFiles files = hostileRadios();
  EXPECT_EQ(update(files), 5);
  EXPECT_EQ(pagesIn(files), rebuilt(files));
  files.reads.clear();
  EXPECT_EQ(update(files), 1) << "the index page alone";
  for (const auto& [path, count] : files.reads)
    EXPECT_FALSE(path.ends_with(".json")) << path << " read though nothing changed";

  const AlignmentReport report =
      fixtureReport("SN-1", {2026, 7, 1, 9, 0, 0}, "Al", fixtureBands(0.1, 25, 95));
  const std::string added = reports + "/" + runStem(report.started, "SN-1") + ".json";
  files.files[added] = reportJson(report);
  EXPECT_EQ(update(files), 2) << "the new radio's page and the index page";
  EXPECT_EQ(pagesIn(files), rebuilt(files));

  // The same size, another time: a bench rewrote the report; and another size, the same time.
  const AlignmentReport later =
      fixtureReport("SN-1", {2026, 7, 1, 9, 0, 0}, "Bo", fixtureBands(0.1, 25, 95));
  files.files[added] = reportJson(later);
  ++files.times[added];
  EXPECT_EQ(update(files), 2);
  EXPECT_EQ(pagesIn(files), rebuilt(files));
  files.files[added] = reportJson(report) + " ";
  EXPECT_EQ(update(files), 2);
  EXPECT_EQ(pagesIn(files), rebuilt(files));

  files.files.erase(added);
  update(files);
  EXPECT_EQ(pagesIn(files), rebuilt(files)) << "the page of a radio no longer there is removed";
}

TEST(ShopPage, ADamagedOrForeignIndexIsIgnoredAndMadeAnew) {
  test::MemoryFolderFiles files = hostileRadios();
  update(files);
  const std::string index = reports + "/site/.shop-index";
  const std::string good = files.files.at(index);
  for (const std::string& bad :
       {good.substr(0, good.size() / 2), std::string("G\tlabel x\n"), std::string(),
        "rv2150qz shop index 2\t0.1\t../\n" + good.substr(good.find('\n') + 1),
        "rv2150qz shop index 1" + good.substr(good.find('\t'))}) {
    // Every page but the index page out of date: an index that says otherwise is not believed.
    for (auto& [path, text] : files.files) {
      if (path.starts_with(reports + "/site/") && path.ends_with(".html")) text = "stale";
    }
    files.files[index] = bad;
    EXPECT_EQ(update(files), 5) << bad.substr(0, 40);
    EXPECT_EQ(pagesIn(files), rebuilt(files));
    EXPECT_EQ(files.files.at(index), good);
  }
}

// Two runs without a label are two radios, never one whose plots mix them; a band stored
// without a reading (the squelch) draws no plot, and no axis is ever labelled out of its data.
TEST(ShopPage, UnlabelledRunsStandApartAndABandWithoutReadingsDrawsNoPlot) {
  test::MemoryFolderFiles files;
  for (int day = 1; day <= 2; ++day) {
    AlignmentReport report =
        fixtureReport("", {2026, 5, day, 9, 0, 0}, "Al", fixtureBands(0.5, 25, 95));
    ReportRow squelch;
    squelch.item = 8;
    squelch.name = "SQUELCH";
    squelch.band = "465.0250 NARROW";
    squelch.verdict = Verdict::pass;
    report.rows.push_back(squelch);
    files.files[reports + "/" + runStem(report.started, "") + ".json"] = reportJson(report);
  }
  const std::vector<SitePage> pages = shopSite(readRunHistory(files, "/s/archive", reports), "");
  ASSERT_EQ(pages.size(), 3u);
  for (const SitePage& page : pages) {
    EXPECT_EQ(page.html.find("e+300"), std::string::npos) << page.name;
    EXPECT_EQ(page.html.find("SQUELCH 465.0250 NARROW ("), std::string::npos) << page.name;
  }
  EXPECT_NE(pages[1].html.find("No reading to plot: SQUELCH 465.0250 NARROW."), std::string::npos);
  EXPECT_NE(pages[1].name, pages[2].name);
}

// A service is shown good when every band passed and the squelch level was stored (SET, it has
// no target); any other verdict shows it bad.
TEST(ShopPage, AServiceIsGoodWhenEveryBandPassedAndTheSquelchWasSet) {
  const struct {
    Verdict squelch;
    bool good;
  } cases[] = {{Verdict::set, true},
               {Verdict::pass, true},
               {Verdict::fail, false},
               {Verdict::notDone, false}};
  for (const auto& c : cases) {
    test::MemoryFolderFiles files;
    AlignmentReport report =
        fixtureReport("SN-1", {2026, 5, 1, 9, 0, 0}, "Al", fixtureBands(0.5, 25, 95));
    ReportRow squelch;
    squelch.item = 8;
    squelch.name = "SQUELCH";
    squelch.band = "465.0250 NARROW";
    squelch.verdict = c.squelch;
    report.rows.push_back(squelch);
    files.files[reports + "/" + runStem(report.started, "SN-1") + ".json"] = reportJson(report);
    const std::vector<SitePage> pages = shopSite(readRunHistory(files, "/s/archive", reports), "");
    ASSERT_EQ(pages.size(), 2u);
    SCOPED_TRACE(std::string(verdictText(c.squelch)));
    EXPECT_EQ(pages[1].html.find("<td class=\"pass\">") != std::string::npos, c.good);
    EXPECT_EQ(pages[1].html.find("<td class=\"bad\">") != std::string::npos, !c.good);
  }
}

TEST(ShopPage, LinksCarryOnlyUnreservedBytes) {
  EXPECT_EQ(linkTo("../a b/\xc3\xbc#?&\".html"), "../a%20b/%C3%BC%23%3F%26%22.html");
  EXPECT_EQ(linkTo("SN-1_20260501-090000.html"), "SN-1_20260501-090000.html");
}

}  // namespace
}  // namespace rv
