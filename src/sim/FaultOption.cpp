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

}  // namespace

std::optional<FaultOption> parseFault(std::string_view text) {
  const std::size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  for (const FaultName& entry : faultNames) {
    if (entry.name != name) continue;
    if (!entry.takesNumber) {
      if (equals != std::string_view::npos) return std::nullopt;
      return FaultOption{entry.kind};
    }
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(equals + 1);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (number < 1 || number > largestNumber) return std::nullopt;
    return FaultOption{entry.kind, number};
  }
  return std::nullopt;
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

}  // namespace rv
