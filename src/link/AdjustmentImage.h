#pragma once

#include <array>
#include <cstdint>

#include "link/AdjustmentMemory.h"

namespace rv {

class RadioLink;

// The program's working copy of the radio's alignment settings, every value absolute. Per-band
// fields are indexed by band 1 to 4 directly; index 0 is unused. Where each lives in the radio
// is MemoryMap's to say. Band 4 and the two LTR deviations
// are stored in the radio as offsets from band 2 (encodeOffset); here they are already decoded.
struct AdjustmentImage {
  using PerBand = std::array<std::int16_t, 5>;

  PerBand micSensitivity{};             // 0 to 15
  PerBand setting4{};                   // 0 to 7
  PerBand modulationLevel{};            // 0 to 31 (TX limiting)
  PerBand modulationBalance{};          // 0 to 31
  PerBand setting7{};                   // 0 to 7
  PerBand toneDeviationStep{};          // 0 to 6
  PerBand transmitPowerLevel{};         // 0 to 127; band 4 is a copy of band 2
  PerBand settingEHigh{};               // high digit of the settingE byte
  PerBand settingELow{};                // its low digit, shared: every band holds band 1's
  std::int16_t ltrDeviationNarrow = 0;  // offset from band 2's tone deviation, 0 to 6
  std::int16_t ltrDeviationWide = 0;    // offset from band 2's tone deviation, 0 to 6
};

// Decodes the radio's memory into `image` as loadAdjustmentImage does.
void decodeAdjustmentMemory(const AdjustmentMemory& memory, AdjustmentImage& image);

// Reads the four blocks (readAdjustmentMemory) and decodes them: bands 1 to 3 as
// stored, band 4 and the LTR deviations against band 2 and clamped to their ranges. Stops at the
// first block whose answer is not a usable block frame and returns false; `image` is then left
// exactly as it was, and the caller must not write anything derived from it. True when all four
// were read.
bool loadAdjustmentImage(RadioLink& link, AdjustmentImage& image);

}  // namespace rv
