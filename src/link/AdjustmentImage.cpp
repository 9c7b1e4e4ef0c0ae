/*
 * Turns the radio's raw 64 bytes into absolute per-band settings. Each block is first copied field
 * by field into the image, with band 4 still in offset form, and a second pass then resolves those
 * offsets against band 2. The order matters, since both passes use values that earlier bands have
 * left in the image.
 */
#include "link/AdjustmentImage.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "link/AdjustmentMemory.h"
#include "link/RadioLink.h"
#include "link/TextForms.h"

namespace rv {

namespace {

// Clamps while the value is still an int, before narrowing, so a stored offset that leads outside
// 0 to `top` ends at the nearer limit.
std::int16_t decodeClamped(int stored, int base, int top) {
  return static_cast<std::int16_t>(std::clamp(decodeOffset(stored, base), 0, top));
}

// Must run for bands 1 to 4 in rising order: later bands take settingELow from band 1, and band 4
// takes its power level from band 2.
void takeBlock(const AdjustmentBlock& block, int band, AdjustmentImage& image) {
  namespace at = MemoryMap::Offset;
  image.micSensitivity[band] = block[at::micSensitivity];
  image.setting4[band] = block[at::setting4];
  image.modulationLevel[band] = block[at::modulationLevel];
  image.modulationBalance[band] = block[at::modulationBalance];
  image.setting7[band] = block[at::setting7];
  image.toneDeviationStep[band] = block[at::toneDeviation];
  image.transmitPowerLevel[band] = block[at::transmitPower];
  // The byte holds two settings: 0xA7 gives 10 as the high digit and 7 as the low one.
  image.settingEHigh[band] = static_cast<std::int16_t>(block[at::settingE] >> 4);
  image.settingELow[band] =
      band == 1 ? static_cast<std::int16_t>(block[at::settingE] & 0x0F) : image.settingELow[1];
  if (band == 4) {
    image.ltrDeviationNarrow = block[at::ltrNarrow];
    image.ltrDeviationWide = block[at::ltrWide];
    // Replaces the byte just taken from band 4's own block.
    image.transmitPowerLevel[4] = image.transmitPowerLevel[2];
  }
}

// Band 4 and the LTR deviations are stored as offsets from band 2.
void decodeOffsets(AdjustmentImage& image) {
  struct Field {
    AdjustmentImage::PerBand AdjustmentImage::*values;
    int top;
  };
  constexpr Field fields[] = {
      {&AdjustmentImage::micSensitivity, 15},  {&AdjustmentImage::setting4, 7},
      {&AdjustmentImage::modulationLevel, 31}, {&AdjustmentImage::modulationBalance, 31},
      {&AdjustmentImage::setting7, 7},         {&AdjustmentImage::toneDeviationStep, 6},
  };
  for (const Field& field : fields) {
    AdjustmentImage::PerBand& values = image.*field.values;
    // Runs once per load; a second pass would take the decoded value for an offset again.
    values[4] = decodeClamped(values[4], values[2], field.top);
  }
  // Still as stored, because the loop above writes only index 4.
  const int toneBase = image.toneDeviationStep[2];
  image.ltrDeviationNarrow = decodeClamped(image.ltrDeviationNarrow, toneBase, 6);
  image.ltrDeviationWide = decodeClamped(image.ltrDeviationWide, toneBase, 6);
}

}  // namespace

void decodeAdjustmentMemory(const AdjustmentMemory& memory, AdjustmentImage& image) {
  for (int band = 1; band <= 4; ++band) {
    AdjustmentBlock block{};
    std::copy_n(memory.bytes.begin() + MemoryMap::blockBase(band), block.size(), block.begin());
    takeBlock(block, band, image);
  }
  decodeOffsets(image);
}

bool loadAdjustmentImage(RadioLink& link, AdjustmentImage& image) {
  // All four blocks are in hand before `image` is touched, which keeps it unchanged on failure.
  const std::optional<AdjustmentMemory> memory = readAdjustmentMemory(link);
  if (!memory) return false;
  decodeAdjustmentMemory(*memory, image);
  return true;
}

}  // namespace rv
