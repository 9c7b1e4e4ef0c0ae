#include "sim/BenchModel.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "link/TextForms.h"

namespace rv {

namespace {

constexpr double band1 = 455.025;
constexpr double band2 = 465.025;
constexpr double band3 = 475.025;

// Power in W at 25 W; deviation in kHz with the radio's own test signal (the level at its limit,
// the balance with the low test tone, tone and LTR deviation with the data tone, the microphone
// with a 1 kHz tone at the standard input level); the squelch as the quieting in dB at which it
// opens, from the level the radio stored for the generator's signal.
constexpr std::array rows{
    // clang-format off
    //      item step name               place             channel addr  base  max fact spr target tol   perStep unit
    BenchRow{2, 1, "TX POWER",          "455.0250 NARROW", band1, 0x0A, 0x00, 127, 100, 8, 25.0, 0.5,  0.25,  "W",   LiveByte::power},
    BenchRow{2, 2, "TX POWER",          "465.0250 NARROW", band2, 0x1A, 0x00, 127,  96, 8, 25.0, 0.5,  0.26,  "W",   LiveByte::power},
    BenchRow{2, 3, "TX POWER",          "475.0250 NARROW", band3, 0x2A, 0x00, 127,  90, 8, 25.0, 0.5,  0.28,  "W",   LiveByte::power},
    BenchRow{3, 1, "MIC. SENSITIVITY",  "475.0250 NARROW", band3, 0x13, 0x00,  15,   9, 3, 1.50, 0.10, 0.08,  "kHz", LiveByte::microphone},
    BenchRow{3, 2, "MIC. SENSITIVITY",  "475.0250 WIDE",   band3, 0x33, 0x13,  15,   8, 3, 3.00, 0.20, 0.16,  "kHz", LiveByte::microphone},
    BenchRow{4, 1, "TX LIMITING",       "455.0250 NARROW", band1, 0x05, 0x00,  31,  18, 4, 2.30, 0.10, 0.08,  "kHz", LiveByte::level},
    BenchRow{4, 2, "TX LIMITING",       "465.0250 NARROW", band2, 0x15, 0x00,  31,  20, 4, 2.30, 0.10, 0.08,  "kHz", LiveByte::level},
    BenchRow{4, 3, "TX LIMITING",       "475.0250 NARROW", band3, 0x25, 0x00,  31,  22, 4, 2.30, 0.10, 0.08,  "kHz", LiveByte::level},
    BenchRow{4, 4, "TX LIMITING",       "465.0250 WIDE",   band2, 0x35, 0x15,  31,  22, 4, 4.60, 0.20, 0.16,  "kHz", LiveByte::level},
    BenchRow{5, 1, "MODULATION BALANCE","455.0250 NARROW", band1, 0x06, 0x00,  31,  16, 4, 1.50, 0.08, 0.06,  "kHz", LiveByte::balance, 0x05, 0.02},
    BenchRow{5, 2, "MODULATION BALANCE","465.0250 NARROW", band2, 0x16, 0x00,  31,  15, 4, 1.50, 0.08, 0.06,  "kHz", LiveByte::balance, 0x15, 0.02},
    BenchRow{5, 3, "MODULATION BALANCE","475.0250 NARROW", band3, 0x26, 0x00,  31,  14, 4, 1.50, 0.08, 0.06,  "kHz", LiveByte::balance, 0x25, 0.02},
    BenchRow{5, 4, "MODULATION BALANCE","465.0250 WIDE",   band2, 0x36, 0x16,  31,  16, 4, 3.00, 0.15, 0.12,  "kHz", LiveByte::balance, 0x35, 0.04},
    BenchRow{6, 1, "TONE DEVIATION",    "455.0250 NARROW", band1, 0x09, 0x00,   6,   3, 2, 0.75, 0.08, 0.10,  "kHz", LiveByte::deviation},
    BenchRow{6, 2, "TONE DEVIATION",    "465.0250 NARROW", band2, 0x19, 0x00,   6,   3, 2, 0.75, 0.08, 0.10,  "kHz", LiveByte::deviation},
    BenchRow{6, 3, "TONE DEVIATION",    "475.0250 NARROW", band3, 0x29, 0x00,   6,   4, 2, 0.75, 0.08, 0.10,  "kHz", LiveByte::deviation},
    BenchRow{6, 4, "TONE DEVIATION",    "465.0250 WIDE",   band2, 0x39, 0x19,   6,   4, 2, 1.50, 0.15, 0.20,  "kHz", LiveByte::deviation},
    BenchRow{7, 1, "LTR DEVIATION",     "465.0250 NARROW", band2, 0x3B, 0x19,   6,   2, 2, 0.80, 0.08, 0.10,  "kHz", LiveByte::deviation},
    BenchRow{7, 2, "LTR DEVIATION",     "465.0250 WIDE",   band2, 0x3C, 0x19,   6,   4, 2, 1.60, 0.15, 0.20,  "kHz", LiveByte::deviation},
    BenchRow{8, 5, "SQUELCH",           "465.0250 NARROW", band2, 0x0F, 0x00, 255,  64, 12, 6.0, 1.0,  0.25,  "dB",  LiveByte::signal},
    // clang-format on
};
static_assert(rows.size() <= 32);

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

BenchModel::BenchModel(std::uint32_t seed) : seed_(seed) {
  std::mt19937 draw(seed);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::uniform_int_distribution<int> offset(-rows[i].spread, rows[i].spread);
    rightBytes_[i] = rows[i].factoryByte + offset(draw);
  }
}

double BenchModel::reading(std::size_t row, int byte, std::optional<int> companionByte) const {
  const BenchRow& r = rows.at(row);
  double value = r.target + r.perStep * (byte - rightBytes_[row]);
  if (const std::size_t companion = rowAt(r.companionAddress); companion < rows.size()) {
    value += r.companionPerStep *
             (companionByte.value_or(rightBytes_[companion]) - rightBytes_[companion]);
  }
  return std::max(value, 0.0);
}

double BenchModel::storedReading(std::size_t row,
                                 const std::array<std::uint8_t, 64>& memory) const {
  const std::size_t companion = rowAt(rows.at(row).companionAddress);
  const int companionByte = companion < rows.size() ? storedValue(companion, memory) : 0;
  return reading(row, storedValue(row, memory), companionByte);
}

double BenchModel::liveReading(std::size_t row, const SimulatedRadio& radio) const {
  const std::size_t companion = rowAt(rows.at(row).companionAddress);
  const int companionByte = companion < rows.size() ? liveValue(rows[companion].live, radio) : 0;
  return reading(row, liveValue(rows[row].live, radio), companionByte);
}

bool BenchModel::inside(std::size_t row, double value) const {
  // A hair of slack, so that a reading printed as the edge of the tolerance counts as inside.
  return std::abs(value - rows.at(row).target) <= rows[row].tolerance + 1e-9;
}

int storedValue(std::size_t row, const std::array<std::uint8_t, 64>& memory) {
  const BenchRow& r = rows.at(row);
  const int stored = memory[r.address];
  return r.baseAddress == 0 ? stored : decodeOffset(stored, memory[r.baseAddress]);
}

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

std::optional<std::size_t> rowFor(int item, int step) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].item == item && rows[i].step == step) return i;
  }
  return std::nullopt;
}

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
