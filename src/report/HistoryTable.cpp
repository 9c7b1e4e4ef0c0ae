/*
 * Prints the run history as plain text: a list with a line for each run and, for one chosen radio,
 * a table with its bands down and its services across. historyText picks the runs and joins the
 * two parts. RunListing keeps each run as one tab-joined text, and its lines are sorted, measured
 * and padded when they are asked for, as the column widths depend on all the runs added.
 * bandTableText does not sort: it takes the runs in the order given, newest first, and shows as
 * many services as the width allows.
 */
#include "report/HistoryTable.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "core/PrintableText.h"
#include "defaults/ArchiveFile.h"
#include "report/ReportText.h"

namespace rv {

namespace {

constexpr std::string_view unknown = "-";
constexpr std::size_t figureWidth = 7;
constexpr std::size_t storedWidth = 4;
// 7 * 2 + 4 + 2 = 20 columns for each service; cellOf and the headings must fill exactly this for
// the columns to line up.
constexpr std::size_t cellWidth = figureWidth * 2 + storedWidth + 2;  // with the gap before it

std::string orUnknown(std::string_view text) {
  return text.empty() ? std::string(unknown) : printableText(text);
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string_view withoutEnding(std::string_view name) {
  // Without a dot rfind gives npos, and substr then returns the whole name.
  return name.substr(0, name.rfind('.'));
}

// The run's files: "STEM (.json .log .dat)" when they share one name, otherwise each name.
std::string filesText(const HistoryRun& run) {
  std::vector<std::string_view> names;
  for (const std::string* name : {&run.reportFile, &run.recordFile, &run.archiveFile}) {
    if (!name->empty()) names.push_back(*name);
  }
  // The run must have at least one file name, as front() needs an element.
  const std::string_view stem = withoutEnding(names.front());
  const bool shared = std::all_of(names.begin(), names.end(), [stem](std::string_view name) {
    return withoutEnding(name) == stem;
  });
  if (names.size() == 1) return printableText(names.front());
  std::string text;
  for (std::string_view name : names) {
    if (!text.empty()) text += ' ';
    // For a shared stem just the ending is listed: "a.json" and "a.log" become "a (.json .log)",
    // while "a.json" and "b.log" are written out in full.
    text += shared ? name.substr(stem.size()) : name;
  }
  return printableText(shared ? std::string(stem) + " (" + text + ")" : text);
}

// Columns a terminal gives `text`: one for each character of UTF-8 (wide ones are rare in labels).
std::size_t columnsOf(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte letter
    // takes one column.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// `line` in `room` columns at most: a longer one keeps room - 1 of them and ends in '>'.
std::string cutTo(const std::string& line, std::size_t room) {
  if (columnsOf(line) <= room) return line;
  std::size_t columns = 0;
  std::size_t at = 0;
  for (; at < line.size(); ++at) {
    // The cut is made at the first byte of a character, so no UTF-8 sequence is split. With room
    // 5, "abcdefg" stops before the 'e' and becomes "abcd>".
    if ((static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) continue;
    if (columns == room - 1) break;
    ++columns;
  }
  return line.substr(0, at) + ">";
}

// The parts are views into `cells`, whose text must outlive them. Empty cells are kept, so a
// part's index is its column number.
std::vector<std::string_view> cellsOf(std::string_view cells) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t tab = cells.find('\t');
    parts.push_back(cells.substr(0, tab));
    if (tab == std::string_view::npos) return parts;
    cells.remove_prefix(tab + 1);
  }
}

std::vector<std::string> runCells(const HistoryRun& run) {
  // An unknown count shows as "?", apart from a known "0 changed".
  const std::string changed =
      run.valuesChanged ? std::to_string(*run.valuesChanged) + " changed" : "? changed";
  return {dateTimeText(run.started),
          printableText(shownLabel(run)),
          orUnknown(run.bench),
          orUnknown(run.operatorName),
          printableText(kindText(run)),
          run.verdicts.empty() ? std::string("no report") : printableText(run.verdicts),
          changed,
          filesText(run)};
}

// The rows of the band table: each band once, by item, in the order the newest report has them.
struct BandKey {
  // The comparison goes by item and then by band text, and makes the key usable in a std::map.
  int item;
  std::string band;
  auto operator<=>(const BandKey&) const = default;
};

struct BandLine {
  std::string name;
  std::string unit;
};

std::optional<ReportRow> rowOf(const AlignmentReport& report, const BandKey& key) {
  for (const ReportRow& row : report.rows) {
    if (row.item == key.item && row.band == key.band) return row;
  }
  return std::nullopt;
}

std::string figureOr(const std::optional<ReadingSummary>& summary, const std::string& unit) {
  return summary ? figureText(summary->mean, unit) : std::string(unknown);
}

std::string cellOf(const std::optional<ReportRow>& row) {
  // Blanks mean that this service's report lacks the band; a band it has but without a reading
  // shows "-" instead.
  if (!row) return std::string(cellWidth, ' ');
  return "  " + rightAligned(figureOr(row->asFound, row->unit), figureWidth) +
         rightAligned(figureOr(row->asLeft, row->unit), figureWidth) +
         rightAligned(std::to_string(row->finalValue), storedWidth);
}

}  // namespace

std::string bandName(const ReportRow& row) {
  std::string name = row.name;
  std::string_view band = row.band;
  // The words before the frequency: "band 1", "narrow"; none for a single band.
  while (!band.empty()) {
    const std::size_t end = std::min(band.find(' '), band.size());
    const std::string_view word = band.substr(0, end);
    // The first word with a dot is taken for the frequency and ends the name: "TX POWER" with
    // "band 1 455.0250 NARROW" gives "TX POWER band 1".
    if (word.find('.') != std::string_view::npos) break;
    name += " " + std::string(word);
    // The last word has no space after it, so the step is held to what is left; remove_prefix must
    // not go past the end.
    band.remove_prefix(std::min(end + 1, band.size()));
  }
  return name;
}

void RunListing::add(const HistoryRun& run) {
  std::string cells;
  for (const std::string& cell : runCells(run)) {
    // The tab is what cellsOf splits at, so a cell must not hold one itself.
    if (!cells.empty()) cells += '\t';
    cells += cell;
  }
  lines_.push_back({run.started, std::move(cells)});
}

void RunListing::eachLine(int width, const std::function<void(const std::string&)>& each) {
  std::sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
    const auto key = [](const Line& l) {
      const LocalTime& t = l.started;
      // The text after the last tab is the files cell. It settles the order of runs started in the
      // same second, whatever order they were added in.
      return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second,
                             std::string_view(l.cells).substr(l.cells.rfind('\t') + 1));
    };
    // Greater first puts the newest run on top.
    return key(a) > key(b);
  });
  std::vector<std::size_t> widths;
  for (const Line& line : lines_) {
    std::size_t at = 0;
    for (const std::string_view cell : cellsOf(line.cells)) {
      // The columns are discovered from the lines themselves, so no lines leaves `widths` empty.
      if (widths.size() <= at) widths.push_back(0);
      widths[at] = std::max(widths[at], columnsOf(cell));
      ++at;
    }
  }
  // A width below narrowestHistory is raised to it, which also keeps `room` from wrapping on a
  // negative number. Width 0 means no limit and is handled where the line is passed on.
  const std::size_t room = static_cast<std::size_t>(std::max(width, narrowestHistory));
  for (const Line& line : lines_) {
    std::string shown;
    std::size_t at = 0;
    const std::vector<std::string_view> cells = cellsOf(line.cells);
    for (const std::string_view cell : cells) {
      shown += cell;
      // Each cell is filled up to its column's width plus a gap of 2, in characters rather than
      // bytes; the last is left bare to avoid trailing blanks.
      if (at + 1 < cells.size()) shown.append(widths[at] + 2 - columnsOf(cell), ' ');
      ++at;
    }
    each((width == 0 ? shown : cutTo(shown, room)) + "\n");
  }
}

