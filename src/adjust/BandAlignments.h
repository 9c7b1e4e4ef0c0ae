#pragma once

#include "adjust/BandProcedure.h"
#include "adjust/Session.h"

namespace rv {

// The five band-stepped alignments, one row each.
extern const BandProcedure transmitPower;      // bands 1 to 3
extern const BandProcedure modulationLevel;    // TX limiting, bands 1 to 4, mode bit 4 held on
extern const BandProcedure modulationBalance;  // bands 1 to 4
extern const BandProcedure toneDeviation;      // bands 1 to 4, the base of the LTR deviations
extern const BandProcedure ltrDeviation;       // narrow and wide on 465.0250 MHz

inline void adjustTransmitPower(Session& session) {
  runBandProcedure(session, transmitPower);
}
inline void adjustModulationLevel(Session& session) {
  runBandProcedure(session, modulationLevel);
}
inline void adjustModulationBalance(Session& session) {
  runBandProcedure(session, modulationBalance);
}
inline void adjustToneDeviation(Session& session) {
  runBandProcedure(session, toneDeviation);
}
inline void adjustLtrDeviation(Session& session) {
  runBandProcedure(session, ltrDeviation);
}

}  // namespace rv
