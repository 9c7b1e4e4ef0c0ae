#include "link/AdjustmentImage.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "link/AdjustmentMemory.h"
#include "link/RadioLink.h"
#include "link/TextForms.h"

namespace rv {

namespace {

// A piece of the block text; characters the radio did not send are simply missing (they count 0).
std::string_view piece(std::string_view block, std::size_t at, std::size_t length) {
  if (at >= block.size()) return {};
  return block.substr(at, length);
}

std::int16_t byteAt(std::string_view block, int offset) {
  return static_cast<std::int16_t>(hexTextValue(piece(block, 2 * offset, 2)));
}

std::int16_t decodeClamped(int stored, int base, int top) {
  return static_cast<std::int16_t>(std::clamp(decodeOffset(stored, base), 0, top));
}

void takeBlock(std::string_view block, int band, AdjustmentImage& image) {
  image.micSensitivity[band] = byteAt(block, 0x3);
  image.setting4[band] = byteAt(block, 0x4);
  image.modulationLevel[band] = byteAt(block, 0x5);
  image.modulationBalance[band] = byteAt(block, 0x6);
  image.setting7[band] = byteAt(block, 0x7);
  image.toneDeviationStep[band] = byteAt(block, 0x9);
  image.transmitPowerLevel[band] = byteAt(block, 0xA);
  image.settingEHigh[band] = static_cast<std::int16_t>(hexTextValue(piece(block, 2 * 0xE, 1)));
  if (band == 1) {
    image.settingELow[1] = static_cast<std::int16_t>(hexTextValue(piece(block, 2 * 0xE + 1, 1)));
  } else {
    image.settingELow[band] = image.settingELow[1];
  }
  if (band == 4) {
    image.ltrDeviationNarrow = byteAt(block, 0xB);
    image.ltrDeviationWide = byteAt(block, 0xC);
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

void decodeAdjustmentBlocks(const BlockAnswers& answers, AdjustmentImage& image) {
  for (int band = 1; band <= 4; ++band) {
    takeBlock(piece(answers[band - 1], 3, std::string_view::npos), band, image);
  }
  decodeOffsets(image);
}

bool loadAdjustmentImage(RadioLink& link, AdjustmentImage& image) {
  const std::optional<BlockAnswers> answers = readAdjustmentBlocks(link);
  if (!answers) return false;
  decodeAdjustmentBlocks(*answers, image);
  return true;
}

}  // namespace rv
