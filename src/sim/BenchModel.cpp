/*
 * Turns the value of an adjustment byte into the reading a test bench would show for it, for a
 * simulated radio whose correct values are drawn from a seed. A constant table gives each measured
 * setting its target, tolerance, slope and address, and functions here pass a setting around as
 * its index in that table. The constructor draws one right byte per row, and reading() applies the
 * chosen curve to the distance from it, then adds the influence of a companion setting.
 * storedReading() and liveReading() differ just in where they fetch the bytes: the adjustment
 * memory or the radio's live state. Both end in reading(), so the two agree whenever the bytes do.
 */
#include "sim/BenchModel.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "link/AdjustmentMemory.h"
#include "link/TextForms.h"

namespace rv {

namespace {

constexpr double band1 = 455.025;
constexpr double band2 = 465.025;
constexpr double band3 = 475.025;

// The places of the table's settings, as the memory map has them; `none` for no base or companion.
namespace at = MemoryMap::Offset;
// Zero can stand for "no address" because no row of the table is stored at address 0, so a search
// for it finds nothing.
constexpr std::uint8_t none = 0;
constexpr std::uint8_t place(int band, int offset) {
  return static_cast<std::uint8_t>(MemoryMap::address(band, offset));
}
constexpr std::uint8_t power(int band) {
  return place(band, at::transmitPower);
}
constexpr std::uint8_t mic(int band) {
  return place(band, at::micSensitivity);
}
constexpr std::uint8_t level(int band) {
  return place(band, at::modulationLevel);
}
constexpr std::uint8_t balance(int band) {
  return place(band, at::modulationBalance);
}
constexpr std::uint8_t tone(int band) {
  return place(band, at::toneDeviation);
}
constexpr std::uint8_t ltrNarrow = MemoryMap::ltrDeviationNarrow;
constexpr std::uint8_t ltrWide = MemoryMap::ltrDeviationWide;
constexpr std::uint8_t squelch = MemoryMap::squelchLevel;

// Power in W at 25 W; deviation in kHz with the radio's own test signal (the level at its limit,
// the balance with the low test tone, tone and LTR deviation with the data tone, the microphone
// with a 1 kHz tone at the standard input level); the squelch as the quieting in dB at which it
// opens, from the level the radio stored for the generator's signal.
constexpr std::array rows{
    // clang-format off
    //      item step name               place             channel addr  base  max fact spr target tol   perStep unit
    BenchRow{2, 1, "TX POWER",          "455.0250 NARROW", band1, power(1), none, 127, 100, 8, 25.0, 0.5,  0.25,  "W",   LiveByte::power},
    BenchRow{2, 2, "TX POWER",          "465.0250 NARROW", band2, power(2), none, 127,  96, 8, 25.0, 0.5,  0.26,  "W",   LiveByte::power},
    BenchRow{2, 3, "TX POWER",          "475.0250 NARROW", band3, power(3), none, 127,  90, 8, 25.0, 0.5,  0.28,  "W",   LiveByte::power},
    BenchRow{3, 1, "MIC. SENSITIVITY",  "475.0250 NARROW", band3, mic(2), none,  15,   9, 3, 1.50, 0.10, 0.08,  "kHz", LiveByte::microphone},
    BenchRow{3, 2, "MIC. SENSITIVITY",  "475.0250 WIDE",   band3, mic(4), mic(2),  15,   8, 3, 3.00, 0.20, 0.16,  "kHz", LiveByte::microphone},
    BenchRow{4, 1, "TX LIMITING",       "455.0250 NARROW", band1, level(1), none,  31,  18, 4, 2.30, 0.10, 0.08,  "kHz", LiveByte::level},
    BenchRow{4, 2, "TX LIMITING",       "465.0250 NARROW", band2, level(2), none,  31,  20, 4, 2.30, 0.10, 0.08,  "kHz", LiveByte::level},
    BenchRow{4, 3, "TX LIMITING",       "475.0250 NARROW", band3, level(3), none,  31,  22, 4, 2.30, 0.10, 0.08,  "kHz", LiveByte::level},
    BenchRow{4, 4, "TX LIMITING",       "465.0250 WIDE",   band2, level(4), level(2),  31,  22, 4, 4.60, 0.20, 0.16,  "kHz", LiveByte::level},
    BenchRow{5, 1, "MODULATION BALANCE","455.0250 NARROW", band1, balance(1), none,  31,  16, 4, 1.50, 0.08, 0.06,  "kHz", LiveByte::balance, level(1), 0.02},
    BenchRow{5, 2, "MODULATION BALANCE","465.0250 NARROW", band2, balance(2), none,  31,  15, 4, 1.50, 0.08, 0.06,  "kHz", LiveByte::balance, level(2), 0.02},
    BenchRow{5, 3, "MODULATION BALANCE","475.0250 NARROW", band3, balance(3), none,  31,  14, 4, 1.50, 0.08, 0.06,  "kHz", LiveByte::balance, level(3), 0.02},
    BenchRow{5, 4, "MODULATION BALANCE","465.0250 WIDE",   band2, balance(4), balance(2),  31,  16, 4, 3.00, 0.15, 0.12,  "kHz", LiveByte::balance, level(4), 0.04},
    BenchRow{6, 1, "TONE DEVIATION",    "455.0250 NARROW", band1, tone(1), none,   6,   3, 2, 0.75, 0.08, 0.10,  "kHz", LiveByte::deviation},
    BenchRow{6, 2, "TONE DEVIATION",    "465.0250 NARROW", band2, tone(2), none,   6,   3, 2, 0.75, 0.08, 0.10,  "kHz", LiveByte::deviation},
    BenchRow{6, 3, "TONE DEVIATION",    "475.0250 NARROW", band3, tone(3), none,   6,   4, 2, 0.75, 0.08, 0.10,  "kHz", LiveByte::deviation},
    BenchRow{6, 4, "TONE DEVIATION",    "465.0250 WIDE",   band2, tone(4), tone(2),   6,   4, 2, 1.50, 0.15, 0.20,  "kHz", LiveByte::deviation},
    BenchRow{7, 1, "LTR DEVIATION",     "465.0250 NARROW", band2, ltrNarrow, tone(2),   6,   2, 2, 0.80, 0.08, 0.10,  "kHz", LiveByte::deviation},
    BenchRow{7, 2, "LTR DEVIATION",     "465.0250 WIDE",   band2, ltrWide, tone(2),   6,   4, 2, 1.60, 0.15, 0.20,  "kHz", LiveByte::deviation},
    BenchRow{8, 5, "SQUELCH",           "465.0250 NARROW", band2, squelch, none, 255,  64, 12, 6.0, 1.0,  0.25,  "dB",  LiveByte::signal},
    // clang-format on
};
// rightBytes_ in the model has 32 places and the constructor fills one per row without a bounds
// check, so a longer table must stop the build here.
static_assert(rows.size() <= 32);

// Gives rows.size() when no row has the address. Callers compare against that to learn that a row
// has no companion, as its companion address is then 0.
std::size_t rowAt(std::uint8_t address) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].address == address) return i;
  }
  return rows.size();
}

}  // namespace

