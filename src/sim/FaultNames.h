#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace rv {

// What the simulated line or radio does to the answer of a matching request. The faults that
// reshape a data frame keep its checksum right, so only the frame's content is wrong; they leave
// ACK and NAK answers as they are.
enum class RadioFault {
  echoRequest,               // the request comes back first, then the answer
  dropAnswer,                // the radio acts on the request, but its answer is lost
  answerLate,                // the answer starts 1.2 s after the request
  wrongChecksum,             // a data frame answer carries a wrong checksum (ACK answers unchanged)
  nak,                       // the radio refuses the request with NAK and does not act on it
  strayBytes,                // two stray bytes arrive before the answer
  garbageWithoutTerminator,  // 1.5 s of characters at line speed, none of them CR, ACK or NAK
  flood,                     // 4096 characters without terminator, all waiting at once
  replaceAnswer,             // the rule's `answer` text comes back instead, at line speed
  answerWithoutData,         // a data frame comes back with no data: lead, two characters, checksum
  shortData,                 // a data frame keeps only the first half of its data, at most 4 digits
  nonHexData,                // every data character of a data frame is a 'Z'
  otherRequestsFrame,        // a read is answered by the frame of another read: a block read by a
                             // byte-read frame, a byte or level read by a block frame
  answerTwice,               // the answer comes twice, back to back
  answerTwoBehind,           // each request gets, in time, the answer due to the one two before it
};

// A way the simulated line can misbehave, as the trainer's --fault option names it.
enum class LineFault {
  echo,      // the line echoes every request
  noAnswer,  // the radio is silent
  drop,      // every Nth answer is lost
  nak,       // every Nth request is refused with NAK
  late,      // every answer comes after the exchange's one second
  garbage,   // every Nth answer is characters without a terminator
  unplug,    // the line dies after that long and comes back 5 s later
};

// Every fault by its one short name: the simulated radio's fault kinds (for tests and reports)
// and the trainer's --fault kinds, with the name of the number the option takes (empty for none).
struct FaultEntry {
  std::string_view name;
  std::string_view meaning;
  std::optional<RadioFault> radio;
  std::optional<LineFault> option;
  std::string_view number;
};

inline constexpr std::array faultTable{
    FaultEntry{"echo", "the line echoes the request before the answer", RadioFault::echoRequest,
               LineFault::echo, ""},
    FaultEntry{"no-answer", "the radio acts but its answer is lost", RadioFault::dropAnswer,
               LineFault::noAnswer, ""},
    FaultEntry{"drop", "every Nth answer is lost", std::nullopt, LineFault::drop, "N"},
    FaultEntry{"nak", "the radio refuses the request with NAK", RadioFault::nak, LineFault::nak,
               "N"},
    FaultEntry{"late", "the answer starts 1.2 s after the request", RadioFault::answerLate,
               LineFault::late, ""},
    FaultEntry{"garbage", "1.5 s of characters without terminator",
               RadioFault::garbageWithoutTerminator, LineFault::garbage, "N"},
    FaultEntry{"unplug", "the line dies that long after contact and comes back 5 s later",
               std::nullopt, LineFault::unplug, "SECONDS"},
    FaultEntry{"checksum", "a data frame carries a wrong checksum", RadioFault::wrongChecksum,
               std::nullopt, ""},
    FaultEntry{"stray", "two stray bytes arrive before the answer", RadioFault::strayBytes,
               std::nullopt, ""},
    FaultEntry{"flood", "4096 characters without terminator at once", RadioFault::flood,
               std::nullopt, ""},
    FaultEntry{"replace", "a given text comes back instead of the answer",
               RadioFault::replaceAnswer, std::nullopt, ""},
    FaultEntry{"no-data", "a data frame comes back without its data", RadioFault::answerWithoutData,
               std::nullopt, ""},
    FaultEntry{"short-data", "a data frame keeps only part of its data", RadioFault::shortData,
               std::nullopt, ""},
    FaultEntry{"non-hex", "a data frame's data are not hexadecimal digits", RadioFault::nonHexData,
               std::nullopt, ""},
    FaultEntry{"other-frame", "a read gets the frame of another read",
               RadioFault::otherRequestsFrame, std::nullopt, ""},
    FaultEntry{"twice", "every answer comes twice", RadioFault::answerTwice, std::nullopt, ""},
    FaultEntry{"two-behind", "every answer comes two requests late", RadioFault::answerTwoBehind,
               std::nullopt, ""},
};

namespace faultTableRows {

template <typename Keep>
constexpr std::size_t count(Keep keep) {
  return static_cast<std::size_t>(std::count_if(faultTable.begin(), faultTable.end(), keep));
}

// The rows of faultTable that `keep` takes, in the table's order.
template <std::size_t N, typename Keep>
constexpr std::array<FaultEntry, N> select(Keep keep) {
  std::array<FaultEntry, N> rows{};
  std::copy_if(faultTable.begin(), faultTable.end(), rows.begin(), keep);
  return rows;
}

constexpr auto isRadio = [](const FaultEntry& entry) { return entry.radio.has_value(); };
constexpr auto isOption = [](const FaultEntry& entry) { return entry.option.has_value(); };

}  // namespace faultTableRows

// The rows the trainer's --fault takes, in the order the help and the refusals list them.
inline constexpr auto optionFaults =
    faultTableRows::select<faultTableRows::count(faultTableRows::isOption)>(
        faultTableRows::isOption);

}  // namespace rv
