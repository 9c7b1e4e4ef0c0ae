#pragma once

#include <array>
#include <string_view>

#include "adjust/Session.h"
#include "core/FileSource.h"
#include "link/AdjustmentMemory.h"

namespace rv {

// One byte of the restore: the adjustment-memory address and the defaults slot it gets.
struct DefaultsWrite {
  int address;  // a MemoryMap address
  int slot;
};

// The 30 writes of the restore, in the order sent: block 1, then blocks 2, 3 and 4.
inline constexpr std::array<DefaultsWrite, 30> defaultsWrites = [] {
  using MemoryMap::address;
  namespace at = MemoryMap::Offset;
  return std::array<DefaultsWrite, 30>{{
      {address(1, at::micSensitivity), 5},     {address(1, at::transmitPower), 19},
      {address(1, at::modulationLevel), 22},   {address(1, at::modulationBalance), 25},
      {address(1, at::setting4), 28},          {address(1, at::toneDeviation), 31},
      {MemoryMap::squelchLevel, 34},           {address(1, at::setting7), 35},
      {address(2, at::micSensitivity), 6},     {address(2, at::transmitPower), 20},
      {address(2, at::modulationLevel), 23},   {address(2, at::modulationBalance), 26},
      {address(2, at::setting4), 29},          {address(2, at::toneDeviation), 32},
      {address(2, at::setting7), 36},          {address(3, at::micSensitivity), 7},
      {address(3, at::transmitPower), 21},     {address(3, at::modulationLevel), 24},
      {address(3, at::modulationBalance), 27}, {address(3, at::setting4), 30},
      {address(3, at::toneDeviation), 33},     {address(3, at::setting7), 37},
      {address(4, at::micSensitivity), 40},    {address(4, at::setting4), 41},
      {address(4, at::modulationLevel), 42},   {address(4, at::modulationBalance), 43},
      {address(4, at::setting7), 44},          {address(4, at::toneDeviation), 45},
      {MemoryMap::ltrDeviationNarrow, 46},     {MemoryMap::ltrDeviationWide, 47},
  }};
}();

// Menu item 1: asks for confirmation and, on Y, writes the factory defaults from the defaults
// file into the radio's adjustment memory. The file must be whole (48 slots, the end marker in
// slot 48, every slot that is sent two upper-case hexadecimal digits), or nothing is sent and the
// file error is shown; the store error is shown when the radio did not take every value.
void restoreDefaults(Session& session, FileSource& files);

}  // namespace rv
