/*
 * Holds the constant tables from which runBandProcedure runs the five band-stepped alignments. A
 * row ties its passes, with their memory addresses, to the accessor of the value in the adjustment
 * image, the value's range and the kind of live update. Modulation level and balance name each
 * other as companion, and the tone deviation is the base of both LTR values, so a change to one
 * row can touch the others.
 */
#include "adjust/BandAlignments.h"

#include <array>
#include <string_view>

#include "link/AdjustmentMemory.h"
#include "link/RadioCommands.h"

namespace rv {

namespace {

using Image = AdjustmentImage;

// The LTR deviations have one value per setting, narrow shown on band 2 and wide on band 4.
std::int16_t& ltrSlot(AdjustmentImage& image, int band) {
  // Any band other than 2 selects the wide value, so the LTR tables must name just bands 2 and 4.
  return band == 2 ? image.ltrDeviationNarrow : image.ltrDeviationWide;
}

// The set-up of the modulation and deviation tests.
constexpr ModeChange deviationMode{ModeByte::audioTestBit, ModeByte::bandSetUpBit};

using MemoryMap::address;
namespace at = MemoryMap::Offset;

// Bands 1 to 3 stored as they are, band 4 (the wide setting) against band 2.
constexpr std::array<BandPass, 4> passesOf(int offset) {
  // The last field marks a value stored relative to band 2 instead of as it stands.
  return {{{1, address(1, offset), false},
           {2, address(2, offset), false},
           {3, address(3, offset), false},
           {4, address(4, offset), true}}};
}

// Power has no band 4 pass, so nothing here is stored against band 2 and the row needs no
// dependents.
constexpr std::array<BandPass, 3> powerPasses{{{1, address(1, at::transmitPower), false},
                                               {2, address(2, at::transmitPower), false},
                                               {3, address(3, at::transmitPower), false}}};
constexpr std::array<BandPass, 4> levelPasses = passesOf(at::modulationLevel);
constexpr std::array<BandPass, 4> balancePasses = passesOf(at::modulationBalance);
constexpr std::array<BandPass, 4> tonePasses = passesOf(at::toneDeviation);
// Both passes carry the relative mark, because their reference is the tone deviation of band 2 and
// not an LTR value.
constexpr std::array<BandPass, 2> ltrPasses{
    {{2, MemoryMap::ltrDeviationNarrow, true}, {4, MemoryMap::ltrDeviationWide, true}}};

// Band 4's cell is relative to band 2, so a new band 2 value changes what that cell means.
// Dependents name such cells with their accessor and band.
constexpr std::array<Dependent, 1> levelDependents{
    {{address(4, at::modulationLevel), perBand<&Image::modulationLevel>, 4}}};
constexpr std::array<Dependent, 1> balanceDependents{
    {{address(4, at::modulationBalance), perBand<&Image::modulationBalance>, 4}}};
// The two LTR cells share band 2's tone deviation as reference, so they belong here beside band 4;
// without them they would still be relative to the old value.
constexpr std::array<Dependent, 3> toneDependents{{
    {address(4, at::toneDeviation), perBand<&Image::toneDeviationStep>, 4},
    {MemoryMap::ltrDeviationNarrow, ltrSlot, 2},
    {MemoryMap::ltrDeviationWide, ltrSlot, 4},
}};

// The balance is set with the tone deviation at the top of its range.
constexpr std::array<std::string_view, 3> balanceTests{
    SubCommand::deviationSetUp, SubCommand::balanceSetUp, SubCommand::deviationAtTop};
// Unlike the balance tests, nothing here puts the deviation at its top, since the deviation is the
// value being adjusted.
constexpr std::array<std::string_view, 2> deviationTests{SubCommand::deviationSetUp,
                                                         SubCommand::toneSetUp};

}  // namespace

// The middle is half the maximum rounded up: 127 gives 64, and in the rows below 31 gives 16 and 6
// gives 3.
const BandProcedure transmitPower{
    .instruction = "Press   or   key to decrease or increase the output power",
    .passes = powerPasses,
    .value = perBand<&Image::transmitPowerLevel>,
    .maximum = 127,
    .middle = 64,
    .live = LiveUpdate::power,
};

// The opening sets the audio test bit beside the band set-up bit; the closing clears the audio
// test bit again and leaves the set-up bit on.
const BandProcedure modulationLevel{
    .instruction = "Press   or   key to decrease or increase the deviation",
    .passes = levelPasses,
    .value = perBand<&Image::modulationLevel>,
    .maximum = 31,
    .middle = 16,
    .live = LiveUpdate::level,
    .companion = perBand<&Image::modulationBalance>,
    .afterBand2 = levelDependents,
    .opening = {.clear = 0, .set = ModeByte::audioTestBit | ModeByte::bandSetUpBit},
    .closing = deviationMode,
};

// The mode change sits in the preparation here, not in an opening and closing pair as for the
// level.
const BandProcedure modulationBalance{
    .instruction = "Press   or   key to decrease or increase the modulation balance",
    .passes = balancePasses,
    .value = perBand<&Image::modulationBalance>,
    .maximum = 31,
    .middle = 16,
    .live = LiveUpdate::balance,
    .companion = perBand<&Image::modulationLevel>,
    .preparation = {.mode = deviationMode, .testCommands = balanceTests},
    .afterBand2 = balanceDependents,
};

const BandProcedure toneDeviation{
    .instruction = "Press   or   key to decrease or increase the tone deviation",
    .passes = tonePasses,
    .value = perBand<&Image::toneDeviationStep>,
    .maximum = 6,
    .middle = 3,
    .live = LiveUpdate::toneDeviation,
    .preparation = {.mode = deviationMode, .testCommands = deviationTests, .sendsStartValue = true},
    .afterBand2 = toneDependents,
};

// Driven like the tone deviation; both results are stored against band 2's tone deviation.
const BandProcedure ltrDeviation{
    .instruction = "Press   or   key to decrease or increase the LTR deviation",
    .passes = ltrPasses,
    .value = ltrSlot,
    .maximum = 6,
    .middle = 3,
    .live = LiveUpdate::toneDeviation,
    .base = perBand<&Image::toneDeviationStep>,
    .preparation = {.mode = deviationMode, .testCommands = deviationTests, .sendsStartValue = true},
};

}  // namespace rv
