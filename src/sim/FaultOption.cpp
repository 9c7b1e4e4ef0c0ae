/*
 * Turns the text of a --fault option into a FaultOption, words the refusal and the help for it,
 * and sets the chosen fault on a SimulatedRadio. Parsing, refusal and help read the same rows,
 * optionFaults, so a row's name and number decide both what is accepted and what is listed. A
 * parsed option reaches applyFault either directly or, through applyFaultsAfterContact, from a
 * callback the radio runs at contact.
 */
#include "sim/FaultOption.h"

#include <array>
#include <charconv>
#include <chrono>

namespace rv {

namespace {

const auto& faultNames = optionFaults;

bool takesNumber(const FaultEntry& entry) {
  return !entry.number.empty();
}

constexpr int largestNumber = 86400;
// The help text and faultTable state this outage as "5 s" in words, so a change here has to be
// made there too.
constexpr auto unplugOutage = std::chrono::seconds(5);

// A rule for every request, or for every Nth one.
FaultRule everyRequest(RadioFault fault, int every = 1) {
  // The empty strings match any command and data, and takeFault does not count down a negative
  // number of times, so the rule does not run out.
  FaultRule rule{"", "", fault, -1};
  rule.every = every;
  return rule;
}

// The pointer leads into optionFaults, which lasts as long as the program. Rows without an option,
// such as "checksum", are not found here.
const FaultEntry* faultCalled(std::string_view name) {
  for (const FaultEntry& entry : faultNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The count of "drop=3"; empty unless it is a whole number from 1 to largestNumber.
std::optional<int> countOf(std::string_view digits) {
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Empty or overflowing text is an error, and "3x" stops short of the end. "-5" and "0" are read
  // as numbers and fall to the range check.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (number < 1 || number > largestNumber) return std::nullopt;
  return number;
}

// "drop=N" of drop, "echo" of echo.
std::string spelling(const FaultEntry& entry) {
  std::string text(entry.name);
  if (takesNumber(entry)) text += "=" + std::string(entry.number);
  return text;
}

// The spellings of the faults from `first` to the one before `last`, joined by ", ".
std::string spellings(std::size_t first, std::size_t last) {
  std::string text;
  for (std::size_t i = first; i < last; ++i) {
    if (i > first) text += ", ";
    text += spelling(faultNames[i]);
  }
  return text;
}

}  // namespace

std::optional<FaultOption> parseFault(std::string_view text) {
  const std::size_t equals = text.find('=');
  const FaultEntry* entry = faultCalled(text.substr(0, equals));
  // Equal sides are the mismatch: "drop" needs a number but has no '=', and "echo=3" has one but
  // takes none.
  if (entry == nullptr || takesNumber(*entry) == (equals == std::string_view::npos)) {
    return std::nullopt;
  }
  if (!takesNumber(*entry)) return FaultOption{*entry->option};
  const std::optional<int> count = countOf(text.substr(equals + 1));
  if (!count) return std::nullopt;
  return FaultOption{*entry->option, *count};
}

std::string faultProblem(std::string_view text) {
  if (parseFault(text)) return {};
  const std::size_t equals = text.find('=');
  const std::string name(text.substr(0, equals));
  const FaultEntry* entry = faultCalled(name);
  if (entry == nullptr) {
    const std::size_t last = faultNames.size() - 1;
    return "no such fault '" + name + "'; the faults are " + spellings(0, last) + " and " +
           spelling(faultNames[last]);
  }
  if (!takesNumber(*entry)) return name + " takes no count (--fault " + name + ")";
  const std::string number(entry->number);
  const std::string range = " a whole number from 1 to " + std::to_string(largestNumber);
  if (equals == std::string_view::npos) {
    return name + " needs a count: " + name + "=" + number + ", " + number + range;
  }
  // What is left is a number that countOf refused: "drop=0" gives "drop=0: N must be a whole
  // number from 1 to 86400".
  return std::string(text) + ": " + number + " must be" + range;
}

std::string faultHelpText() {
  const std::size_t last = faultNames.size() - 1;
  // The remarks in brackets rely on the table's order: garbage=N ends the first list and unplug is
  // the last row.
  return "KIND is " + spellings(0, last) + " (every Nth answer) or\n" + spelling(faultNames[last]) +
         " (the line dies that long after contact and comes back 5 s later);\n"
         "N and SECONDS are whole numbers from 1 to " +
         std::to_string(largestNumber) + ".\n";
}

void applyFault(SimulatedRadio& radio, const FaultOption& fault) {
  switch (fault.kind) {
    case LineFault::echo:
      // Echo is a switch and not a rule, so it combines with the other faults, while takeFault
      // picks at most one rule for a request.
      radio.setEchoEverything(true);
      return;
    case LineFault::noAnswer:
      radio.addFault(everyRequest(RadioFault::dropAnswer));
      return;
    case LineFault::drop:
      radio.addFault(everyRequest(RadioFault::dropAnswer, fault.count));
      return;
    case LineFault::nak:
      radio.addFault(everyRequest(RadioFault::nak, fault.count));
      return;
    case LineFault::late:
      radio.addFault(everyRequest(RadioFault::answerLate));
      return;
    case LineFault::garbage:
      radio.addFault(everyRequest(RadioFault::garbageWithoutTerminator, fault.count));
      return;
    case LineFault::unplug:
      radio.unplugAfter(std::chrono::seconds(fault.count), unplugOutage);
      return;
  }
}

void applyFaultsAfterContact(SimulatedRadio& radio, std::vector<FaultOption> faults) {
  if (faults.empty()) return;
  radio.afterContact([&radio, faults = std::move(faults)] {
    for (const FaultOption& fault : faults) applyFault(radio, fault);
  });
}

}  // namespace rv
