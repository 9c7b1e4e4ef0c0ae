#include "adjust/BandAlignments.h"

#include <array>
#include <string_view>

#include "link/RadioCommands.h"
namespace rv {

namespace {

using Image = AdjustmentImage;

// The LTR deviations have one value per setting, narrow shown on band 2 and wide on band 4.
std::int16_t& ltrSlot(AdjustmentImage& image, int band) {
  return band == 2 ? image.ltrDeviationNarrow : image.ltrDeviationWide;
}

// The set-up of the modulation and deviation tests.
constexpr ModeChange deviationMode{ModeByte::audioTestBit, ModeByte::bandSetUpBit};

constexpr std::array<BandPass, 3> powerPasses{
    {{1, 0x0A, false}, {2, 0x1A, false}, {3, 0x2A, false}}};
constexpr std::array<BandPass, 4> levelPasses{
    {{1, 0x05, false}, {2, 0x15, false}, {3, 0x25, false}, {4, 0x35, true}}};
constexpr std::array<BandPass, 4> balancePasses{
    {{1, 0x06, false}, {2, 0x16, false}, {3, 0x26, false}, {4, 0x36, true}}};
constexpr std::array<BandPass, 4> tonePasses{
    {{1, 0x09, false}, {2, 0x19, false}, {3, 0x29, false}, {4, 0x39, true}}};
constexpr std::array<BandPass, 2> ltrPasses{{{2, 0x3B, true}, {4, 0x3C, true}}};

constexpr std::array<Dependent, 1> levelDependents{{{0x35, perBand<&Image::modulationLevel>, 4}}};
constexpr std::array<Dependent, 1> balanceDependents{
    {{0x36, perBand<&Image::modulationBalance>, 4}}};
constexpr std::array<Dependent, 3> toneDependents{{
    {0x39, perBand<&Image::toneDeviationStep>, 4},
    {0x3B, ltrSlot, 2},
    {0x3C, ltrSlot, 4},
}};

// The balance is set with the tone deviation at the top of its range.
constexpr std::array<std::string_view, 3> balanceTests{
    SubCommand::deviationSetUp, SubCommand::balanceSetUp, SubCommand::deviationAtTop};
constexpr std::array<std::string_view, 2> deviationTests{SubCommand::deviationSetUp,
                                                         SubCommand::toneSetUp};

}  // namespace

const BandProcedure transmitPower{
    .instruction = "Press   or   key to decrease or increase the output power",
    .passes = powerPasses,
    .value = perBand<&Image::transmitPowerLevel>,
    .maximum = 127,
    .middle = 64,
    .live = LiveUpdate::power,
};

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
