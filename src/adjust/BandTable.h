#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rv {

// One fixed test channel of the band-stepped alignments.
struct BandRow {
  std::string_view frequencyText;    // MHz with four decimals, 8 characters
  std::string_view synthesizerCode;  // the frequency in 12.5 kHz steps, 5 hexadecimal digits
  std::string_view widthText;        // "NARROW" or "WIDE  " (padded to overwrite "NARROW")
};

// The four test bands, rows 1 to 4 (row n's settings live in band n's block of the memory map),
// and the receive code of the squelch screen.
struct BandTable {
  std::array<BandRow, 4> rows;
  std::string_view squelchReceiveCode;  // 420.0750 MHz, received while row 2 is shown

  // `number` is 1 to 4.
  constexpr const BandRow& row(int number) const {
    return rows.at(static_cast<std::size_t>(number - 1));
  }
};

inline constexpr BandTable bandTable{
    {{
        {"455.0250", "08E32", "NARROW"},
        {"465.0250", "09152", "NARROW"},
        {"475.0250", "09472", "NARROW"},
        {"465.0250", "09152", "WIDE  "},  // row 2's channel in the wide setting
    }},
    "08346",
};

inline constexpr std::string_view squelchReceiveCode = bandTable.squelchReceiveCode;

}  // namespace rv
