/*
 * Turns the text of a targets file into AlignmentTargets, or into the first problem found and its
 * line. libinih drives the work: it pulls the text line by line through readLine, where lines are
 * counted and section names checked, and hands each key to take, which passes it on to takeKey.
 * The table of sections decides there which keys a section accepts and how their words are read.
 * The check of the power targets against the limit waits until the whole text is read, because the
 * limit may come after the bands. The lookups at the end give the stored targets and tones by menu
 * item.
 */
#include "adjust/AlignmentTargets.h"

#include <ini.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <vector>

namespace rv {

namespace {

// What the menu items measure, and the units each accepts with their scale to the item's own.
enum class Quantity { power, deviation };

// A number is multiplied by the scale of its unit, so "250 mW" becomes 250 * 0.001 = 0.25 W. The
// first unit of each table has scale 1 and is the one the results are kept in.
struct Unit {
  std::string_view name;
  double scale;
};

constexpr Unit powerUnits[] = {{"W", 1.0}, {"mW", 0.001}};
constexpr Unit deviationUnits[] = {{"kHz", 1.0}, {"Hz", 0.001}};
constexpr Unit frequencyUnits[] = {{"Hz", 1.0}, {"kHz", 1000.0}};
constexpr Unit audioLevelUnits[] = {{"mV", 1.0}, {"V", 1000.0}};
constexpr Unit dbmUnits[] = {{"dBm", 1.0}};
constexpr Unit timeUnits[] = {{"ms", 1.0}, {"s", 1000.0}};  // in ms

struct Section {
  std::string_view name;
  int item;  // 0: the search's own section
  Quantity quantity;
  int bands;      // "band 1" to "band N"; 0: the two passes "narrow" and "wide"
  bool hasLimit;  // "limit"
  bool hasAudio;  // "audio"
};

// A band count of -1 marks a section without band or pass keys; takeKey handles items 8 and 0
// before it would ask stepOf. Items 2 to 7 also serve as the index into the stored targets.
constexpr Section sections[] = {
    {"transmit power", 2, Quantity::power, 3, true, false},
    {"mic sensitivity", 3, Quantity::deviation, 0, false, true},
    {"tx limiting", 4, Quantity::deviation, 4, false, true},
    {"modulation balance", 5, Quantity::deviation, 4, false, false},
    {"tone deviation", 6, Quantity::deviation, 4, false, false},
    {"ltr deviation", 7, Quantity::deviation, 0, false, false},
    {"squelch", 8, Quantity::deviation, -1, false, false},
    {"search", 0, Quantity::deviation, -1, false, false},
};

const Section* findSection(std::string_view name) {
  for (const Section& s : sections) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Splits at runs of blanks and tabs. The words are views into the given text and are valid only as
// long as it is.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> list;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    // Without a further blank the search gives npos, the largest size, and the minimum turns it
    // into the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    list.push_back(text.substr(start, end - start));
    at = end;
  }
  return list;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string unitList(std::span<const Unit> units) {
  std::string list;
  for (const Unit& u : units) list += (list.empty() ? "" : " or ") + std::string(u.name);
  return list;
}

// Parses one line of the file at a time through libinih, keeping the first problem and its line.
class TargetsParser {
 public:
  // Keeps a view only, so the text must outlive parse. The position and the first problem are not
  // reset, so one parser serves one text.
  explicit TargetsParser(std::string_view text) : text_(text) {}

  TargetsRead parse() {
    const int syntaxLine =
        ini_parse_stream(&TargetsParser::readLine, this, &TargetsParser::take, this);
    if (syntaxLine > 0 && (problemLine_ == 0 || syntaxLine < problemLine_)) {
      problemLine_ = syntaxLine;
      problem_ = "not a \"key = value\" line or a [section]";
    }
    // Runs only on a text without problems, since it needs all targets and the limit in place.
    if (problemLine_ == 0) checkLimit();
    // Any problem discards all targets, so the take functions may leave a value stored and still
    // refuse its line.
    if (problemLine_ > 0)
      return {std::nullopt, "line " + std::to_string(problemLine_) + ": " + problem_};
    return {targets_, {}};
  }

