/*
 * Checks the conversions between numbers and the text sent over the link: fixed-width and short
 * hex, the frame checksum, and offsets from a base value. Expected texts are written out by hand,
 * and offsets are also encoded and decoded again over a whole range.
 */
#include "link/TextForms.h"

#include <gtest/gtest.h>

#include <string>

namespace rv {
namespace {

TEST(TextForms, FixedWidthAndShortNumbers) {
  EXPECT_EQ(addressText(0x14), "0014");
  EXPECT_EQ(addressText(0x3F), "003F");
  EXPECT_EQ(addressText(0), "0000");
  EXPECT_EQ(byteText(5), "05");
  EXPECT_EQ(byteText(0x1F), "1F");
  EXPECT_EQ(byteText(254), "FE");
  EXPECT_EQ(byteText(0), "00");
  EXPECT_EQ(byteText(0x1FE), "FE") << "only the low byte is a byte";
  EXPECT_EQ(shortNumberText(0), "0");
  EXPECT_EQ(shortNumberText(6), "6");
  EXPECT_EQ(shortNumberText(10), "A");
  EXPECT_EQ(shortNumberText(15), "F");
  EXPECT_EQ(shortNumberText(16), "10");
  EXPECT_EQ(shortNumberText(31), "1F");
  EXPECT_EQ(shortNumberText(255), "FF");
}

// A character that is no upper-case hex digit counts as a zero digit but still takes its place: "5
// " gives 0x50, while " 5" and "a5" give 5. Nothing is reported as an error, and empty text gives
// 0.
TEST(TextForms, HexTextRuleCountsOnlyUpperCaseDigits) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"", 0},      {"0", 0},  {"A5", 0xA5}, {"FF", 255}, {"0014", 0x14}, {"a5", 5}, {" 5", 5},
      {"5 ", 0x50}, {"G1", 1}, {"E ", 0xE0}, {"\r", 0},   {"1F", 31},     {"-1", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(hexTextValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextForms, ChecksumIsComplementOfLowByteOfSum) {
  struct Case {
    const char* command;
    const char* data;
    const char* checksum;
  } cases[] = {
      {"22", "0014", "D6"},    // 297 % 256 = 41, 255 - 41 = 214
      {"14", "0000", "DA"},    // 293 % 256 = 37
      {"@@", "@@", "FF"},      // 256 % 256 = 0
      {"~~", "~~~~~~", "0F"},  // 1008 % 256 = 240: a leading zero
      {"51", "FE", "0E"},      // 241: 255 - 241 = 14
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checksumText(c.command, c.data), c.checksum) << c.command << ' ' << c.data;
  }
}

// The top bit holds the sign and the rest the distance from the base: 17 from 20 is -3, stored as
// 83.
TEST(TextForms, OffsetsAreSignMagnitude) {
  struct Case {
    int value;
    int base;
    const char* stored;
  } cases[] = {
      {17, 20, "83"}, {22, 20, "02"}, {20, 20, "00"}, {0, 31, "9F"}, {31, 0, "1F"}, {3, 5, "82"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeOffset(c.value, c.base), c.stored) << c.value << " from " << c.base;
    EXPECT_EQ(decodeOffset(hexTextValue(c.stored), c.base), c.value) << c.stored;
  }
  EXPECT_EQ(decodeOffset(0x80, 7), 7) << "minus zero is the base";
  EXPECT_EQ(decodeOffset(0x90, 3), -13);
  // Decoding does not clamp: 30 + 5 gives 35, above the 31 where the loops below stop.
  EXPECT_EQ(decodeOffset(0x05, 30), 35);
  for (int base = 0; base <= 31; ++base) {
    for (int value = 0; value <= 31; ++value) {
      ASSERT_EQ(decodeOffset(hexTextValue(encodeOffset(value, base)), base), value);
    }
  }
}

}  // namespace
}  // namespace rv
