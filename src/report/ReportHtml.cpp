/*
 * Builds one HTML page from a report by joining strings, with the style sheet and the plots
 * written into the page itself. reportHtml sets the order: head and style, opening, header table,
 * summary, instruments, one section per band and the sign-off. The helpers return finished markup,
 * so text from the report is escaped where it enters a helper and must not be escaped again by the
 * caller. The two escapers serve different places: htmlEscaped for the markup, cssString for the
 * report's name inside the style sheet. The plots map values and readings to pixels through two
 * Scale objects.
 */
#include "report/ReportHtml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "report/ReportText.h"

namespace rv {

namespace {

// The plot's size in SVG units. The frame inside it runs from margin to plotWidth - 8 across (36
// to 352) and from 8 to plotHeight - 20 down (8 to 130); the scales, the frame and the labels in
// plotOf all repeat these offsets and must change together.
constexpr double plotWidth = 360;
constexpr double plotHeight = 150;
constexpr double margin = 36;  // room for the axis labels

// Coordinates are written with one decimal, which is a tenth of a pixel at the plot's own size.
std::string number(double value) {
  return decimalText(value, 1);
}

// The plot's scales: values across, readings up.
struct Scale {
  // low is drawn at pixel from and high at pixel to. from may be the larger of the two, which
  // turns the axis round.
  double low;
  double high;
  double from;  // pixels
  double to;
  // Linear from low to high. When both are the same the division would be by zero, so everything
  // lands in the middle. With low 9, high 13, from 36 and to 352, the value 10 is drawn at 36 + 1
  // * 316 / 4 = 115.
  double at(double v) const {
    return high == low ? (from + to) / 2 : from + (v - low) * (to - from) / (high - low);
  }
};

// The plot of a band's readings against its target; none for a row without a target, whose
// readings nothing would place. Only finite readings are drawn or set the axes.
std::string plotOf(const ReportRow& row) {
  if (!row.target) return "<p class=\"none\">no target: no plot</p>\n";
  // The start and final values take part even when neither was measured, so that the stored line
  // always lies within the axis.
  double lowValue = std::min(row.startValue, row.finalValue);
  double highValue = std::max(row.startValue, row.finalValue);
  // The limits start the wrong way round, so that the first finite reading replaces both.
  double lowReading = 1e300;
  double highReading = -1e300;
  for (const MeasuredValue& m : row.tried) {
    lowValue = std::min<double>(lowValue, m.value);
    highValue = std::max<double>(highValue, m.value);
    for (double r : m.readings) {
      if (!std::isfinite(r)) continue;
      lowReading = std::min(lowReading, r);
      highReading = std::max(highReading, r);
    }
  }
  // The whole tolerance band is brought into the axis, even when every reading lies to one side of
  // it or there is no reading.
  lowReading = std::min(lowReading, row.target->value - row.target->tolerance);
  highReading = std::max(highReading, row.target->value + row.target->tolerance);
  // Still the wrong way round means that nothing has set the limits. With an ordinary target the
  // tolerance has set them, so a band without readings gets a plot that shows just its target and
  // stored value.
  if (!(lowReading <= highReading)) return "<p class=\"none\">no reading</p>\n";
  // A tenth of the range is left free above and below. The minimum of 0.001 keeps the axis from
  // having no height when the tolerance is zero and all readings equal the target.
  const double pad = std::max((highReading - lowReading) * 0.1, 1e-3);
  // A value beside the outermost one on each side, inside the value's range 0 to its maximum.
  const double highest = row.maximum > highValue ? highValue + 1 : highValue;
  // For values tried from 10 to 12 with a maximum of 255 the axis runs from 9 to 13. At the lower
  // end it stops at 0.
  const Scale x{std::max(lowValue - 1, 0.0), highest, margin, plotWidth - 8};
  // SVG counts y downwards, so the low reading goes to the bottom pixel (130) and the high one to
  // the top (8). With limits of 24 and 26 the pad is 0.2 and the axis runs from 23.8 to 26.2.
  const Scale y{lowReading - pad, highReading + pad, plotHeight - 20, 8};
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(plotWidth) +
                    "\" height=\"" + number(plotHeight) + "\" viewBox=\"0 0 " + number(plotWidth) +
                    " " + number(plotHeight) + "\" role=\"img\" aria-label=\"readings of " +
                    htmlEscaped(row.name + " " + row.band) + "\">\n";
  // SVG paints in the order written: frame, tolerance, target line and stored line come first, so
  // that the reading dots stay visible on top of them.
  svg += "<rect class=\"frame\" x=\"" + number(margin) + "\" y=\"8\" width=\"" +
         number(plotWidth - 8 - margin) + "\" height=\"" + number(plotHeight - 28) + "\"/>\n";
  {
    // The upper limit has the smaller y, so bottom - top is the height, which SVG does not allow
    // to be negative.
    const double top = y.at(row.target->value + row.target->tolerance);
    const double bottom = y.at(row.target->value - row.target->tolerance);
    svg += "<rect class=\"tolerance\" x=\"" + number(margin) + "\" y=\"" + number(top) +
           "\" width=\"" + number(plotWidth - 8 - margin) + "\" height=\"" + number(bottom - top) +
           "\"/>\n";
    svg += "<line class=\"target\" x1=\"" + number(margin) + "\" x2=\"" + number(plotWidth - 8) +
           "\" y1=\"" + number(y.at(row.target->value)) + "\" y2=\"" +
           number(y.at(row.target->value)) + "\"/>\n";
  }
  svg += "<line class=\"stored\" x1=\"" + number(x.at(row.finalValue)) + "\" x2=\"" +
         number(x.at(row.finalValue)) + "\" y1=\"8\" y2=\"" + number(plotHeight - 20) + "\"/>\n";
  for (const MeasuredValue& m : row.tried) {
    for (double r : m.readings) {
      // The same test as in the first loop: a reading that did not set the axes has no place on
      // them, and a NaN or an infinity is no valid coordinate.
      if (!std::isfinite(r)) continue;
      svg += "<circle class=\"reading\" cx=\"" + number(x.at(m.value)) + "\" cy=\"" +
             number(y.at(r)) + "\" r=\"2.5\"/>\n";
    }
  }
  // Appends to svg and escapes its text itself, so that callers pass plain text. The anchor says
  // which end of the text sits at px: "end" makes it grow to the left, as the labels beside the y
  // axis need.
  const auto label = [&](double px, double py, const std::string& text, const char* anchor) {
    svg += "<text x=\"" + number(px) + "\" y=\"" + number(py) + "\" text-anchor=\"" + anchor +
           "\">" + htmlEscaped(text) + "</text>\n";
  };
  // The ends of the value axis are whole numbers held as double, so the cast loses nothing.
  label(margin, plotHeight - 6, std::to_string(static_cast<int>(x.low)), "start");
  label(plotWidth - 8, plotHeight - 6, std::to_string(static_cast<int>(x.high)), "end");
  label((margin + plotWidth) / 2, plotHeight - 6, "value", "middle");
  // These are the ends of the axis with the pad included, not the limits of the tolerance.
  label(margin - 3, 16, figureText(y.high, row.unit), "end");
  label(margin - 3, plotHeight - 22, figureText(y.low, row.unit), "end");
  svg += "</svg>\n";
  return svg;
}

// The result is markup, already escaped. The deviation is given in the same unit as the mean,
// which is named once at the end.
std::string summaryHtml(const std::optional<ReadingSummary>& s, const std::string& unit) {
  if (!s) return "no reading";
  return htmlEscaped(figureText(s->mean, unit) + " \u00b1 " + figureText(s->deviation, unit) + " " +
                     unit);
}

// The class sets the colour; the verdict's words are there as well, so the meaning survives a
// print without colour.
std::string verdictHtml(Verdict verdict) {
  return std::string("<span class=\"") + (isGood(verdict) ? "pass" : "bad") + "\">" +
         std::string(verdictText(verdict)) + "</span>";
}

std::string targetHtml(const ReportRow& row) {
  // A level row goes on to targetText even without a target of its own, because that function has
  // words for it; other rows without a target stop here.
  if (!row.target && !isLevelRow(row)) return "no target";
  return htmlEscaped(targetText(row, "\u00b1"));
}

// A summary cell: the mean with its unit, the squelch's level as it is, a dash for none.
std::string meanHtml(const std::string& text, const ReportRow& row) {
  // The comparison is with the plain dash the text form uses for a missing figure, so it must come
  // before the unit is added.
  if (text == "-") return "&ndash;";
  return htmlEscaped(isLevelRow(row) ? text : text + " " + row.unit);
}

// The table of every band's target, readings and verdict, with the count of each verdict.
std::string summaryTable(const AlignmentReport& report) {
  std::string html =
      "<h2>Summary</h2>\n<table class=\"summary\">\n<thead><tr><th>Item</th><th>Band</th>"
      "<th>Target</th><th>As found</th><th>As left</th><th>Verdict</th></tr></thead>\n<tbody>\n";
  for (const ReportRow& row : report.rows) {
    // The name, band and unit are free text and are escaped on the way in, while targetHtml,
    // meanHtml and verdictHtml already return markup.
    html += "<tr><td>" + std::to_string(row.item) + " " + htmlEscaped(row.name) + "</td><td>" +
            htmlEscaped(row.band) + "</td><td>" + targetHtml(row) + "</td><td>" +
            meanHtml(asFoundText(row), row) + "</td><td>" + meanHtml(asLeftText(row), row) +
            "</td><td>" + verdictHtml(row.verdict) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n<p class=\"counts\">" + verdictCountsText(report) + "</p>\n";
}

// Builds one band's section: heading with verdict, target, value change, then either the stored
// level or the two summaries, the note if there is one, and the plot. The paragraph opened with
// the heading is closed just before the plot.
std::string rowHtml(const ReportRow& row, ReportMode mode) {
  std::string html = "<section class=\"band\">\n<h3>" + htmlEscaped(row.name) + " &mdash; " +
                     htmlEscaped(row.band) + " " + verdictHtml(row.verdict) + "</h3>\n<p>";
  html += row.target ? "target " + targetHtml(row) : std::string("no target");
  // The count is the number of values tried, not of readings: three values with five readings each
  // give "3 measured". A level row leaves the count out.
  html += "; value " + std::to_string(row.startValue) + " &rarr; " +
          std::to_string(row.finalValue) + " (" + std::string(howMeasured(row, mode)) +
          (isLevelRow(row) ? "" : ", " + std::to_string(row.tried.size()) + " measured") +
          ")<br>\n";
  // A level row has a stored level in place of the two means, so neither summaries nor keyed time
  // are written for it.
  if (isLevelRow(row)) {
    html += htmlEscaped(asLeftText(row)) + " stored, the level the radio read with the " +
            targetHtml(row);
  } else {
    html += "as found " + summaryHtml(row.asFound, row.unit) + "; as left " +
            summaryHtml(row.asLeft, row.unit) + "; keyed " + number(row.keyedSeconds) + " s";
  }
  if (!row.note.empty()) html += "<br>\n" + htmlEscaped(row.note);
  html += "</p>\n" + plotOf(row) + "</section>\n";
  return html;
}

// On paper the page fits both A4 and US letter: no page size is forced, and everything fits the
// narrower width (A4, 186 mm inside the margins) and the shorter height (letter). The bands stand
// two abreast, their plots scaled to the column; a band's heading, line and plot stay on one
// page; the summary's heading row repeats on every page.
constexpr const char* style = R"(body{font-family:sans-serif;font-size:11pt;margin:1.5em;color:#000}
h1{font-size:15pt}h2{font-size:12pt;border-bottom:1px solid #000}h3{font-size:11pt;margin:.2em 0}
table.head td{padding:0 1.5em 0 0}section.band{break-inside:avoid;page-break-inside:avoid;margin:0 0 1em 0}
table.summary{border-collapse:collapse;font-size:10pt}
table.summary th,table.summary td{text-align:left;padding:.1em .8em .1em 0;border-bottom:1px solid #ccc}
p.verify{font-weight:bold}p.overall{font-size:14pt;font-weight:bold;margin:.2em 0}
p.warn{font-weight:bold;color:#a00}p.shop{margin:0 0 .5em 0}
section.signoff{break-inside:avoid;page-break-inside:avoid;margin-top:2em}
section.signoff td{padding:1.2em .8em 0 0;vertical-align:bottom}
section.signoff td.line{border-bottom:1px solid #000;width:22em}section.signoff td.short{width:10em}
.pass{color:#060}.bad{color:#a00}svg text{font-size:9px}
svg .frame{fill:none;stroke:#888}svg .tolerance{fill:#cde8cd}svg .target{stroke:#393;stroke-dasharray:3 2}
svg .stored{stroke:#00c;stroke-width:1.5}svg .reading{fill:#000}
@media print{body{margin:0;font-size:10pt}h2,h3{break-after:avoid;page-break-after:avoid}
table.summary{font-size:9pt}table.summary tr{break-inside:avoid}thead{display:table-header-group}
section.band{display:inline-block;width:48%;margin-right:1.5%;vertical-align:top}h3{font-size:10pt}section.band svg{width:100%;height:auto}})";

}  // namespace

// Works byte by byte in one pass, so the ampersands it writes are not escaped again. The bytes of
// a multi-byte UTF-8 character are all 0x80 or above and pass through unchanged. Both quote
// characters are covered, so the result also fits inside an attribute, as plotOf uses it. Calling
// it twice on the same text would show the references to the reader.
std::string htmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string cssString(std::string_view text) {
  std::string out = "\"";
  // The loop variable must be unsigned: std::isalnum is undefined for negative values, and the
  // test against 0x80 would fail for a signed char.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == ' ' || c == '-' || c == ':' || c == '.' || c == '_' || c >= 0x80) {
      out += static_cast<char>(c);
    } else {
      // A quote becomes \22 and a blank, "<" becomes \3C and a blank. The blank ends the escape
      // and is not shown; without it a following letter such as B would be read as another hex
      // digit. Only bytes below 0x80 get here, so five bytes with the closing zero are enough.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%X ", c);
      out += escaped;
    }
  }
  return out + "\"";
}

namespace {

// The report's name: the title of the page and the head of every printed page.
std::string reportName(const AlignmentReport& report) {
  const char* kind = report.mode == ReportMode::verify        ? "VERIFY report "
                     : report.mode == ReportMode::alignVerify ? "Alignment and VERIFY report "
                                                              : "Alignment report ";
  return kind + (report.radioLabel.empty() ? std::string("(no label)") : report.radioLabel) + " " +
         dateTimeText(report.started);
}

// The printed pages' margins: the report's name at the head, the page number at the foot.
std::string pageMargins(const AlignmentReport& report) {
  // The name stands inside the style element, where HTML character references are not decoded, so
  // it is escaped for CSS and not with htmlEscaped.
  return "@page{margin:16mm 12mm;@top-left{content:" + cssString(reportName(report)) +
         ";font:8pt sans-serif}@bottom-right{content:\"page \" counter(page) \" of \" "
         "counter(pages);font:8pt sans-serif}}\n";
}

// What a customer reads first: the shop, the title, the overall verdict, and what is wrong with
// the run as a whole.
std::string openingHtml(const AlignmentReport& report) {
  std::string html;
  if (!report.shop.empty()) {
    // The first line of the shop is set in bold as its name, and the others follow it on lines of
    // their own.
    html += "<p class=\"shop\"><strong>" + htmlEscaped(report.shop.front()) + "</strong>";
    for (std::size_t i = 1; i < report.shop.size(); ++i)
      html += "<br>" + htmlEscaped(report.shop[i]);
    html += "</p>\n";
  }
  // Anything but the exact word "PASS" is coloured as bad, so this comparison depends on the
  // spelling overallVerdict returns.
  const std::string_view overall = overallVerdict(report);
  const char* title = report.mode == ReportMode::verify ? "RV2150QZ VERIFY report"
                      : report.mode == ReportMode::alignVerify
                          ? "RV2150QZ alignment and VERIFY report"
                          : "RV2150QZ alignment report";
  html += std::string("<h1>") + title + "</h1>\n<p class=\"overall\">Verdict: " + "<span class=\"" +
          (overall == "PASS" ? "pass" : "bad") + "\">" + std::string(overall) + "</span></p>\n";
  if (!report.interrupted.empty())
    html += "<p class=\"warn\">INTERRUPTED: " + htmlEscaped(report.interrupted) + "</p>\n";
  // An empty warning means there is nothing to tell, and no paragraph is written.
  if (const std::string warning = calibrationWarning(report); !warning.empty())
    html += "<p class=\"warn\">" + htmlEscaped(warning) + "</p>\n";
  return html;
}

// The lines the technician signs on paper.
constexpr const char* signOff =
    "<section class=\"signoff\">\n<h2>Sign-off</h2>\n<table>\n<tr><td>Technician</td>"
    "<td class=\"line\"></td><td>Date</td><td class=\"line short\"></td></tr>\n"
    "<tr><td>Signature</td><td class=\"line\"></td><td></td><td></td></tr>\n</table>\n"
    "</section>\n";

}  // namespace

std::string reportHtml(const AlignmentReport& report) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      htmlEscaped(reportName(report)) + "</title>\n<style>" + style + "\n" + pageMargins(report) +
      "</style>\n</head>\n<body>\n" + openingHtml(report);
  if (const std::string note = modeNote(report); !note.empty())
    html += "<p class=\"verify\">" + htmlEscaped(note) + "</p>\n";
  html += "<table class=\"head\">\n";
  // Escapes the value but not the name, which must therefore be a literal without special
  // characters.
  const auto headRow = [&](const char* name, const std::string& value) {
    html += "<tr><td>" + std::string(name) + "</td><td>" + htmlEscaped(value) + "</td></tr>\n";
  };
  headRow("Radio", report.radioLabel.empty() ? "(no label)" : report.radioLabel);
  headRow("Date", dateTimeText(report.started));
  // Customer and work order are left out when empty, while a missing label, bench or archive is
  // named as missing in its row.
  if (!report.customer.empty()) headRow("Customer", report.customer);
  if (!report.workOrder.empty()) headRow("Work order", report.workOrder);
  headRow("Operator", report.operatorName);
  headRow("Bench", report.bench.empty() ? "(not recorded)" : report.bench);
  headRow("Archive", report.archive.empty() ? "(none taken)" : report.archive);
  headRow("Mode", modeLine(report));
  // The run's own count comes first; the count made from the rows stands in when the report does
  // not carry one.
  headRow("Values changed",
          std::to_string(report.valuesChanged.value_or(valuesChangedOf(report.rows))));
  headRow("Program", report.program);
  html += "</table>\n" + summaryTable(report) + "<h2>Instruments</h2>\n<ul>\n";
  for (const ReportInstrument& i : report.instruments) {
    html += "<li>" + htmlEscaped(i.role) + " at " + htmlEscaped(i.address) + ": " +
            htmlEscaped(i.identity) + " (driver " + htmlEscaped(i.driver) + ")";
    // An empty due date means none is known, and then the past-due mark is not written either.
    if (!i.calibrationDue.empty()) {
      html += ", calibration due " + htmlEscaped(i.calibrationDue);
      if (i.calibrationPast) html += " <span class=\"bad\">PAST DUE</span>";
    }
    html += "</li>\n";
  }
  html += "</ul>\n<h2>Bands</h2>\n";
  for (const ReportRow& row : report.rows) html += rowHtml(row, report.mode);
  // A report may have no rows at all, for instance when the run ended before the first band; the
  // heading above would otherwise stand over nothing.
  if (report.rows.empty()) html += "<p>No band was opened.</p>\n";
  html += signOff;
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace rv
