#include "platform/files/LocalFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/files/RegularFile.h"

#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace rv::test {
namespace {

namespace fs = std::filesystem;

// A fresh directory of its own for each test, removed afterwards.
class LocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& contents) const {
    std::ofstream(path(name), std::ios::binary) << contents;
  }

  FakeClock clock_;
  LocalFiles files_{clock_};
  TempDir temp_;
  const fs::path& dir_ = temp_.path;
};

TEST_F(LocalFilesTest, ReadsTheWholeFileUnchanged) {
  const std::string contents("' defaults\r\n07\r\n\0x\n*\r\n", 22);
  write("INI2150Q.DAT", contents);
  std::string got = "stale";
  EXPECT_EQ(files_.readAll(path("INI2150Q.DAT"), got), IoStatus::ok);
  EXPECT_EQ(got, contents);
}

TEST_F(LocalFilesTest, ARegularFileExistsAFolderOrAMissingNameDoesNot) {
  write("here", "x");
  fs::create_directory(path("folder"));
  EXPECT_TRUE(files_.exists(path("here")));
  EXPECT_FALSE(files_.exists(path("missing")));
  EXPECT_FALSE(files_.exists(path("here/below")));
  EXPECT_FALSE(files_.exists(path("folder")));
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

// Makes a listening-free Unix socket at `path`; the descriptor stays open until the test ends.
int makeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return fd;
}

// A FIFO, a device or a socket of the defaults file's name is refused at once as not found,
// without waiting for a writer. Should the read wait anyway, a guard gives the FIFO a writer
// after two seconds, so the test fails instead of hanging.
TEST_F(LocalFilesTest, ANameThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const int socket = makeSocket(path("socket"));
  std::atomic<bool> finished{false};
  std::thread guard([&finished, fifo = path("fifo")] {
    for (int i = 0; i < 200 && !finished; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (finished) return;
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  });
  for (const std::string& name : {path("fifo"), path("socket"), std::string("/dev/null")}) {
    SCOPED_TRACE(name);
    const auto before = std::chrono::steady_clock::now();
    std::string got = "stale";
    EXPECT_EQ(files_.readAll(name, got), IoStatus::fileNotFound);
    EXPECT_EQ(got, "");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  }
  finished = true;
  guard.join();
  ::close(socket);
}

TEST_F(LocalFilesTest, FilesOpenedForWritingAreRegularFilesToo) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder");
  struct Case {
    std::string path;
    RegularFile::Problem problem;
  } cases[] = {
      {path("new"), RegularFile::Problem::none},
      {path("fifo"), RegularFile::Problem::notRegular},  // no reader: refused, not waited for
      {path("folder"), RegularFile::Problem::directory},
      {path("no/such/folder"), RegularFile::Problem::missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RegularFile file = RegularFile::openForWriting(c.path, O_TRUNC);
    EXPECT_EQ(file.problem(), c.problem);
    EXPECT_EQ(file.isOpen(), c.problem == RegularFile::Problem::none);
  }
  // With a reader the FIFO opens, and is still refused.
  const int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(RegularFile::openForWriting(path("fifo"), 0).problem(),
            RegularFile::Problem::notRegular);
  ::close(reader);
  EXPECT_TRUE(fs::is_regular_file(path("new")));
}

}  // namespace
}  // namespace rv::test
