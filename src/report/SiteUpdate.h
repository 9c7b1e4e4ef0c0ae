#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/FolderFiles.h"
#include "report/RunHistory.h"

namespace rv {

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

}  // namespace rv
