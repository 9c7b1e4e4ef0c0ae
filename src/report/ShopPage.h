#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/RunHistory.h"
#include "report/ShopRadios.h"
#include "report/SiteIndex.h"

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

// The index page of `radios`, one row each in their order.
std::string indexPage(const std::vector<const RadioRow*>& radios);

// The page of `radio`: its services, newest first, and the plots of its bands.
std::string radioPage(const Radio& radio, std::string_view reportLink);

// `path` fit for an href: every byte but letters, digits, '-', '.', '_', '~' and '/' as %XX.
std::string linkTo(std::string_view path);

}  // namespace rv
