#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/FolderFiles.h"
#include "report/RunHistory.h"

namespace rv {

// One page of the shop's site: its file name in the site's folder and its HTML.
struct SitePage {
  std::string name;
  std::string html;
};

// The shop's site of `history`: index.html with one row per radio, and one page per radio with
// its services and one plot per band of the readings as found and as left over the dates. Every
// page is self-contained (inline CSS and SVG, nothing fetched) and holds nothing but what the
// files say, so the same files give the same bytes. `reportLink` leads from the site's folder to
// the reports folder ("../"), for the links to each report's own page.
std::vector<SitePage> shopSite(const RunHistory& history, std::string_view reportLink);

// The file names of the radios' pages, in the order of `labels` (sorted, each once): the label
// made fit for a file name as the archive's is, "_2", "_3" ... added where two would be the same
// name on a file system that ignores case, or would be index.html.
std::vector<std::string> radioPageNames(const std::vector<std::string>& labels);

// What updateSite did.
struct SiteUpdate {
  std::size_t radios = 0;  // radio pages on the site
  int written = 0;         // files written (the index page among them)
  std::string problem;     // empty when all went, otherwise why not
};

// Brings the site in `folder` up to the files `folders` lists, as shopSite makes it from them:
// only the pages of the radios whose files changed since the site's index was written (by name,
// size and time), and the index page, are written, each to a temporary and renamed; pages of
// radios no longer there are removed. `folder` is made when missing, but not the folders above
// it. A damaged or foreign index is ignored and the whole site is made. The whole of it holds
// the lock file ".shop-page.lock" in `folder`, so that two at once leave a whole site.
// `workers` threads write the pages of different radios at once (`files` and `folders` are then
// used from all of them); each holds the reports of one radio at a time.
SiteUpdate updateSite(FolderFiles& files, HistoryFolders& folders, const std::string& folder,
                      std::string_view reportLink, int workers = 1);

// `path` fit for an href: every byte but letters, digits, '-', '.', '_', '~' and '/' as %XX.
std::string linkTo(std::string_view path);

}  // namespace rv
