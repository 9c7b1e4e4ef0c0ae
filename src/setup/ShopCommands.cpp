#include "setup/ShopCommands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/RunFiles.h"
#include "core/PrintableText.h"
#include "platform/files/LocalFolderFiles.h"
#include "platform/files/LocalStateFiles.h"
#include "platform/terminal/TerminalWidth.h"
#include "report/HistoryTable.h"
#include "report/ReportFiles.h"
#include "report/ShopPage.h"
#include "setup/ReportRedraw.h"

namespace rv {

namespace {

struct Folders {
  std::string archives;
  std::string reports;
};

Folders foldersOf(const ProgramOptions& options) {
  const bool trainer = options.kind == ProgramKind::trainer;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  return {stateFolder(options.keep.archiveDir, state, home, trainer),
          reportFolder(options.keep.archiveDir, state, home, trainer)};
}

// What the folders hold.
struct FolderRead {
  Folders folders;
  RunHistory history;
};

// Reads the folders, telling each skipped file on standard error; none without a folder.
std::optional<FolderRead> readFolders(const ProgramOptions& options, FolderFiles& files) {
  const Folders folders = foldersOf(options);
  if (folders.archives.empty()) {
    std::fprintf(stderr, "%s: no folder to read (HOME is not set); name one with --archive-dir\n",
                 options.programName.c_str());
    return std::nullopt;
  }
  FolderRead read{folders, readRunHistory(files, folders.archives, folders.reports)};
  for (const std::string& skipped : read.history.skipped) {
    std::fprintf(stderr, "%s: skipped %s\n", options.programName.c_str(),
                 printableText(skipped).c_str());
  }
  return read;
}

// The way from the site's folder to the reports folder, for the links: "../" for reports/site.
std::string reportLink(const std::string& site, const std::string& reports) {
  // Through the links the folders' names may hold; by their names alone where that fails.
  const auto resolved = [](const std::string& folder) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(folder, error);
    return error ? std::filesystem::absolute(folder, error).lexically_normal() : path;
  };
  const std::string way = resolved(reports).lexically_relative(resolved(site)).generic_string();
  return way.empty() || way == "." ? std::string() : way + "/";
}

}  // namespace

int showHistory(const ProgramOptions& options) {
  LocalFolderFiles files;
  const std::optional<FolderRead> read = readFolders(options, files);
  if (!read) return 1;
  const std::string text =
      historyText(read->history, options.shop.historyLabel, outputColumns(std::getenv("COLUMNS")));
  std::fputs(text.c_str(), stdout);
  return 0;
}

EarlierService earlierServiceFor(const ProgramOptions& options) {
  const Folders folders = foldersOf(options);
  if (options.keep.label.empty() || folders.archives.empty()) return {};
  LocalFolderFiles files;
  const RunHistory history = readRunHistory(files, folders.archives, folders.reports);
  const std::optional<AlignmentReport> report = newestAlignmentOf(history, options.keep.label);
  return report ? earlierServiceOf(*report) : EarlierService();
}

int writeShopPage(const ProgramOptions& options) {
  LocalFolderFiles files;
  const std::optional<FolderRead> read = readFolders(options, files);
  if (!read) return 1;
  const std::string& reports = read->folders.reports;
  const std::string site = options.shop.siteDir.empty() ? reports + "/site" : options.shop.siteDir;
  const std::vector<SitePage> pages = shopSite(read->history, reportLink(site, reports));
  LocalStateFiles state;
  int written = 0;
  if (const std::string problem = writeSite(state, files, site, pages, written); !problem.empty()) {
    std::fprintf(stderr, "%s: the shop page was not written: %s\n", options.programName.c_str(),
                 printableText(problem).c_str());
    return 1;
  }
  std::printf("Shop page: %s/index.html (%zu radio pages, %d files written, %zu unchanged)\n",
              printableText(site).c_str(), pages.size() - 1, written, pages.size() - written);
  return 0;
}

std::optional<int> answerFromFiles(const ProgramOptions& options) {
  if (!options.alignment.report.empty()) return redrawReportFile(options);
  if (options.shop.history) return showHistory(options);
  if (options.shop.shopPage) return writeShopPage(options);
  return std::nullopt;
}

}  // namespace rv
