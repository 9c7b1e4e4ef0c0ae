#pragma once

#include <cstdint>
#include <functional>

#include "adjust/Session.h"
#include "instrument/ReplyParser.h"

namespace rv {

// The live command sent to the radio after each change of the adjusted value.
enum class LiveUpdate {
  power,          // setTransmitPower(current, on)
  level,          // setModulationPair(current, companion)
  balance,        // setModulationPair(companion, current)
  toneDeviation,  // setDeviationLevel(current)
};

// The start value of a band: the stored value when it lies within 0 to `maximum`, otherwise the
// middle of the range.
std::int16_t limitStartValue(int stored, std::int16_t maximum, std::int16_t middle);

// The adjustment keys of every value adjustment, on a screen already drawn: Right and Left move
// the value by one within 0 to `maximum`; after each change the bar and the percentage follow and
// `sendChange` sends the new value to the radio (nothing while the value does not change). Returns
// the value accepted with ENTER, or `start` after ESC, or `start` at once when the radio link has
// lost the line. Waits idly while no key is pressed; with a test set, the wait shows its reading of
// `measured` on the screen (LiveReading).
std::int16_t runAdjustmentKeys(Session& session, std::int16_t start, std::int16_t maximum,
                               const std::function<void(std::int16_t)>& sendChange,
                               Quantity measured = Quantity::deviation);

// Draws the adjustment screen with `lines` (for the adjustmentStep already set) and shows `start`
// on the bar and as the percentage, ready for runAdjustmentKeys.
void showStartValue(Session& session, const ScreenLines& lines, std::int16_t start,
                    std::int16_t maximum);

// Lets the technician move `value` between 0 and `maximum` with Left and Right on the adjustment
// screen until ENTER or ESC. Draws the screen with `lines` (for the adjustmentStep already set),
// shows the start value, then sends one live command per changed value; nothing is sent while the
// value does not change. On ENTER `value` becomes the current value; on ESC it keeps its start
// value. `companion` is the unmoved half of the level/balance pair (ignored by the other kinds).
// The start value must lie within 0 to `maximum`. Waits idly while no key is pressed.
void adjustValue(Session& session, const ScreenLines& lines, std::int16_t& value,
                 std::int16_t maximum, LiveUpdate kind, std::int16_t companion);

// What the test set measures while a value of `kind` is adjusted: power for the power, deviation
// for the others.
Quantity readingFor(LiveUpdate kind);

// The live command of `kind` for `current`; `companion` is the unmoved half of the pair.
void sendLiveUpdate(RadioLink& radio, LiveUpdate kind, std::int16_t current,
                    std::int16_t companion);

}  // namespace rv
