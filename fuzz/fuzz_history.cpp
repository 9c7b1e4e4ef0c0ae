// Feeds arbitrary bytes, cut into a record, an archive and a report, to the readers of the
// folders: the history reads them without a crash, prints no control character but the line end,
// and the shop's pages hold no script but the index's own and name no file outside their folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/HistoryTable.h"
#include "report/RunHistory.h"
#include "report/ShopPage.h"
#include "support/ShopFixture.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Counts the places `needle` stands in `text`.
std::size_t countOf(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1))
    ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t third = text.size() / 3;
  rv::test::MemoryFolderFiles files;
  files.files["/s/SN-1_20260101-000000.log"] = std::string(text.substr(0, third));
  files.files["/s/SN-1_20260101-000000.dat"] = std::string(text.substr(third, third));
  files.files["/s/reports/SN-1_20260101-000000.json"] = std::string(text.substr(2 * third));
  const rv::RunHistory history = rv::readRunHistory(files, "/s", "/s/reports");
  for (const rv::HistoryRun& run : history.runs) {
    const std::string printed = rv::historyText(history, run.label, 80);
    for (const char c : printed) check(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
  }
  for (const rv::SitePage& page : rv::shopSite(history, "../")) {
    check(page.name.find('/') == std::string::npos && page.name.ends_with(".html"));
    check(countOf(page.html, "<script") == (page.name == "index.html" ? 1u : 0u) ||
          (page.name == "index.html" && history.runs.empty()));
  }
  return 0;
}
