#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "sim/SimulatedRadio.h"

namespace rv {

// Which live setting of the radio a bench reading follows.
enum class LiveByte {
  power,       // the transmit power of the last "51"
  level,       // the modulation level of the last pair
  balance,     // the modulation balance of the last pair
  deviation,   // the tone deviation step of the last "760"
  microphone,  // the microphone sensitivity of the last "107"
  signal,      // the received level the radio reports for the generator's signal
};

// What the bench measures for one alignment setting of one band. The byte at `address` is stored
// absolute, or as an offset from the band-2 byte at `baseAddress` when that is not 0. A radio whose
// byte equals its right byte reads exactly `target`; every step away moves the reading by
// `perStep`, and every step of the byte at `companionAddress` (when not 0) away from its own right
// byte adds `companionPerStep`. A factory radio's right byte is `factoryByte`; each simulated
// radio's lies up to `spread` steps from it.
struct BenchRow {
  int item;                  // the menu item that adjusts it
  int step;                  // the adjustment step it is measured in: band, pass, 5 for squelch
  std::string_view name;     // what is adjusted, as the menu names it
  std::string_view place;    // the channel and width it is measured on
  double channelMHz;         // the channel the radio transmits or receives on
  std::uint8_t address;      // where the radio stores it
  std::uint8_t baseAddress;  // 0, or the byte an offset is stored against
  int maximum;               // the byte's range is 0 to maximum
  int factoryByte;
  int spread;
  double target;
  double tolerance;  // inside when the reading is within target +- tolerance
  double perStep;
  std::string_view unit;
  LiveByte live;  // the live setting that moves the reading on the bench
  std::uint8_t companionAddress = 0;
  double companionPerStep = 0;
};

// Every setting the bench measures, per band and pass.
std::span<const BenchRow> benchRows();

// How a transmitter's power follows its power value. Each reads the target at the right byte.
enum class PowerCurve {
  straight,    // every step adds the row's perStep (down to 0 W)
  flattening,  // straight below the right byte; above it each step adds less than the one before,
               // as an output stage running into its top does
  square,      // the power goes with the square of the value above the dead zone, as with a
               // drive whose voltage is set
  knee,        // straight from the dead zone, and twice as steep from two values below the right
               // byte: a stage that starts to saturate its driver
  s,           // S-shaped from the dead zone: slow, steep in the middle, flattening at the top
};
// How a deviation follows its value: every step the same, or each step above the right byte
// adding less than the one before, as a limiter compressing the audio does.
enum class DeviationCurve { straight, flattening };

// The curves of one bench.
struct BenchCurves {
  PowerCurve power = PowerCurve::straight;
  DeviationCurve deviation = DeviationCurve::straight;
  bool operator==(const BenchCurves&) const = default;
};

// The names --test-set takes for the curves ("flattening", "square", ...); none for no such name.
std::string_view curveName(PowerCurve curve);
std::string_view curveName(DeviationCurve curve);
std::optional<PowerCurve> powerCurveNamed(std::string_view name);
std::optional<DeviationCurve> deviationCurveNamed(std::string_view name);

// One simulated radio on the bench: the table with this radio's own right bytes, drawn from
// `seed`, so that the same seed gives the same radio, its power and deviations following
// `curves`.
class BenchModel {
 public:
  // A flattening rise above the right byte approaches this many steps' worth of perStep: power,
  // and deviation.
  static constexpr double flatteningSteps = 40.0;
  static constexpr double deviationFlatteningSteps = 6.0;
  // Below this many values the square, knee and S-shaped power reads 0 W.
  static constexpr int deadZone = 16;

  explicit BenchModel(std::uint32_t seed, BenchCurves curves = {});

  std::uint32_t seed() const { return seed_; }
  const BenchCurves& curves() const { return curves_; }
  // The byte at which row `row` of benchRows() reads its target on this radio.
  int rightByte(std::size_t row) const { return rightBytes_.at(row); }
  // The reading of row `row` with its byte at `byte` and its companion's at `companionByte`, or
  // at the companion's right byte when none is given (ignored when the row has none). Never
  // below 0.
  double reading(std::size_t row, int byte, std::optional<int> companionByte = {}) const;
  // The reading as the radio's adjustment memory stands.
  double storedReading(std::size_t row, const std::array<std::uint8_t, 64>& memory) const;
  // The reading with the radio's live settings.
  double liveReading(std::size_t row, const SimulatedRadio& radio) const;
  bool inside(std::size_t row, double reading) const;

 private:
  double powerAt(const BenchRow& row, int byte, int right) const;
  double deviationAt(const BenchRow& row, int byte, int right) const;

  std::uint32_t seed_;
  BenchCurves curves_;
  std::array<int, 32> rightBytes_{};
};

// The absolute value of row `row` as `memory` holds it: offsets decoded against their base.
int storedValue(std::size_t row, const std::array<std::uint8_t, 64>& memory);
// The live setting `which` of `radio`.
int liveValue(LiveByte which, const SimulatedRadio& radio);
// The squelch row: the received level the generator's signal is set against.
std::optional<std::size_t> squelchRow();
// The row measured in step `step` of menu item `item`, if there is one.
std::optional<std::size_t> rowFor(int item, int step);
// The power row for the channel nearest to `channelMHz`.
std::size_t powerRowFor(double channelMHz);
// The channel of a five-digit synthesizer code (steps of 12.5 kHz); 0 for no valid code.
double channelOf(std::string_view synthesizerCode);

}  // namespace rv
