/*
 * Turns a report into JSON and back, and offers a second, cheaper way to read one. reportJson
 * writes the current version. reportFromJson parses the whole text into a tree and rebuilds the
 * report from it, accepting older versions by branching on the version number. reportFactsFromJson
 * instead follows the parser's events through FactsReader and can stop before the instruments and
 * rows, because the writer puts the head and the summary ahead of them. A change to the field
 * names, their nesting or their order must therefore be made in the writer and both readers
 * together.
 */
#include "report/ReportJson.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace rv {

namespace {

using Json = nlohmann::ordered_json;

// Marks a file as a report. Both readers compare it exactly, so changing it would make them refuse
// the reports already written.
constexpr std::string_view formatName = "rv2150qz alignment report";
// 1 had "before" and "after", and no mode or bench; 2 had no shop, customer, work order,
// interruption, values changed, SET verdict, align+verify mode or generator level.
constexpr int formatVersion = 3;

// Readings as the instruments give them: six decimals are finer than any test set reads in W,
// kHz or dBm, and keep the binary noise of a mean out of the file.
constexpr int readingDecimals = 6;

// Used on the way out only: a mean of 25.000000000000004 is written as 25.0. The readers take the
// numbers as they stand in the file.
double reading(double value) {
  return roundedTo(value, readingDecimals);
}

std::vector<double> readingsOf(const std::vector<double>& values) {
  std::vector<double> rounded;
  for (double v : values) rounded.push_back(reading(v));
  return rounded;
}

// A missing summary is written as null and not left out, because summaryFrom asks for the key and
// throws when it is absent.
Json summaryJson(const std::optional<ReadingSummary>& summary) {
  if (!summary) return nullptr;
  return {{"mean", reading(summary->mean)},
          {"deviation", reading(summary->deviation)},
          {"count", summary->count}};
}

std::optional<ReadingSummary> summaryFrom(const Json& json) {
  if (json.is_null()) return std::nullopt;
  return ReadingSummary{json.at("mean").get<double>(), json.at("deviation").get<double>(),
                        json.at("count").get<int>()};
}

// The local time as the bench told it, without a zone. Both readers take it apart with the same
// pattern.
std::string isoTime(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// All six numbers must be found, or the report is refused; the exception is turned into a message
// in reportFromJson.
LocalTime timeFrom(const std::string& text) {
  LocalTime t;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &t.year, &t.month, &t.day, &t.hour,
                  &t.minute, &t.second) != 6) {
    throw std::invalid_argument("the start time is not YYYY-MM-DDTHH:MM:SS");
  }
  return t;
}

// The counterpart of rowFrom. Each key is written for every row, with null for a missing target,
// summary or generator level, because the reader requires the keys to be present.
Json rowJson(const ReportRow& row) {
  Json tried = Json::array();
  for (const MeasuredValue& m : row.tried)
    tried.push_back({{"value", m.value}, {"readings", readingsOf(m.readings)}});
  Json target = nullptr;
  if (row.target)
    target = {{"value", reading(row.target->value)}, {"tolerance", reading(row.target->tolerance)}};
  Json generator = nullptr;
  if (row.generatorDbm) generator = reading(*row.generatorDbm);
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
          {"keyedSeconds", roundedTo(row.keyedSeconds, 3)},
          {"automatic", row.automatic},
          {"verdict", verdictText(row.verdict)},
          {"note", row.note},
          {"generatorDbm", generator}};
}

