#include "adjust/ModulationLevel.h"

#include "adjust/AdjustValue.h"
#include "adjust/BandTable.h"
#include "adjust/ProcedureFailures.h"
#include "adjust/TuneBand.h"
#include "link/TextForms.h"

namespace rv {

namespace {
constexpr int levelOffset = 0x5;
constexpr std::int16_t maximumLevel = 31;
constexpr std::int16_t middleLevel = 16;
constexpr std::uint8_t modulationBit = 0x10;
constexpr std::uint8_t bandSetUpBit = 0x08;

// Bands 1 to 3 store the level itself, band 4 its offset from band 2's level.
std::string storedForm(const AdjustmentImage& image, int band, std::int16_t value) {
  if (band == 4) return encodeOffset(value, image.modulationLevel[2]);
  return byteText(value);
}
}  // namespace

void adjustModulationLevel(Session& session) {
  if (!loadImageForProcedure(session)) return;
  AdjustmentImage& image = session.image;
  session.radio.updateRadioByte("0014", 0x00, modulationBit | bandSetUpBit);
  BandStore store(session);
  for (int band = 1; band <= 4; ++band) {
    tuneBand(session, band);
    std::int16_t value = limitStartValue(image.modulationLevel[band], maximumLevel, middleLevel);
    const std::int16_t balance =
        limitStartValue(image.modulationBalance[band], maximumLevel, middleLevel);
    session.adjustment.adjustmentStep = static_cast<std::int16_t>(band);
    adjustValue(session, value, maximumLevel, LiveUpdate::level, balance);
    store.write(bandAddress(band, levelOffset), storedForm(image, band, value));
    image.modulationLevel[band] = value;
    if (band == 2) {
      // Band 4 keeps its absolute level against the new base.
      store.write(bandAddress(4, levelOffset), storedForm(image, 4, image.modulationLevel[4]));
    }
    store.endBand();
  }
  session.radio.updateRadioByte("0014", modulationBit, bandSetUpBit);
}

}  // namespace rv
