/*
 * Converts between numbers and upper-case hexadecimal text, four bits a character, and tests text
 * for that form; hexTextValue rejects nothing, so bad characters must be caught beforehand.
 */
#include "core/HexText.h"

#include <algorithm>

namespace rv {

namespace {

constexpr char digits[] = "0123456789ABCDEF";

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

std::string hexDigits(unsigned value, int count) {
  std::string text(static_cast<std::size_t>(count), '0');
  // Fills from the right, dropping digits beyond `count`: (0x123, 2) gives "23".
  for (int i = count - 1; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = digits[value & 0xFu];
    value >>= 4;
  }
  return text;
}

bool isUpperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool isUpperHexText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isUpperHexDigit);
}

bool isHexData(std::string_view text) {
  return !text.empty() && isUpperHexText(text);
}

int hexTextValue(std::string_view text) {
  unsigned value = 0;
  unsigned place = 1;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    // For "1F" this adds 15 * 1, then 1 * 16, giving 31.
    value += static_cast<unsigned>(digitValue(*it)) * place;
    place <<= 4;
  }
  // Clearing the top bit keeps the result from going negative: "FFFFFFFF" gives 0x7FFFFFFF.
  return static_cast<int>(value & 0x7FFFFFFFu);
}

}  // namespace rv