std::span<const BenchRow> benchRows() {
  return rows;
}

namespace {

// A curve left out of this table still compiles, but curveName() then gives an empty text for it
// and powerCurveNamed() cannot find it. The array size has to grow with the entries.
constexpr std::array<std::pair<PowerCurve, std::string_view>, 5> powerNames{{
    {PowerCurve::straight, "straight"},
    {PowerCurve::flattening, "flattening"},
    {PowerCurve::square, "square"},
    {PowerCurve::knee, "knee"},
    {PowerCurve::s, "s"},
}};
constexpr std::array<std::pair<DeviationCurve, std::string_view>, 2> deviationNames{{
    {DeviationCurve::straight, "straight"},
    {DeviationCurve::flattening, "flattening"},
}};

// The comparison is exact, including case: "knee" is found, "Knee" gives nullopt.
template <typename Curve, std::size_t n>
std::optional<Curve> named(const std::array<std::pair<Curve, std::string_view>, n>& names,
                           std::string_view name) {
  for (const auto& [curve, text] : names) {
    if (text == name) return curve;
  }
  return std::nullopt;
}

template <typename Curve, std::size_t n>
std::string_view nameOf(const std::array<std::pair<Curve, std::string_view>, n>& names,
                        Curve curve) {
  for (const auto& [c, text] : names) {
    if (c == curve) return text;
  }
  return {};
}

// The S curve: 3 t^2 - 2 t^3 from the dead zone (t = 0) to this many values above the right
// byte (t = 1), scaled to read the target at the right byte.
constexpr double sTopAboveRight = 30.0;
// The clamp makes the curve flat outside 0 to 1: values in the dead zone give 0, and values past
// the top stay at 1 instead of falling again as the bare cubic would. Halfway, t = 0.5 gives 0.5.
double smoothStep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace

std::string_view curveName(PowerCurve curve) {
  return nameOf(powerNames, curve);
}
std::string_view curveName(DeviationCurve curve) {
  return nameOf(deviationNames, curve);
}
std::optional<PowerCurve> powerCurveNamed(std::string_view name) {
  return named(powerNames, name);
}
std::optional<DeviationCurve> deviationCurveNamed(std::string_view name) {
  return named(deviationNames, name);
}

// The draws are made in table order from one generator, so inserting or moving a row, or changing
// a spread, can change the radio that an existing seed stands for. The bytes are absolute values
// even for settings stored as offsets. A factory byte of 100 with a spread of 8 gives a right byte
// from 92 to 108. Factory byte and spread must keep the result within 0 to the row's maximum, as
// nothing clamps it here; tone deviation 4 with spread 2 just reaches its maximum of 6.
BenchModel::BenchModel(std::uint32_t seed, BenchCurves curves) : seed_(seed), curves_(curves) {
  std::mt19937 draw(seed);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::uniform_int_distribution<int> offset(-rows[i].spread, rows[i].spread);
    rightBytes_[i] = rows[i].factoryByte + offset(draw);
  }
}

