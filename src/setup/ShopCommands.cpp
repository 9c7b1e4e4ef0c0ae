/*
 * Answers the commands that work from files kept by earlier runs, and looks up a radio's earlier
 * service. answerFromFiles() runs at most one command and returns its exit status, or nothing when
 * no such command was given. The history and shop page commands share their steps:
 * existingFolders() settles where to read, HistoryFolders or readRunHistory() does the reading,
 * and tellSkipped() reports what was left out on standard error, away from the result.
 */
#include "setup/ShopCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/RunFiles.h"
#include "core/PrintableText.h"
#include "platform/files/LocalFolderFiles.h"
#include "platform/terminal/TerminalWidth.h"
#include "report/HistoryTable.h"
#include "report/ReportFiles.h"
#include "report/ShopPage.h"
#include "report/SiteUpdate.h"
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

// The folders, or none with the reason told when there is none to read: no home, or neither
// folder there (nothing is made for a command that only reads them).
std::optional<Folders> existingFolders(const ProgramOptions& options, FolderFiles& files) {
  const Folders folders = foldersOf(options);
  if (folders.archives.empty()) {
    std::fprintf(stderr, "%s: no folder to read (HOME is not set); name one with --archive-dir\n",
                 options.programName.c_str());
    return std::nullopt;
  }
  if (!files.isFolder(folders.archives) && !files.isFolder(folders.reports)) {
    std::fprintf(stderr, "%s: no such folder: %s (name the shop's folder with --archive-dir)\n",
                 options.programName.c_str(), printableText(folders.archives).c_str());
    return std::nullopt;
  }
  return folders;
}

void tellSkipped(const ProgramOptions& options, const std::vector<std::string>& skipped) {
  for (const std::string& line : skipped) {
    std::fprintf(stderr, "%s: skipped %s\n", options.programName.c_str(),
                 printableText(line).c_str());
  }
}

// The way from the site's folder to the reports folder, for the links: "../" for reports/site.
std::string reportLink(const std::string& site, const std::string& reports) {
  // Through the links the folders' names may hold; by their names alone where that fails.
  const auto resolved = [](const std::string& folder) {
    std::error_code error;
    // weakly_canonical() follows links in the part of the path that exists and keeps the rest,
    // which matters because the site folder may not have been made yet. The error code keeps it
    // from throwing when the file system reports a failure.
    const std::filesystem::path path = std::filesystem::weakly_canonical(folder, error);
    return error ? std::filesystem::absolute(folder, error).lexically_normal() : path;
  };
  // From /s/reports/site to /s/reports the way is "..", and from /srv/www to /home/a/reports it is
  // "../../home/a/reports"; the slash is added below. The same folder gives ".", which becomes an
  // empty prefix.
  const std::string way = resolved(reports).lexically_relative(resolved(site)).generic_string();
  return way.empty() || way == "." ? std::string() : way + "/";
}

}  // namespace

int showHistory(const ProgramOptions& options) {
  LocalFolderFiles files;
  const std::optional<Folders> folders = existingFolders(options, files);
  if (!folders) return 1;
  const std::string& label = options.shop.historyLabel;
  // Cut to the terminal's width only on a terminal; piped, every line is whole.
  const int listWidth = outputIsTerminal() ? outputColumns(std::getenv("COLUMNS")) : 0;
  if (label.empty()) {
    RunListing listing;
    {
      // Each run goes to the listing as it is read, so this branch keeps no list of whole runs
      // itself; the block ends the reader before printing starts.
      HistoryFolders history(files, folders->archives, folders->reports);
      history.list();
      history.read({}, false, [&listing](HistoryRun&& run) { listing.add(run); });
      tellSkipped(options, history.skipped());
    }
    if (listing.empty()) std::fputs("No run in the folders.\n", stdout);
    listing.eachLine(listWidth, [](const std::string& line) { std::fputs(line.c_str(), stdout); });
    return 0;
  }
  const RunHistory history =
      readRunHistory(files, folders->archives, folders->reports, HistoryQuery{label, true});
  tellSkipped(options, history.skipped);
  const std::string text =
      historyText(history, label, outputColumns(std::getenv("COLUMNS")), listWidth);
  std::fputs(text.c_str(), stdout);
  // A label without runs ends with 1, unlike the full listing above, where empty folders still end
  // with 0.
  return history.runs.empty() ? 1 : 0;
}

EarlierService earlierServiceFor(const ProgramOptions& options) {
  const Folders folders = foldersOf(options);
  // The folders come from foldersOf() and not existingFolders(), so missing ones print no message
  // here: without a label or a home folder there is simply no earlier service.
  if (options.keep.label.empty() || folders.archives.empty()) return {};
  LocalFolderFiles files;
  // Only this radio's files are read.
  const RunHistory history =
      readRunHistory(files, folders.archives, folders.reports, {options.keep.label, true});
  const std::shared_ptr<const AlignmentReport> report =
      newestAlignmentOf(history, options.keep.label);
  return report ? earlierServiceOf(*report) : EarlierService();
}

int writeShopPage(const ProgramOptions& options) {
  LocalFolderFiles files;
  const std::optional<Folders> folders = existingFolders(options, files);
  if (!folders) return 1;
  const std::string& reports = folders->reports;
  std::string site = options.shop.siteDir;
  std::string problem;
  if (site.empty()) {
    site = reports + "/site";
    // existingFolders() lets the command through when only the archives folder is there, so the
    // reports folder may still have to be made before the site goes into it. A failure leaves its
    // reason in problem, which skips the update below.
    if (problem = files.makeFolder(reports); !problem.empty()) problem = reports + ": " + problem;
  }
  SiteUpdate update;
  if (problem.empty()) {
    HistoryFolders history(files, folders->archives, reports);
    // A radio's page at a time on each core, up to eight.
    const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    update = updateSite(files, history, site, reportLink(site, reports), workers);
    tellSkipped(options, history.skipped());
    problem = update.problem;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: the shop page was not written: %s\n", options.programName.c_str(),
                 printableText(problem).c_str());
    return 1;
  }
  // The total is the radio pages plus the index page: with 5 radios and 2 files written, 5 + 1 - 2
  // gives 4 unchanged.
  std::printf("Shop page: %s/index.html (%zu radio pages, %d files written, %zu unchanged)\n",
              printableText(site).c_str(), update.radios, update.written,
              update.radios + 1 - static_cast<std::size_t>(update.written));
  return 0;
}

std::optional<int> answerFromFiles(const ProgramOptions& options) {
  // The order decides when several are given together: --report comes first, then the history,
  // then the shop page.
  if (!options.alignment.report.empty()) return redrawReportFile(options);
  if (options.shop.history) return showHistory(options);
  if (options.shop.shopPage) return writeShopPage(options);
  return std::nullopt;
}

}  // namespace rv
