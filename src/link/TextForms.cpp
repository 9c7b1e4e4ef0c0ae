/*
 * Turns numbers into the radio line's upper-case hexadecimal text and back, and builds frames from
 * it. Numbers become text through hexDigits after a mask to the wanted width; checksumText takes
 * its two digits from byteText, and framedText sets them between the data and the CR. No state is
 * kept between calls.
 */
#include "link/TextForms.h"

#include <algorithm>

namespace rv {

namespace {

constexpr char digits[] = "0123456789ABCDEF";

std::string hexDigits(unsigned value, int count) {
  std::string text(static_cast<std::size_t>(count), '0');
  for (int i = count - 1; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = digits[value & 0xFu];
    value >>= 4;
  }
  return text;
}

bool isUpperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

bool isUpperHexText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isUpperHexDigit);
}

std::string addressText(int address) {
  return hexDigits(static_cast<unsigned>(address) & 0xFFFFu, 4);
}

std::string byteText(int value) {
  return hexDigits(static_cast<unsigned>(value) & 0xFFu, 2);
}

std::string shortNumberText(int value) {
  unsigned byte = static_cast<unsigned>(value) & 0xFFu;
  return hexDigits(byte, byte < 16 ? 1 : 2);
}

int hexTextValue(std::string_view text) {
  unsigned value = 0;
  unsigned place = 1;
  // "1F" gives 15 * 1 + 1 * 16 = 31. The mask on return keeps the int from going negative:
  // "FFFFFFFF" gives 2147483647.
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    value += static_cast<unsigned>(digitValue(*it)) * place;
    place <<= 4;
  }
  return static_cast<int>(value & 0x7FFFFFFFu);
}

std::string checksumText(std::string_view command, std::string_view data) {
  unsigned sum = 0;
  // The cast keeps characters above 127 from counting as negative where char is signed. Command
  // "18" without data sums to 49 + 56 = 105, and 255 - 105 = 150 gives "96".
  for (char c : command) sum += static_cast<unsigned char>(c);
  for (char c : data) sum += static_cast<unsigned char>(c);
  return byteText(static_cast<int>(255u - (sum & 0xFFu)));
}

std::string framedText(std::string_view command, std::string_view data) {
  std::string frame(1, ControlCharacters::soh);
  frame.append(command).append(data).append(checksumText(command, data));
  frame.push_back(ControlCharacters::cr);
  return frame;
}

std::string encodeOffset(int value, int base) {
  int difference = value - base;
  if (difference >= 0) return byteText(difference);
  // Bit 7 is the sign, so the size has seven bits: differences from -127 to 127 survive
  // decodeOffset.
  return byteText((base - value) | 0x80);
}

int decodeOffset(int stored, int base) {
  if (stored < 0x80) return base + stored;
  return base - (stored - 0x80);
}

}  // namespace rv
