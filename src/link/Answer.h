#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "link/TextForms.h"

namespace rv {

// What one exchange brought back, decided once from the characters received.
enum class AnswerKind {
  timeOut,  // nothing usable: no terminator in time, or a frame with a wrong checksum
  ack,      // the reception ended in ACK
  nak,      // the reception ended in NAK
  frame,    // the reception ended in CR and its checksum is right
};

struct Answer {
  AnswerKind kind = AnswerKind::timeOut;
  // The answer text as exchangeFrame returns it: everything received since the call began or since
  // the last discarded echo, terminator included, or exactly "TIME OUT".
  std::string text{timeOutAnswer};
  // The data field of a frame that is usable as the answer of its request: exactly the length
  // that request's answer has, SOH in front, upper-case hexadecimal data. Empty otherwise; an
  // answer without it carries no data, whatever else it holds.
  std::optional<std::string> data;
  // The request was written to the line; false when it was held back (a lost line, a request
  // that could not be sent, or a closing still owed).
  bool wentOut = false;
  // The exchange ended on a device error that the error policy gave up on.
  bool deviceError = false;
};

// What became of one call of the link.
enum class LinkStatus {
  answered,     // the radio answered and did not refuse: ACK, or a data frame
  notAnswered,  // nothing usable came back in time, or the request was held back
  refused,      // the radio answered NAK
  deviceError,  // the port failed and the error policy gave up on it
};

LinkStatus statusOf(const Answer& answer);

// The result of every read, write and setting of the link: its status, the typed answer of a
// read (only when the radio sent usable data for it), whether the request left for the radio,
// and the answer text as received, for the line's trace.
template <typename T = std::monostate>
struct LinkResult {
  LinkStatus status = LinkStatus::notAnswered;
  std::optional<T> value;
  bool wentOut = false;
  std::string text{timeOutAnswer};

  // The radio took the request.
  bool taken() const { return status == LinkStatus::answered; }
  // The radio answered, whether it took the request or refused it.
  bool heard() const { return status == LinkStatus::answered || status == LinkStatus::refused; }
};

// The result of the exchange that gave `answer`, carrying `value` as its typed answer.
template <typename T = std::monostate>
LinkResult<T> resultOf(const Answer& answer, std::optional<T> value = std::nullopt) {
  return {statusOf(answer), std::move(value), answer.wentOut, answer.text};
}

// Decodes a terminated reception to a request with `command`. `received` ends with the character
// that ended the reception (ACK, NAK or CR); anything else, empty included, is a time-out. The
// checksum of a CR-terminated text covers positions 2 to n-3 and stands at n-2 and n-1; positions
// 2 and 3 of a frame are not examined.
Answer decodeAnswer(std::string_view command, std::string_view received);

}  // namespace rv
