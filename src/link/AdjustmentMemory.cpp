#include "link/AdjustmentMemory.h"

#include <string_view>

#include "link/RadioLink.h"
#include "link/TextForms.h"

namespace rv {

namespace {

constexpr std::size_t dataStart = 3;  // the block's bytes follow SOH and the two command characters
// SOH, the command, 16 bytes as 32 digits, the two checksum digits and CR.
constexpr std::size_t blockAnswerSize = dataStart + 2 * AdjustmentMemory::blockSize + 3;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool takeBlock(std::string_view answer, int block, AdjustmentMemory& memory) {
  if (answer.size() != blockAnswerSize || answer.front() != ControlCharacters::soh) return false;
  for (int k = 0; k < AdjustmentMemory::blockSize; ++k) {
    const int high = hexDigit(answer[dataStart + 2 * k]);
    const int low = hexDigit(answer[dataStart + 2 * k + 1]);
    if (high < 0 || low < 0) return false;
    memory.bytes[block * AdjustmentMemory::blockSize + k] =
        static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

}  // namespace

std::optional<BlockAnswers> readAdjustmentBlocks(RadioLink& link) {
  BlockAnswers answers;
  for (int block = 0; block < AdjustmentMemory::blockCount; ++block) {
    answers[block] = link.readAdjustmentBlock(blockAddresses[block]);
    if (!carriesData(answers[block])) return std::nullopt;
  }
  return answers;
}

std::optional<AdjustmentMemory> memoryFromBlocks(const BlockAnswers& answers) {
  AdjustmentMemory memory;
  for (int block = 0; block < AdjustmentMemory::blockCount; ++block) {
    if (!carriesData(answers[block]) || !takeBlock(answers[block], block, memory)) {
      return std::nullopt;
    }
  }
  return memory;
}

}  // namespace rv
