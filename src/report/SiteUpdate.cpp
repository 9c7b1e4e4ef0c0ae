#include "report/SiteUpdate.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "report/ShopPage.h"
#include "report/ShopRadios.h"
#include "report/SiteIndex.h"

namespace rv {

namespace {

// One --shop-page: the site's index read, the folders listed and grouped, the groups whose files
// changed read again and their pages written, then the index page and the index.
class SiteBuilder {
 public:
  SiteBuilder(FolderFiles& files, HistoryFolders& folders, std::string folder,
              std::string_view link, int workers)
      : files_(files),
        folders_(folders),
        folder_(std::move(folder)),
        link_(link),
        workers_(workers) {}

  void run(SiteUpdate& update) {
    SiteIndex old = oldIndex();
    folders_.list({}, true);
    groupStems(old);
    listPages();
    next_.reportLink = link_;
    for (const auto& [key, stems] : groups_) {
      const auto found = old.groups.find(key);
      if (found != old.groups.end() && found->second.digest == digestOf(stems) &&
          pagesThere(found->second)) {
        next_.groups[key] = std::move(found->second);
      } else {
        markStale(key);
      }
    }
    // Reading a group may find runs that belong to another: those groups are read again.
    for (std::size_t at = 0; at < unread_.size(); ++at) {
      const std::string key = unread_[at];
      next_.groups[key] = SiteGroup{0, rowsOf(key)};
    }
    for (const std::string& key : stale_) {
      if (groups_[key].empty()) {
        groups_.erase(key);
        next_.groups.erase(key);
      } else {
        next_.groups[key].digest = digestOf(groups_[key]);
      }
    }
    nameThePages();
    if (!writePages(update) || !writeIndexPage(update)) return;
    for (const auto& [key, group] : old.groups) {
      for (const RadioRow& row : group.radios) {
        if (pages_.count(row.page) == 0) files_.remove(folder_ + "/" + row.page);
      }
    }
    const std::string index = siteIndexText(next_, groups_, folders_.stems());
    if (std::string problem =
            files_.replaceWhole(folder_ + "/" + std::string(siteIndexName), index);
        !problem.empty()) {
      update.problem = folder_ + "/" + std::string(siteIndexName) + ": " + problem;
    }
  }

 private:
  SiteIndex oldIndex() {
    std::string text;
    std::string problem;
    // Some 120 bytes a run.
    constexpr std::size_t indexLimit = 256 * 1024 * 1024;
    if (!files_.readWhole(folder_ + "/" + std::string(siteIndexName), text, problem, indexLimit))
      return {};
    SiteIndex index = siteIndexFrom(text);
    return index.reportLink == link_ ? index : SiteIndex{};
  }

  // Each run's name into its group; a name that carries no label is read for the label its
  // files tell, unless the index knows it with the same files.
  void groupStems(const SiteIndex& old) {
    for (const auto& [stem, stamps] : folders_.stems()) {
      const auto known = old.loose.find(stem);
      if (known != old.loose.end() && known->second.second == stamps) {
        groups_[known->second.first].push_back(stem);
        continue;
      }
      const std::optional<std::string_view> named = labelOfStem(stem);
      if (named && !named->empty()) {
        groups_["label " + std::string(*named)].push_back(stem);
        continue;
      }
      std::string group = "run " + stem;
      folders_.read({stem}, false, [&group](HistoryRun&& run) { group = groupOf(run); });
      groups_[group].push_back(stem);
    }
    for (auto& [key, stems] : groups_) std::sort(stems.begin(), stems.end());
  }

  void listPages() {
    std::string problem;
    files_.eachFile(
        folder_, [](std::string_view name) { return name.ends_with(".html"); },
        [this](const FileFacts& file) { pageSizes_[file.name] = file.size; }, problem);
  }

  bool pagesThere(const SiteGroup& group) const {
    return std::all_of(group.radios.begin(), group.radios.end(), [this](const RadioRow& row) {
      const auto found = pageSizes_.find(row.page);
      return found != pageSizes_.end() && found->second == row.pageSize;
    });
  }

  // The runs of a group, newest first, with their reports when `reports` asks.
  std::vector<HistoryRun> runsOf(const std::vector<std::string_view>& stems, bool reports) {
    std::vector<HistoryRun> runs;
    folders_.read(stems, reports, [&runs](HistoryRun&& run) { runs.push_back(std::move(run)); });
    std::sort(runs.begin(), runs.end(), newerFirst);
    return runs;
  }

  static std::vector<const HistoryRun*> pointersTo(const std::vector<HistoryRun>& runs) {
    std::vector<const HistoryRun*> pointers;
    for (const HistoryRun& run : runs) pointers.push_back(&run);
    return pointers;
  }

  std::uint64_t digestOf(const std::vector<std::string_view>& stems) const {
    std::uint64_t digest = emptyDigest;
    for (const std::string_view stem : stems)
      digest = digestWith(digest, stem, folders_.stems().find(stem)->second);
    return digest;
  }

  void markStale(const std::string& key) {
    if (staleSet_.insert(key).second) stale_.push_back(key);
    unread_.push_back(key);
  }