// Any missing key or wrong type throws, so a row is either read completely or the whole report is
// refused. The version decides which names are looked up.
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
  // Version 1 used other names for the same two summaries; their contents have the same form.
  row.asFound = summaryFrom(json.at(version == 1 ? "before" : "asFound"));
  row.asLeft = summaryFrom(json.at(version == 1 ? "after" : "asLeft"));
  for (const Json& m : json.at("tried")) {
    row.tried.push_back(
        {m.at("value").get<std::int16_t>(), m.at("readings").get<std::vector<double>>()});
  }
  row.keyedSeconds = json.at("keyedSeconds").get<double>();
  row.automatic = json.at("automatic").get<bool>();
  // The verdict is stored as its text, so a word that verdictFromText does not know ends the
  // reading instead of becoming some default.
  const std::optional<Verdict> verdict = verdictFromText(json.at("verdict").get<std::string>());
  if (!verdict)
    throw std::invalid_argument("a row's verdict is none of PASS, FAIL, NOT DONE, ABORTED, SET");
  row.verdict = *verdict;
  row.note = json.at("note").get<std::string>();
  // The key must be there from version 3 on, though its value may be null. Older files are not
  // asked for it.
  if (version >= 3) {
    if (const Json& generator = json.at("generatorDbm"); !generator.is_null())
      row.generatorDbm = generator.get<double>();
  } else if (row.item == 8) {
    // The squelch row was PASS in dBm before it had a verdict and a unit of its own.
    row.unit.clear();
    if (row.verdict == Verdict::pass) row.verdict = Verdict::set;
  }
  return row;
}

// The count of bands and of each verdict, for a reader that wants the outcome without the rows;
// the reader below recounts it from the rows.
Json summaryOfRows(const AlignmentReport& report) {
  // The counts are made from the rows at the time of writing, so the summary agrees with the rows
  // in the same file.
  const VerdictCounts counts = verdictCounts(report);
  Json summary = {{"bands", report.rows.size()}};
  // Goes through the verdicts by number, which needs the enumerators to run from 0 to verdictKinds
  // - 1 in the order of counts.of. The verdict's text becomes the key, and FactsReader hands these
  // keys on as the words of its counts.
  for (int i = 0; i < verdictKinds; ++i)
    summary[std::string(verdictText(static_cast<Verdict>(i)))] = counts.of[i];
  summary["overall"] = overallVerdict(report);
  // The run's own count; none for a report whose run did not tell it.
  summary["valuesChanged"] = report.valuesChanged ? Json(*report.valuesChanged) : Json(nullptr);
  return summary;
}

