#pragma once

#include <cstdint>
#include <string>

namespace rv {

// The Unicode character that shows the code page 437 shape of `code`. Code 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t code);

// A plain ASCII stand-in for `code`, for terminals whose locale cannot show Unicode: printable
// ASCII as itself, '+' for corners and junctions, '-' and '|' for lines, '.' ':' '#' for the
// light, medium and dark shades, '^' 'v' '>' '<' for the arrows, '?' for anything else.
char cp437ToAscii(std::uint8_t code);

// Appends `c` to `out` in UTF-8. Only the Basic Multilingual Plane is needed: every shape above
// lies in it.
void appendUtf8(char32_t c, std::string& out);

}  // namespace rv
