/*
 * Checks how a run's files get their names and folder: runStem makes a stem from label and start
 * time, stateFolder picks the folder, and RunFiles finds a number under which both archive and
 * record are free. Whichever of the two is written first settles the name, and the other follows
 * it. An existing file is never overwritten in these tests, even when another bench takes a name
 * between the look and the write.
 */
#include "app/RunFiles.h"

#include <gtest/gtest.h>

#include "StateDoubles.h"
#include "report/ReportFiles.h"

namespace rv::test {
namespace {

TEST(RunFiles, StemFromStartTimeAndSafeLabel) {
  const LocalTime start{2026, 1, 2, 3, 4, 5};
  // Letters, digits, dots and hyphens are kept and other characters become an underscore. A dot or
  // hyphen at the very front is replaced too, so "../x" gives "_._x": first dot, kept dot, slash,
  // x. Labels are cut at 40 characters.
  struct Case {
    const char* label;
    const char* stem;
  } const cases[] = {
      {"", "20260102-030405"},
      {"SN4711", "SN4711_20260102-030405"},
      {"2", "2_20260102-030405"},
      {"20260102-030405", "20260102-030405_20260102-030405"},
      {"a/b c,d", "a_b_c_d_20260102-030405"},
      {"../x", "_._x_20260102-030405"},
      {"../../etc", "_._.._etc_20260102-030405"},
      {"-x", "_x_20260102-030405"},
      {".hidden", "_hidden_20260102-030405"},
      {"a.b-c", "a.b-c_20260102-030405"},
      {"1234567890123456789012345678901234567890XYZ",
       "1234567890123456789012345678901234567890_20260102-030405"},
  };
  for (const Case& c : cases) EXPECT_EQ(runStem(start, c.label), c.stem) << c.label;
}

TEST(RunFiles, StateFolderFromOptionEnvironmentOrHome) {
  // A chosen folder is used as it is, with nothing appended. Otherwise an absolute xdg path comes
  // before home, while an empty or relative one is passed over as if unset. With none of them the
  // result is empty.
  struct Case {
    const char* chosen;
    const char* xdg;
    const char* home;
    bool trainer;
    const char* folder;
  } const cases[] = {
      {"/mnt/usb/radios", "/x", "/home/t", false, "/mnt/usb/radios"},
      {"", "/x/state", "/home/t", false, "/x/state/rv2150qz/archive"},
      {"", "/x/state", "/home/t", true, "/x/state/rv2150qz/trainer"},
      {"", nullptr, "/home/t", false, "/home/t/.local/state/rv2150qz/archive"},
      {"", "", "/home/t", true, "/home/t/.local/state/rv2150qz/trainer"},
      {"", "relative/state", "/home/t", false, "/home/t/.local/state/rv2150qz/archive"},
      {"", nullptr, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stateFolder(c.chosen, c.xdg, c.home, c.trainer), c.folder)
        << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(RunFiles, ArchiveAndRecordShareTheFirstFreeName) {
  MemoryStateFiles disk;
  // One name is taken by an archive and the next by a record, and either blocks the number for
  // both files. The hyphen form is not one of the names tried, so it does not block number 3.
  disk.files["/s/20261222-101502.dat"] = "earlier archive";
  disk.files["/s/20261222-101502_2.log"] = "earlier record";
  disk.files["/s/20261222-101502-3.dat"] = "an archive named as runs named them before";
  RunFiles run(disk, "/s", "20261222-101502");
  // There is no path until something has been written, because the number is not settled before
  // that.
  EXPECT_EQ(run.archivePath(), "");

  ASSERT_EQ(run.writeArchive("new").status, NewFileStatus::ok);
  std::string problem;
  // The record is created second and must take the archive's number rather than search anew.
  EXPECT_NE(run.createRecord(problem), nullptr);

  EXPECT_EQ(run.archivePath(), "/s/20261222-101502_3.dat");
  EXPECT_EQ(run.recordPath(), "/s/20261222-101502_3.log");
  EXPECT_EQ(disk.files["/s/20261222-101502_3.dat"], "new");
  EXPECT_EQ(disk.files["/s/20261222-101502.dat"], "earlier archive");
  EXPECT_EQ(disk.files["/s/20261222-101502_2.log"], "earlier record");
  EXPECT_EQ(disk.files["/s/20261222-101502-3.dat"], "an archive named as runs named them before");
  EXPECT_EQ(disk.folders.count("/s"), 1u);
}

// A run labelled "2" and the second unlabelled run of the same second get names that cannot be
// taken for each other.
TEST(RunFiles, ALabelNeverLooksLikeTheNumberOfASecondRun) {
  const LocalTime start{2026, 12, 22, 10, 10, 28};
  MemoryStateFiles disk;
  disk.files["/s/20261222-101028.dat"] = "first run";
  // The number of a repeated run goes after the time and the label before it, so _2 at the end and
  // 2_ at the front stay apart.
  RunFiles second(disk, "/s", runStem(start, ""));
  RunFiles labelled(disk, "/s", runStem(start, "2"));
  ASSERT_EQ(second.writeArchive("second run").status, NewFileStatus::ok);
  ASSERT_EQ(labelled.writeArchive("labelled run").status, NewFileStatus::ok);
  EXPECT_EQ(second.archivePath(), "/s/20261222-101028_2.dat");
  EXPECT_EQ(labelled.archivePath(), "/s/2_20261222-101028.dat");
}

TEST(RunFiles, ARecordMadeFirstStillAvoidsAnEarlierArchive) {
  MemoryStateFiles disk;
  disk.files["/s/stem.dat"] = "earlier archive";
  RunFiles run(disk, "/s", "stem");
  std::string problem;
  // stem.log is free, yet the record must move to _2, because the archive that follows will need
  // the same number and stem.dat is taken.
  ASSERT_NE(run.createRecord(problem), nullptr);
  EXPECT_EQ(run.recordPath(), "/s/stem_2.log");
  ASSERT_EQ(run.writeArchive("new").status, NewFileStatus::ok);
  EXPECT_EQ(run.archivePath(), "/s/stem_2.dat");
}

TEST(RunFiles, FailuresSayWhy) {
  MemoryStateFiles disk;
  disk.refusal = "permission denied";
  RunFiles run(disk, "/s", "stem");
  const NewFileResult result = run.writeArchive("x");
  EXPECT_EQ(result.status, NewFileStatus::failed);
  EXPECT_EQ(result.problem, "permission denied");
  // A refused write must leave no file behind, not even an empty one.
  EXPECT_TRUE(disk.files.empty());

  RunFiles homeless(disk, "", "stem");
  EXPECT_EQ(homeless.writeArchive("x").status, NewFileStatus::failed);
}

// A folder shared with another bench: the names in `appearing` look free, but another bench has
// just written them when this one comes to write.
class SharedMemoryFiles : public MemoryStateFiles {
 public:
  // Tells that a name is free although writing to it will fail, which is the gap between looking
  // and writing that a shared folder has.
  bool exists(const std::string& path) override {
    return appearing.count(path) == 0 && MemoryStateFiles::exists(path);
  }
  NewFileResult writeNew(const std::string& path, std::string_view contents) override {
    // nameTaken differs from failed: the caller is expected to go on to the next number instead of
    // giving up. The names in appearing are never added to files.
    if (appearing.count(path) > 0) return {NewFileStatus::nameTaken, {}};
    return MemoryStateFiles::writeNew(path, contents);
  }
  std::set<std::string> appearing;
};

TEST(RunFiles, ANameAnotherBenchTookMeanwhileGivesWayToTheNextOne) {
  SharedMemoryFiles disk;
  disk.appearing = {"/s/stem.dat", "/s/stem.json"};
  RunFiles run(disk, "/s", "stem");
  ASSERT_EQ(run.writeArchive("new").status, NewFileStatus::ok);
  EXPECT_EQ(run.archivePath(), "/s/stem_2.dat");

  AlignmentReport report;
  report.radioLabel = "SN4711";
  // Only the json name is taken, but the three forms of a report share one number, so text and
  // page move to _2 as well. The archive already at stem_2.dat does not stand in their way.
  const ReportPaths paths = writeReport(disk, "/s", "stem", report);
  EXPECT_EQ(paths.problem, "");
  EXPECT_EQ(paths.json, "/s/stem_2.json");
  EXPECT_EQ(paths.text, "/s/stem_2.txt");
  EXPECT_EQ(paths.html, "/s/stem_2.html");
  EXPECT_EQ(disk.files.count("/s/stem.txt"), 0u) << "no form left under the taken name";
}

}  // namespace
}  // namespace rv::test
