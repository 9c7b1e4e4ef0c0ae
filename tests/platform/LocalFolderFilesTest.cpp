/*
 * Runs LocalFolderFiles against real temporary folders: listing, reading whole or in part, making
 * a folder and replacing a file. Failures come back as a false result or a problem text, so the
 * tests look at both and at what is left on disk. Entries that are no regular files, such as a
 * FIFO, folders and dangling links, are mixed in to show that they are passed over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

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
  // Opening a FIFO for reading in the ordinary way blocks until a writer comes, so code that did
  // so here would hang the test. Its name ends in .json so that the ending gives no hint.
  ASSERT_EQ(::mkfifo((dir.path / "c.json").c_str(), 0600), 0);
  LocalFolderFiles files;
  // The old text has to be gone after the first listing, which shows that eachFile clears the
  // problem itself.
  std::string problem = "stale";
  const auto listed = [&files, &problem](const std::filesystem::path& folder) {
    std::map<std::string, std::int64_t> sizes;
    files.eachFile(
        folder.string(), [](std::string_view) { return true; },
        [&sizes](const FileFacts& file) { sizes[file.name] = file.size; }, problem);
    return sizes;
  };
  // The sizes are the bytes written: "line\n" is 5 and "{}" is 2. The folder and the FIFO are
  // missing from the map.
  EXPECT_EQ(listed(dir.path), (std::map<std::string, std::int64_t>{{"a.log", 5}, {"b.json", 2}}));
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(listed(dir.path / "none").empty());
  EXPECT_EQ(problem, "") << "a missing folder holds nothing";
  EXPECT_TRUE(files.isFolder((dir.path / "site").string()));
  EXPECT_FALSE(files.isFolder((dir.path / "a.log").string()));
  EXPECT_FALSE(files.isFolder((dir.path / "none").string()));
  EXPECT_NE(files.makeFolder((dir.path / "none" / "site").string()), "")
      << "only the folder itself is made, never the folders above it";
  EXPECT_FALSE(std::filesystem::exists(dir.path / "none"));

  std::string contents;
  EXPECT_TRUE(files.readWhole((dir.path / "a.log").string(), contents, problem));
  EXPECT_EQ(contents, "line\n");
  EXPECT_TRUE(files.readStart((dir.path / "a.log").string(), 3, contents, problem));
  EXPECT_EQ(contents, "lin");
  EXPECT_FALSE(files.readWhole((dir.path / "c.json").string(), contents, problem));
  EXPECT_EQ(problem, "not a regular file");
  EXPECT_FALSE(files.readWhole((dir.path / "site").string(), contents, problem));
  // Grows the file to one byte over the limit without writing that much data from the test.
  std::filesystem::resize_file(dir.path / "b.json", FolderFiles::sizeLimit + 1);
  EXPECT_FALSE(files.readWhole((dir.path / "b.json").string(), contents, problem));
  // The last successful read left "lin" here, so the empty string shows that a refused read leaves
  // no older contents behind.
  EXPECT_EQ(contents, "");
}

// A long listing is looked at by several threads in parts: every name is told once, with its own
// size and time where they are asked for and 0 where not, and what is no regular file never.
TEST(LocalFolderFiles, ALongListingTellsEachFileOnceWithItsOwnSizeAndTime) {
  test::TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  constexpr int count = 1000;
  // File number n holds n bytes, so a size given to the wrong file shows up. For example 4.json
  // has 4 bytes, while 3.log has 3 bytes on disk but is to be told with 0.
  for (int at = 0; at < count; ++at) {
    writeFile(dir.path / (std::to_string(at) + (at % 3 == 0 ? ".log" : ".json")),
              std::string(static_cast<std::size_t>(at), 'x'));
  }
  for (int at = 0; at < 40; ++at) {
    // These folders end in .json and so pass the filter below; their type alone keeps them out.
    // The links lead to a name that does not exist.
    std::filesystem::create_directory(dir.path / ("folder" + std::to_string(at) + ".json"));
    std::filesystem::create_symlink(dir.path / "none", dir.path / ("gone" + std::to_string(at)));
  }
  LocalFolderFiles files;
  std::string problem;
  std::map<std::string, FileFacts> told;
  // Counts names told again, which the map alone would hide. The callback changes both without a
  // lock, so it relies on eachFile not calling it from two threads at once.
  int twice = 0;
  // The filter picks the files whose size and time are looked up. It does not shorten the listing:
  // the .log files are told too, with zeros.
  files.eachFile(
      dir.path.string(), [](std::string_view name) { return name.ends_with(".json"); },
      [&](const FileFacts& file) { twice += told.emplace(file.name, file).second ? 0 : 1; },
      problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(twice, 0);
  // Checked before the loop because told[name] adds an empty entry for a name that is missing.
  ASSERT_EQ(told.size(), static_cast<std::size_t>(count));
  for (int at = 0; at < count; ++at) {
    const std::string name = std::to_string(at) + (at % 3 == 0 ? ".log" : ".json");
    const FileFacts& file = told[name];
    struct stat info {};
    ASSERT_EQ(::stat((dir.path / name).c_str(), &info), 0);
    const bool stamped = at % 3 != 0;
    EXPECT_EQ(file.size, stamped ? at : 0) << name;
    // The time is in nanoseconds since the epoch: 2 s and 5 ns would give 2000000005.
    EXPECT_EQ(file.modified, stamped ? info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec : 0)
        << name;
  }
}

TEST(LocalFolderFiles, ReplacesAFileWholeAndLeavesNoTemporary) {
  test::TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string page = (dir.path / "index.html").string();
  LocalFolderFiles files;
  EXPECT_EQ(files.replaceWhole(page, "first"), "");
  // The first call made the file and this one finds it there, so both the new and the existing
  // name are covered.
  EXPECT_EQ(files.replaceWhole(page, "second"), "");
  std::string contents;
  std::string problem;
  ASSERT_TRUE(files.readWhole(page, contents, problem));
  EXPECT_EQ(contents, "second");
  // Only the page itself may be in the folder; a temporary file left beside it would make the
  // count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_NE(files.replaceWhole((dir.path / "none" / "index.html").string(), "x"), "");
}

}  // namespace
}  // namespace rv
