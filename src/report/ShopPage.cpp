#include "report/ShopPage.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "core/StateFolder.h"
#include "defaults/ArchiveFile.h"
#include "report/AlignmentReport.h"
#include "report/HistoryTable.h"
#include "report/ReportHtml.h"
#include "report/ReportText.h"
#include "report/SiteIndex.h"

namespace rv {

namespace {

// One radio of the site: its runs, newest first.
struct Radio {
  std::string label;  // empty for a run without one
  std::string key;    // what its page is named and sorted after: the label, or for a run without
                      // one (each a radio of its own, as nothing tells which it was)
                      // "(no label) " and its files' name
  std::vector<const HistoryRun*> runs;
};

std::string stemOfRun(const HistoryRun& run) {
  for (const std::string* name : {&run.reportFile, &run.recordFile, &run.archiveFile}) {
    if (!name->empty()) return name->substr(0, name->rfind('.'));
  }
  return {};
}

// The radios of `runs` (newest first), by label. A run whose label only a record or an archive
// told (in its file-safe form) joins the radio whose label gives that form, when exactly one does.
std::vector<Radio> radiosOf(const std::vector<const HistoryRun*>& runs) {
  std::map<std::string, Radio> radios;
  for (const HistoryRun* run : runs) {
    if (!run->labelIsFileSafe && !run->label.empty()) radios[run->label].label = run->label;
  }
  std::vector<std::string> keys;
  for (const HistoryRun* run : runs) {
    if (run->label.empty()) {
      keys.push_back("(no label) " + stemOfRun(*run));
      continue;
    }
    if (!run->labelIsFileSafe) {
      keys.push_back(run->label);
      continue;
    }
    std::vector<std::string> matches;
    for (const auto& [label, radio] : radios) {
      if (safeLabel(label) == run->label) matches.push_back(label);
    }
    keys.push_back(matches.size() == 1 ? matches.front() : run->label);
  }
  for (std::size_t at = 0; at < runs.size(); ++at) {
    Radio& radio = radios[keys[at]];
    radio.label = runs[at]->label.empty() ? std::string() : keys[at];
    radio.key = keys[at];
    radio.runs.push_back(runs[at]);
  }
  std::vector<Radio> sorted;
  for (auto& [key, radio] : radios) sorted.push_back(std::move(radio));
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Radio& a, const Radio& b) { return a.label < b.label; });
  return sorted;
}

std::string shown(const std::string& label) {
  return label.empty() ? "(no label)" : label;
}

std::string orDash(const std::string& text) {
  return text.empty() ? "&mdash;" : htmlEscaped(text);
}

std::string minuteText(const LocalTime& time) {
  return dateTimeText(time).substr(0, 16);
}

