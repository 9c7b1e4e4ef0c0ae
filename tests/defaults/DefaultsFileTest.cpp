/*
 * Pins down how defaults text is split into numbered slots, how a failed read is handed to the
 * error policy, and in which order folders are searched for the file. The item tests feed text
 * straight to readDefaultsItems, while the read tests go through readDefaultsFile with an
 * in-memory file source and a policy that records what it is told. Most tests run a table of
 * cases, each against a fresh DefaultsTable, so no case sees slots filled by another. The returned
 * count and the stored slots are checked separately because they can differ.
 */
#include "defaults/DefaultsFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DefaultsDoubles.h"

namespace rv::test {
namespace {

// The value of the n-th value item in the generated files: "01", "02", ... in hexadecimal.
std::string value(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", n);
  return text;
}

// `count` values, one per line, each line ended by `eol`.
std::string valueLines(int count, const std::string& eol = "\r\n", int first = 1) {
  std::string text;
  // Starting at `first` lets a case resume the numbering after something put in between: 43 values
  // from 5 run from 05 to 2F, completing the 47 after the first four.
  for (int n = first; n < first + count; ++n) text += value(n) + eol;
  return text;
}

// 47 values, 01 to 2F, and the marker in slot 48: the complete file that the other cases vary.
const std::string validFile = valueLines(47) + "*\r\n";

TEST(DefaultsItems, ReadsEachItemRule) {
  struct Case {
    const char* what;
    std::string text;
    // Counts the marker and the items past slot 48 as well, so it can exceed the number of slots.
    int count;
    std::vector<std::pair<int, std::string>> slots;  // slot number, expected text
  };
  // Extra or missing items shift everything behind them. With "'mic, bands 1 to 3" in front, the
  // text after the comma takes slot 1, the 47 values move to slots 2 to 48, and the marker becomes
  // item 49, counted but not stored. Blanks and tabs before a value are dropped, but only blanks
  // after it, so "8E" keeps its tab. Text between a closing quote and the next comma is lost, as
  // the x before D shows.
  const Case cases[] = {
      {"47 values then the end marker", validFile, 48, {{1, "01"}, {47, "2F"}, {48, "*"}}},
      {"comments before, between and after values",
       "' factory defaults\r\n" + valueLines(4) + "'microphone\r\n" + valueLines(43, "\r\n", 5) +
           "' end\r\n*\r\n",
       48,
       {{4, "04"}, {5, "05"}, {47, "2F"}, {48, "*"}}},
      {"a comment ends at a comma",
       "'mic, bands 1 to 3\r\n" + validFile,
       49,
       {{1, "bands 1 to 3"}}},
      {"a comment ends at a comma on a value line", "'note,07\r\n", 1, {{1, "07"}}},
      {"an empty line is an empty item",
       valueLines(3) + "\r\n" + valueLines(44, "\r\n", 4) + "*\r\n",
       49,
       {{3, "03"}, {4, ""}, {5, "04"}, {48, "2F"}}},
      {"blanks and tabs around a value", "  8F  \r\n\t 8E\t\r\n", 2, {{1, "8F"}, {2, "8E\t"}}},
      {"several values on one line",
       "01,02, 03 ,04\r\n*",
       5,
       {{1, "01"}, {2, "02"}, {3, "03"}, {4, "04"}, {5, "*"}}},
      {"a quoted item keeps its commas and blanks",
       "\"A,B\",\" C \" x,D\r\n",
       3,
       {{1, "A,B"}, {2, " C "}, {3, "D"}}},
      {"a quoted item may span lines", "\"A\r\nB\"\r\n07", 2, {{1, "A\r\nB"}, {2, "07"}}},
      {"no end marker", valueLines(47), 47, {{47, "2F"}}},
      {"the marker after 46 values", valueLines(46) + "*\r\n", 47, {{47, "*"}}},
      {"the marker after 48 values", valueLines(48) + "*\r\n", 49, {{48, "30"}}},
      {"exactly 48 values and no marker", valueLines(48), 48, {{48, "30"}}},
      {"an asterisk with more text is a value", "*x\r\n* \r\n01", 2, {{1, "*x"}, {2, "*"}}},
      {"nothing after the marker is read", "01\r\n*\r\n02\r\n03\r\n", 2, {{2, "*"}}},
      {"items beyond slot 48 are counted, not stored", valueLines(60), 60, {{48, "30"}}},
      {"a bare LF file", valueLines(47, "\n") + "*\n", 48, {{1, "01"}, {47, "2F"}, {48, "*"}}},
      {"a line feed in front of an item is skipped", "01\r\n\n02\r\n", 2, {{1, "01"}, {2, "02"}}},
      {"a last line without a line end", valueLines(47) + "*", 48, {{48, "*"}}},
      {"an empty text", "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefaultsTable table;
    EXPECT_EQ(readDefaultsItems(c.text, table), c.count);
    for (const auto& [slot, text] : c.slots) EXPECT_EQ(table.slot(slot), text) << "slot " << slot;
  }
}

TEST(DefaultsItems, SlotsNoItemReachedStayEmpty) {
  DefaultsTable table;
  // Neither the end of the text nor a missing marker is an error here; the count of 2 is what
  // tells a short file from a full one.
  ASSERT_EQ(readDefaultsItems("01,02", table), 2);
  EXPECT_EQ(table.slot(3), "");
  EXPECT_EQ(table.slot(48), "");
}

TEST(DefaultsFileRead, ReadsTheNamedFileOnce) {
  MemoryFiles files;
  files.add(defaultsFileName, validFile);
  RecordingPolicy policy;
  DefaultsTable table;
  EXPECT_EQ(readDefaultsFile(files, policy, table), 48);
  EXPECT_EQ(table.slot(48), "*");
  // The name is spelled out rather than taken from defaultsFileName, so a change to that constant
  // fails here.
  EXPECT_EQ(files.reads(), (std::vector<std::string>{"INI2150Q.DAT"}));
  EXPECT_TRUE(policy.reports().empty());
}

TEST(DefaultsFileRead, FailedReadsGoToThePolicyAndFillNoSlot) {
  struct Case {
    const char* what;
    std::vector<IoStatus> failures;  // the reads that fail, in order, before the file is there
    FailureOutcome outcome;          // what the policy answers each time
    int count;
    int reads;
  };
  // The file is present in every case, and each queued failure uses up one read. A reader that
  // tried again after passOver would therefore succeed and return 48 instead of 0. With retry, two
  // device errors are followed by a third read that finds the file, giving 3 reads and 2 reports.
  const Case cases[] = {
      {"a missing file", {IoStatus::fileNotFound}, FailureOutcome::passOver, 0, 1},
      {"another failure", {IoStatus::otherError}, FailureOutcome::passOver, 0, 1},
      {"a device error passed over", {IoStatus::deviceError}, FailureOutcome::passOver, 0, 1},
      {"a device error retried until it clears",
       {IoStatus::deviceError, IoStatus::deviceError},
       FailureOutcome::retry,
       48,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    files.add(defaultsFileName, validFile);
    files.failNext(c.failures);
    RecordingPolicy policy(c.outcome);
    DefaultsTable table;
    table.store(48, "*");  // left over from an earlier read
    EXPECT_EQ(readDefaultsFile(files, policy, table), c.count);
    EXPECT_EQ(policy.reports(), c.failures);
    EXPECT_EQ(static_cast<int>(files.reads().size()), c.reads);
    // A failed read has to clear the old marker, or slot 48 would make the table look like a
    // complete file.
    EXPECT_EQ(table.slot(48), c.count == 48 ? "*" : "");
  }
}

// Unset and empty variables count the same, and both fall back to the standard folders. A relative
// data home with no home folder leaves out the user's place altogether. A trailing slash is not
// doubled: "/usr/share/" gives the same place as "/usr/share", and "/" gives just the file's own
// path.
TEST(DefaultsPlaces, WorkingDirectoryThenTheUsersDataThenEachDataFolder) {
  const std::string file = "/rv2150qz/INI2150Q.DAT";
  struct Case {
    const char* dataHome;
    const char* home;
    const char* dataDirs;
    std::vector<std::string> places;
  } const cases[] = {
      {nullptr,
       "/home/t",
       nullptr,
       {"INI2150Q.DAT", "/home/t/.local/share" + file, "/usr/local/share" + file,
        "/usr/share" + file}},
      {"/data",
       "/home/t",
       "/opt/share:/usr/share/",
       {"INI2150Q.DAT", "/data" + file, "/opt/share" + file, "/usr/share" + file}},
      {"",
       "/home/t",
       "",
       {"INI2150Q.DAT", "/home/t/.local/share" + file, "/usr/local/share" + file,
        "/usr/share" + file}},
      // Relative folders are passed over; so is an empty entry between colons.
      {"data", nullptr, "share::/usr/share", {"INI2150Q.DAT", "/usr/share" + file}},
      {nullptr, "relative", "/", {"INI2150Q.DAT", file}},
  };
  // The whole vector is compared, so the order of the places counts as well as their names.
  for (const Case& c : cases) {
    EXPECT_EQ(defaultsPlaces(c.dataHome, c.home, c.dataDirs), c.places)
        << (c.dataDirs ? c.dataDirs : "(unset)");
  }
}

}  // namespace
}  // namespace rv::test
