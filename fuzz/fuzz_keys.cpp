// Feeds arbitrary terminal input to the key decoder. The byte 0xFF followed by a number n stands
// for n milliseconds without input. The same input is given to a second decoder one byte at a
// time: how the bytes were split on their way must not change the keys.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/KeyDecoder.h"
#include "ui/Keyboard.h"

namespace {

// Only the program's key texts may come out: one ordinary character, or 0 and an arrow's scan
// code.
bool isKeyText(const std::string& key) {
  if (key.size() == 1) return key[0] != 0;
  return key == rv::keys::up || key == rv::keys::down || key == rv::keys::left ||
         key == rv::keys::right;
}

void take(rv::KeyDecoder& decoder, std::vector<std::string>& keys) {
  while (decoder.hasKey()) {
    std::string key = decoder.next();
    if (!isKeyText(key)) __builtin_trap();
    keys.push_back(std::move(key));
  }
  if (!decoder.next().empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::KeyDecoder whole;
  rv::KeyDecoder bytewise;
  std::vector<std::string> wholeKeys;
  std::vector<std::string> bytewiseKeys;
  std::size_t fed = 0;
  std::size_t i = 0;
  while (i < size) {
    if (data[i] == 0xFF && i + 1 < size) {
      const std::chrono::milliseconds quiet{data[i + 1]};
      whole.advance(quiet);
      bytewise.advance(quiet);
      i += 2;
      continue;
    }
    std::size_t end = i;
    while (end < size && data[end] != 0xFF) ++end;
    if (end == i) ++end;
    const std::string_view chunk(reinterpret_cast<const char*>(data + i), end - i);
    whole.feed(chunk);
    for (char c : chunk) bytewise.feed(std::string_view(&c, 1));
    fed += chunk.size();
    i = end;
  }
  take(whole, wholeKeys);
  take(bytewise, bytewiseKeys);
  // Once the escape delay has passed with no input, nothing is left waiting.
  whole.advance(rv::KeyDecoder::escapeDelay);
  bytewise.advance(rv::KeyDecoder::escapeDelay);
  take(whole, wholeKeys);
  take(bytewise, bytewiseKeys);
  if (whole.escapeDeadline() || bytewise.escapeDeadline()) __builtin_trap();
  if (wholeKeys != bytewiseKeys) __builtin_trap();
  if (wholeKeys.size() > fed) __builtin_trap();  // every key took at least one byte
  return 0;
}