// Days from 1970-01-01 to the date of `t`, on the proleptic Gregorian calendar.
long daysOf(const LocalTime& t) {
  const long y = t.year - (t.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yearOfEra = y - era * 400;
  const long dayOfYear = (153 * (t.month + (t.month > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

double dayTime(const LocalTime& t) {
  return static_cast<double>(daysOf(t)) + (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

// With a point whatever the locale, as SVG reads it.
std::string coordinate(double value) {
  return decimalText(value, 1);
}

// The shortest text that reads back as `value`, for the points' data.
std::string exactText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

constexpr const char* style =
    R"(body{font-family:sans-serif;font-size:11pt;margin:1.5em;color:#000;background:#fff}
h1{font-size:15pt}h2{font-size:12pt;border-bottom:1px solid #000;margin-top:1.5em}
table.list{border-collapse:collapse}table.list th,table.list td{padding:.2em .8em;text-align:left;
border-bottom:1px solid #ccc;vertical-align:top;white-space:nowrap}table.list th{background:#eee;white-space:normal}
table.list td.wrap{white-space:normal}
th[data-sort]{cursor:pointer}td.n{text-align:right}.pass{color:#060}.bad{color:#a00}
section.band{display:inline-block;margin:0 1.5em 1em 0;vertical-align:top}
h3{font-size:10.5pt;margin:.2em 0}svg text{font-size:9px}svg .frame{fill:none;stroke:#888}
svg .tolerance{fill:#cde8cd}svg .target{stroke:#393;stroke-dasharray:3 2}
svg .found{fill:#fff;stroke:#c60;stroke-width:1.5}svg .left{fill:#00c}
svg .found-line{fill:none;stroke:#c60;stroke-dasharray:2 2}svg .left-line{fill:none;stroke:#00c}
p.note{color:#444;font-size:10pt})";

// Sorts the index by the column whose heading is clicked; the page reads the same without it.
constexpr const char* sortScript =
    R"(document.querySelectorAll('th[data-sort]').forEach(function(th){
th.addEventListener('click',function(){var body=th.closest('table').tBodies[0];
var rows=Array.from(body.rows),at=th.cellIndex,number=th.dataset.sort==='number';
var key=function(r){var c=r.cells[at];return c.dataset.key!==undefined?c.dataset.key:c.textContent;};
rows.sort(function(a,b){return number?key(a)-key(b):key(a).localeCompare(key(b));});
if(th.dataset.order==='up'){rows.reverse();th.dataset.order='down';}else{th.dataset.order='up';}
rows.forEach(function(r){body.appendChild(r);});});});)";

std::string pageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         htmlEscaped(title) + "</title>\n<style>" + style + "</style>\n</head>\n<body>\n";
}

std::string verdictCell(const std::string& verdicts) {
  if (verdicts.empty()) return "<td>by hand, no report</td>";
  // "19 PASS, 1 SET": good when every band passed; the squelch level stored has no target and
  // is SET.
  bool allPass = verdicts.find(" PASS") != std::string::npos;
  for (std::size_t at = 0; at < verdicts.size() && allPass;) {
    const std::size_t end = std::min(verdicts.find(", ", at), verdicts.size());
    const std::string_view count = std::string_view(verdicts).substr(at, end - at);
    allPass = count.ends_with(" PASS") || count.ends_with(" SET");
    at = end + 2;
  }
  return std::string("<td class=\"") + (allPass ? "pass" : "bad") + "\">" + htmlEscaped(verdicts) +
         "</td>";
}

std::string indexRow(const RadioRow& radio, long newestDay) {
  const long days = newestDay - daysOf(radio.last);
  return "<tr class=\"radio\"><td><a href=\"" + htmlEscaped(linkTo(radio.page)) + "\">" +
         htmlEscaped(shown(radio.label)) + "</a></td><td>" + htmlEscaped(minuteText(radio.last)) +
         "</td><td>" + orDash(radio.bench) + "</td><td>" + orDash(radio.operatorName) + "</td>" +
         verdictCell(radio.verdicts) + "<td class=\"n\">" + std::to_string(days) +
         "</td><td class=\"n\">" + std::to_string(radio.services) + "</td></tr>\n";
}

std::string indexPage(const std::vector<const RadioRow*>& radios) {
  std::string html = pageStart("RV2150QZ radios of the shop");
  html += "<h1>RV2150QZ radios of the shop</h1>\n";
  if (radios.empty()) return html + "<p>No service in these files yet.</p>\n</body>\n</html>\n";
  const auto when = [](const LocalTime& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  LocalTime newest = radios.front()->last;
  for (const RadioRow* radio : radios) {
    if (when(radio->last) > when(newest)) newest = radio->last;
  }
  const long newestDay = daysOf(newest);
  html +=
      "<table class=\"list\" id=\"radios\">\n<thead><tr><th data-sort=\"text\">Radio</th>"
      "<th data-sort=\"text\">Last service</th><th data-sort=\"text\">Bench</th>"
      "<th data-sort=\"text\">Operator</th><th data-sort=\"text\">Last verdicts</th>"
      "<th data-sort=\"number\">Days since</th><th data-sort=\"number\">Services</th></tr></thead>"
      "\n<tbody>\n";
  html.reserve(html.size() + radios.size() * 400);
  for (const RadioRow* radio : radios) html += indexRow(*radio, newestDay);
  html +=
      "</tbody>\n</table>\n<p class=\"note\">Days since: counted to the newest service in "
      "these files, " +
      htmlEscaped(dateTimeText(newest).substr(0, 10)) +
      ". A click on a heading sorts the table.</p>\n<script>" + sortScript +
      "</script>\n</body>\n</html>\n";
  return html;
}

std::string reportCell(const HistoryRun& run, std::string_view reportLink) {
  if (!run.reportPage.empty()) {
    return "<td><a href=\"" + htmlEscaped(linkTo(std::string(reportLink) + run.reportPage)) +
           "\">" + htmlEscaped(run.reportPage) + "</a></td>";
  }
  std::string names;
  for (const std::string* name : {&run.reportFile, &run.recordFile, &run.archiveFile}) {
    if (name->empty()) continue;
    if (!names.empty()) names += ", ";
    names += *name;
  }
  return "<td>" + htmlEscaped(names) + "</td>";
}

std::string instrumentsOf(const HistoryRun& run) {
  std::string text;
  if (!run.report) return text;
  for (const ReportInstrument& instrument : run.report->instruments) {
    if (!text.empty()) text += "; ";
    text += instrument.identity.empty() ? instrument.address : instrument.identity;
  }
  return text;
}

std::string servicesTable(const Radio& radio, std::string_view reportLink) {
  std::string html =
      "<table class=\"list\" id=\"services\">\n<thead><tr><th>Date</th><th>Kind</th><th>Bench</th>"
      "<th>Operator</th><th>Verdicts</th><th>Values changed</th><th>Instruments</th>"
      "<th>Report</th></tr></thead>\n<tbody>\n";
  for (const HistoryRun* run : radio.runs) {
    html += "<tr class=\"service\"><td>" + htmlEscaped(dateTimeText(run->started)) + "</td><td>" +
            htmlEscaped(kindText(*run)) + "</td><td>" + orDash(run->bench) + "</td><td>" +
            orDash(run->operatorName) + "</td>" + verdictCell(run->verdicts) + "<td class=\"n\">" +
            (run->valuesChanged ? std::to_string(*run->valuesChanged) : "?") +
            "</td><td class=\"wrap\">" + orDash(instrumentsOf(*run)) + "</td>" +
            reportCell(*run, reportLink) + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// One service's row of a band, for its plot.
struct BandPoint {
  const HistoryRun* run;
  const ReportRow* row;
};

struct PlotArea {
  double left = 48, right = 410, top = 10, bottom = 142;  // pixels
  double width = 420, height = 170;
};

// Maps [low, high] onto [from, to]; the middle when the range is empty.
double scaled(double v, double low, double high, double from, double to) {
  return high == low ? (from + to) / 2 : from + (v - low) * (to - from) / (high - low);
}

struct PlotRange {
  double firstDay, lastDay, low, high;
};

// The range of the readings and targets of `points`, from finite values only; none when there
// is no such value (a band stored without a reading, as the squelch is).
std::optional<PlotRange> rangeOf(const std::vector<BandPoint>& points) {
  PlotRange range{dayTime(points.front().run->started), dayTime(points.back().run->started), 0, 0};
  bool any = false;
  const auto cover = [&range, &any](double v) {
    if (!std::isfinite(v)) return;
    range.low = any ? std::min(range.low, v) : v;
    range.high = any ? std::max(range.high, v) : v;
    any = true;
  };
  for (const BandPoint& p : points) {
    if (p.row->asFound) cover(p.row->asFound->mean);
    if (p.row->asLeft) cover(p.row->asLeft->mean);
    if (p.row->target) {
      cover(p.row->target->value - p.row->target->tolerance);
      cover(p.row->target->value + p.row->target->tolerance);
    }
  }
  if (!any) return std::nullopt;
  const double pad = std::max((range.high - range.low) * 0.1, 1e-3);
  range.low -= pad;
  range.high += pad;
  return range;
}

std::string pointsOf(const std::vector<BandPoint>& points, const PlotRange& range,
                     const PlotArea& area, bool found) {
  std::string circles;
  std::string line;
  for (const BandPoint& p : points) {
    const std::optional<ReadingSummary>& reading = found ? p.row->asFound : p.row->asLeft;
    if (!reading || !std::isfinite(reading->mean)) continue;
    const double x = scaled(dayTime(p.run->started), range.firstDay, range.lastDay, area.left + 8,
                            area.right - 8);
    const double y = scaled(reading->mean, range.low, range.high, area.bottom, area.top);
    line += (line.empty() ? "" : " ") + coordinate(x) + "," + coordinate(y);
    const std::string when = minuteText(p.run->started);
    circles +=
        std::string("<circle class=\"") + (found ? "found" : "left") + "\" cx=\"" + coordinate(x) +
        "\" cy=\"" + coordinate(y) + "\" r=\"3.5\" data-date=\"" + when + "\" data-value=\"" +
        exactText(reading->mean) + "\"><title>" + (found ? "as found " : "as left ") +
        htmlEscaped(figureText(reading->mean, p.row->unit) + " " + p.row->unit + ", " + when) +
        "</title></circle>\n";
  }
  const std::string lineClass = found ? "found-line" : "left-line";
  return (line.empty() ? "" : "<polyline class=\"" + lineClass + "\" points=\"" + line + "\"/>\n") +
         circles;
}

// The target +- tolerance of each service, shaded from halfway to its neighbours on each side.
std::string toleranceOf(const std::vector<BandPoint>& points, const PlotRange& range,
                        const PlotArea& area) {
  std::string svg;
  const auto xOf = [&](std::size_t at) {
    return scaled(dayTime(points[at].run->started), range.firstDay, range.lastDay, area.left + 8,
                  area.right - 8);
  };
  for (std::size_t at = 0; at < points.size(); ++at) {
    const std::optional<Target>& target = points[at].row->target;
    if (!target || !std::isfinite(target->value - target->tolerance) ||
        !std::isfinite(target->value + target->tolerance))
      continue;
    const double from = at == 0 ? area.left : (xOf(at - 1) + xOf(at)) / 2;
    const double to = at + 1 == points.size() ? area.right : (xOf(at) + xOf(at + 1)) / 2;
    const double top =
        scaled(target->value + target->tolerance, range.low, range.high, area.bottom, area.top);
    const double bottom =
        scaled(target->value - target->tolerance, range.low, range.high, area.bottom, area.top);
    const double middle = scaled(target->value, range.low, range.high, area.bottom, area.top);
    svg += "<rect class=\"tolerance\" x=\"" + coordinate(from) + "\" y=\"" + coordinate(top) +
           "\" width=\"" + coordinate(to - from) + "\" height=\"" + coordinate(bottom - top) +
           "\"/>\n<line class=\"target\" x1=\"" + coordinate(from) + "\" x2=\"" + coordinate(to) +
           "\" y1=\"" + coordinate(middle) + "\" y2=\"" + coordinate(middle) + "\"/>\n";
  }
  return svg;
}

std::string textAt(double x, double y, const std::string& text, const char* anchor) {
  return "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" text-anchor=\"" + anchor +
         "\">" + htmlEscaped(text) + "</text>\n";
}

std::string bandPlot(const std::string& title, const std::vector<BandPoint>& points) {
  const PlotArea area;
  const std::optional<PlotRange> found = rangeOf(points);
  if (!found) return {};
  const PlotRange& range = *found;
  const std::string& unit = points.back().row->unit;
  std::string svg =
      "<section class=\"band\">\n<h3>" + htmlEscaped(title) + " (" + htmlEscaped(unit) +
      ")</h3>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(area.width) +
      "\" height=\"" + coordinate(area.height) + "\" role=\"img\" aria-label=\"" +
      htmlEscaped(title) + " as found and as left\">\n";
  svg += "<rect class=\"frame\" x=\"" + coordinate(area.left) + "\" y=\"" + coordinate(area.top) +
         "\" width=\"" + coordinate(area.right - area.left) + "\" height=\"" +
         coordinate(area.bottom - area.top) + "\"/>\n";
  svg += toleranceOf(points, range, area);
  svg += pointsOf(points, range, area, true) + pointsOf(points, range, area, false);
  svg += textAt(area.left - 3, area.top + 6, figureText(range.high, unit), "end");
  svg += textAt(area.left - 3, area.bottom, figureText(range.low, unit), "end");
  // The dates at the ends, with the times when the services share a day.
  std::string first = minuteText(points.front().run->started);
  std::string last = minuteText(points.back().run->started);
  if (first.substr(0, 10) != last.substr(0, 10)) {
    first.resize(10);
    last.resize(10);
  }
  svg += textAt(area.left, area.bottom + 14, first, "start");
  if (points.size() > 1) svg += textAt(area.right, area.bottom + 14, last, "end");
  return svg + "</svg>\n</section>\n";
}

// One plot per band, the services oldest first, in the order of the items.
std::string bandPlots(const Radio& radio) {
  std::vector<std::pair<int, std::string>> keys;
  std::map<std::pair<int, std::string>, std::vector<BandPoint>> bands;
  std::map<std::pair<int, std::string>, std::string> titles;
  for (auto run = radio.runs.rbegin(); run != radio.runs.rend(); ++run) {
    if (!(*run)->report) continue;
    for (const ReportRow& row : (*run)->report->rows) {
      const std::pair<int, std::string> key{row.item, row.band};
      if (bands.find(key) == bands.end()) keys.push_back(key);
      bands[key].push_back({*run, &row});
      titles[key] = row.name + " " + row.band;
    }
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string html;
  std::string unplotted;
  for (const auto& key : keys) {
    const std::string plot = bandPlot(titles.at(key), bands.at(key));
    if (plot.empty()) unplotted += (unplotted.empty() ? "" : ", ") + titles.at(key);
    html += plot;
  }
  if (!unplotted.empty())
    html += "<p class=\"note\">No reading to plot: " + htmlEscaped(unplotted) + ".</p>\n";
  return html.empty() ? "<p>No service of this radio has a report.</p>\n" : html;
}

std::string radioPage(const Radio& radio, std::string_view reportLink) {
  std::string html = pageStart("RV2150QZ " + shown(radio.label));
  html += "<p><a href=\"index.html\">All radios</a></p>\n<h1>RV2150QZ " +
          htmlEscaped(shown(radio.label)) + "</h1>\n<h2>Services, newest first</h2>\n" +
          servicesTable(radio, reportLink) + "<h2>Bands</h2>\n" +
          "<p class=\"note\">Hollow: the reading as found; filled: as left; shaded: the target "
          "&plusmn; tolerance of each service.</p>\n" +
          bandPlots(radio) + "</body>\n</html>\n";
  return html;
}

std::string folded(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The group of a run: the file-safe form of its label, or the run alone when it has none.
std::string groupOf(const HistoryRun& run) {
  return run.label.empty() ? "run " + stemOfRun(run) : "label " + safeLabel(run.label);
}

RadioRow rowOf(const Radio& radio, const std::string& page) {
  const HistoryRun& last = *radio.runs.front();
  return {radio.label,   radio.key,        page, -1, last.started, last.bench, last.operatorName,
          last.verdicts, radio.runs.size()};
}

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

std::vector<std::string> radioPageNames(const std::vector<std::string>& labels) {
  std::vector<std::string> names;
  std::set<std::string> taken{"index"};
  for (const std::string& label : labels) {
    const std::string base = safeLabel(label.empty() ? "(no label)" : label);
    std::string name = base;
    for (int suffix = 2; taken.count(folded(name)) > 0; ++suffix)
      name = base + "_" + std::to_string(suffix);
    taken.insert(folded(name));
    names.push_back(name + ".html");
  }
  return names;
}

std::vector<SitePage> shopSite(const RunHistory& history, std::string_view reportLink) {
  std::map<std::string, std::vector<const HistoryRun*>> groups;
  for (const HistoryRun& run : history.runs) groups[groupOf(run)].push_back(&run);
  std::vector<Radio> radios;
  for (const auto& [key, runs] : groups) {
    for (Radio& radio : radiosOf(runs)) radios.push_back(std::move(radio));
  }
  std::stable_sort(radios.begin(), radios.end(),
                   [](const Radio& a, const Radio& b) { return a.label < b.label; });
  std::vector<std::string> keys;
  for (const Radio& radio : radios) keys.push_back(radio.key);
  const std::vector<std::string> names = radioPageNames(keys);
  std::vector<RadioRow> rows;
  for (std::size_t at = 0; at < radios.size(); ++at) rows.push_back(rowOf(radios[at], names[at]));
  std::vector<const RadioRow*> order;
  for (const RadioRow& row : rows) order.push_back(&row);
  std::vector<SitePage> pages{{"index.html", indexPage(order)}};
  for (std::size_t at = 0; at < radios.size(); ++at)
    pages.push_back({names[at], radioPage(radios[at], reportLink)});
  return pages;
}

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

std::string linkTo(std::string_view path) {
  std::string link;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (letter || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      link += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      link += escape;
    }
  }
  return link;
}

}  // namespace rv
