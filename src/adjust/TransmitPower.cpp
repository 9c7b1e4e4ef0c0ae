/*
 * Tunes each band with its stored power, lets the level be adjusted live and writes the result
 * straight to the radio. The session's image keeps the old level, which does no harm here because
 * each pass reads only its own band's entry. A failed write is reported before the next band is
 * tuned.
 */
#include "adjust/TransmitPower.h"

#include "adjust/AdjustValue.h"
#include "adjust/BandTable.h"
#include "adjust/ProcedureFailures.h"
#include "adjust/TuneBand.h"
#include "link/TextForms.h"

namespace rv {

namespace {
constexpr int powerOffset = 0xA;
constexpr std::int16_t maximumPower = 127;
constexpr std::int16_t middlePower = 64;
constexpr int powerBands = 3;  // the wide band transmits at band 2's power
}  // namespace

void adjustTransmitPower(Session& session) {
  if (!loadImageForProcedure(session)) return;
  BandStore store(session);
  for (int band = 1; band <= powerBands; ++band) {
    tuneBand(session, band);
    std::int16_t value =
        limitStartValue(session.image.transmitPowerLevel[band], maximumPower, middlePower);
    session.adjustment.adjustmentStep = static_cast<std::int16_t>(band);
    adjustValue(session, value, maximumPower, LiveUpdate::power, 0);
    // Band 2 with offset 0xA lands on 0x1A.
    store.write(bandAddress(band, powerOffset), byteText(value));
    store.endBand();
  }
}

}  // namespace rv