  // The rows of a group's radios. A run whose label is not the one its name carries (a file
  // renamed by hand) moves to its label's group, which is read again.
  std::vector<RadioRow> rowsOf(const std::string& key) {
    const std::vector<HistoryRun> runs = runsOf(groups_[key], false);
    std::vector<const HistoryRun*> own;
    for (const HistoryRun& run : runs) {
      const std::string group = groupOf(run);
      if (group == key) {
        own.push_back(&run);
        continue;
      }
      const auto listed = folders_.stems().find(stemOfRun(run));
      if (listed == folders_.stems().end()) continue;
      const std::string_view stem = listed->first;
      std::vector<std::string_view>& from = groups_[key];
      from.erase(std::remove(from.begin(), from.end(), stem), from.end());
      std::vector<std::string_view>& to = groups_[group];
      to.insert(std::upper_bound(to.begin(), to.end(), stem), stem);
      markStale(group);
    }
    std::vector<RadioRow> rows;
    for (const Radio& radio : radiosOf(own)) rows.push_back(rowOf(radio, {}));
    return rows;
  }

  // Every radio's page name, as shopSite gives them; a group whose radio was renamed is stale.
  void nameThePages() {
    std::vector<std::pair<std::string, RadioRow*>> rows;
    for (auto& [key, group] : next_.groups) {
      for (RadioRow& row : group.radios) rows.emplace_back(key, &row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.second->label < b.second->label;
    });
    std::vector<std::string> keys;
    for (const auto& [group, row] : rows) keys.push_back(row->key);
    const std::vector<std::string> names = radioPageNames(keys);
    for (std::size_t at = 0; at < rows.size(); ++at) {
      RadioRow& row = *rows[at].second;
      if (row.page != names[at] && staleSet_.insert(rows[at].first).second)
        stale_.push_back(rows[at].first);
      row.page = names[at];
      pages_.insert(names[at]);
      order_.push_back(&row);
    }
  }

  // The stale groups' pages, by `workers` threads at once, each holding one group's reports.
  bool writePages(SiteUpdate& update) {
    std::atomic<std::size_t> next{0};
    const auto work = [this, &next, &update] {
      for (std::size_t at = next++; at < stale_.size(); at = next++) {
        if (!writeGroup(stale_[at], update)) return;
      }
    };
    std::vector<std::thread> threads;
    for (int count = 1; count < workers_ && static_cast<std::size_t>(count) < stale_.size();
         ++count)
      threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
    return update.problem.empty();
  }

  bool writeGroup(const std::string& key, SiteUpdate& update) {
    const auto stems = groups_.find(key);
    if (stems == groups_.end()) return true;  // all its runs went to other groups
    const std::vector<HistoryRun> runs = runsOf(stems->second, true);
    std::vector<const HistoryRun*> own;
    for (const HistoryRun& run : runs) {
      if (groupOf(run) == key) own.push_back(&run);
    }
    std::vector<RadioRow>& rows = next_.groups.at(key).radios;
    for (const Radio& radio : radiosOf(own)) {
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [&radio](const RadioRow& r) { return r.key == radio.key; });
      // A radio a bench added since the listing: its page comes with the next run.
      if (row == rows.end()) continue;
      *row = rowOf(radio, row->page);
      const std::string html = radioPage(radio, link_);
      if (!write(row->page, html, update)) return false;
      row->pageSize = static_cast<std::int64_t>(html.size());
    }
    return true;
  }

  bool writeIndexPage(SiteUpdate& update) {
    update.radios = order_.size();
    return write("index.html", indexPage({order_.begin(), order_.end()}), update);
  }

  bool write(const std::string& name, const std::string& html, SiteUpdate& update) {
    const std::string problem = files_.replaceWhole(folder_ + "/" + name, html);
    const std::lock_guard<std::mutex> hold(updating_);
    if (!problem.empty()) {
      if (update.problem.empty()) update.problem = folder_ + "/" + name + ": " + problem;
      return false;
    }
    ++update.written;
    return update.problem.empty();
  }

  FolderFiles& files_;
  HistoryFolders& folders_;
  std::string folder_;
  std::string link_;
  int workers_;
  std::mutex updating_;
  std::map<std::string, std::vector<std::string_view>> groups_;  // into the listing
  std::map<std::string, std::int64_t> pageSizes_;
  SiteIndex next_;
  std::vector<std::string> stale_;  // groups whose pages are written
  std::set<std::string> staleSet_;
  std::vector<std::string> unread_;  // groups to read, in turn
  std::set<std::string> pages_;
  std::vector<RadioRow*> order_;
};

}  // namespace

SiteUpdate updateSite(FolderFiles& files, HistoryFolders& folders, const std::string& folder,
                      std::string_view reportLink, int workers) {
  SiteUpdate update;
  if (std::string problem = files.makeFolder(folder); !problem.empty()) {
    update.problem = folder + ": " + problem;
    return update;
  }
  std::string problem;
  const std::unique_ptr<FolderLock> lock = files.lock(folder + "/.shop-page.lock", problem);
  if (!lock) {
    update.problem = folder + "/.shop-page.lock: " + problem;
    return update;
  }
  SiteBuilder builder(files, folders, folder, reportLink, workers);
  builder.run(update);
  return update;
}

}  // namespace rv
