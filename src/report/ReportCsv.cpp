#include "report/ReportCsv.h"

#include <nlohmann/json.hpp>

#include "report/ReportText.h"

namespace rv {

namespace {

// `text` with every byte that is no valid UTF-8 replaced by U+FFFD: an operator's name typed on
// a terminal of another character set must not make the whole file unreadable as UTF-8.
std::string validUtf8(std::string_view text) {
  const std::string quoted = nlohmann::json(std::string(text))
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

// A cell of free text: guarded against being read as a formula, then quoted as needed.
std::string textCell(std::string_view text) {
  std::string cell = validUtf8(text);
  if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
    cell.insert(0, 1, '\'');
  return csvCell(cell);
}

std::string meanCell(const std::optional<ReadingSummary>& summary, std::string_view unit) {
  return summary ? figureText(summary->mean, unit) : std::string();
}

std::string asLeftCell(const ReportRow& row) {
  if (isLevelRow(row)) return row.verdict == Verdict::set ? std::to_string(row.finalValue) : "";
  return meanCell(row.asLeft, row.unit);
}

// The columns after "verdict" came later, so that a sheet made for the older form still reads.
constexpr std::string_view heading =
    "date,label,bench,operator,mode,program,item,name,band,target,tolerance,unit,as found,"
    "as left,start value,final value,verdict,generator dBm,customer,work order,shop,"
    "interrupted\r\n";

// The cells after the verdict that are the same on every line.
std::string trailerOf(const AlignmentReport& report) {
  std::string shop;
  for (const std::string& line : report.shop) shop += (shop.empty() ? "" : "; ") + line;
  return "," + textCell(report.customer) + "," + textCell(report.workOrder) + "," + textCell(shop) +
         "," + textCell(report.interrupted) + "\r\n";
}

}  // namespace

std::string csvCell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string cell = "\"";
  for (char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + "\"";
}

std::string reportCsv(const AlignmentReport& report) {
  const std::string header = dateTimeText(report.started) + "," + textCell(report.radioLabel) +
                             "," + textCell(report.bench) + "," + textCell(report.operatorName) +
                             "," + std::string(modeText(report.mode)) + "," +
                             textCell(report.program) + ",";
  const std::string trailer = trailerOf(report);
  std::string csv(heading);
  for (const ReportRow& row : report.rows) {
    csv += header + std::to_string(row.item) + "," + textCell(row.name) + "," + textCell(row.band) +
           ",";
    if (row.target) {
      csv += figureText(row.target->value, row.unit) + "," +
             figureText(row.target->tolerance, row.unit);
    } else {
      csv += ",";
    }
    csv += "," + textCell(row.unit) + "," + meanCell(row.asFound, row.unit) + "," +
           asLeftCell(row) + "," + std::to_string(row.startValue) + "," +
           std::to_string(row.finalValue) + "," + std::string(verdictText(row.verdict)) + "," +
           (row.generatorDbm ? decimalText(*row.generatorDbm, 1) : std::string()) + trailer;
  }
  return csv;
}

}  // namespace rv
