// Feeds arbitrary bytes to the two files the automatic alignment reads from outside: a targets
// file and a JSON report given to --report. A targets file that parses has finite targets with
// tolerances above 0 and a search that can run; a report that reads back draws its text form in
// lines of at most 80 columns, its page without a script and its CSV one record per row.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "adjust/AlignmentTargets.h"
#include "report/ReportCsv.h"
#include "report/ReportHtml.h"
#include "report/ReportJson.h"
#include "report/ReportText.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void checkTargets(std::string_view text) {
  const rv::TargetsRead read = rv::parseTargets(text);
  check(read.targets.has_value() == read.problem.empty());
  if (!read.targets) return;
  for (int item = 2; item <= 7; ++item) {
    for (int step = 1; step <= 4; ++step) {
      if (const rv::Target* t = read.targets->target(item, step)) {
        check(std::isfinite(t->value) && std::isfinite(t->tolerance) && t->tolerance > 0);
      }
    }
  }
  check(read.targets->timing.readings >= 1 && read.targets->timing.readings <= 20);
}

void checkReport(std::string_view text) {
  const rv::ReportRead read = rv::reportFromJson(text);
  if (!read.report) return;
  const std::string printed = rv::reportText(*read.report);
  std::size_t start = 0;
  while (start < printed.size()) {
    const std::size_t end = printed.find('\n', start);
    check(end != std::string::npos && end - start <= 80);
    start = end + 1;
  }
  check(rv::reportHtml(*read.report).find("<script") == std::string::npos);
  check(rv::reportFromJson(rv::reportJson(*read.report)).report.has_value());
  // One CSV record per row and the heading: no line break outside the quotes of a cell.
  const std::string csv = rv::reportCsv(*read.report);
  std::size_t records = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    if (csv[i] == '"') quoted = !quoted;
    if (!quoted && csv.compare(i, 2, "\r\n") == 0) ++records;
    check(quoted || csv[i] != '\n' || (i > 0 && csv[i - 1] == '\r'));
  }
  check(!quoted && records == read.report->rows.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkTargets(text);
  checkReport(text);
  return 0;
}
