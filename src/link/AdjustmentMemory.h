#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace rv {

class RadioLink;

// The radio's 64-byte adjustment memory, byte for byte as the radio stores it: four blocks of 16,
// band 1 at 0x00 to band 4 at 0x30, band 4 and the LTR deviations in their offset form.
struct AdjustmentMemory {
  static constexpr int size = 64;
  static constexpr int blockCount = 4;
  static constexpr int blockSize = 16;
  std::array<std::uint8_t, size> bytes{};
  bool operator==(const AdjustmentMemory&) const = default;
};

// The memory map: the one place that knows where each setting lives. Every other file asks it
// for an address; the build's structure check refuses an address written out anywhere else.
namespace MemoryMap {

// The place of a setting within every band's block.
namespace Offset {
inline constexpr int micSensitivity = 0x3;
inline constexpr int setting4 = 0x4;
inline constexpr int modulationLevel = 0x5;
inline constexpr int modulationBalance = 0x6;
inline constexpr int setting7 = 0x7;
inline constexpr int toneDeviation = 0x9;
inline constexpr int transmitPower = 0xA;
inline constexpr int ltrNarrow = 0xB;  // band 4's block only
inline constexpr int ltrWide = 0xC;    // band 4's block only
inline constexpr int settingE = 0xE;   // high digit per band, low digit shared from band 1
inline constexpr int squelch = 0xF;    // band 1's block only
}  // namespace Offset

// The first address of band `band`'s block (band 1 to 4).
constexpr int blockBase(int band) {
  return (band - 1) * AdjustmentMemory::blockSize;
}
// The address of the setting at `offset` of band `band`.
constexpr int address(int band, int offset) {
  return blockBase(band) + offset;
}
// The band whose block holds `address`.
constexpr int bandOf(int address) {
  return address / AdjustmentMemory::blockSize + 1;
}
inline constexpr int lastBlockBase = blockBase(AdjustmentMemory::blockCount);
inline constexpr int lastAddress = AdjustmentMemory::size - 1;

// The settings kept once rather than per band.
inline constexpr int squelchLevel = address(1, Offset::squelch);
inline constexpr int ltrDeviationNarrow = address(4, Offset::ltrNarrow);
inline constexpr int ltrDeviationWide = address(4, Offset::ltrWide);

// The address as the line carries it: four upper-case hexadecimal digits ("001A").
std::string text(int address);
// The start address of block `block` (0 to 3) as the block read sends it ("0010").
std::string blockText(int block);

}  // namespace MemoryMap

// Reads the four blocks in order. Stops at the first answer that is not a usable block frame and
// returns nothing: only bytes the radio really sent are ever held as its memory.
std::optional<AdjustmentMemory> readAdjustmentMemory(RadioLink& link);

}  // namespace rv
