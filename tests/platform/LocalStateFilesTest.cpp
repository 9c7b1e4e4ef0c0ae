/*
 * Runs LocalStateFiles on a real temporary folder, covering archives written whole under a new
 * name, record files written line by line, folder making and the removal of leftovers. The tests
 * compare the bytes on disk and the number of directory entries after each step, since a stray
 * temporary file or half a line is what must not stay. A full disk is staged by lowering the
 * process's file size limit for the length of a block. The files' ages are set by hand, because
 * removal depends on age as well as on the name.
 */
#include "platform/files/LocalStateFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <ctime>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace rv::test {
namespace {

namespace fs = std::filesystem;

class LocalStateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Opened as binary so that the CR LF written by a test is compared byte for byte.
  static std::string contentsOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts direct entries, files and folders alike, without going down into subfolders.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  LocalStateFiles files_;
  TempDir temp_;
  // A reference into temp_, so temp_ has to stay declared before it.
  const fs::path& dir_ = temp_.path;
};

TEST_F(LocalStateFilesTest, WritesANewFileWholeAndNeverOverAnother) {
  std::size_t made = 0;
  // Each way of publishing has to keep the same promise. The counter gives each pass its own
  // archive name, and after the passes the folder holds 1, 2 and 3 files.
  for (Publishing way :
       {Publishing::noReplaceRename, Publishing::hardLink, Publishing::reservedName}) {
    LocalStateFiles files(way);
    const std::string archive = path("a" + std::to_string(made) + ".dat");
    ASSERT_EQ(files.writeNew(archive, "first\r\n").status, NewFileStatus::ok);
    EXPECT_EQ(files.writeNew(archive, "second").status, NewFileStatus::nameTaken);
    EXPECT_EQ(contentsOf(archive), "first\r\n");
    EXPECT_EQ(entries(), ++made);  // no temporary file left behind
    EXPECT_TRUE(files.exists(archive));
    EXPECT_FALSE(files.exists(path("b.dat")));
  }
}

TEST_F(LocalStateFilesTest, MakesMissingFoldersAndSaysWhyItCannot) {
  const std::string deep = path("state/rv2150qz/archive");
  EXPECT_EQ(files_.makeFolders(deep), "");
  EXPECT_TRUE(fs::is_directory(deep));
  // A folder that is already there counts as success, so the call can be repeated.
  EXPECT_EQ(files_.makeFolders(deep), "");

  std::ofstream(path("plain")) << "x";
  // A plain file stands in the middle of the path, so no folder can be made below it.
  EXPECT_EQ(files_.makeFolders(path("plain/archive")), "not a directory");
  const NewFileResult result = files_.writeNew(path("plain/a.dat"), "x");
  EXPECT_EQ(result.status, NewFileStatus::failed);
  EXPECT_EQ(result.problem, "not a directory");
}

TEST_F(LocalStateFilesTest, RecordLinesReachTheFileAsWritten) {
  std::string problem = "unset";
  auto lines = files_.createLines(path("r.log"), problem);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(lines->writeLine("one"));
  // Read while the record is still open: a line has to be in the file once writeLine returns, not
  // held in a buffer until closing.
  EXPECT_EQ(contentsOf(path("r.log")), "one\n");
  EXPECT_TRUE(lines->writeLine("two"));
  EXPECT_EQ(contentsOf(path("r.log")), "one\ntwo\n");
}