 private:
  // The fgets-like reader libinih asks for each line; it also checks every section name, since
  // libinih tells only the keys.
  static char* readLine(char* buffer, int size, void* self) {
    auto& parser = *static_cast<TargetsParser*>(self);
    return parser.nextChunk(buffer, static_cast<std::size_t>(size));
  }

  // Works as fgets does: at most size - 1 characters, ending after a newline, closed with a zero,
  // and null at the end of the text. For "ab\ncd" the first call gives "ab\n" and the second "cd".
  char* nextChunk(char* buffer, std::size_t size) {
    if (at_ >= text_.size() || size < 2) return nullptr;
    // A line longer than the buffer arrives in several pieces; only its first piece counts as a
    // line and is checked as a section.
    if (lineStart_) {
      ++line_;
      // On a last line without a newline the length becomes huge, and substr cuts it to what is
      // left.
      checkSectionLine(text_.substr(at_, text_.find('\n', at_) - at_));
    }
    std::size_t length = std::min(size - 1, text_.size() - at_);
    const std::size_t end = text_.find('\n', at_);
    if (end != std::string_view::npos && end - at_ + 1 <= length) length = end - at_ + 1;
    std::memcpy(buffer, text_.data() + at_, length);
    buffer[length] = '\0';
    at_ += length;
    // The test for size at the top and the text still left make length at least 1, so this index
    // is valid.
    lineStart_ = buffer[length - 1] == '\n';
    return buffer;
  }

  void checkSectionLine(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos || line[start] != '[') return;
    const std::size_t close = line.find(']', start);
    if (close == std::string_view::npos) return;  // libinih refuses it
    const std::string_view name = line.substr(start + 1, close - start - 1);
    if (findSection(name) == nullptr) refuse("no section " + quoted(name) + " is known");
  }

  static int take(void* self, const char* section, const char* name, const char* value) {
    auto& parser = *static_cast<TargetsParser*>(self);
    parser.takeKey(section, name, value);
    // 1 tells libinih that the key was taken. Refusals are kept in problemLine_ instead, which
    // leaves the parser's return value to syntax errors.
    return 1;
  }

  // Only the first problem is kept, so callers may refuse again without hiding it. The line
  // recorded is the one read last, which is the line of the key being handled.
  void refuse(std::string problem) {
    if (problemLine_ != 0) return;
    problemLine_ = line_;
    problem_ = std::move(problem);
  }

  void takeKey(std::string_view sectionName, std::string_view key, std::string_view value) {
    const Section* section = findSection(sectionName);
    if (section == nullptr) {
      if (sectionName.empty()) refuse(quoted(key) + " comes before any [section]");
      return;  // told at the section's line
    }
    // Section and key each come from a single line and hold no newline, so joining them with one
    // cannot make two different pairs look alike.
    if (!seen_.insert(std::string(sectionName) + "\n" + std::string(key)).second) {
      refuse(quoted(key) + " is given twice in [" + std::string(sectionName) + "]");
      return;
    }
    // checkLimit needs these lines later, when line_ already stands at the end of the text.
    if (section->hasLimit) powerLines_[std::string(key)] = line_;
    const std::vector<std::string_view> parts = words(value);
    if (section->item == 0) {
      takeSearchKey(key, parts);
    } else if (section->item == 8) {
      if (key != "level") return unknownKey(*section, key);
      // A level in dBm may well be negative, so this is the one quantity that allows a sign.
      if (std::optional<double> level = quantity(parts, 0, dbmUnits, "the level", true))
        targets_.squelchLevel = *level;
    } else if (key == "limit" && section->hasLimit) {
      if (std::optional<double> limit = quantity(parts, 0, powerUnits, "the limit")) {
        targets_.powerLimit = *limit;
        if (parts.size() != 2) refuse("the limit is \"VALUE UNIT\"");
      }
    } else if (key == "audio" && section->hasAudio) {
      takeAudio(section->item, parts);
    } else if (const int step = stepOf(*section, key); step > 0) {
      takeTarget(*section, step, parts);
    } else {
      unknownKey(*section, key);
    }
  }

