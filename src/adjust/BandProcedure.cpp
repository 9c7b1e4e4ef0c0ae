/*
 * Runs a band-stepped alignment from a table: the BandProcedure supplies the passes, limits, image
 * slots and mode bits, and one loop does the work for each of them. Each pass takes its start
 * value from the session's image, sets up the radio, hands the value to the key loop and stores
 * what comes back. The image is the shared state: results go into it as well as to the radio, so
 * later passes compute their offsets from the updated values.
 */
#include "adjust/BandProcedure.h"

#include "adjust/BandBench.h"
#include "adjust/ProcedureMemory.h"
#include "adjust/TuneBand.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {

namespace {

void changeMode(RadioLink& radio, ModeChange change) {
  // A default ModeChange has both masks 0, so a procedure without mode bits causes no radio
  // traffic here.
  if (change.clear != 0 || change.set != 0)
    radio.updateRadioByte(ModeByte::testMode, change.clear, change.set);
}

void prepareBand(RadioLink& radio, const BandProcedure& procedure, std::int16_t start) {
  const Preparation& preparation = procedure.preparation;
  changeMode(radio, preparation.mode);
  for (std::string_view command : preparation.testCommands)
    radio.sendTestCommand(std::string(command));
  if (preparation.sendsStartValue) sendLiveUpdate(radio, procedure.live, start, 0);
}

// Reads the image afresh on each call, because with no separate base the band 2 slot being
// adjusted is itself the base.
std::int16_t baseOf(const BandProcedure& procedure, AdjustmentImage& image) {
  return (procedure.base != nullptr ? procedure.base : procedure.value)(image, 2);
}

void storePass(BandStore& store, const BandProcedure& procedure, const BandPass& pass,
               AdjustmentImage& image, std::int16_t value) {
  const std::int16_t base = baseOf(procedure, image);
  store.write(pass.address, pass.relative ? encodeOffset(value, base) : byteText(value));
  procedure.value(image, pass.band) = value;
  if (pass.band != 2) return;
  // Must follow the image update above. If band 2 goes from 5 to 6, a dependent held as 7 is now
  // encoded against 6, a difference of 1 instead of 2.
  const std::int16_t newBase = baseOf(procedure, image);
  for (const Dependent& dependent : procedure.afterBand2) {
    store.write(dependent.address, encodeOffset(dependent.value(image, dependent.band), newBase));
  }
}

}  // namespace

ScreenLines screenLinesOf(const BandProcedure& procedure) {
  // The pass count is also the number of the last step, as steps count from 1.
  return {procedure.instruction, static_cast<std::int16_t>(procedure.passes.size())};
}

void runBandProcedure(Session& session, const BandProcedure& procedure) {
  if (!loadImageForProcedure(session)) return;
  AdjustmentImage& image = session.image;
  const ScreenLines lines = screenLinesOf(procedure);
  changeMode(session.radio, procedure.opening);
  BandStore store(session);
  std::int16_t step = 0;
  for (const BandPass& pass : procedure.passes) {
    // After a lost line no further band opens; the menu tells the technician.
    if (session.radio.lineLost()) return;
    // ESC under --auto ends the run: the closing requests go out, no further band opens.
    if (session.automatic && session.automaticEnded) break;
    // The last band's value stays off the screen while this band is set up.
    if (step > 0) {
      session.adjustment.clearValue();
      BandBench::clearBenchLine(session);
    }
    tuneBand(session, pass.band);
    // The limited value, not the raw stored one, is what the preparation sends and the keys start
    // from.
    std::int16_t value =
        limitStartValue(procedure.value(image, pass.band), procedure.maximum, procedure.middle);
    const std::int16_t companion = procedure.companion == nullptr
                                       ? std::int16_t{0}
                                       : limitStartValue(procedure.companion(image, pass.band),
                                                         procedure.maximum, procedure.middle);
    prepareBand(session.radio, procedure, value);
    session.adjustment.adjustmentStep = ++step;
    adjustValue(session, lines, value, procedure.maximum, procedure.live, companion);
    storePass(store, procedure, pass, image, value);
    store.endBand();
  }
  // Also reached when an automatic run ends early, but not after a lost line, which returns from
  // inside the loop.
  changeMode(session.radio, procedure.closing);
}

}  // namespace rv
