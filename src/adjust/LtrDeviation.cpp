#include "adjust/LtrDeviation.h"

#include <array>

#include "adjust/AdjustValue.h"
#include "adjust/ProcedureFailures.h"
#include "adjust/ToneDeviation.h"
#include "adjust/TuneBand.h"
#include "link/TextForms.h"

namespace rv {

namespace {
struct LtrPass {
  int bandRow;
  std::int16_t step;  // chooses the "next band" or the "back to main menu" lines
  std::string_view address;
  std::int16_t AdjustmentImage::*deviation;
};

constexpr std::array<LtrPass, 2> passes{{
    {2, 1, ltrNarrowAddress, &AdjustmentImage::ltrDeviationNarrow},
    {4, 4, ltrWideAddress, &AdjustmentImage::ltrDeviationWide},
}};
}  // namespace

void adjustLtrDeviation(Session& session) {
  if (!loadImageForProcedure(session)) return;
  const AdjustmentImage& image = session.image;
  BandStore store(session);
  for (const LtrPass& pass : passes) {
    tuneBand(session, pass.bandRow);
    std::int16_t value = image.*pass.deviation;  // the image holds it within 0 to 6
    prepareDeviationBand(session.radio, value);
    session.adjustment.adjustmentStep = pass.step;
    adjustValue(session, value, maximumDeviation, LiveUpdate::toneDeviation, 0);
    // Stored as an offset from band 2's tone deviation; the image keeps the loaded values.
    store.write(pass.address, encodeOffset(value, image.toneDeviationStep[2]));
    store.endBand();
  }
}

}  // namespace rv
