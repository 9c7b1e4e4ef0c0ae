/*
 * Turns each request, reception and event into one finished text line and hands it to the sink.
 * The three public calls differ only in the direction mark and the bytes they pass to put, which
 * stamps the time since construction and leaves the layout to traceLine. That function keeps no
 * state, so a line depends on its arguments alone.
 */
#include "link/LineTrace.h"

#include <chrono>
#include <cstdio>

#include "link/TextForms.h"

namespace rv {

namespace {

std::string hexField(std::string_view bytes) {
  if (bytes.empty()) return "-";
  std::string text;
  for (const char c : bytes) {
    if (!text.empty()) text += ' ';
    // Where char is signed, a byte above 0x7F would reach byteText as a negative number without
    // the cast.
    text += byteText(static_cast<unsigned char>(c));
  }
  return text;
}

const char* controlName(char c) {
  switch (c) {
    case ControlCharacters::soh:
      return "SOH";
    case ControlCharacters::cr:
      return "CR";
    case ControlCharacters::ack:
      return "ACK";
    case ControlCharacters::nak:
      return "NAK";
    case ControlCharacters::can:
      return "CAN";
    default:
      return nullptr;
  }
}

std::string textField(std::string_view bytes) {
  std::string text = "\"";
  for (const char c : bytes) {
    // Bytes from 0x80 up fail here whether char is signed (below 0x20) or unsigned (above 0x7E). A
    // received '<' becomes <3C>, so it can't be mistaken for the start of a name such as <CR>.
    const bool plain = c >= 0x20 && c <= 0x7E && c != '<' && c != '>' && c != '"' && c != '\\';
    if (plain) {
      text += c;
    } else if (const char* name = controlName(c)) {
      text.append("<").append(name).append(">");
    } else {
      text.append("<").append(byteText(static_cast<unsigned char>(c))).append(">");
    }
  }
  return text + "\"";
}

}  // namespace

std::string traceLine(Duration elapsed, std::string_view direction, std::string_view bytes,
                      std::string_view outcome) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // The longest 64-bit value takes 20 characters with its sign; the space and the terminating null
  // make 22. Times past 9999999 ms widen the column and are not cut.
  char stamp[24];
  std::snprintf(stamp, sizeof stamp, "%7lld ", static_cast<long long>(ms));
  std::string line = stamp;
  line.append(direction).append(" ").append(hexField(bytes)).append(" ");
  line.append(textField(bytes)).append(" ").append(outcome).append("\n");
  return line;
}

void LineTrace::request(std::string_view frame, std::string_view outcome) {
  put("tx", frame, outcome);
}

void LineTrace::reception(std::string_view bytes, std::string_view outcome) {
  put("rx", bytes, outcome);
}

void LineTrace::event(std::string_view what) {
  // With no bytes, the line shows - and "" in the two byte fields, so the outcome keeps its place.
  put("--", {}, what);
}

void LineTrace::put(std::string_view direction, std::string_view bytes, std::string_view outcome) {
  sink_.writeLine(traceLine(clock_.now() - start_, direction, bytes, outcome));
}

}  // namespace rv
