#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files/LocalFolderFiles.h"
#include "support/TempDir.h"

namespace rv {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(LocalFolderFiles, ListsTheRegularFilesAndReadsThemWithoutWaitingOnAnythingElse) {
  test::TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  writeFile(dir.path / "b.json", "{}");
  writeFile(dir.path / "a.log", "line\n");
  std::filesystem::create_directory(dir.path / "site");
  ASSERT_EQ(::mkfifo((dir.path / "c.json").c_str(), 0600), 0);
  LocalFolderFiles files;
  std::string problem = "stale";
  EXPECT_EQ(files.fileNames(dir.path.string(), problem),
            (std::vector<std::string>{"a.log", "b.json"}));
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(files.fileNames((dir.path / "none").string(), problem).empty());
  EXPECT_EQ(problem, "") << "a missing folder holds nothing";

  std::string contents;
  EXPECT_TRUE(files.readWhole((dir.path / "a.log").string(), contents, problem));
  EXPECT_EQ(contents, "line\n");
  EXPECT_FALSE(files.readWhole((dir.path / "c.json").string(), contents, problem));
  EXPECT_EQ(problem, "not a regular file");
  EXPECT_FALSE(files.readWhole((dir.path / "site").string(), contents, problem));
  std::filesystem::resize_file(dir.path / "b.json", FolderFiles::sizeLimit + 1);
  EXPECT_FALSE(files.readWhole((dir.path / "b.json").string(), contents, problem));
  EXPECT_EQ(contents, "");
}

TEST(LocalFolderFiles, ReplacesAFileWholeAndLeavesNoTemporary) {
  test::TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string page = (dir.path / "index.html").string();
  LocalFolderFiles files;
  EXPECT_EQ(files.replaceWhole(page, "first"), "");
  EXPECT_EQ(files.replaceWhole(page, "second"), "");
  std::string contents;
  std::string problem;
  ASSERT_TRUE(files.readWhole(page, contents, problem));
  EXPECT_EQ(contents, "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_NE(files.replaceWhole((dir.path / "none" / "index.html").string(), "x"), "");
}

}  // namespace
}  // namespace rv
