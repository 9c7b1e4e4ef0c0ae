/*
 * Turns numbers into the radio's hexadecimal text and assembles frames from it, masking each value
 * to its field's width before the digits are made.
 */
#include "link/TextForms.h"

namespace rv {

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

std::string checksumText(std::string_view command, std::string_view data) {
  unsigned sum = 0;
  for (char c : command) sum += static_cast<unsigned char>(c);
  for (char c : data) sum += static_cast<unsigned char>(c);
  // Command "R" with data "05" sums to 82 + 48 + 53 = 183, and 255 - 183 = 72 gives "48".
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
  return byteText((base - value) | 0x80);
}

int decodeOffset(int stored, int base) {
  // Stored 0x83 with base 20 gives 20 - 3 = 17; 0x80 has size zero and gives base itself.
  if (stored < 0x80) return base + stored;
  return base - (stored - 0x80);
}

}  // namespace rv
