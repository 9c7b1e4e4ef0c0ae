#include "platform/LocalFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/FakeClock.h"

namespace rv::test {
namespace {

namespace fs = std::filesystem;

// A fresh directory of its own for each test, removed afterwards.
class LocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("rv-localfiles-") + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& contents) const {
    std::ofstream(path(name), std::ios::binary) << contents;
  }

  FakeClock clock_;
  LocalFiles files_{clock_};
  fs::path dir_;
};

TEST_F(LocalFilesTest, ReadsTheWholeFileUnchanged) {
  const std::string contents("' defaults\r\n07\r\n\0x\n*\r\n", 22);
  write("INI2150Q.DAT", contents);
  std::string got = "stale";
  EXPECT_EQ(files_.readAll(path("INI2150Q.DAT"), got), IoStatus::ok);
  EXPECT_EQ(got, contents);
}

TEST_F(LocalFilesTest, TellsTheFailureKinds) {
  write("big", std::string(FileSource::sizeLimit + 1, 'A'));
  write("limit", std::string(FileSource::sizeLimit, 'A'));
  fs::create_directories(dir_ / "folder");
  struct Case {
    const char* name;
    IoStatus status;
    std::size_t size;
  };
  const Case cases[] = {
      {"missing", IoStatus::fileNotFound, 0},
      {"folder", IoStatus::otherError, 0},
      {"big", IoStatus::otherError, 0},
      {"limit", IoStatus::ok, FileSource::sizeLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string got = "stale";
    EXPECT_EQ(files_.readAll(path(c.name), got), c.status);
    EXPECT_EQ(got.size(), c.size);
  }
}

}  // namespace
}  // namespace rv::test
