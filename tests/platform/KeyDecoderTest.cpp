/*
 * Checks how raw terminal bytes and the passing of time become key names. The decoder has no clock
 * of its own: tests hand it bytes with `feed`, elapsed time with `advance`, and take keys with
 * `next` until it returns an empty string. Time matters because ESC is both a key and the start of
 * longer sequences; 50 ms without further bytes decides for the key.
 */
#include "platform/terminal/KeyDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ui/Keyboard.h"

namespace rv {
namespace {

using std::chrono::milliseconds;

// One arrival of bytes at the decoder: after `wait` without input, `bytes` come in.
struct Arrival {
  // Passed to `advance` before the bytes are fed, so it is the gap since the previous arrival, not
  // a time from the start.
  milliseconds wait;
  std::string bytes;
};

// Feeds the arrivals in order, then lets `after` pass, and collects every key produced.
std::vector<std::string> decodeAll(const std::vector<Arrival>& arrivals, milliseconds after) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  auto collect = [&] {
    for (std::string key = decoder.next(); !key.empty(); key = decoder.next()) keys.push_back(key);
  };
  // Time passes before the bytes come in, and keys are collected after both steps. For ESC, 50 ms,
  // "[A" the ESC is thus settled first and the rest are plain keys; with 49 ms the same bytes make
  // one Up.
  for (const Arrival& arrival : arrivals) {
    decoder.advance(arrival.wait);
    collect();
    decoder.feed(arrival.bytes);
    collect();
  }
  decoder.advance(after);
  collect();
  return keys;
}

const std::string esc = "\x1b";

// `bytes` arriving one at a time, with no time between them.
std::vector<Arrival> bytewise(const std::string& bytes) {
  std::vector<Arrival> arrivals;
  // Keys are collected after each of these arrivals, so the decoder is asked for a key at each
  // unfinished prefix of a sequence.
  for (char b : bytes) arrivals.push_back({milliseconds{0}, std::string(1, b)});
  return arrivals;
}
using Keys = std::vector<std::string>;

TEST(KeyDecoder, TurnsTerminalBytesIntoKeys) {
  const std::string up = keys::up, down = keys::down, left = keys::left, right = keys::right;
  const std::string enter = keys::enter, escape = keys::escape;
  // The endless sequences hold 40 digits and then a byte that would normally finish an arrow ("C")
  // or keypad key ("x"). The whole run must vanish, that byte included, and the "k" after it shows
  // that decoding has recovered. The NUL case gives its length because a plain literal would end
  // at the NUL.
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    // Quiet time after the last arrival; 50 ms lets an unfinished sequence settle, 0 shows what is
    // ready at once.
    milliseconds after;
    Keys expected;
  } cases[] = {
      {"CSI arrows",
       {{milliseconds{0}, esc + "[A" + esc + "[B" + esc + "[C" + esc + "[D"}},
       milliseconds{0},
       {up, down, right, left}},
      {"SS3 arrows",
       {{milliseconds{0}, esc + "OA" + esc + "OB" + esc + "OC" + esc + "OD"}},
       milliseconds{0},
       {up, down, right, left}},
      {"keypad 8 2 4 6 in application mode",
       {{milliseconds{0}, esc + "Ox" + esc + "Or" + esc + "Ot" + esc + "Ov"}},
       milliseconds{0},
       {up, down, left, right}},
      {"keypad Enter", {{milliseconds{0}, esc + "OM"}}, milliseconds{0}, {enter}},
      {"modified arrows",
       {{milliseconds{0}, esc + "[1;5C" + esc + "[1;2D" + esc + "O5A"}},
       milliseconds{0},
       {right, left, up}},
      {"ENTER as CR and as LF", {{milliseconds{0}, "\r\n"}}, milliseconds{0}, {enter, enter}},
      {"ordinary keys", {{milliseconds{0}, "1y "}}, milliseconds{0}, {"1", "y", " "}},
      {"lone ESC not yet at 49 ms", {{milliseconds{0}, esc}}, milliseconds{49}, {}},
      {"lone ESC at 50 ms", {{milliseconds{0}, esc}}, milliseconds{50}, {escape}},
      {"ESC then '[' after the delay",
       {{milliseconds{0}, esc}, {milliseconds{50}, "[A"}},
       milliseconds{0},
       {escape, "[", "A"}},
      {"ESC then '[' just within the delay",
       {{milliseconds{0}, esc}, {milliseconds{49}, "[A"}},
       milliseconds{0},
       {up}},
      {"unfinished CSI settles as ESC and plain keys",
       {{milliseconds{0}, esc + "["}},
       milliseconds{50},
       {escape, "["}},
      {"two ESC presses", {{milliseconds{0}, esc + esc}}, milliseconds{50}, {escape, escape}},
      {"function keys, Home, Insert and PgUp are ignored",
       {{milliseconds{0},
         esc + "OP" + esc + "[15~" + esc + "[H" + esc + "[2~" + esc + "[5~" + esc + "[[A" + "q"}},
       milliseconds{50},
       {"q"}},
      {"Alt with a letter is ignored",
       {{milliseconds{0}, esc + "x" + "\r"}},
       milliseconds{0},
       {enter}},
      {"a key split over two feeds",
       {{milliseconds{0}, esc + "[1;"}, {milliseconds{10}, "5D"}},
       milliseconds{0},
       {left}},
      {"UTF-8 characters are swallowed whole",
       {{milliseconds{0},
         "\xc3\xa9"
         "a"
         "\xe2\x82\xac"
         "\r"}},
       milliseconds{0},
       {"a", enter}},
      {"UTF-8 character split over two feeds",
       {{milliseconds{0}, "\xe2\x82"},
        {milliseconds{5},
         "\xac"
         "b"}},
       milliseconds{0},
       {"b"}},
      {"unfinished UTF-8 is dropped after the delay",
       {{milliseconds{0}, "\xe2"}, {milliseconds{60}, "c"}},
       milliseconds{0},
       {"c"}},
      {"NUL is no key", {{milliseconds{0}, std::string("\0z", 2)}}, milliseconds{0}, {"z"}},
      {"an endless sequence is dropped",
       {{milliseconds{0}, esc + "[" + std::string(40, '1') + "C" + "k"}},
       milliseconds{0},
       {"k"}},
      {"an endless sequence byte by byte is dropped just the same",
       bytewise(esc + "[" + std::string(40, '1') + "C" + "k"),
       milliseconds{0},
       {"k"}},
      {"an endless keypad sequence byte by byte",
       bytewise(esc + "O" + std::string(40, '5') + "x" + "k"),
       milliseconds{0},
       {"k"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeAll(c.arrivals, c.after), c.expected) << c.name;
  }
}

TEST(KeyDecoder, WaitsAcrossSeveralSmallAdvances) {
  KeyDecoder decoder;
  decoder.feed(esc);
  // Small waits must add up: 7 times 7 ms is 49, one short of the limit.
  for (int i = 0; i < 7; ++i) decoder.advance(milliseconds{7});  // 49 ms in all
  EXPECT_EQ(decoder.next(), "");
  // Asserted rather than expected, because the next line dereferences the optional.
  ASSERT_TRUE(decoder.escapeDeadline().has_value());
  // The deadline is the time still to wait, 50 - 49 = 1 ms, not a point in time.
  EXPECT_EQ(*decoder.escapeDeadline(), milliseconds{1});
  decoder.advance(milliseconds{1});
  EXPECT_EQ(decoder.next(), keys::escape);
  // With nothing pending there is no deadline, so a caller has no reason to wake up early.
  EXPECT_FALSE(decoder.escapeDeadline().has_value());
}

TEST(KeyDecoder, FreshBytesStartTheDelayAgain) {
  KeyDecoder decoder;
  decoder.advance(milliseconds{500});  // a long quiet spell before the key counts for nothing
  decoder.feed(esc);
  EXPECT_EQ(decoder.next(), "");
  // The full delay is left: the 500 ms passed before any byte was pending and must not be charged
  // to this ESC.
  EXPECT_EQ(*decoder.escapeDeadline(), milliseconds{50});
  decoder.advance(milliseconds{30});
  // This byte restarts the delay. Counted from ESC, the 60 ms would exceed 50 and settle the bytes
  // as Escape and "["; counted from here, 20 ms remain and "B" can still complete Down.
  decoder.feed("[");
  decoder.advance(milliseconds{30});  // 60 ms after ESC, but only 30 ms after '['
  EXPECT_EQ(decoder.next(), "");
  decoder.feed("B");
  EXPECT_EQ(decoder.next(), keys::down);
  EXPECT_FALSE(decoder.escapeDeadline().has_value());
}

}  // namespace
}  // namespace rv
