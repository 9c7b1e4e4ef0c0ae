#pragma once

#include <array>
#include <cstdint>

namespace rv {

class RadioLink;

// The program's working copy of the radio's alignment settings, every value absolute. Per-band
// fields are indexed by band 1 to 4 directly; index 0 is unused. Band 4 and the two LTR deviations
// are stored in the radio as offsets from band 2 (encodeOffset); here they are already decoded.
struct AdjustmentImage {
  using PerBand = std::array<std::int16_t, 5>;

  PerBand micSensitivity{};             // block offset 0x3, 0 to 15
  PerBand setting4{};                   // block offset 0x4, 0 to 7
  PerBand modulationLevel{};            // block offset 0x5, 0 to 31 (TX limiting)
  PerBand modulationBalance{};          // block offset 0x6, 0 to 31
  PerBand setting7{};                   // block offset 0x7, 0 to 7
  PerBand toneDeviationStep{};          // block offset 0x9, 0 to 6
  PerBand transmitPowerLevel{};         // block offset 0xA, 0 to 127; band 4 is a copy of band 2
  PerBand settingEHigh{};               // high digit of block offset 0xE
  PerBand settingELow{};                // low digit of 0x0E, shared: every band holds band 1's
  std::int16_t ltrDeviationNarrow = 0;  // 0x3B, offset from band 2's tone deviation, 0 to 6
  std::int16_t ltrDeviationWide = 0;    // 0x3C, offset from band 2's tone deviation, 0 to 6
};

// Reads the four blocks ("0000", "0010", "0020", "0030") and decodes them: bands 1 to 3 as
// stored, band 4 and the LTR deviations against band 2 and clamped to their ranges. Stops at the
// first block whose answer is not a usable block frame and returns false; `image` is then left
// exactly as it was, and the caller must not write anything derived from it. True when all four
// were read.
bool loadAdjustmentImage(RadioLink& link, AdjustmentImage& image);

}  // namespace rv