// A row index outside the table throws from rows.at() before the right byte is fetched.
double BenchModel::reading(std::size_t row, int byte, std::optional<int> companionByte) const {
  const BenchRow& r = rows.at(row);
  // Power and deviation rows go through their selectable curves. What remains is the squelch row,
  // in dB, which is linear on every bench: 4 values above its right byte read 6.0 + 4 * 0.25 = 7.0
  // dB.
  double value = r.live == LiveByte::power ? powerAt(r, byte, rightBytes_[row])
                 : r.unit == "kHz"         ? deviationAt(r, byte, rightBytes_[row])
                                           : r.target + r.perStep * (byte - rightBytes_[row]);
  // The companion shifts the reading by its own distance from its right byte. With the narrow
  // modulation level 5 steps too high, the balance reads 5 * 0.02 = 0.10 kHz too much, which is
  // beyond its 0.08 kHz tolerance even at the right balance byte. Hence the level has to be right
  // before the balance is judged. A missing companion byte counts as right and adds nothing.
  if (const std::size_t companion = rowAt(r.companionAddress); companion < rows.size()) {
    value += r.companionPerStep *
             (companionByte.value_or(rightBytes_[companion]) - rightBytes_[companion]);
  }
  // The linear formulas can go negative: at byte 0 with a right byte of 108, straight power at
  // 0.25 W per step gives 25 - 27 = -2 W, shown as 0.
  return std::max(value, 0.0);
}

// Cases that break out use the straight line at the end; the others return their own formula. Each
// formula must give row.target at byte == right, because the target is what defines the right
// byte.
double BenchModel::powerAt(const BenchRow& row, int byte, int right) const {
  const int above = byte - right;
  const double live = byte - deadZone;  // values above the dead zone
  // Divisor for the curves that start at the dead zone, kept at 1 or more so that a right byte at
  // or below the dead zone cannot divide by zero. The table's lowest possible right byte, 90 - 8 =
  // 82, gives 66.
  const double span = std::max(1, right - deadZone);
  switch (curves_.power) {
    case PowerCurve::straight:
      break;
    case PowerCurve::flattening:
      // Up to the right byte this curve is the straight line. Above it the rise nears perStep *
      // 40: at 0.25 W per step, 20 values up read about 28.9 W instead of 30, and no value exceeds
      // 35 W.
      if (above <= 0) break;
      return row.target +
             row.perStep * flatteningSteps * (1.0 - std::exp(-above / flatteningSteps));
    case PowerCurve::square:
      // With a right byte of 100 the span is 84, so byte 58 is halfway (42) and reads a quarter of
      // the target, 6.25 W.
      return live <= 0 ? 0.0 : row.target * (live / span) * (live / span);
    case PowerCurve::knee: {
      // Straight at `gentle` per value up to the knee, twice that above it.
      constexpr int kneeBelowRight = 2;
      // The last two values before the right byte count double, so the target is reached after
      // span + 2 gentle steps. For a span of 84 that is 25 / 86 W each: 82 up to the knee, then 2
      // * 2 more.
      const double gentle = row.target / (span + kneeBelowRight);
      const double knee = span - kneeBelowRight;
      if (live <= 0) return 0.0;
      return live <= knee ? gentle * live : gentle * (knee + 2 * (live - knee));
    }
    case PowerCurve::s: {
      const double top = span + sTopAboveRight;
      // Dividing by the curve's height at the right byte puts the target there. For a span of 84
      // the top is 114 and the power levels off near 30.2 W.
      return row.target * smoothStep(live / top) / smoothStep(span / top);
    }
  }
  return row.target + row.perStep * above;
}

