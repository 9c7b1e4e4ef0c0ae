/*
 * Shows what earlier runs left behind, either as a text table on standard output or as a set of
 * linked pages written to a folder. Both commands begin with readFolders, which works out the
 * archive and report folders and reads them into one RunHistory; each then only formats that
 * history. Problems go to standard error, and the returned value is the exit status: 0 when done,
 * 1 when no folder is known or the pages could not be written.
 */
#include "main/ShopCommands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/HistoryTable.h"
#include "app/ReportFiles.h"
#include "app/RunFiles.h"
#include "app/ShopPage.h"
#include "platform/LocalFolderFiles.h"
#include "platform/LocalStateFiles.h"
#include "platform/TerminalWidth.h"

namespace rv {

namespace {

struct Folders {
  std::string archives;
  std::string reports;
};

// Takes the same option, environment variables and program kind as the run itself does in
// ProgramMain.cpp; if the two differed, the history would be read from folders the runs don't
// write to.
Folders foldersOf(const ProgramOptions& options) {
  const bool trainer = options.kind == ProgramKind::trainer;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  return {stateFolder(options.keep.archiveDir, state, home, trainer),
          reportFolder(options.keep.archiveDir, state, home, trainer)};
}

// A path or a reason for standard error, every control character as '?'.
std::string printable(std::string text) {
  for (char& c : text) {
    // Without the cast, a signed char of 0x80 or more would be negative and count as below 0x20,
    // so every UTF-8 letter outside ASCII would turn into '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

// Reads the folders, telling each skipped file on standard error.
bool readFolders(const ProgramOptions& options, FolderFiles& files, RunHistory& history,
                 Folders& folders) {
  folders = foldersOf(options);
  if (folders.archives.empty()) {
    std::fprintf(stderr, "%s: no folder to read (HOME is not set); name one with --archive-dir\n",
                 options.programName.c_str());
    return false;
  }
  history = readRunHistory(files, folders.archives, folders.reports);
  // A skipped file is told but doesn't fail the command; the rest of the history is still used.
  for (const std::string& skipped : history.skipped) {
    std::fprintf(stderr, "%s: skipped %s\n", options.programName.c_str(),
                 printable(skipped).c_str());
  }
  return true;
}

// The way from the site's folder to the reports folder, for the links: "../" for reports/site.
std::string reportLink(const std::string& site, const std::string& reports) {
  std::error_code error;
  // Both paths are made absolute and canonical first, because lexically_relative compares path
  // names without looking at the disk. The weak form accepts a site folder that doesn't exist yet.
  const auto from = std::filesystem::weakly_canonical(std::filesystem::absolute(site), error);
  const auto to = std::filesystem::weakly_canonical(std::filesystem::absolute(reports), error);
  const std::string way = to.lexically_relative(from).generic_string();
  // The slash lets a file name follow directly: site /srv/web and reports /srv/out give "../out/".
  // The same folder gives no prefix.
  return way.empty() || way == "." ? std::string() : way + "/";
}

}  // namespace

int showHistory(const ProgramOptions& options) {
  LocalFolderFiles files;
  RunHistory history;
  Folders folders;
  if (!readFolders(options, files, history, folders)) return 1;
  const std::string text =
      historyText(history, options.shop.historyLabel, outputColumns(std::getenv("COLUMNS")));
  std::fputs(text.c_str(), stdout);
  return 0;
}

int writeShopPage(const ProgramOptions& options) {
  LocalFolderFiles files;
  RunHistory history;
  Folders folders;
  if (!readFolders(options, files, history, folders)) return 1;
  const std::string site =
      options.shop.siteDir.empty() ? folders.reports + "/site" : options.shop.siteDir;
  const std::vector<SitePage> pages = shopSite(history, reportLink(site, folders.reports));
  LocalStateFiles state;
  int written = 0;
  if (const std::string problem = writeSite(state, files, site, pages, written); !problem.empty()) {
    std::fprintf(stderr, "%s: the shop page was not written: %s\n", options.programName.c_str(),
                 printable(problem).c_str());
    return 1;
  }
  // One page is the index, so 5 pages with 2 written are told as 4 radio pages, 2 files written
  // and 3 unchanged.
  std::printf("Shop page: %s/index.html (%zu radio pages, %d files written, %zu unchanged)\n",
              printable(site).c_str(), pages.size() - 1, written, pages.size() - written);
  return 0;
}

}  // namespace rv