AlignmentReport reportFrom(const Json& json) {
  // The tests run from left to right: at() would throw on a missing key, so contains() comes
  // first. A format that is not a string simply compares unequal and gets the same message.
  if (!json.is_object() || !json.contains("format") || json.at("format") != std::string(formatName))
    throw std::invalid_argument("JSON, but not a report of this program");
  const Json& versionJson = json.at("version");
  // The type is tested first, so that get<int>() is not called on a text. A version above the
  // known one is refused rather than read in part, since its fields may mean something else.
  if (!versionJson.is_number_integer() || versionJson.get<int>() < 1 ||
      versionJson.get<int>() > formatVersion) {
    throw std::invalid_argument("a report of version " + versionJson.dump() +
                                ", which this program does not read (it reads 1 to " +
                                std::to_string(formatVersion) + ")");
  }
  const int version = versionJson.get<int>();
  AlignmentReport report;
  report.program = json.at("program").get<std::string>();
  // A version 1 file has no mode or bench, and the report keeps the defaults of its type for them.
  if (version > 1) {
    const std::optional<ReportMode> mode = modeFromText(json.at("mode").get<std::string>());
    if (!mode)
      throw std::invalid_argument("the report's mode is none of align, verify, align+verify");
    report.mode = *mode;
    report.bench = json.at("bench").get<std::string>();
  }
  // Before version 3 only the program's name told a trainer's report.
  report.trainer = version >= 3 ? json.at("trainer").get<bool>()
                                : report.program.starts_with("rv2150qz-trainer");
  if (version >= 3) {
    report.shop = json.at("shop").get<std::vector<std::string>>();
    report.customer = json.at("customer").get<std::string>();
    report.workOrder = json.at("workOrder").get<std::string>();
    report.interrupted = json.at("interrupted").get<std::string>();
    // This is the one figure taken from the summary, because the rows cannot tell it; null leaves
    // it unset, which reportHtml answers by counting the rows.
    if (const Json& changed = json.at("summary").at("valuesChanged"); !changed.is_null())
      report.valuesChanged = changed.get<int>();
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

// Takes the facts of a report from the parser's events, at the depths the writer puts them: the
// head's fields and the summary's counts in the top object, the rows' verdicts and values one
// object down in "rows".
class FactsReader : public nlohmann::json_sax<Json> {
 public:
  // Keeps a reference to the facts and fills them while the parser runs, so they must outlive the
  // reader.
  FactsReader(ReportFacts& facts, bool rows) : facts_(facts), wantRows_(rows) {}

  // Tells a stop that key() asked for from a real parse error, as the parser returns false for
  // both.
  bool stoppedBeforeRows() const { return stopped_; }
  bool sawRows() const { return rowsDone_; }
  bool sawSummary() const { return summary_; }
  // The version starts at 0, so a text without one is not taken for a report. There is no upper
  // limit here, unlike in reportFrom.
  bool isReport() const { return format_ == formatName && version_ >= 1; }
  bool hasStart() const { return started_; }

  // Values that are neither text nor whole numbers are passed on as an empty text. A null under
  // "radio" thus leaves the label empty, and a null under "valuesChanged" leaves that count unset.
  bool null() override { return scalar({}); }
  bool boolean(bool) override { return scalar({}); }
  bool number_integer(number_integer_t value) override { return number(value); }
  bool number_unsigned(number_unsigned_t value) override {
    // Limited to 2^62 before the cast, so that a huge number cannot turn negative in a long long.
    // The parser reports whole numbers without a minus sign through this method.
    return number(static_cast<long long>(std::min<number_unsigned_t>(value, 1LL << 62)));
  }
  bool number_float(number_float_t, const string_t&) override { return scalar({}); }
  bool string(string_t& value) override { return scalar(value); }
  bool binary(binary_t&) override { return scalar({}); }
  bool start_object(std::size_t) override {
    ++depth_;
    // key_ still holds the last key of the top object, which is how the object being opened is
    // known to be the summary.
    if (depth_ == 2 && key_ == "summary") summary_ = inSummary_ = true;
    // A new row starts without values, so that one lacking a start or final value does not borrow
    // it from the row before.
    if (depth_ == 3 && inRows_) {
      start_.reset();
      final_.reset();
    }
    return true;
  }
  bool end_object() override {
    // The row is closed before the depth is lowered. The same test holds for its opening, so
    // objects inside a row, such as its target at depth 4, do not count as rows.
    if (depth_ == 3 && inRows_) endRow();
    if (depth_ == 2) inSummary_ = false;
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    if (depth_ == 2 && key_ == "rows") {
      inRows_ = true;
      // Setting the count to 0 here also gives endRow something to increment; it stays unset when
      // the rows are not reached.
      facts_.changed = 0;
      rowCounts_.clear();
    }
    return true;
  }
  bool end_array() override {
    if (depth_ == 2 && inRows_) {
      inRows_ = false;
      rowsDone_ = true;
    }
    --depth_;
    return true;
  }
  bool key(string_t& name) override {
    if (depth_ == 1) {
      key_ = name;
      // The summary told the counts: the rows are read only for what else they tell.
      if (summary_ && !wantRows_ && (name == "rows" || name == "instruments")) {
        stopped_ = true;
        return false;
      }
    } else if (depth_ == 2 && inSummary_) {
      summaryKey_ = name;
    } else if (depth_ == 3 && inRows_) {
      // Keys deeper than a row's own are not recorded, so the "value" inside a target or a tried
      // value cannot be mistaken for a field of the row.
      rowKey_ = name;
    }
    return true;
  }
  bool parse_error(std::size_t at, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // The position is kept beside the message, because reportFactsFromJson compares it with the
    // length of the text.
    problem_ = error.what();
    cutAt_ = at;
    return false;
  }

  const std::string& problem() const { return problem_; }
  std::size_t errorAt() const { return cutAt_; }
  const std::vector<std::pair<std::string, int>>& rowCounts() const { return rowCounts_; }

 private:
  // Takes the texts of the head at depth 1 and a row's verdict at depth 3. Everything else is
  // passed over, the summary's "overall" among it, which therefore never appears among the counts.
  bool scalar(const std::string& text) {
    if (depth_ == 1) {
      if (key_ == "format") format_ = text;
      if (key_ == "mode") facts_.mode = text;
      if (key_ == "radio") facts_.radio = text;
      if (key_ == "operator") facts_.operatorName = text;
      if (key_ == "bench") facts_.bench = text;
      if (key_ == "archive") facts_.archive = text;
      if (key_ == "started") {
        LocalTime& t = facts_.started;
        started_ = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &t.year, &t.month, &t.day,
                               &t.hour, &t.minute, &t.second) == 6;
      }
    } else if (depth_ == 3 && inRows_ && rowKey_ == "verdict") {
      verdict_ = text;
    }
    return true;
  }
  // In the summary, "valuesChanged" has a field of its own and "bands" is skipped; each other
  // number is a verdict's count, kept in the order of the file.
  bool number(long long value) {
    if (depth_ == 1 && key_ == "version") version_ = value;
    if (depth_ == 2 && inSummary_ && summaryKey_ == "valuesChanged") {
      facts_.toldChanged = static_cast<int>(value);
    } else if (depth_ == 2 && inSummary_ && summaryKey_ != "bands") {
      facts_.counts.emplace_back(summaryKey_, static_cast<int>(value));
    }
    if (depth_ == 3 && inRows_ && rowKey_ == "startValue") start_ = value;
    if (depth_ == 3 && inRows_ && rowKey_ == "finalValue") final_ = value;
    return true;
  }
  // Adds the finished row to the totals. A row counts as changed only when both values were given
  // and differ: 120 to 131 adds one, 120 to 120 nothing.
  void endRow() {
    if (start_ && final_ && *start_ != *final_) ++*facts_.changed;
    const auto known = std::find_if(rowCounts_.begin(), rowCounts_.end(),
                                    [this](const auto& count) { return count.first == verdict_; });
    if (known == rowCounts_.end()) {
      rowCounts_.emplace_back(verdict_, 1);
    } else {
      ++known->second;
    }
    // Cleared so that a next row without a verdict is not counted under this one's word.
    verdict_.clear();
  }

  ReportFacts& facts_;
  bool wantRows_;
  // The number of open objects and arrays: 1 inside the top object, 2 inside the summary or the
  // array of rows, 3 inside a single row.
  int depth_ = 0;
  std::string key_;
  std::string summaryKey_;
  std::string rowKey_;
  std::string format_;
  long long version_ = 0;
  bool started_ = false;
  // summary_ stays true once a summary was seen, while inSummary_ holds only until that object
  // ends.
  bool summary_ = false;
  bool inSummary_ = false;
  bool inRows_ = false;
  bool rowsDone_ = false;
  bool stopped_ = false;
  std::string verdict_;
  std::optional<long long> start_;
  std::optional<long long> final_;
  std::vector<std::pair<std::string, int>> rowCounts_;
  std::string problem_;
  std::size_t cutAt_ = 0;
};

}  // namespace