  void unknownKey(const Section& section, std::string_view key) {
    refuse("[" + std::string(section.name) + "] has no key " + quoted(key));
  }

  // Gives the step counted from 1, or 0 when the key names no band or pass of the section: "wide"
  // is 2 in a section with passes, "band 5" is 0 in one with four bands.
  static int stepOf(const Section& section, std::string_view key) {
    if (section.bands == 0) return key == "narrow" ? 1 : key == "wide" ? 2 : 0;
    for (int band = 1; band <= section.bands; ++band) {
      if (key == "band " + std::to_string(band)) return band;
    }
    return 0;
  }

  std::optional<double> number(std::string_view text, std::string_view what) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be used up, so "12W" is refused. from_chars also reads "inf" and "nan",
    // which the last test keeps out.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
      refuse(std::string(what) + " " + quoted(text) + " is not a number");
      return std::nullopt;
    }
    return value;
  }

  // parts[at] and parts[at + 1]: a number and one of `units`, scaled to the first of them.
  std::optional<double> quantity(std::span<const std::string_view> parts, std::size_t at,
                                 std::span<const Unit> units, std::string_view what,
                                 bool negativeAllowed = false) {
    // Tested before any access, since callers pass whatever number of words the line had.
    if (parts.size() < at + 2) {
      refuse(std::string(what) + " lacks its number or its unit (" + unitList(units) + ")");
      return std::nullopt;
    }
    std::optional<double> value = number(parts[at], what);
    if (!value) return std::nullopt;
    for (const Unit& unit : units) {
      if (parts[at + 1] != unit.name) continue;
      if (*value < 0 && !negativeAllowed) {
        refuse(std::string(what) + " is below 0");
        return std::nullopt;
      }
      return *value * unit.scale;
    }
    refuse(std::string(what) + " is in " + unitList(units) + ", not " + quoted(parts[at + 1]));
    return std::nullopt;
  }

  // The shared unit is paired with each number in turn: "2500 100 Hz" is read as "2500 Hz" and
  // "100 Hz" and stored as 2.5 and 0.1 kHz. A target of 0 is accepted, a tolerance of 0 is not.
  void takeTarget(const Section& section, int step, const std::vector<std::string_view>& parts) {
    using Pair = std::array<std::string_view, 2>;
    const std::span<const Unit> units =
        section.quantity == Quantity::power ? std::span<const Unit>(powerUnits) : deviationUnits;
    if (parts.size() != 3) {
      refuse("a target is \"TARGET TOLERANCE UNIT\" (" + unitList(units) + ")");
      return;
    }
    // The tolerance shares the target's unit.
    const std::optional<double> value = quantity(Pair{parts[0], parts[2]}, 0, units, "the target");
    if (!value) return;
    const std::optional<double> tolerance =
        quantity(Pair{parts[1], parts[2]}, 0, units, "the tolerance");
    if (!tolerance) return;
    if (*tolerance <= 0) return refuse("the tolerance is not above 0");
    targets_.bands[static_cast<std::size_t>(section.item)][static_cast<std::size_t>(step - 1)] =
        Target{*value, *tolerance};
  }

  // Reads two quantities from four words: "1 kHz 0.12 V" becomes 1000 Hz and 120 mV. The count is
  // tested last, so a missing word gets the more exact message from quantity and this test catches
  // extra words.
  void takeAudio(int item, const std::vector<std::string_view>& parts) {
    const std::optional<double> frequency = quantity(parts, 0, frequencyUnits, "the frequency");
    if (!frequency) return;
    const std::optional<double> level = quantity(parts, 2, audioLevelUnits, "the audio level");
    if (!level) return;
    if (parts.size() != 4) return refuse("the audio is \"FREQUENCY UNIT LEVEL UNIT\"");
    (item == 3 ? targets_.micAudio : targets_.limitingAudio) = AudioTone{*frequency, *level};
  }

  void takeSearchKey(std::string_view key, const std::vector<std::string_view>& parts) {
    if (key == "readings" || key == "readings max") {
      const std::string name(key);
      if (parts.size() != 1) return refuse(name + " is one whole number");
      const std::optional<double> count = number(parts[0], name);
      if (!count) return;
      // Comparing with the floor refuses fractions such as 2.5, so the cast to int below loses
      // nothing.
      if (*count < 1 || *count > 20 || *count != std::floor(*count))
        return refuse(name + " is a whole number from 1 to 20");
      (key == "readings" ? targets_.timing.readings : targets_.timing.readingsMax) =
          static_cast<int>(*count);
      return;
    }
    if (key != "settle" && key != "key limit") return refuse("[search] has no key " + quoted(key));
    // The value is in milliseconds whatever unit was given, so the bounds below are too: "1.5 s"
    // is compared as 1500.
    const std::optional<double> ms =
        quantity(parts, 0, timeUnits, key == "settle" ? "settle" : "the key limit");
    if (!ms) return;
    if (parts.size() != 2) return refuse(std::string(key) + " is \"VALUE UNIT\"");
    const auto duration =
        std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(*ms));
    if (key == "settle") {
      if (*ms > 10000) return refuse("settle is at most 10 s");
      targets_.timing.settle = duration;
    } else {
      if (*ms < 1000 || *ms > 600000) return refuse("the key limit lies from 1 s to 600 s");
      targets_.timing.keyLimit = duration;
    }
  }

  // No power target may reach above the limit.
  void checkLimit() {
    // Without a limit the targets are not bounded here.
    if (!targets_.powerLimit) return;
    for (int band = 1; band <= 3; ++band) {
      const std::optional<Target>& t = targets_.bands[2][static_cast<std::size_t>(band - 1)];
      // The top edge of the tolerance counts, not the target alone: 28 W with a tolerance of 3 W
      // reaches 31 W and is refused under a limit of 30 W, while reaching exactly 30 W passes.
      if (!t || t->value + t->tolerance <= *targets_.powerLimit) continue;
      // Set back to the line of the band, because refuse records line_.
      line_ = powerLines_["band " + std::to_string(band)];
      refuse("band " + std::to_string(band) + " reaches above the limit");
      return;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool lineStart_ = true;
  int line_ = 0;
  // 0 means no problem so far; lines count from 1.
  int problemLine_ = 0;
  std::string problem_;
  std::set<std::string> seen_;
  std::map<std::string, int> powerLines_;  // the line of each key of [transmit power]
  AlignmentTargets targets_;
};

}  // namespace

