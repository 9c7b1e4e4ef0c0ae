#include "link/AdjustmentImage.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "link/RadioLink.h"
#include "link/TextForms.h"

namespace rv {

namespace {

constexpr std::string_view blockAddresses[] = {"0000", "0010", "0020", "0030"};

std::int16_t decodeClamped(int stored, int base, int top) {
  return static_cast<std::int16_t>(std::clamp(decodeOffset(stored, base), 0, top));
}

void takeBlock(const AdjustmentBlock& block, int band, AdjustmentImage& image) {
  image.micSensitivity[band] = block[0x3];
  image.setting4[band] = block[0x4];
  image.modulationLevel[band] = block[0x5];
  image.modulationBalance[band] = block[0x6];
  image.setting7[band] = block[0x7];
  image.toneDeviationStep[band] = block[0x9];
  image.transmitPowerLevel[band] = block[0xA];
  image.settingEHigh[band] = static_cast<std::int16_t>(block[0xE] >> 4);
  image.settingELow[band] =
      band == 1 ? static_cast<std::int16_t>(block[0xE] & 0x0F) : image.settingELow[1];
  if (band == 4) {
    image.ltrDeviationNarrow = block[0xB];
    image.ltrDeviationWide = block[0xC];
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
    values[4] = decodeClamped(values[4], values[2], field.top);
  }
  const int toneBase = image.toneDeviationStep[2];
  image.ltrDeviationNarrow = decodeClamped(image.ltrDeviationNarrow, toneBase, 6);
  image.ltrDeviationWide = decodeClamped(image.ltrDeviationWide, toneBase, 6);
}

}  // namespace

bool loadAdjustmentImage(RadioLink& link, AdjustmentImage& image) {
  AdjustmentImage loaded = image;
  for (int band = 1; band <= 4; ++band) {
    const std::optional<AdjustmentBlock> block = link.readAdjustmentBlock(blockAddresses[band - 1]);
    if (!block) return false;
    takeBlock(*block, band, loaded);
  }
  decodeOffsets(loaded);
  image = loaded;
  return true;
}

}  // namespace rv
