/*
 * Classifies a reception by its last character, checks a CR-terminated one by checksum, and
 * extracts its data field if it fits the request. statusOf() then reduces the answer to a link
 * status.
 */
#include "link/Answer.h"

#include "link/RadioCommands.h"

namespace rv {

namespace {

// The checksum of a received frame covers positions 2 to n-3; its digits stand at n-2 and n-1.
bool checksumMatches(std::string_view text) {
  const std::size_t n = text.size();
  if (n < 3) return false;
  // With n = 10 the body is indexes 1 to 6 and the digits are at 7 and 8, before the CR.
  std::string_view body = n >= 4 ? text.substr(1, n - 4) : std::string_view{};
  return text.substr(n - 3, 2) == checksumText(body, {});
}

// Lead, two unexamined characters, the data, two checksum digits, CR.
std::optional<std::string> dataField(std::string_view command, std::string_view frame) {
  const std::size_t length = answerFrameLength(command);
  if (length == 0 || frame.size() != length || frame.front() != ControlCharacters::soh) {
    return std::nullopt;
  }
  // The six characters taken off are the lead, the two unexamined ones, the two checksum digits
  // and CR.
  const std::string_view data = frame.substr(3, length - 6);
  if (!isUpperHexText(data)) return std::nullopt;
  return std::string(data);
}

}  // namespace

LinkStatus statusOf(const Answer& answer) {
  // Comes first, so a device error outranks whatever kind was received.
  if (answer.deviceError) return LinkStatus::deviceError;
  switch (answer.kind) {
    case AnswerKind::ack:
    case AnswerKind::frame:
      return LinkStatus::answered;
    case AnswerKind::nak:
      return LinkStatus::refused;
    case AnswerKind::timeOut:
      break;
  }
  return LinkStatus::notAnswered;
}

Answer decodeAnswer(std::string_view command, std::string_view received) {
  Answer answer;
  if (received.empty()) return answer;
  const char last = received.back();
  if (last == ControlCharacters::ack) {
    answer.kind = AnswerKind::ack;
  } else if (last == ControlCharacters::nak) {
    answer.kind = AnswerKind::nak;
  } else if (last == ControlCharacters::cr && checksumMatches(received)) {
    answer.kind = AnswerKind::frame;
    // May stay empty: the frame still counts as answered, but carries no data.
    answer.data = dataField(command, received);
  } else {
    // Returns the default time-out answer, without the characters received.
    return answer;
  }
  answer.text = std::string(received);
  return answer;
}

}  // namespace rv
