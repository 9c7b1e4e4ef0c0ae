// Several benches writing into one folder at once, all in the same second: the real file code in
// processes of their own, with a reader looking at every file while they write.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunFiles.h"
#include "platform/files/LocalStateFiles.h"
#include "support/TempDir.h"

namespace rv::test {
namespace {

namespace fs = std::filesystem;

constexpr int benches = 3;
constexpr int runsEach = 20;
constexpr int linesEach = 4;
// One label and one second for every run, so that every name is wanted by every bench.
const std::string stem = "SN4711_20270102-101502";

std::string contentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Large enough that a file caught half written would show it.
std::string archiveOf(int bench, int run) {
  return "' bench bench-" + std::to_string(bench) + " run " + std::to_string(run) + "\r\n" +
         std::string(8000, 'x') + "\r\n*\r\n";
}

std::string recordLine(int bench, int run, int line) {
  return "bench-" + std::to_string(bench) + " run " + std::to_string(run) + " line " +
         std::to_string(line) + " " + std::string(2000, 'y');
}

// What one bench does: archive, then record, run after run. The exit status tells which step
// failed; 0 when all went in.
int benchRuns(const std::string& folder, Publishing way, int bench) {
  LocalStateFiles disk(way);
  for (int run = 0; run < runsEach; ++run) {
    RunFiles files(disk, folder, stem);
    if (files.writeArchive(archiveOf(bench, run)).status != NewFileStatus::ok) return 1;
    std::string problem;
    std::unique_ptr<LineFile> record = files.createRecord(problem);
    if (record == nullptr) return 2;
    for (int line = 0; line < linesEach; ++line) {
      if (!record->writeLine(recordLine(bench, run, line))) return 3;
    }
  }
  return 0;
}

bool isTemporary(const std::string& name) {
  return name.find(".dat.") != std::string::npos || name.find(".log.") != std::string::npos;
}

// True when `text` is a whole archive, or a whole version of a record (whole lines of one run).
// A record is empty for the moment between taking its name and its first line, and so is an
// archive whose name was taken empty (Publishing::reservedName): empty, never part of one.
bool looksWhole(const std::string& name, const std::string& text, Publishing way) {
  if (text.empty()) return name.ends_with(".log") || way == Publishing::reservedName;
  if (name.ends_with(".dat")) return text.ends_with("\r\n*\r\n") && text.starts_with("' bench");
  if (!text.ends_with('\n')) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 2000 || !line.ends_with(std::string(2000, 'y'))) return false;
  }
  return true;
}

// Reads every finished file of `folder` over and over until `stop` exists; the exit status is the
// number of files it found half written.
int readWhileWritten(const fs::path& folder, const fs::path& stop, Publishing way) {
  int torn = 0;
  while (!fs::exists(stop)) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename();
      if (isTemporary(name)) continue;
      const std::string text = contentsOf(entry.path());
      if (!fs::exists(entry.path())) continue;  // never there for a reader
      if (!looksWhole(name, text, way)) ++torn;
    }
  }
  return std::min(torn, 100);
}

// Forks `job` as a process of its own; its return value becomes the exit status.
template <typename Job>
pid_t spawn(Job job) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(job());
  return pid;
}

int exitStatusOf(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(SharedFolder, BenchesWritingAtOnceNeverTakeEachOthersNamesAndReadersSeeWholeFiles) {
  for (Publishing way :
       {Publishing::noReplaceRename, Publishing::hardLink, Publishing::reservedName}) {
    SCOPED_TRACE(static_cast<int>(way));
    TempDir temp;
    ASSERT_FALSE(temp.path.empty());
    const fs::path folder = temp.path / "shop";
    const fs::path stop = temp.path / "stop";
    fs::create_directory(folder);
    const pid_t reader = spawn([&] { return readWhileWritten(folder, stop, way); });
    // Each bench waits on the pipe so that all start at the same moment.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (int bench = 0; bench < benches; ++bench) {
      writers.push_back(spawn([&, bench] {
        ::close(start[1]);
        char go = 0;
        if (::read(start[0], &go, 1) != 0) return 9;
        return benchRuns(folder.string(), way, bench);
      }));
    }
    ::close(start[0]);
    ::close(start[1]);  // every bench starts now
    for (pid_t writer : writers) EXPECT_EQ(exitStatusOf(writer), 0);
    std::ofstream(stop.string()) << "x";
    EXPECT_EQ(exitStatusOf(reader), 0) << "files caught half written";

    // Every run's archive is there whole, under a name of its own, with its record beside it.
    std::set<std::string> archives;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename();
      names.insert(name);
      if (!name.ends_with(".dat")) continue;
      const std::string text = contentsOf(entry.path());
      EXPECT_TRUE(text == archiveOf(std::stoi(text.substr(text.find("bench-") + 6)),
                                    std::stoi(text.substr(text.find(" run ") + 5))))
          << name << " is not whole";
      archives.insert(text);
      const std::string head = text.substr(0, text.find('\r'));
      const std::string run = head.substr(head.find("bench-"));  // "bench-N run M"
      fs::path record = entry.path();
      record.replace_extension(".log");
      std::string expected;
      for (int line = 0; line < linesEach; ++line) {
        const int bench = std::stoi(run.substr(6));
        const int number = std::stoi(run.substr(run.find("run ") + 4));
        expected += recordLine(bench, number, line) + "\n";
      }
      EXPECT_TRUE(contentsOf(record) == expected) << record << " is not the record of " << run;
    }
    EXPECT_EQ(archives.size(), static_cast<std::size_t>(benches * runsEach));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(2 * benches * runsEach)) << "temporaries left";
    for (int suffix = 1; suffix <= benches * runsEach; ++suffix) {
      EXPECT_TRUE(names.count(fs::path(numberedName("", stem, suffix, ".dat")).filename()))
          << suffix;
    }
  }
}

}  // namespace
}  // namespace rv::test
