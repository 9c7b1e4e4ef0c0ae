#pragma once

#include <string>
#include <string_view>

#include "core/HexText.h"  // isUpperHexText, hexTextValue: the radio's hexadecimal text

namespace rv {

// The control characters of the radio line.
namespace ControlCharacters {
inline constexpr char soh = 1;   // frame lead
inline constexpr char ack = 6;   // positive answer
inline constexpr char cr = 13;   // frame end
inline constexpr char nak = 21;  // negative answer
inline constexpr char can = 24;  // the whole of the contact command "18"
}  // namespace ControlCharacters

// The answer by which every exchange reports that no usable answer came.
inline constexpr std::string_view timeOutAnswer = "TIME OUT";

// Four upper-case hexadecimal digits of the low 16 bits: 0x14 gives "0014".
std::string addressText(int address);
// Exactly two upper-case hexadecimal digits of the low byte: 5 gives "05", 254 gives "FE".
std::string byteText(int value);
// Upper-case hexadecimal of the low byte without leading zeros: 6 gives "6", 31 gives "1F".
std::string shortNumberText(int value);
// The two-digit checksum of a request: 255 minus the low byte of the sum of the character codes of
// command followed by data.
std::string checksumText(std::string_view command, std::string_view data);
// SOH, command, data, checksum, CR: the layout of a request frame and of a data frame answer.
std::string framedText(std::string_view command, std::string_view data);

// The sign-magnitude byte text of value - base: a non-negative difference as it is, a negative
// one as its size with bit 7 set. Value 17, base 20 gives "83".
std::string encodeOffset(int value, int base);
// The inverse: a stored byte below 0x80 is added to base, one of 0x80 or more is subtracted from
// it after bit 7 is taken away.
int decodeOffset(int stored, int base);

}  // namespace rv