std::string RunListing::text(int width) {
  std::string text;
  eachLine(width, [&text](const std::string& line) { text += line; });
  return text;
}

std::string runListText(const std::vector<HistoryRun>& runs, int width) {
  RunListing listing;
  for (const HistoryRun& run : runs) listing.add(run);
  return listing.text(width);
}

std::string bandTableText(const std::vector<HistoryRun>& runs, int width) {
  std::vector<const HistoryRun*> served;
  for (const HistoryRun& run : runs) {
    // The pointers refer into `runs`, which spares copying whole reports.
    if (run.report) served.push_back(&run);
  }
  if (served.empty()) return {};
  std::vector<BandKey> keys;
  std::map<BandKey, BandLine> lines;
  for (const HistoryRun* run : served) {
    for (const ReportRow& row : run->report->rows) {
      const BandKey key{row.item, row.band};
      // emplace succeeds at a band's first appearance alone, so each key is listed once, with the
      // name and unit from the newest service that has it.
      if (lines.emplace(key, BandLine{bandName(row), row.unit}).second) keys.push_back(key);
    }
  }
  // Stable, so the bands of one item stay in the order just collected.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const BandKey& a, const BandKey& b) { return a.item < b.item; });
  std::size_t nameWidth = 0;
  for (const auto& [key, line] : lines)
    nameWidth = std::max(nameWidth, printableText(line.name + " " + line.unit).size());
  const std::size_t room = static_cast<std::size_t>(std::max(width, narrowestHistory));
  // The test keeps the unsigned subtraction from wrapping. With room 80 and names 22 wide, 58 / 20
  // leaves space for 2 services.
  const std::size_t fitting = room > nameWidth ? (room - nameWidth) / cellWidth : 0;
  // One service is shown even where it does not fit. `served` is not empty here, so the clamp's
  // bounds are in order.
  const std::size_t columns = std::clamp<std::size_t>(fitting, 1, served.size());

  std::string dates = std::string(nameWidth, ' ');
  std::string kinds = dates;
  std::string heads = dates;
  for (std::size_t at = 0; at < columns; ++at) {
    const HistoryRun* run = served[at];
    // Sixteen characters keep the date and time down to the minute; the 2 taken off cellWidth are
    // the gap already written.
    dates += "  " + padded(dateTimeText(run->started).substr(0, 16), cellWidth - 2);
    const std::string bench = run->bench.empty() ? "" : " " + printableText(run->bench);
    kinds += "  " + padded(printableText(kindText(*run)) + bench, cellWidth - 2);
    heads += "  " + rightAligned("found", figureWidth) + rightAligned("left", figureWidth) +
             rightAligned("set", storedWidth);
  }
  // Blank cells at the end of a row would otherwise leave trailing spaces.
  const auto trimmed = [](std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
  };
  std::string text = trimmed(dates) + trimmed(kinds) + trimmed(heads);
  for (const BandKey& key : keys) {
    const BandLine& line = lines.at(key);
    std::string row = padded(printableText(line.name + " " + line.unit), nameWidth);
    for (std::size_t at = 0; at < columns; ++at) row += cellOf(rowOf(*served[at]->report, key));
    text += trimmed(row);
  }
  if (columns < served.size()) {
    text += std::to_string(served.size() - columns) +
            " older service(s) do not fit; a wider terminal shows more\n";
  }
  return text;
}

std::string historyText(const RunHistory& history, std::string_view label, int width,
                        int listWidth) {
  std::vector<HistoryRun> runs;
  for (const HistoryRun& run : history.runs) {
    // An empty label takes the runs of all radios.
    if (label.empty() || isRunOf(run, label)) runs.push_back(run);
  }
  if (runs.empty()) {
    return label.empty() ? "No run in the folders.\n"
                         : "No run of " + printableText(label) + " in the folders.\n";
  }
  // The list and the table have widths of their own, so the list can be left uncut with a
  // listWidth of 0 while the table is still fitted.
  std::string text = runListText(runs, listWidth);
  if (label == "(no label)") {
    // Nothing tells that two runs without a label were of one radio: no table mixes them.
    text += "\nRuns without a label are a radio each: no band table.\n";
  } else if (!label.empty()) {
    const std::string table = bandTableText(runs, width);
    // An empty table means that none of the radio's runs has a report; the list above still
    // stands.
    text += table.empty() ? "\nNo run of " + printableText(label) + " has a report.\n"
                          : "\nBands of " + printableText(label) +
                                ", newest service first: the reading as found and as left,\n"
                                "and the value set\n" +
                                table;
  }
  return text;
}

}  // namespace rv
