#include "platform/terminal/KeyDecoder.h"

#include <algorithm>
#include <cstddef>

#include "ui/Keyboard.h"

namespace rv {
namespace {

constexpr char escape = '\x1b';
// A sequence longer than this is no key at all; it is dropped, and an unfinished one that long
// is not waited for, so that a stream without a final byte cannot grow the buffer without end:
// its bytes are dropped as they come, up to its final byte.
constexpr std::size_t longestSequence = 32;

// The outcome of looking at the bytes from the start of the buffer.
struct Step {
  enum Kind { needMore, key, ignored } kind = needMore;
  std::size_t length = 0;                                // bytes consumed
  std::string text;                                      // the key, for `key`
  KeyDecoder::Skipping skip = KeyDecoder::Skipping::no;  // the rest of an overlong sequence
};

Step keyStep(std::size_t length, std::string text) {
  return {Step::key, length, std::move(text)};
}
Step ignoredStep(std::size_t length) {
  return {Step::ignored, length, {}};
}

bool isParameter(unsigned char b) {
  return b >= 0x30 && b <= 0x3f;
}
bool isIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x2f;
}
bool isFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7e;
}

Step overlongStep(std::size_t length, KeyDecoder::Skipping rest) {
  return {Step::ignored, length, {}, rest};
}

std::string cursorKey(char final) {
  switch (final) {
    case 'A':
      return keys::up;
    case 'B':
      return keys::down;
    case 'C':
      return keys::right;
    case 'D':
      return keys::left;
    default:
      return {};
  }
}

// ESC [ parameters intermediates final. The Linux console sends F1-F5 as ESC [ [ letter.
Step csiStep(std::string_view s) {
  if (s.size() < 3) return {};
  if (s[2] == '[') return s.size() < 4 ? Step{} : ignoredStep(4);
  std::size_t i = 2;
  while (i < s.size() && isParameter(s[i])) ++i;
  while (i < s.size() && isIntermediate(s[i])) ++i;
  if (i == s.size() && i >= longestSequence) {
    const bool inIntermediates = isIntermediate(s[i - 1]);
    return overlongStep(i, inIntermediates ? KeyDecoder::Skipping::csiIntermediates
                                           : KeyDecoder::Skipping::csiParameters);
  }
  if (i == s.size()) return {};
  if (!isFinal(s[i])) return ignoredStep(i);  // broken off: drop what came so far
  if (i >= longestSequence) return ignoredStep(i + 1);
  std::string key = cursorKey(s[i]);
  return key.empty() ? ignoredStep(i + 1) : keyStep(i + 1, key);
}

// ESC O final, with the modifier digits some terminals put before the final.
Step ss3Step(std::string_view s) {
  std::size_t i = 2;
  while (i < s.size() && isParameter(s[i])) ++i;
  if (i == s.size() && i >= longestSequence) {
    return overlongStep(i, KeyDecoder::Skipping::ss3Parameters);
  }
  if (i == s.size()) return {};
  const char final = s[i];
  if (!isFinal(final)) return ignoredStep(i);
  if (i >= longestSequence) return ignoredStep(i + 1);
  std::string key = cursorKey(final);
  // The application keypad sends 8, 2, 4, 6 as x, r, t, v and its Enter as M.
  if (final == 'x') key = keys::up;
  if (final == 'r') key = keys::down;
  if (final == 't') key = keys::left;
  if (final == 'v') key = keys::right;
  if (final == 'M') key = keys::enter;
  return key.empty() ? ignoredStep(i + 1) : keyStep(i + 1, key);
}

Step escapeStep(std::string_view s) {
  if (s.size() < 2) return {};
  const unsigned char second = s[1];
  if (second == '[') return csiStep(s);
  if (second == 'O') return ss3Step(s);
  if (second >= 0x20 && second < 0x7f) return ignoredStep(2);  // Alt with a printable key
  return keyStep(1, keys::escape);                             // ESC and then some other key
}

// A multibyte UTF-8 character: a lead byte and its continuation bytes, taken as one key.
Step utf8Step(std::string_view s) {
  const unsigned char lead = s[0];
  const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) return {};
    if ((static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return ignoredStep(i);
  }
  return ignoredStep(length);
}

Step firstStep(std::string_view s) {
  const unsigned char b = s[0];
  if (b == escape) return escapeStep(s);
  if (b == '\r' || b == '\n') return keyStep(1, keys::enter);
  if (b == 0) return ignoredStep(1);
  if (b >= 0x80) return utf8Step(s);
  return keyStep(1, std::string(1, static_cast<char>(b)));
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  idle_ = std::chrono::nanoseconds{0};
  decode(false);
}

void KeyDecoder::advance(std::chrono::nanoseconds elapsed) {
  idle_ += std::max(elapsed, std::chrono::nanoseconds{0});
  if (idle_ >= escapeDelay) skipping_ = Skipping::no;  // a pause ends any sequence
  if (!pending_.empty() && idle_ >= escapeDelay) decode(true);
}

std::string KeyDecoder::next() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<std::chrono::nanoseconds> KeyDecoder::escapeDeadline() const {
  if (pending_.empty()) return std::nullopt;
  return std::max(std::chrono::nanoseconds{escapeDelay} - idle_, std::chrono::nanoseconds{0});
}

// Takes every complete key off the front of the buffer. With `settle` the wait for more bytes
// is over: a waiting ESC becomes the ESC key and an unfinished UTF-8 character is dropped.
void KeyDecoder::decode(bool settle) {
  std::size_t start = 0;
  while (start < pending_.size()) {
    if (skipping_ != Skipping::no) {
      if (skipped(static_cast<unsigned char>(pending_[start]))) ++start;
      continue;
    }
    const std::string_view rest = std::string_view(pending_).substr(start);
    Step step = firstStep(rest);
    if (step.kind == Step::needMore) {
      if (!settle) break;
      step = rest[0] == escape ? keyStep(1, keys::escape) : ignoredStep(rest.size());
    }
    if (step.kind == Step::key) keys_.push_back(std::move(step.text));
    start += step.length;
    skipping_ = step.skip;
  }
  pending_.erase(0, start);
}

// Whether `b` still belongs to the overlong sequence being dropped. Its final byte does and ends
// it; any other byte that cannot stand where it stands ends it too and is read afresh, as a
// sequence broken off there would be.
bool KeyDecoder::skipped(unsigned char b) {
  const bool parameters = skipping_ != Skipping::csiIntermediates;
  const bool intermediates = skipping_ != Skipping::ss3Parameters;
  if (parameters && isParameter(b)) return true;
  if (intermediates && isIntermediate(b)) {
    skipping_ = Skipping::csiIntermediates;
    return true;
  }
  skipping_ = Skipping::no;
  return isFinal(b);
}

}  // namespace rv
