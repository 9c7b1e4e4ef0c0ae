#pragma once

#include <array>
#include <cstdint>
#include <optional>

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

// The start addresses of the four blocks as the block read sends them.
inline constexpr std::array<const char*, AdjustmentMemory::blockCount> blockAddresses = {
    "0000", "0010", "0020", "0030"};

// Reads the four blocks in order. Stops at the first answer that is not a usable block frame and
// returns nothing: only bytes the radio really sent are ever held as its memory.
std::optional<AdjustmentMemory> readAdjustmentMemory(RadioLink& link);

}  // namespace rv
