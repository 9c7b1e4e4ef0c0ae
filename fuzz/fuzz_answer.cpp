// Feeds arbitrary bytes to the answer decoder as a terminated reception, for each request whose
// answer carries data and for one whose answer does not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "link/Answer.h"
#include "link/RadioCommands.h"

namespace {

// Traps instead of using assert, so a broken rule stops the fuzzer even in builds that define
// NDEBUG.
void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Lower-case digits fail; empty text passes, so the caller checks the length separately.
bool upperHex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view received(reinterpret_cast<const char*>(data), size);
  for (std::string_view command : {rv::Command::readRadioByte, rv::Command::readMeasurement,
                                   rv::Command::readAdjustmentBlock, rv::Command::writeRadioByte}) {
    const rv::Answer answer = rv::decodeAnswer(command, received);
    // A time-out carries the fixed text rather than the received bytes, so it must leave before
    // the comparison below.
    if (answer.kind == rv::AnswerKind::timeOut) {
      check(answer.text == rv::timeOutAnswer && !answer.data);
      continue;
    }
    check(answer.text == received);
    if (!answer.data) continue;
    const std::size_t length = rv::answerFrameLength(command);
    // Proves the reception is not empty before front() and back() read it.
    check(answer.kind == rv::AnswerKind::frame && length > 0 && received.size() == length);
    check(received.front() == rv::ControlCharacters::soh && received.back() == '\r');
    // Six characters of the frame are not data: an 8-character answer carries 2 digits.
    check(answer.data->size() == length - 6 && upperHex(*answer.data));
  }
  return 0;
}
