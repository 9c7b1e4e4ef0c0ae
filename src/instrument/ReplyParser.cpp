#include "instrument/ReplyParser.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "core/NumberText.h"

namespace rv {
namespace {

// A unit name and its factor to the quantity's reading unit (power W, deviation kHz).
struct Unit {
  std::string_view name;
  Quantity quantity;
  double factor;
};

constexpr std::array<Unit, 8> units{{
    {"W", Quantity::power, 1.0},
    {"MW", Quantity::power, 1e-3},  // SCPI writes milli as M; mega makes no sense for a radio
    {"UW", Quantity::power, 1e-6},
    {"KW", Quantity::power, 1e3},
    {"DBM", Quantity::power, 0.0},  // logarithmic: converted on its own
    {"HZ", Quantity::deviation, 1e-3},
    {"KHZ", Quantity::deviation, 1.0},
    {"MHZ", Quantity::deviation, 1e3},  // as for MW: mega, a deviation of MHz is no FM radio's
}};

// The words instruments answer instead of a number when there is nothing to measure.
constexpr std::array<std::string_view, 7> noReadingWords{"NAN",  "INF",      "-INF", "OVER",
                                                         "OVLD", "OVERLOAD", "UNDER"};

// SCPI's overrange is 9.9E37 and its not-a-number 9.91E37.
constexpr double overrange = 9.9e37;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

const Unit* findUnit(std::string_view name) {
  const std::string key = upper(trim(name));
  for (const Unit& unit : units)
    if (unit.name == key) return &unit;
  return nullptr;
}

bool isNoReadingWord(std::string_view text) {
  const std::string key = upper(text);
  for (std::string_view word : noReadingWords)
    if (word == key) return true;
  return false;
}

Reading inUnit(double number, const Unit& unit) {
  if (unit.name == "DBM") return Reading::of(std::pow(10.0, (number - 30.0) / 10.0));
  return Reading::of(number * unit.factor);
}

}  // namespace

bool isUnitOf(std::string_view unit, Quantity quantity) {
  const Unit* found = findUnit(unit);
  return found != nullptr && found->quantity == quantity;
}

Reading parseReading(std::string_view reply, Quantity quantity, std::string_view bareUnit) {
  std::string_view text = trim(reply);
  if (isNoReadingWord(text)) return Reading::none();
  double number = 0.0;
  const std::size_t taken = readNumberPrefix(text, number);
  if (taken == 0) return Reading::failed();
  if (std::isnan(number) || std::isinf(number) || std::fabs(number) >= overrange)
    return Reading::none();
  const std::string_view rest = trim(text.substr(taken));
  const Unit* unit = findUnit(rest.empty() ? bareUnit : rest);
  if (unit == nullptr || unit->quantity != quantity) return Reading::failed();
  const Reading reading = inUnit(number, *unit);
  // A level in dBm so high that its power has no size is overrange too.
  return std::isfinite(reading.value) ? reading : Reading::none();
}

}  // namespace rv
