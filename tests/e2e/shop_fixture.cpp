// Writes the folder of the shop page's browser test: three radios with hostile labels and several
// services each, two runs without a label, their reports written by the program's own writer
// (JSON, text and HTML), each with a squelch row stored without a reading or a target, and one
// run by hand with only a record and an archive. shop_page.sh adds a hand-written report of the
// first format version and a broken one.
#include <cstdio>
#include <string>

#include "platform/files/LocalStateFiles.h"
#include "report/ReportFiles.h"
#include "support/ShopFixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shop_fixture DIR\n");
    return 2;
  }
  const std::string folder = argv[1];
  rv::LocalStateFiles disk;
  struct Service {
    std::string label;
    rv::LocalTime started;
    std::string operatorName;
    double drift;
    double left;
    int stored;
  };
  const Service services[] = {
      {"<script>alert(1)</script>", {2025, 4, 2, 9, 15, 0}, "Ann", 0.8, 25.1, 96},
      {"<script>alert(1)</script>", {2026, 4, 7, 10, 0, 0}, "Ann", 1.1, 24.9, 93},
      {"\"quoted\" 'label' & <b>", {2024, 11, 20, 14, 30, 0}, "Bob <b>", -0.7, 25.0, 101},
      {"\"quoted\" 'label' & <b>", {2025, 11, 21, 8, 5, 0}, "Bob <b>", -0.4, 24.2, 102},
      {"\"quoted\" 'label' & <b>", {2026, 11, 19, 16, 45, 0}, "Cy", -0.9, 25.2, 104},
      {"../../etc/passwd", {2026, 1, 5, 11, 0, 0}, "Di", 0.3, 25.0, 95},
      {"../../etc/passwd", {2026, 2, 5, 11, 0, 0}, "Di", 0.5, 25.3, 94},
      {"", {2026, 3, 1, 9, 0, 0}, "Ed", 0.2, 25.0, 96},
      {"", {2026, 3, 2, 9, 0, 0}, "Ed", -0.2, 24.8, 97},
  };
  for (const Service& s : services) {
    rv::AlignmentReport report = rv::test::fixtureReport(
        s.label, s.started, s.operatorName, rv::test::fixtureBands(s.drift, s.left, s.stored));
    rv::ReportRow squelch;
    squelch.item = 8;
    squelch.name = "SQUELCH";
    squelch.band = "465.0250 NARROW";
    squelch.unit = "dBm";
    squelch.maximum = 255;
    squelch.startValue = squelch.finalValue = 65;
    squelch.verdict = rv::Verdict::pass;
    squelch.note = "generator at -118.0 dBm; level 65 stored";
    report.rows.push_back(squelch);
    const rv::ReportPaths paths =
        rv::writeReport(disk, folder + "/reports", rv::runStem(s.started, s.label), report);
    if (!paths.problem.empty()) {
      std::fprintf(stderr, "shop_fixture: %s\n", paths.problem.c_str());
      return 1;
    }
  }
  // A run by hand: no report, its label in the file-safe form of the archive's names.
  const std::string stem = rv::runStem({2026, 6, 1, 12, 0, 0}, "../../etc/passwd");
  const std::string record = rv::test::fixtureRecord(
      "rv2150qz 1.20 record of the run started 2026-06-01 12:00:00 on COM1 label " +
          rv::safeLabel("../../etc/passwd"),
      {"000A 64 60"});
  if (disk.writeNew(folder + "/" + stem + ".log", record).status != rv::NewFileStatus::ok) {
    std::fprintf(stderr, "shop_fixture: the record was not written\n");
    return 1;
  }
  return 0;
}
