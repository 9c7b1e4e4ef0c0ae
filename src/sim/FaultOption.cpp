#include "sim/FaultOption.h"

#include <array>
#include <charconv>
#include <chrono>

namespace rv {

namespace {

struct FaultName {
  std::string_view name;
  LineFault kind;
  bool takesNumber;
};

constexpr std::array faultNames{
    FaultName{"echo", LineFault::echo, false},
    FaultName{"no-answer", LineFault::noAnswer, false},
    FaultName{"drop", LineFault::drop, true},
    FaultName{"nak", LineFault::nak, true},
    FaultName{"late", LineFault::late, false},
    FaultName{"garbage", LineFault::garbage, true},
    FaultName{"unplug", LineFault::unplug, true},
};

constexpr int largestNumber = 86400;
constexpr auto unplugOutage = std::chrono::seconds(5);

// A rule for every request, or for every Nth one.
FaultRule everyRequest(RadioFault fault, int every = 1) {
  FaultRule rule{"", "", fault, -1};
  rule.every = every;
  return rule;
}

const FaultName* faultCalled(std::string_view name) {
  for (const FaultName& entry : faultNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The count of "drop=3"; empty unless it is a whole number from 1 to largestNumber.
std::optional<int> countOf(std::string_view digits) {
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (number < 1 || number > largestNumber) return std::nullopt;
  return number;
}

std::string numberName(LineFault kind) {
  return kind == LineFault::unplug ? "SECONDS" : "N";
}

}  // namespace

std::optional<FaultOption> parseFault(std::string_view text) {
  const std::size_t equals = text.find('=');
  const FaultName* entry = faultCalled(text.substr(0, equals));
  if (entry == nullptr || entry->takesNumber == (equals == std::string_view::npos)) {
    return std::nullopt;
  }
  if (!entry->takesNumber) return FaultOption{entry->kind};
  const std::optional<int> count = countOf(text.substr(equals + 1));
  if (!count) return std::nullopt;
  return FaultOption{entry->kind, *count};
}

std::string faultProblem(std::string_view text) {
  if (parseFault(text)) return {};
  const std::size_t equals = text.find('=');
  const std::string name(text.substr(0, equals));
  const FaultName* entry = faultCalled(name);
  if (entry == nullptr) {
    return "no such fault '" + name +
           "'; the faults are echo, no-answer, drop=N, nak=N, late, garbage=N and unplug=SECONDS";
  }
  if (!entry->takesNumber) return name + " takes no count (--fault " + name + ")";
  const std::string number = numberName(entry->kind);
  const std::string range = " a whole number from 1 to " + std::to_string(largestNumber);
  if (equals == std::string_view::npos) {
    return name + " needs a count: " + name + "=" + number + ", " + number + range;
  }
  return std::string(text) + ": " + number + " must be" + range;
}

void applyFault(SimulatedRadio& radio, const FaultOption& fault) {
  switch (fault.kind) {
    case LineFault::echo:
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
