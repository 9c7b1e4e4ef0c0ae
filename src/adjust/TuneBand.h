#pragma once

#include <cstdint>
#include <string_view>

#include "adjust/Session.h"

namespace rv {

// The live settings a transmit test sends, in the order they go out.
struct TransmitSetUp {
  std::uint8_t modeBits;  // set in mode byte 0014, nothing cleared
  std::int16_t micSensitivity;
  std::int16_t setting4;
  std::int16_t modulationLevel;
  std::int16_t modulationBalance;
  std::string_view synthesizerCode;
  std::int16_t transmitPower;
};

// Test reset, the mode bits, microphone sensitivity, setting 4, the modulation pair, the channel,
// the power with the transmitter on, then transmit mode "T". Answers are not examined.
void sendTransmitSetUp(RadioLink& radio, const TransmitSetUp& setUp);

// The channel line: `frequencyText` " MHz " `widthText` at row 9, column 34, normal pair.
void showChannel(Session& session, std::string_view frequencyText, std::string_view widthText);

// Opens one band of a band-stepped alignment: shows the channel on row 9, tunes the radio to it
// and reloads the band's stored settings from the image as live settings, the transmitter keyed
// at the band's stored power. `row` is 1 to 4 (row 4 uses row 2's power). Answers are not
// examined.
void tuneBand(Session& session, int row);

}  // namespace rv