// Files may not grow past `bytes` while this lives, as on a disk that is full there: a write
// beyond fails with EFBIG instead of stopping the test with SIGXFSZ.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so it hits any file written during the block, not just
  // the record. Keep such blocks short.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Ignored before the limit is lowered, so there is no moment in which a long write could raise
    // the signal.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from the saved values leaves the hard limit alone; a lowered hard limit could not
    // be raised again without privilege.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    // Put back after the limit, the reverse of the constructor's order, for the same reason.
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(LocalStateFilesTest, ALineThatDoesNotFitIsCutOffAndCanBeWrittenLater) {
  std::string problem;
  auto lines = files_.createLines(path("r.log"), problem);
  ASSERT_NE(lines, nullptr);
  {
    // "one\n" takes 4 of the 10 bytes. The next line needs 23 with its LF, so 6 of them could
    // still reach the file before the write fails, and those have to be cut off again.
    const FileSizeLimit full(10);
    EXPECT_TRUE(lines->writeLine("one"));
    EXPECT_FALSE(lines->writeLine("a line too long to fit"));
    EXPECT_EQ(lines->problem(), "file too large");
    EXPECT_EQ(contentsOf(path("r.log")), "one\n") << "no part of the failed line stays";
  }
  // The limit is gone here. The same open record takes the line, which has to follow "one\n"
  // directly, without a gap.
  EXPECT_TRUE(lines->writeLine("a line too long to fit"));
  EXPECT_EQ(contentsOf(path("r.log")), "one\na line too long to fit\n");
}

TEST_F(LocalStateFilesTest, ARecordThatNeverGotALineIsRemovedWhenClosed) {
  std::string problem;
  auto lines = files_.createLines(path("r.log"), problem);
  ASSERT_NE(lines, nullptr);
  {
    // The heading needs 12 bytes with its LF, so no whole line fits into 4.
    const FileSizeLimit full(4);
    EXPECT_FALSE(lines->writeLine("the heading"));
  }
  // Destroying the object closes the record, and that is when a file without lines is removed.
  lines.reset();
  EXPECT_FALSE(fs::exists(path("r.log")));
  EXPECT_EQ(entries(), 0u);
}

TEST_F(LocalStateFilesTest, LeftoversOfAKilledRunAreRemovedAndNothingElse) {
  const std::time_t now = std::time(nullptr);
  // Files not marked old keep the present time; the others are set back by the age, an hour unless
  // told otherwise.
  const auto makeFile = [&](const std::string& name, bool old, std::time_t age = 3600) {
    std::ofstream(path(name)) << "x";
    if (!old) return;
    const timespec times[2] = {{now - age, 0}, {now - age, 0}};
    ::utimensat(AT_FDCWD, path(name).c_str(), times, 0);
  };
  makeFile("20261222-101502.dat.Ab3xZ9", true);  // a killed run's archive being written
  makeFile("20261222-101502.log.Ab3xZ9", true);  // its record's next version
                                                 // Another bench writing now into a shared folder,
                                                 // whose file server's clock lags a little.
  makeFile("SN2_20261222-101502.log.Ty6Ui8", true, 5 * 60);
  makeFile("SN1_20261222-101502.dat", true);
  makeFile("20261222-101502.log", true);
  // Old and with a six-character ending, but neither .dat nor .log stands before it.
  makeFile("photo.jpg.Ab3xZ9", true);
  // The ending has four characters where a leftover's has six.
  makeFile("notes.dat.Ab3x", true);
  makeFile("20261222-101503.dat.Qw7Er2", false);  // another run writing now
  // A folder whose name has the shape of a leftover's; it has to be there afterwards.
  fs::create_directory(path("old.dat.Zz9Zz9"));

  files_.removeLeftovers(dir_.string());

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.insert(entry.path().filename());
  // Nine entries were made. Just the first two, with the right name and an hour old, are gone.
  EXPECT_EQ(left, (std::set<std::string>{"SN1_20261222-101502.dat", "20261222-101502.log",
                                         "photo.jpg.Ab3xZ9", "notes.dat.Ab3x",
                                         "20261222-101503.dat.Qw7Er2", "old.dat.Zz9Zz9",
                                         "SN2_20261222-101502.log.Ty6Ui8"}));
}

TEST_F(LocalStateFilesTest, NeverOpensAnExistingNameNotEvenAFifo) {
  // Opening a FIFO for writing can block until a reader comes, so the name has to be refused
  // without waiting on it.
  ASSERT_EQ(::mkfifo(path("r.log").c_str(), 0644), 0);
  std::string problem;
  EXPECT_EQ(files_.createLines(path("r.log"), problem), nullptr);
  EXPECT_EQ(problem, "file exists");
  EXPECT_EQ(files_.writeNew(path("r.log"), "x").status, NewFileStatus::nameTaken);
}

}  // namespace
}  // namespace rv::test
