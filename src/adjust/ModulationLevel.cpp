/*
 * Steps through bands 1 to 4, adjusting the modulation level with the band's stored balance as the
 * fixed companion value. The test mode is set once around the whole loop, not per band.
 */
#include "adjust/ModulationLevel.h"

#include "adjust/AdjustValue.h"
#include "adjust/ProcedureFailures.h"
#include "adjust/TuneBand.h"
#include "link/RadioCommands.h"

namespace rv {

namespace {
constexpr int levelOffset = 0x5;
constexpr std::int16_t maximumLevel = 31;
constexpr std::int16_t middleLevel = 16;
}  // namespace

void adjustModulationLevel(Session& session) {
  if (!loadImageForProcedure(session)) return;
  AdjustmentImage& image = session.image;
  // Clears nothing and sets both bits, which stay in force for all four bands.
  session.radio.updateRadioByte(ModeByte::testMode, 0,
                                ModeByte::audioTestBit | ModeByte::bandSetUpBit);
  BandStore store(session);
  for (int band = 1; band <= 4; ++band) {
    tuneBand(session, band);
    std::int16_t value = limitStartValue(image.modulationLevel[band], maximumLevel, middleLevel);
    // Only passed along with the live updates; the stored balance is not rewritten here.
    const std::int16_t balance =
        limitStartValue(image.modulationBalance[band], maximumLevel, middleLevel);
    session.adjustment.adjustmentStep = static_cast<std::int16_t>(band);
    adjustValue(session, value, maximumLevel, LiveUpdate::level, balance);
    store.writeSetting(image.modulationLevel, band, levelOffset, value);
    store.endBand();
  }
  // Undoes half of the opening change: the audio test bit goes off, the band set-up bit stays on.
  session.radio.updateRadioByte(ModeByte::testMode, ModeByte::audioTestBit, ModeByte::bandSetUpBit);
}

}  // namespace rv