// With rows false, reading ends at the instruments or rows once the summary is known, so the
// number of changed values is not counted from the rows. With rows true the text is read to its
// end. A problem in the result does not mean the other fields are empty: they hold what was read
// until then.
ReportFacts reportFactsFromJson(std::string_view text, bool rows) {
  ReportFacts facts;
  FactsReader reader(facts, rows);
  const bool whole = Json::sax_parse(text.begin(), text.end(), &reader);
  if (!whole && !reader.stoppedBeforeRows()) {
    // An error at or past the last byte means the text ended too early, while one further up means
    // it is malformed there.
    facts.cut = reader.errorAt() >= text.size();
    facts.problem = "not a report of this program (" + reader.problem() + ")";
    return facts;
  }
  // These checks also apply after an early stop, since the writer puts the format, version and
  // start time ahead of the summary.
  if (!reader.isReport()) {
    facts.problem = "not a report of this program";
  } else if (!reader.hasStart()) {
    facts.problem = "the start time is not YYYY-MM-DDTHH:MM:SS";
  } else if (!reader.sawSummary()) {
    // Version 1 told its counts by its rows alone; the rows' order of the known words is kept.
    if (!reader.sawRows()) facts.problem = "not a report of this program (no rows)";
    std::vector<std::pair<std::string, int>> counts;
    // The known words come first in a fixed order, each with 0. Rows of FAIL, PASS, PASS give PASS
    // 2, FAIL 1, NOT DONE 0, ABORTED 0.
    for (const Verdict verdict :
         {Verdict::pass, Verdict::fail, Verdict::notDone, Verdict::aborted}) {
      counts.emplace_back(verdictText(verdict), 0);
    }
    for (const auto& seen : reader.rowCounts()) {
      const auto known = std::find_if(counts.begin(), counts.end(),
                                      [&seen](const auto& c) { return c.first == seen.first; });
      if (known == counts.end()) {
        // A word outside the fixed list is kept and goes to the end, in the order in which the
        // rows first used it.
        counts.push_back(seen);
      } else {
        known->second = seen.second;
      }
    }
    facts.counts = std::move(counts);
  }
  return facts;
}

