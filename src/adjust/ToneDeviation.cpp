/*
 * Steps through the four bands, tuning each one, switching the radio to its deviation test and
 * storing the adjusted step before the next band opens. Band 2 is special because other stored
 * deviations are offsets from its step. The image must therefore be loaded before the first band,
 * as it supplies both the start values and the LTR deviations.
 */
#include "adjust/ToneDeviation.h"

#include "adjust/AdjustValue.h"
#include "adjust/ProcedureFailures.h"
#include "adjust/TuneBand.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {

namespace {
constexpr int deviationOffset = 0x9;

// Both LTR deviations are offsets from band 2's step: rewritten against the new base so that
// their absolute values stay as they were.
void rewriteLtrOffsets(BandStore& store, const AdjustmentImage& image) {
  // With an LTR deviation of 5, a base of 3 gives offset 2 and a base of 4 gives offset 1.
  const std::int16_t base = image.toneDeviationStep[2];
  store.write(ltrNarrowAddress, encodeOffset(image.ltrDeviationNarrow, base));
  store.write(ltrWideAddress, encodeOffset(image.ltrDeviationWide, base));
}
}  // namespace

// Must follow tuneBand, whose set-up begins with a test reset.
void prepareDeviationBand(RadioLink& radio, std::int16_t startStep) {
  radio.updateRadioByte(ModeByte::testMode, ModeByte::audioTestBit, ModeByte::bandSetUpBit);
  radio.sendTestCommand(SubCommand::deviationSetUp);
  radio.sendTestCommand(SubCommand::toneSetUp);
  radio.setDeviationLevel(startStep);
}

void adjustToneDeviation(Session& session) {
  if (!loadImageForProcedure(session)) return;
  AdjustmentImage& image = session.image;
  BandStore store(session);
  for (int band = 1; band <= 4; ++band) {
    tuneBand(session, band);
    std::int16_t value =
        limitStartValue(image.toneDeviationStep[band], maximumDeviation, middleDeviation);
    prepareDeviationBand(session.radio, value);
    session.adjustment.adjustmentStep = static_cast<std::int16_t>(band);
    adjustValue(session, value, maximumDeviation, LiveUpdate::toneDeviation, 0);
    store.writeSetting(image.toneDeviationStep, band, deviationOffset, value);
    // Done before endBand(), so a failed LTR write is reported with band 2.
    if (band == 2) rewriteLtrOffsets(store, image);
    store.endBand();
  }
}

}  // namespace rv