const Target* AlignmentTargets::target(int item, int step) const {
  // Keeps both indexes inside the table before it is read. Item 8 has no target here; its level is
  // held in squelchLevel.
  if (item < 2 || item > 7 || step < 1 || step > 4) return nullptr;
  const std::optional<Target>& t =
      bands[static_cast<std::size_t>(item)][static_cast<std::size_t>(step - 1)];
  // Points into this object, so the result must not be used after the object is gone; null means
  // that the file gave no target for the band.
  return t ? &*t : nullptr;
}

// Null for an item without a tone of its own and for one whose "audio" key was not given.
const AudioTone* AlignmentTargets::audioFor(int item) const {
  if (item == 3 && micAudio) return &*micAudio;
  if (item == 4 && limitingAudio) return &*limitingAudio;
  return nullptr;
}

TargetsRead parseTargets(std::string_view text) {
  return TargetsParser(text).parse();
}

// A file that cannot be read gives its reason in the same form as a parsing problem, but without a
// line number, so callers handle one kind of result.
TargetsRead readTargetsFile(FileSource& files, const std::string& path) {
  std::string text;
  switch (files.readAll(path, text)) {
    case IoStatus::ok:
      return parseTargets(text);
    case IoStatus::fileNotFound:
      return {std::nullopt, "no such file"};
    default:
      return {std::nullopt, "cannot be read"};
  }
}

}  // namespace rv
