#pragma once

#include <string>
#include <string_view>

namespace rv {

// Hexadecimal text in the radio's form: digits "0"-"9" and upper-case "A"-"F" only.

// The low `count` hexadecimal digits of `value`, upper case, with leading zeros: (0x14, 4) gives
// "0014", (0x1F, 1) gives "F".
std::string hexDigits(unsigned value, int count);
// True for "0"-"9" and "A"-"F".
bool isUpperHexDigit(char c);
// True when every character of `text` is "0"-"9" or "A"-"F" (the radio's text form); true for
// an empty text.
bool isUpperHexText(std::string_view text);
// True when `text` holds at least one character and all are "0"-"9" or "A"-"F": data of a
// request or an answer.
bool isHexData(std::string_view text);
// The value of a hexadecimal text read from its last character to its first. "0"-"9" and "A"-"F"
// count; every other character (lower case and blanks included) counts 0. Empty gives 0. Only the
// last eight characters can contribute; earlier places overflow away.
int hexTextValue(std::string_view text);

}  // namespace rv
