/*
 * Steps through bands 1 to 4, adjusting the modulation balance while the band's stored level goes
 * along as the fixed companion value. Start values come from the session's image, so it must be
 * loaded first.
 */
#include "adjust/ModulationBalance.h"

#include "adjust/AdjustValue.h"
#include "adjust/ProcedureFailures.h"
#include "adjust/TuneBand.h"
#include "link/RadioCommands.h"

namespace rv {

namespace {
constexpr int balanceOffset = 0x6;
constexpr std::int16_t maximumBalance = 31;
// Replaces a stored value outside 0 to 31: a stored 40 would start at 16.
constexpr std::int16_t middleBalance = 16;

// Sent again for each band, after tuning and before the first live update.
void prepareBand(RadioLink& radio) {
  radio.updateRadioByte(ModeByte::testMode, ModeByte::audioTestBit, ModeByte::bandSetUpBit);
  radio.sendTestCommand(SubCommand::deviationSetUp);
  radio.sendTestCommand(SubCommand::balanceSetUp);
  radio.sendTestCommand(SubCommand::deviationAtTop);
}
}  // namespace

void adjustModulationBalance(Session& session) {
  if (!loadImageForProcedure(session)) return;
  AdjustmentImage& image = session.image;
  BandStore store(session);
  for (int band = 1; band <= 4; ++band) {
    tuneBand(session, band);
    prepareBand(session.radio);
    std::int16_t value =
        limitStartValue(image.modulationBalance[band], maximumBalance, middleBalance);
    // Limited like the balance, but never stored: only the balance is written back.
    const std::int16_t level =
        limitStartValue(image.modulationLevel[band], maximumBalance, middleBalance);
    session.adjustment.adjustmentStep = static_cast<std::int16_t>(band);
    adjustValue(session, value, maximumBalance, LiveUpdate::balance, level);
    store.writeSetting(image.modulationBalance, band, balanceOffset, value);
    store.endBand();
  }
}

}  // namespace rv
