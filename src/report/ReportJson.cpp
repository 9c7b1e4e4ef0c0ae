#include "report/ReportJson.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace rv {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view formatName = "rv2150qz alignment report";
constexpr int formatVersion = 2;  // 1 had "before" and "after", and no mode or bench

Json summaryJson(const std::optional<ReadingSummary>& summary) {
  if (!summary) return nullptr;
  return {{"mean", summary->mean}, {"deviation", summary->deviation}, {"count", summary->count}};
}

std::optional<ReadingSummary> summaryFrom(const Json& json) {
  if (json.is_null()) return std::nullopt;
  return ReadingSummary{json.at("mean").get<double>(), json.at("deviation").get<double>(),
                        json.at("count").get<int>()};
}

std::string isoTime(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

LocalTime timeFrom(const std::string& text) {
  LocalTime t;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &t.year, &t.month, &t.day, &t.hour,
                  &t.minute, &t.second) != 6) {
    throw std::invalid_argument("the start time is not YYYY-MM-DDTHH:MM:SS");
  }
  return t;
}

Json rowJson(const ReportRow& row) {
  Json tried = Json::array();
  for (const MeasuredValue& m : row.tried)
    tried.push_back({{"value", m.value}, {"readings", m.readings}});
  Json target = nullptr;
  if (row.target) target = {{"value", row.target->value}, {"tolerance", row.target->tolerance}};
  return {{"item", row.item},
          {"name", row.name},
          {"band", row.band},
          {"unit", row.unit},
          {"maximum", row.maximum},
          {"target", target},
          {"startValue", row.startValue},
          {"finalValue", row.finalValue},
          {"asFound", summaryJson(row.asFound)},
          {"asLeft", summaryJson(row.asLeft)},
          {"tried", tried},
          {"keyedSeconds", row.keyedSeconds},
          {"automatic", row.automatic},
          {"verdict", verdictText(row.verdict)},
          {"note", row.note}};
}

ReportRow rowFrom(const Json& json, int version) {
  ReportRow row;
  row.item = json.at("item").get<int>();
  row.name = json.at("name").get<std::string>();
  row.band = json.at("band").get<std::string>();
  row.unit = json.at("unit").get<std::string>();
  row.maximum = json.at("maximum").get<int>();
  if (const Json& target = json.at("target"); !target.is_null()) {
    row.target = Target{target.at("value").get<double>(), target.at("tolerance").get<double>()};
  }
  row.startValue = json.at("startValue").get<int>();
  row.finalValue = json.at("finalValue").get<int>();
  row.asFound = summaryFrom(json.at(version == 1 ? "before" : "asFound"));
  row.asLeft = summaryFrom(json.at(version == 1 ? "after" : "asLeft"));
  for (const Json& m : json.at("tried")) {
    row.tried.push_back(
        {m.at("value").get<std::int16_t>(), m.at("readings").get<std::vector<double>>()});
  }
  row.keyedSeconds = json.at("keyedSeconds").get<double>();
  row.automatic = json.at("automatic").get<bool>();
  const std::optional<Verdict> verdict = verdictFromText(json.at("verdict").get<std::string>());
  if (!verdict)
    throw std::invalid_argument("a row's verdict is none of PASS, FAIL, NOT DONE, ABORTED");
  row.verdict = *verdict;
  row.note = json.at("note").get<std::string>();
  return row;
}

// The count of bands and of each verdict, for a reader that wants the outcome without the rows;
// the reader below recounts it from the rows.
Json summaryOfRows(const AlignmentReport& report) {
  const VerdictCounts counts = verdictCounts(report);
  Json summary = {{"bands", report.rows.size()}};
  for (Verdict verdict : {Verdict::pass, Verdict::fail, Verdict::notDone, Verdict::aborted})
    summary[std::string(verdictText(verdict))] = counts[verdict];
  return summary;
}

AlignmentReport reportFrom(const Json& json) {
  if (json.at("format").get<std::string>() != formatName)
    throw std::invalid_argument("not a report of this program");
  const int version = json.at("version").get<int>();
  if (version != 1 && version != formatVersion)
    throw std::invalid_argument("a report of another version");
  AlignmentReport report;
  report.program = json.at("program").get<std::string>();
  if (version > 1) {
    const std::optional<ReportMode> mode = modeFromText(json.at("mode").get<std::string>());
    if (!mode) throw std::invalid_argument("the report's mode is neither align nor verify");
    report.mode = *mode;
    report.bench = json.at("bench").get<std::string>();
  }
  report.started = timeFrom(json.at("started").get<std::string>());
  report.radioLabel = json.at("radio").get<std::string>();
  report.operatorName = json.at("operator").get<std::string>();
  report.archive = json.at("archive").get<std::string>();
  for (const Json& i : json.at("instruments")) {
    report.instruments.push_back(
        {i.at("role").get<std::string>(), i.at("address").get<std::string>(),
         i.at("identity").get<std::string>(), i.at("driver").get<std::string>(),
         i.at("calibrationDue").get<std::string>(), i.at("calibrationPast").get<bool>()});
  }
  for (const Json& row : json.at("rows")) report.rows.push_back(rowFrom(row, version));
  return report;
}

}  // namespace

std::string reportJson(const AlignmentReport& report) {
  Json instruments = Json::array();
  for (const ReportInstrument& i : report.instruments) {
    instruments.push_back({{"role", i.role},
                           {"address", i.address},
                           {"identity", i.identity},
                           {"driver", i.driver},
                           {"calibrationDue", i.calibrationDue},
                           {"calibrationPast", i.calibrationPast}});
  }
  Json rows = Json::array();
  for (const ReportRow& row : report.rows) rows.push_back(rowJson(row));
  const Json summary = summaryOfRows(report);
  const Json json = {{"format", formatName},
                     {"version", formatVersion},
                     {"mode", modeText(report.mode)},
                     {"program", report.program},
                     {"started", isoTime(report.started)},
                     {"radio", report.radioLabel},
                     {"operator", report.operatorName},
                     {"bench", report.bench},
                     {"archive", report.archive},
                     {"summary", summary},
                     {"instruments", instruments},
                     {"rows", rows}};
  // Invalid UTF-8 in an instrument's answer is replaced rather than refused.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

ReportRead reportFromJson(std::string_view text) {
  try {
    return {reportFrom(Json::parse(text)), {}};
  } catch (const nlohmann::json::exception& error) {
    return {std::nullopt, std::string("not a report of this program (") + error.what() + ")"};
  } catch (const std::invalid_argument& error) {
    return {std::nullopt, error.what()};
  }
}

}  // namespace rv