double BenchModel::deviationAt(const BenchRow& row, int byte, int right) const {
  const int above = byte - right;
  // Both formulas give the target at above = 0, so the curve has no jump. At 0.08 kHz per step, 6
  // steps up read about 0.30 kHz over the target instead of 0.48.
  if (curves_.deviation == DeviationCurve::flattening && above > 0) {
    return row.target + row.perStep * deviationFlatteningSteps *
                            (1.0 - std::exp(-above / deviationFlatteningSteps));
  }
  return row.target + row.perStep * above;
}

// The companion's byte is decoded as well, since it may itself be an offset: the wide balance
// depends on the wide level, which is stored against band 2. The 0 passed without a companion is
// ignored by reading().
double BenchModel::storedReading(std::size_t row,
                                 const std::array<std::uint8_t, 64>& memory) const {
  const std::size_t companion = rowAt(rows.at(row).companionAddress);
  const int companionByte = companion < rows.size() ? storedValue(companion, memory) : 0;
  return reading(row, storedValue(row, memory), companionByte);
}

// The companion is read through its own live setting, so a balance row takes the modulation level
// the radio is using now, whether or not it has been stored.
double BenchModel::liveReading(std::size_t row, const SimulatedRadio& radio) const {
  const std::size_t companion = rowAt(rows.at(row).companionAddress);
  const int companionByte = companion < rows.size() ? liveValue(rows[companion].live, radio) : 0;
  return reading(row, liveValue(rows[row].live, radio), companionByte);
}

bool BenchModel::inside(std::size_t row, double value) const {
  // A hair of slack, so that a reading printed as the edge of the tolerance counts as inside.
  return std::abs(value - rows.at(row).target) <= rows[row].tolerance + 1e-9;
}

// Gives absolute values whichever way the byte is stored. The wide microphone byte 0x81 against a
// band 2 value of 9 decodes to 8.
int storedValue(std::size_t row, const std::array<std::uint8_t, 64>& memory) {
  const BenchRow& r = rows.at(row);
  const int stored = memory[r.address];
  return r.baseAddress == 0 ? stored : decodeOffset(stored, memory[r.baseAddress]);
}

// Tone and LTR deviation share one live setting, so which row is being measured has to come from
// the running item and step.
int liveValue(LiveByte which, const SimulatedRadio& radio) {
  const RadioLiveState& live = radio.live();
  switch (which) {
    case LiveByte::power:
      return live.powerLevel;
    case LiveByte::level:
      return live.modulationLevel;
    case LiveByte::balance:
      return live.modulationBalance;
    case LiveByte::deviation:
      return live.deviationStep;
    case LiveByte::microphone:
      return hexTextValue(live.micValue);
    case LiveByte::signal:
      return radio.signalLevel();
  }
  return 0;
}

std::optional<std::size_t> squelchRow() {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].live == LiveByte::signal) return i;
  }
  return std::nullopt;
}

// Empty for the menu (item 0) and for any item or step that has no row, which callers treat as
// nothing to measure.
std::optional<std::size_t> rowFor(int item, int step) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].item == item && rows[i].step == step) return i;
  }
  return std::nullopt;
}

// Starting from row 0 is right only while the table begins with a power row. A channel of 0, from
// an invalid code, ends at the 455.0250 MHz row.
std::size_t powerRowFor(double channelMHz) {
  std::size_t best = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].live != LiveByte::power) continue;
    if (std::abs(rows[i].channelMHz - channelMHz) < std::abs(rows[best].channelMHz - channelMHz))
      best = i;
  }
  return best;
}

double channelOf(std::string_view synthesizerCode) {
  if (synthesizerCode.size() != 5) return 0;
  return hexTextValue(synthesizerCode) * 0.0125;
}

}  // namespace rv
