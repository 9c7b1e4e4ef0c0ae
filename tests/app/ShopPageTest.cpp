#include <gtest/gtest.h>

#include "app/StateDoubles.h"
#include "report/ShopPage.h"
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

TEST(ShopPage, ASecondWriteOfTheSameFilesLeavesEveryPageAsItWas) {
  test::MemoryFolderFiles files = hostileRadios();
  test::MemoryStateFiles state;
  const auto write = [&files, &state] {
    const RunHistory history = readRunHistory(files, "/s/archive", reports);
    int written = -1;
    EXPECT_EQ(writeSite(state, files, reports + "/site", shopSite(history, "../"), written), "");
    return written;
  };
  EXPECT_EQ(write(), 5);
  const std::map<std::string, std::string> first = files.files;
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(files.files, first);

  // A new report changes the index and its radio's page, nothing else.
  const AlignmentReport report =
      fixtureReport("SN-1", {2026, 7, 1, 9, 0, 0}, "Al", fixtureBands(0.1, 25, 95));
  files.files[reports + "/" + runStem(report.started, "SN-1") + ".json"] = reportJson(report);
  EXPECT_EQ(write(), 2);
}

TEST(ShopPage, LinksCarryOnlyUnreservedBytes) {
  EXPECT_EQ(linkTo("../a b/\xc3\xbc#?&\".html"), "../a%20b/%C3%BC%23%3F%26%22.html");
  EXPECT_EQ(linkTo("SN-1_20260501-090000.html"), "SN-1_20260501-090000.html");
}

}  // namespace
}  // namespace rv
