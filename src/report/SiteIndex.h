#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/WallClock.h"
#include "report/RunHistory.h"

namespace rv {

// A radio's row on the site's index page, and the page it has.
struct RadioRow {
  std::string label;  // empty for a run without one
  std::string key;    // what the page is named and sorted after
  std::string page;   // its file name in the site's folder
  std::int64_t pageSize = -1;
  LocalTime last;  // its newest service
  std::string bench;
  std::string operatorName;
  std::string verdicts;  // of the newest service; empty for one by hand
  std::size_t services = 0;
};

// The runs whose pages are made together: those whose names carry one label, or one run whose
// name tells none. `digest` sums the names, sizes and times of their files.
struct SiteGroup {
  std::uint64_t digest = 0;  // kept in the index beside the files it sums
  std::vector<RadioRow> radios;
};

// What the last --shop-page made the site from, kept as ".shop-index" in the site's folder: for
// each group the names, sizes and times of its files and its radios' rows, and the way to the
// reports its pages link to. A later run rewrites only the pages of the groups whose files
// changed.
struct SiteIndex {
  std::string reportLink;
  std::map<std::string, SiteGroup> groups;
  // The group of each run whose name carries no label, with its files as they were.
  std::map<std::string, std::pair<std::string, RunStamps>> loose;
};

constexpr std::string_view siteIndexName = ".shop-index";

// Adds one run's files to a group's digest, in the order of their names.
std::uint64_t digestWith(std::uint64_t digest, std::string_view stem, const RunStamps& stamps);
constexpr std::uint64_t emptyDigest = 14695981039346656037ULL;

// The index's text: `groups` with their rows, and for each group its runs' files from `stems`.
std::string siteIndexText(const SiteIndex& index,
                          const std::map<std::string, std::vector<std::string_view>>& groupStems,
                          const RunStems& stems);

// The index `text` tells; an empty one (no group) when it is damaged, of another program version
// or of another format, so that the site is made anew.
SiteIndex siteIndexFrom(std::string_view text);

}  // namespace rv
