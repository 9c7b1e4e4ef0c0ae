/*
 * Checks the trace file's writing side through the file system. One test reads the file back by
 * its path while the writer is still open, the other gives open() four paths that it must turn
 * down with a null pointer and an exact reason in `problem`.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/serial/TraceFile.h"
#include "support/TempDir.h"

namespace rv {
namespace {

using test::TempDir;

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // An empty file puts no characters in and sets the stream's failbit, yet str() still gives "",
  // which the check on the emptied file relies on.
  text << in.rdbuf();
  return text.str();
}

TEST(TraceFile, EachLineIsInTheFileAsSoonAsItIsWritten) {
  TempDir dir;
  const fs::path path = dir.path / "line.txt";
  {
    std::ofstream old(path);
    old << "an older trace\n";
  }
  std::string problem;
  std::unique_ptr<TraceFile> file = TraceFile::open(path.string(), problem);
  ASSERT_NE(file, nullptr) << problem;
  EXPECT_EQ(contentsOf(path), "") << "an older file is emptied";
  file->writeLine("      0 tx 18 \"<CAN>\" request\n");
  // The read goes through a stream of its own, so text still held in the writer's buffer would be
  // missing here.
  EXPECT_EQ(contentsOf(path), "      0 tx 18 \"<CAN>\" request\n") << "before the file is closed";
  file->writeLine("      3 rx 06 \"<ACK>\" answer\n");
  EXPECT_EQ(contentsOf(path), "      0 tx 18 \"<CAN>\" request\n      3 rx 06 \"<ACK>\" answer\n");
}

TEST(TraceFile, OnlyARegularFileIsTakenAndTheRefusalSaysWhy) {
  TempDir dir;
  const fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::string reason;
  } cases[] = {
      {fifo, "not a regular file"},  // a FIFO would block the open or a write
      {dir.path / "absent" / "line.txt", "no such folder"},
      {dir.path, "a directory"},
      {"/dev/null", "not a regular file"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(TraceFile::open(c.path.string(), problem), nullptr) << c.path;
    EXPECT_EQ(problem, c.reason) << c.path;
  }
}

}  // namespace
}  // namespace rv
