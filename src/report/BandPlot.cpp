/*
 * Draws a radio's service history as SVG inside HTML, one plot for each band with something to
 * measure by. bandPlots groups the report rows by item and band, oldest service first. For each
 * group bandPlot finds one range of days and values, and toleranceOf and pointsOf both map onto
 * pixels with it, so the shading and the points line up. The points are pointers into the Radio,
 * which must stay unchanged until the text is built. A band without a finite value gives an empty
 * text, which bandPlots turns into a note.
 */
#include "report/BandPlot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/NumberText.h"
#include "report/AlignmentReport.h"
#include "report/ReportHtml.h"
#include "report/ReportText.h"

namespace rv {

namespace {

// Whole days plus the fraction of the day gone, so services on one day still lie apart: 18:00:00
// adds 64800 / 86400 = 0.75.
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

// One service's row of a band, for its plot.
struct BandPoint {
  // Both pointers refer into the Radio given to bandPlots and own nothing.
  const HistoryRun* run;
  const ReportRow* row;
};

struct PlotArea {
  double left = 48, right = 410, top = 10, bottom = 142;  // pixels
  double width = 420, height = 170;
};

// Maps [low, high] onto [from, to]; the middle when the range is empty.
double scaled(double v, double low, double high, double from, double to) {
  // `from` may be the larger end: for heights the callers pass bottom as `from` and top as `to`,
  // as y grows downwards in SVG. A single service has an empty day range and lands in the middle,
  // at (56 + 402) / 2 = 229.
  return high == low ? (from + to) / 2 : from + (v - low) * (to - from) / (high - low);
}

struct PlotRange {
  double firstDay, lastDay, low, high;
};

// The range of the readings and targets of `points`, from finite values only; none when there
// is no such value (a band stored without a reading, as the squelch is).
std::optional<PlotRange> rangeOf(const std::vector<BandPoint>& points) {
  // `points` must not be empty and must run from oldest to newest, as the ends are taken for the
  // first and last day.
  PlotRange range{dayTime(points.front().run->started), dayTime(points.back().run->started), 0, 0};
  bool any = false;
  const auto cover = [&range, &any](double v) {
    if (!std::isfinite(v)) return;
    // The first finite value sets both ends; starting from the zeros above would stretch each
    // range down or up to 0.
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
  // A tenth of the span is added on each side, so 4.0 to 5.0 becomes 3.9 to 5.1. The minimum of
  // 0.001 keeps a lone value from giving a range of no height: 5 becomes 4.999 to 5.001.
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
    // A service without a usable reading gets no circle, and the line runs straight from the one
    // before it to the one after.
    if (!reading || !std::isfinite(reading->mean)) continue;
    // The 8 pixels at each side keep the outermost circles off the frame.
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
  // SVG paints in document order, so the line comes first and the circles, with their hover
  // titles, lie on top of it.
  return (line.empty() ? "" : "<polyline class=\"" + lineClass + "\" points=\"" + line + "\"/>\n") +
         circles;
}

// The target +- tolerance of each service, shaded from halfway to its neighbours on each side.
std::string toleranceOf(const std::vector<BandPoint>& points, const PlotRange& range,
                        const PlotArea& area) {
  std::string svg;
  // This must be the same mapping as in pointsOf, or the shading would slip sideways from its
  // circles.
  const auto xOf = [&](std::size_t at) {
    return scaled(dayTime(points[at].run->started), range.firstDay, range.lastDay, area.left + 8,
                  area.right - 8);
  };
  for (std::size_t at = 0; at < points.size(); ++at) {
    const std::optional<Target>& target = points[at].row->target;
    // The limits are tested rather than the two parts, since either part being infinite or NaN
    // makes a limit so.
    if (!target || !std::isfinite(target->value - target->tolerance) ||
        !std::isfinite(target->value + target->tolerance))
      continue;
    // The outer services reach to the frame instead of a neighbour. With services at x 56, 229 and
    // 402 the strips are 48 to 142.5, 142.5 to 315.5 and 315.5 to 410.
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
  // The newest service's unit labels the whole plot.
  const std::string& unit = points.back().row->unit;
  std::string svg =
      "<section class=\"band\">\n<h3>" + htmlEscaped(title) + " (" + htmlEscaped(unit) +
      ")</h3>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(area.width) +
      "\" height=\"" + coordinate(area.height) + "\" role=\"img\" aria-label=\"" +
      htmlEscaped(title) + " as found and as left\">\n";
  svg += "<rect class=\"frame\" x=\"" + coordinate(area.left) + "\" y=\"" + coordinate(area.top) +
         "\" width=\"" + coordinate(area.right - area.left) + "\" height=\"" +
         coordinate(area.bottom - area.top) + "\"/>\n";
  // The tolerance goes in before the readings so that it lies beneath them.
  svg += toleranceOf(points, range, area);
  svg += pointsOf(points, range, area, true) + pointsOf(points, range, area, false);
  svg += textAt(area.left - 3, area.top + 6, figureText(range.high, unit), "end");
  svg += textAt(area.left - 3, area.bottom, figureText(range.low, unit), "end");
  // The dates at the ends, with the times when the services share a day.
  std::string first = minuteText(points.front().run->started);
  std::string last = minuteText(points.back().run->started);
  // The first ten characters are the date; when they differ the times are dropped to keep the
  // labels short.
  if (first.substr(0, 10) != last.substr(0, 10)) {
    first.resize(10);
    last.resize(10);
  }
  svg += textAt(area.left, area.bottom + 14, first, "start");
  // With one service both labels would say the same, so the right one is left out.
  if (points.size() > 1) svg += textAt(area.right, area.bottom + 14, last, "end");
  return svg + "</svg>\n</section>\n";
}

}  // namespace

std::string bandPlots(const Radio& radio) {
  std::vector<std::pair<int, std::string>> keys;
  std::map<std::pair<int, std::string>, std::vector<BandPoint>> bands;
  std::map<std::pair<int, std::string>, std::string> titles;
  // The runs are walked backwards to give the oldest-first order that rangeOf and the lines rely
  // on.
  for (auto run = radio.runs.rbegin(); run != radio.runs.rend(); ++run) {
    if (!(*run)->report) continue;
    for (const ReportRow& row : (*run)->report->rows) {
      const std::pair<int, std::string> key{row.item, row.band};
      // The keys are also kept in a vector because the map would order the bands of an item by
      // their text, not by their appearance in the reports.
      if (bands.find(key) == bands.end()) keys.push_back(key);
      bands[key].push_back({*run, &row});
      // Overwritten at each service, so the title ends up with the newest one's name for the item.
      titles[key] = row.name + " " + row.band;
    }
  }
  // Stable, so that bands of one item keep the order in which they were first met.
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

}  // namespace rv
