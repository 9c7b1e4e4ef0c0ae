/*
 * Checks how received characters are turned into an Answer and how that Answer is reduced to a
 * LinkStatus, with no port or radio involved. The end of the reception decides the kind, while the
 * data is judged separately by the command that was sent, so a valid frame can still carry no
 * usable data. A device error is set on the Answer afterwards and overrides the kind.
 */
#include "link/Answer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "LinkFixture.h"

namespace rv::test {
namespace {

std::string framed(std::string_view command, std::string_view data) {
  return framedText(command, data);
}

// `front` followed by `rest`. Appended, not "literal" + std::string&&, about which g++ 12 at -O2
// warns falsely (-Wrestrict).
std::string joined(std::string front, const std::string& rest) {
  return front += rest;
}

// The checksum is the complement of the sum of the characters between the lead and the checksum.
// For "225A" the sum is 0xDA and the checksum "25". The lead is not summed, so a wrong lead leaves
// the frame valid but without data, whereas a stray byte in front pushes the SOH into the sum and
// makes the answer a time-out.
TEST(DecodeAnswer, KindAndDataByTheRequestsAnswerLength) {
  // A full block is 32 upper-case hexadecimal digits, here 30 zeros and "A5", against two digits
  // for a byte or level read.
  const std::string block = framed("14", std::string(30, '0') + "A5");
  struct Case {
    const char* name;
    std::string command;
    std::string received;
    AnswerKind kind;
    // Empty when the frame's length does not fit the command, when a digit is not upper-case
    // hexadecimal, or when the command is a write, which expects no data.
    std::optional<std::string> data;
  } cases[] = {
      {"byte frame", "22", framed("22", "5A"), AnswerKind::frame, "5A"},
      {"level frame", "52", framed("52", "FF"), AnswerKind::frame, "FF"},
      {"block frame", "14", block, AnswerKind::frame, std::string(30, '0') + "A5"},
      {"positions 2-3 are not examined", "22", framed("xy", "5A"), AnswerKind::frame, "5A"},
      {"byte read without data", "22", framed("22", ""), AnswerKind::frame, std::nullopt},
      {"level without data", "52", framed("52", ""), AnswerKind::frame, std::nullopt},
      {"block frame for a byte read", "22", block, AnswerKind::frame, std::nullopt},
      {"byte frame for a block read", "14", framed("22", "5A"), AnswerKind::frame, std::nullopt},
      {"short block", "14", framed("14", "0102"), AnswerKind::frame, std::nullopt},
      {"non-hex block", "14", framed("14", std::string(32, 'Z')), AnswerKind::frame, std::nullopt},
      {"lower-case data", "22", framed("22", "5a"), AnswerKind::frame, std::nullopt},
      {"stray byte in front shifts the checksum", "22", joined("\x7F", framed("22", "5A")),
       AnswerKind::timeOut, std::nullopt},
      {"lead is not SOH", "22", joined("\x02", framed("22", "5A").substr(1)), AnswerKind::frame,
       std::nullopt},
      {"frame to a write", "11", framed("11", "5A"), AnswerKind::frame, std::nullopt},
      {"ACK", "11", ack, AnswerKind::ack, std::nullopt},
      {"ACK after a frame's characters", "22", framed("22", "5A") + ack, AnswerKind::ack,
       std::nullopt},
      {"NAK", "22", joined("x", nak), AnswerKind::nak, std::nullopt},
      {"wrong checksum", "22",
       "\x01"
       "225A00\r",
       AnswerKind::timeOut, std::nullopt},
      {"CR alone", "22", "\r", AnswerKind::timeOut, std::nullopt},
      {"one character and CR", "22", "\x01\r", AnswerKind::timeOut, std::nullopt},
      {"no terminator", "22",
       "\x01"
       "225A",
       AnswerKind::timeOut, std::nullopt},
      {"nothing", "22", "", AnswerKind::timeOut, std::nullopt},
  };
  for (const Case& c : cases) {
    const Answer answer = decodeAnswer(c.command, c.received);
    EXPECT_EQ(answer.kind, c.kind) << c.name;
    EXPECT_EQ(answer.data, c.data) << c.name;
    // A time-out replaces whatever was received with the fixed text; the other kinds hand the
    // characters on unchanged, including any that came before an ACK or NAK.
    const std::string text = c.kind == AnswerKind::timeOut ? timeOut : c.received;
    EXPECT_EQ(answer.text, text) << c.name;
  }
}

TEST(LinkStatus, OfEveryKindOfAnswer) {
  // Only the last character counts for ACK and NAK: "\x18\x06" is answered although a CAN stands
  // in front, and "x\x15" is refused.
  struct Case {
    std::string received;
    LinkStatus status;
  } cases[] = {
      {"", LinkStatus::notAnswered},           {"\x06", LinkStatus::answered},
      {"\x18\x06", LinkStatus::answered},      {"\x15", LinkStatus::refused},
      {"x\x15", LinkStatus::refused},          {framed("22", "5A"), LinkStatus::answered},
      {"TIME OUT\r", LinkStatus::notAnswered},  // a CR text with a wrong checksum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statusOf(decodeAnswer("22", c.received)), c.status)
        << testing::PrintToString(c.received);
  }
  // The ACK alone would give answered, so the result can only come from the flag.
  Answer gone = decodeAnswer("22", "\x06");
  gone.deviceError = true;
  EXPECT_EQ(statusOf(gone), LinkStatus::deviceError) << "a device error outweighs what came";
}

}  // namespace
}  // namespace rv::test
