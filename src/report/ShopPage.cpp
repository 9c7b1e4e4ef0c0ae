/*
 * Builds the shop's HTML pages as strings in memory, an index of radios and a page for each radio,
 * and hands them back as name and content pairs. Control starts in shopSite, which groups the
 * history's runs, turns the groups into radios, gives each a page name and then renders the index
 * and the radio pages. Page names are settled before any rendering because the index rows link to
 * them. Labels, names and other run text pass through htmlEscaped on their way into the markup,
 * and link targets pass through linkTo first.
 */
#include "report/ShopPage.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "core/StateFolder.h"
#include "defaults/ArchiveFile.h"
#include "report/AlignmentReport.h"
#include "report/BandPlot.h"
#include "report/ReportHtml.h"

namespace rv {

namespace {

// Gives plain text, still to be escaped by the caller.
std::string shown(const std::string& label) {
  return label.empty() ? "(no label)" : label;
}

// Gives finished markup: escaping the result again would show the dash's entity as literal text.
std::string orDash(const std::string& text) {
  return text.empty() ? "&mdash;" : htmlEscaped(text);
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

// Takes the title as plain text and escapes it here. The body is left open, so each caller has to
// append the closing body and html tags, also on an early return.
std::string pageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         htmlEscaped(title) + "</title>\n<style>" + style + "</style>\n</head>\n<body>\n";
}

std::string verdictCell(const std::string& verdicts) {
  if (verdicts.empty()) return "<td>by hand, no report</td>";
  // "19 PASS, 1 SET": good when every band passed; the squelch level stored has no target and
  // is SET.
  bool allPass = verdicts.find(" PASS") != std::string::npos;
  // Walks the counts between the ", " separators and stops at the first that is neither PASS nor
  // SET. For "19 PASS, 1 SET" the first part ends at 7, the second starts at 9 and runs to the end
  // at 14, and the next start, 16, ends the loop. "18 PASS, 2 FAIL" turns bad at its second part,
  // and "1 SET" alone is bad because no PASS was found before the loop.
  for (std::size_t at = 0; at < verdicts.size() && allPass;) {
    const std::size_t end = std::min(verdicts.find(", ", at), verdicts.size());
    const std::string_view count = std::string_view(verdicts).substr(at, end - at);
    allPass = count.ends_with(" PASS") || count.ends_with(" SET");
    at = end + 2;
  }
  return std::string("<td class=\"") + (allPass ? "pass" : "bad") + "\">" + htmlEscaped(verdicts) +
         "</td>";
}

// The cells must stay in the order of indexPage's headings, since the sort script picks a row's
// cell by the clicked heading's position. The days count back from newestDay, so a radio served on
// that day shows 0.
std::string indexRow(const RadioRow& radio, long newestDay) {
  const long days = newestDay - daysOf(radio.last);
  return "<tr class=\"radio\"><td><a href=\"" + htmlEscaped(linkTo(radio.page)) + "\">" +
         htmlEscaped(shown(radio.label)) + "</a></td><td>" + htmlEscaped(minuteText(radio.last)) +
         "</td><td>" + orDash(radio.bench) + "</td><td>" + orDash(radio.operatorName) + "</td>" +
         verdictCell(radio.verdicts) + "<td class=\"n\">" + std::to_string(days) +
         "</td><td class=\"n\">" + std::to_string(radio.services) + "</td></tr>\n";
}

// Links the HTML page when there is one, otherwise lists the run's other files as plain text.
// reportLink is put in front of the name with no separator added, so a folder has to come with its
// closing slash.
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

// Empty when the run carries no report, which is also so when the history was read without keeping
// reports; the table then shows a dash.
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
  // Rows follow the order of radio.runs, and radioPage's heading promises newest first, so the
  // runs must already be in that order. An unknown number of changed values prints "?", to keep it
  // apart from a known 0.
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

// Folds only the letters A to Z; other bytes, such as those of accented UTF-8 letters, stay as
// they are.
std::string folded(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string indexPage(const std::vector<const RadioRow*>& radios) {
  std::string html = pageStart("RV2150QZ radios of the shop");
  html += "<h1>RV2150QZ radios of the shop</h1>\n";
  // Returning here also keeps the front() below from being called on an empty vector.
  if (radios.empty()) return html + "<p>No service in these files yet.</p>\n</body>\n</html>\n";
  const auto when = [](const LocalTime& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  // The newest service is searched for, as the radios need not come in order of time. Days are
  // counted to it rather than to the current date, so the same history gives the same page on any
  // day.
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

// Gives one name per label in the same order, which shopSite relies on to match names and radios
// by position. Names are compared with case folded, because two that differ only in case would be
// one file on some file systems. "index" is taken from the start, so no radio's page can replace
// the index.
std::vector<std::string> radioPageNames(const std::vector<std::string>& labels) {
  std::vector<std::string> names;
  std::set<std::string> taken{"index"};
  for (const std::string& label : labels) {
    const std::string base = safeLabel(label.empty() ? "(no label)" : label);
    std::string name = base;
    // The suffix is added to the base each time, so a third clash gives "_3" and not "_2_3".
    for (int suffix = 2; taken.count(folded(name)) > 0; ++suffix)
      name = base + "_" + std::to_string(suffix);
    taken.insert(folded(name));
    names.push_back(name + ".html");
  }
  return names;
}

// The groups point into history.runs, so the history must stay unchanged while the pages are
// built.
std::vector<SitePage> shopSite(const RunHistory& history, std::string_view reportLink) {
  std::map<std::string, std::vector<const HistoryRun*>> groups;
  for (const HistoryRun& run : history.runs) groups[groupOf(run)].push_back(&run);
  std::vector<Radio> radios;
  for (const auto& [key, runs] : groups) {
    for (Radio& radio : radiosOf(runs)) radios.push_back(std::move(radio));
  }
  // Stable, so radios with equal labels keep the order of their groups and the numbered page names
  // come out the same for the same history. It has to precede the naming, since names and rows go
  // by position from here on.
  std::stable_sort(radios.begin(), radios.end(),
                   [](const Radio& a, const Radio& b) { return a.label < b.label; });
  std::vector<std::string> keys;
  for (const Radio& radio : radios) keys.push_back(radio.key);
  const std::vector<std::string> names = radioPageNames(keys);
  std::vector<RadioRow> rows;
  for (std::size_t at = 0; at < radios.size(); ++at) rows.push_back(rowOf(radios[at], names[at]));
  // Pointers are taken only once rows is complete; a push_back that reallocates would leave
  // earlier ones dangling.
  std::vector<const RadioRow*> order;
  for (const RadioRow& row : rows) order.push_back(&row);
  std::vector<SitePage> pages{{"index.html", indexPage(order)}};
  for (std::size_t at = 0; at < radios.size(); ++at)
    pages.push_back({names[at], radioPage(radios[at], reportLink)});
  return pages;
}

// Percent-encodes byte by byte and keeps "/" so that a path stays a path: "a b#1.html" becomes
// "a%20b%231.html". Without this a "#" or "?" in a file name would end the path of the link.
std::string linkTo(std::string_view path) {
  std::string link;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (letter || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      link += c;
    } else {
      // Room for the percent sign, two hex digits and the closing null. The cast to unsigned char
      // keeps bytes from 0x80 up within two digits where char is signed.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      link += escape;
    }
  }
  return link;
}

}  // namespace rv
