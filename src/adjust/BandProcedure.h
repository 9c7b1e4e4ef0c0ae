#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "adjust/AdjustValue.h"
#include "adjust/AdjustmentScreen.h"
#include "adjust/Session.h"
#include "link/AdjustmentImage.h"

namespace rv {

// Where the image holds one setting of a band: the start value is read there and the result kept.
using ImageSlot = std::int16_t& (*)(AdjustmentImage& image, int band);

// The slot of a per-band field of the image.
template <AdjustmentImage::PerBand AdjustmentImage::*field>
std::int16_t& perBand(AdjustmentImage& image, int band) {
  return (image.*field)[band];
}

// One pass of a band-stepped procedure: the band tuned and where its result is stored.
struct BandPass {
  int band;       // the BandTable row, 1 to 4
  int address;    // the result's adjustment-memory address (MemoryMap)
  bool relative;  // stored as an offset from band 2's value of the procedure's base
};

// A value stored as an offset from band 2: a new band-2 value rewrites it against the new base,
// so that its absolute value, as the image holds it, stays.
struct Dependent {
  int address;
  ImageSlot value;
  int band;
};

// Bits of mode byte 0014 cleared and set; when both are 0 nothing is sent.
struct ModeChange {
  std::uint8_t clear = 0;
  std::uint8_t set = 0;
};

// A procedure's own commands on each band, after tuneBand and before the first key: the mode
// byte, fixed test commands ("31"), then, if asked, the live command with the start value.
struct Preparation {
  ModeChange mode;
  std::span<const std::string_view> testCommands;
  bool sendsStartValue = false;
};

// Everything that tells one band-stepped alignment from another.
struct BandProcedure {
  std::string_view instruction;      // row 21 of the adjustment screen
  std::span<const BandPass> passes;  // in order; the last one leads back to the main menu
  ImageSlot value;                   // the adjusted setting
  std::int16_t maximum;
  std::int16_t middle;  // the start value when the stored one lies outside 0 to maximum
  LiveUpdate live;
  ImageSlot companion = nullptr;  // the unmoved half of the modulation pair, for those kinds
  // Relative passes and the dependents are stored against band 2 of this; null: of the value.
  ImageSlot base = nullptr;
  Preparation preparation{};
  std::span<const Dependent> afterBand2{};  // rewritten once band 2's value is stored
  ModeChange opening{};                     // before the first band
  ModeChange closing{};                     // after the last band
};

// The screen lines of `procedure`: its instruction, and its last pass leads back to the menu.
ScreenLines screenLinesOf(const BandProcedure& procedure);

// Runs `procedure`: loads the image (returning to the menu without a write when it cannot), then
// for each pass tunes the band, sends the preparation, lets the technician adjust the value and
// stores the result, whether ENTER or ESC ended the pass; a refused store is reported per pass.
// Once the radio link has lost the line, no further pass begins.
void runBandProcedure(Session& session, const BandProcedure& procedure);

}  // namespace rv