std::string countsText(const std::vector<std::pair<std::string, int>>& counts) {
  std::string text;
  for (const auto& [word, count] : counts) {
    // Zero counts are left out: PASS 12, FAIL 0, SET 1 gives "12 PASS, 1 SET". When nothing is
    // left the result is "no band".
    if (count == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " " + word;
  }
  return text.empty() ? std::string("no band") : text;
}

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
  // Starts as an array, so that a report without rows writes [] and not null, which a reader could
  // not take for a list of rows.
  Json rows = Json::array();
  for (const ReportRow& row : report.rows) rows.push_back(rowJson(row));
  const Json summary = summaryOfRows(report);
  // The ordered JSON type keeps the keys in this order, and FactsReader relies on it: the head and
  // the summary must stay ahead of "instruments" and "rows", or its early stop would miss them.
  const Json json = {{"format", formatName},
                     {"version", formatVersion},
                     {"mode", modeText(report.mode)},
                     {"program", report.program},
                     {"trainer", report.trainer},
                     {"started", isoTime(report.started)},
                     {"radio", report.radioLabel},
                     {"operator", report.operatorName},
                     {"bench", report.bench},
                     {"archive", report.archive},
                     {"shop", report.shop},
                     {"customer", report.customer},
                     {"workOrder", report.workOrder},
                     {"interrupted", report.interrupted},
                     {"summary", summary},
                     {"instruments", instruments},
                     {"rows", rows}};
  // Invalid UTF-8 in an instrument's answer is replaced rather than refused.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Does not let a bad file's exceptions out: the result holds either the report or the reason why
// there is none.
ReportRead reportFromJson(std::string_view text) {
  try {
    return {reportFrom(Json::parse(text)), {}};
  } catch (const nlohmann::json::parse_error& error) {
    return {std::nullopt, "not JSON (at byte " + std::to_string(error.byte) + ")"};
  } catch (const nlohmann::json::exception& error) {
    // "[json.exception.out_of_range.403] key 'rows' not found": the words after the tag.
    std::string what = error.what();
    // Without a tag in the message nothing is erased, and it is shown whole.
    what.erase(0, what.find("] ") == std::string::npos ? 0 : what.find("] ") + 2);
    return {std::nullopt, "a report of this program, but not whole: " + what};
  } catch (const std::invalid_argument& error) {
    // These are the messages thrown by the functions above, already worded for the user.
    return {std::nullopt, error.what()};
  }
}

}  // namespace rv
