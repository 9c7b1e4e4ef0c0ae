#include "platform/LocalStateFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

class LocalStateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("rv-statefiles-") + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string contentsOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  LocalStateFiles files_;
  fs::path dir_;
};

TEST_F(LocalStateFilesTest, WritesANewFileWholeAndNeverOverAnother) {
  const std::string archive = path("a.dat");
  ASSERT_EQ(files_.writeNew(archive, "first\r\n").status, NewFileStatus::ok);
  EXPECT_EQ(files_.writeNew(archive, "second").status, NewFileStatus::nameTaken);
  EXPECT_EQ(contentsOf(archive), "first\r\n");
  EXPECT_EQ(entries(), 1u);  // no temporary file left behind
  EXPECT_TRUE(files_.exists(archive));
  EXPECT_FALSE(files_.exists(path("b.dat")));
}

TEST_F(LocalStateFilesTest, MakesMissingFoldersAndSaysWhyItCannot) {
  const std::string deep = path("state/rv2150qz/archive");
  EXPECT_EQ(files_.makeFolders(deep), "");
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_EQ(files_.makeFolders(deep), "");

  std::ofstream(path("plain")) << "x";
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
  EXPECT_EQ(contentsOf(path("r.log")), "one\n");
  EXPECT_TRUE(lines->writeLine("two"));
  EXPECT_EQ(contentsOf(path("r.log")), "one\ntwo\n");
}

TEST_F(LocalStateFilesTest, NeverOpensAnExistingNameNotEvenAFifo) {
  ASSERT_EQ(::mkfifo(path("r.log").c_str(), 0644), 0);
  std::string problem;
  EXPECT_EQ(files_.createLines(path("r.log"), problem), nullptr);
  EXPECT_EQ(problem, "file exists");
  EXPECT_EQ(files_.writeNew(path("r.log"), "x").status, NewFileStatus::nameTaken);
}

}  // namespace
}  // namespace rv::test
