/*
 * Checks how the adjustment bytes of a simulated radio are addressed and how they are decoded into
 * an AdjustmentImage. One test works on MemoryMap alone; the others put bytes into the radio's
 * memory, read them over the link with loadAdjustmentImage and compare the decoded fields. Band 4
 * and the LTR settings are stored as signed offsets from band 2, so most of their cases set bytes
 * in two blocks. A load that fails on one block must leave the caller's image as it was.
 */
#include "link/AdjustmentImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "sim/AlignedMemory.h"

namespace rv::test {
namespace {

// The map against the radio's layout: a band's settings lie in its block, the single settings
// where the radio keeps them, and every address goes on the line as four digits.
TEST(MemoryMapTest, AddressesAsTheLineCarriesThem) {
  namespace at = MemoryMap::Offset;
  // A band's block starts at 16 * (band - 1), and the offset is added to that: modulation level of
  // band 4 is 48 + 5 = 53, sent as "0035". The single settings are complete addresses already and
  // take no band.
  struct Case {
    int address;
    const char* text;
  } cases[] = {
      {MemoryMap::address(1, at::transmitPower), "000A"},
      {MemoryMap::address(2, at::transmitPower), "001A"},
      {MemoryMap::address(4, at::modulationLevel), "0035"},
      {MemoryMap::address(3, at::micSensitivity), "0023"},
      {MemoryMap::squelchLevel, "000F"},
      {MemoryMap::ltrDeviationNarrow, "003B"},
      {MemoryMap::ltrDeviationWide, "003C"},
      {MemoryMap::lastAddress, "003F"},
  };
  for (const Case& c : cases) EXPECT_EQ(MemoryMap::text(c.address), c.text);
  // Blocks are counted from 0 but bands from 1, so block 3 is band 4's. In the other direction
  // 0x3C / 16 gives 3, and one more makes band 4.
  EXPECT_EQ(MemoryMap::blockText(0), "0000");
  EXPECT_EQ(MemoryMap::blockText(3), "0030");
  EXPECT_EQ(MemoryMap::bandOf(MemoryMap::ltrDeviationWide), 4);
  EXPECT_EQ(MemoryMap::bandOf(MemoryMap::squelchLevel), 1);
}

class AdjustmentImageLoad : public LinkFixture {
 protected:
  // Bytes that a case does not store must read as 0, otherwise the fixture's own contents would
  // leak into the decoded fields.
  void SetUp() override { radio.memory().fill(0); }
  void store(int address, std::uint8_t value) {
    radio.memory()[static_cast<std::size_t>(address)] = value;
  }
  AdjustmentImage load() {
    AdjustmentImage image;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a failed load the test goes on with the image as constructed.
    EXPECT_TRUE(loadAdjustmentImage(link, image));
    return image;
  }
};

// An offset byte has its sign in bit 0x80 and its size in the lower bits. With 20 in band 2, 0x83
// means 20 - 3 = 17; with 30, 0x05 gives 35, which is clamped to 31; with 3, 0x90 gives -13, which
// is clamped to 0. 0x80 is minus zero and changes nothing.
TEST_F(AdjustmentImageLoad, DecodesBandFourAndLtrAgainstBandTwo) {
  struct Case {
    const char* name;
    // Address and value pairs. The LTR case needs three of them to tell the reference bands apart:
    // 5 - 2 = 3 against band 2, whereas band 4 itself decodes to 6 and would give 4.
    std::vector<std::pair<int, std::uint8_t>> bytes;
    std::function<int(const AdjustmentImage&)> field;
    // For the E settings this is half a byte: 0x5C splits into 5 above and 12 below. The high half
    // belongs to the band, the low half is taken from band 1 for the other bands too.
    int expected;
  } cases[] = {
      {"offset below",
       {{0x15, 20}, {0x35, 0x83}},
       [](const AdjustmentImage& i) { return i.modulationLevel[4]; },
       17},
      {"clamped to top",
       {{0x15, 30}, {0x35, 0x05}},
       [](const AdjustmentImage& i) { return i.modulationLevel[4]; },
       31},
      {"clamped to zero",
       {{0x13, 3}, {0x33, 0x90}},
       [](const AdjustmentImage& i) { return i.micSensitivity[4]; },
       0},
      {"minus zero",
       {{0x16, 12}, {0x36, 0x80}},
       [](const AdjustmentImage& i) { return i.modulationBalance[4]; },
       12},
      {"setting 4 clamped to 7",
       {{0x14, 6}, {0x34, 0x03}},
       [](const AdjustmentImage& i) { return i.setting4[4]; },
       7},
      {"setting 7",
       {{0x17, 2}, {0x37, 0x81}},
       [](const AdjustmentImage& i) { return i.setting7[4]; },
       1},
      {"tone deviation clamped to 6",
       {{0x19, 5}, {0x39, 0x04}},
       [](const AdjustmentImage& i) { return i.toneDeviationStep[4]; },
       6},
      {"LTR narrow against band 2, not band 4",
       {{0x19, 5}, {0x39, 0x01}, {0x3B, 0x82}},
       [](const AdjustmentImage& i) { return i.ltrDeviationNarrow; },
       3},
      {"LTR wide clamped",
       {{0x19, 5}, {0x3C, 0x02}},
       [](const AdjustmentImage& i) { return i.ltrDeviationWide; },
       6},
      {"band 4 power is band 2's",
       {{0x1A, 0x50}, {0x3A, 0x11}},
       [](const AdjustmentImage& i) { return i.transmitPowerLevel[4]; },
       0x50},
      {"band 1 taken as stored",
       {{0x09, 0xFF}},
       [](const AdjustmentImage& i) { return i.toneDeviationStep[1]; },
       255},
      {"band 3 taken as stored",
       {{0x2A, 0xC8}},
       [](const AdjustmentImage& i) { return i.transmitPowerLevel[3]; },
       200},
      {"E high of band 1",
       {{0x0E, 0x5C}},
       [](const AdjustmentImage& i) { return i.settingEHigh[1]; },
       5},
      {"E low shared from band 1",
       {{0x0E, 0x5C}},
       [](const AdjustmentImage& i) { return i.settingELow[3]; },
       12},
      {"E high of band 2",
       {{0x1E, 0x5C}},
       [](const AdjustmentImage& i) { return i.settingEHigh[2]; },
       5},
      {"E low of band 2 is band 1's",
       {{0x0E, 0x70}, {0x1E, 0x5C}},
       [](const AdjustmentImage& i) { return i.settingELow[2]; },
       0},
      {"E of band 4 not decoded",
       {{0x1E, 0x30}, {0x3E, 0x90}},
       [](const AdjustmentImage& i) { return i.settingEHigh[4]; },
       9},
  };
  for (const Case& c : cases) {
    // Cleared again for each case, since bytes stored by the case before would act as offsets or
    // reference values in this one.
    radio.memory().fill(0);
    for (auto [address, value] : c.bytes) store(address, value);
    EXPECT_EQ(c.field(load()), c.expected) << c.name;
  }
}

TEST_F(AdjustmentImageLoad, UnreadOrUnusableBlockLeavesTheImageUntouched) {
  AdjustmentImage image;
  // Marker values that a decode of the all-zero memory would replace with 0, so even a partly
  // filled image shows up.
  image.modulationLevel[1] = 99;
  image.ltrDeviationWide = 4;
  const struct {
    const char* name;
    RadioFault fault;
    std::string answer;
  } cases[] = {
      {"no answer", RadioFault::dropAnswer, ""},
      {"NAK", RadioFault::nak, ""},
      {"ACK", RadioFault::replaceAnswer, ack},
      {"lower-case digits", RadioFault::replaceAnswer, frame("14", std::string(30, '0') + "a5")},
      {"a blank", RadioFault::replaceAnswer, frame("14", std::string(30, '0') + "1 ")},
      {"two bytes of data", RadioFault::replaceAnswer, frame("14", "0102")},
      {"no data", RadioFault::replaceAnswer, frame("14", "")},
      {"a byte-read frame", RadioFault::replaceAnswer, frame("22", "5A")},
      {"one character too many", RadioFault::replaceAnswer, frame("14", std::string(33, '0'))},
  };
  for (const auto& c : cases) {
    radio.clearRequests();
    // The fault hits the third block once. Two good blocks are therefore already in hand when the
    // load fails, which is the moment a block-by-block decode would have changed the image.
    radio.addFault({"14", "0020", c.fault, 1, c.answer});
    // A link of its own per case: one left out of step by the case before confirms its reads.
    RadioLink fresh{port, clock, policy};
    EXPECT_FALSE(loadAdjustmentImage(fresh, image)) << c.name;
    // Reading stops at the bad block: it is not asked for again, and block 0030 is not requested.
    EXPECT_EQ(radio.requests(),
              (std::vector<HeardRequest>{{"14", "0000"}, {"14", "0010"}, {"14", "0020"}}))
        << c.name;
    EXPECT_EQ(image.modulationLevel[1], 99) << c.name;
    EXPECT_EQ(image.ltrDeviationWide, 4) << c.name;
  }
}

TEST_F(AdjustmentImageLoad, AlignedRadioIsInRangeEverywhere) {
  radio.memory() = alignedMemory;
  const AdjustmentImage image = load();
  for (int band = 1; band <= 4; ++band) {
    SCOPED_TRACE(band);
    EXPECT_LE(image.micSensitivity[band], 15);
    EXPECT_LE(image.setting4[band], 7);
    EXPECT_LE(image.modulationLevel[band], 31);
    EXPECT_LE(image.modulationBalance[band], 31);
    EXPECT_LE(image.setting7[band], 7);
    EXPECT_LE(image.toneDeviationStep[band], 6);
    EXPECT_LE(image.transmitPowerLevel[band], 127);
  }
  // Exact values for fields that depend on another band's byte; the range checks above would also
  // pass with the wrong reference band.
  EXPECT_EQ(image.modulationLevel[4], 22);
  EXPECT_EQ(image.micSensitivity[4], 8);
  EXPECT_EQ(image.ltrDeviationNarrow, 2);
  EXPECT_EQ(image.ltrDeviationWide, 4);
  EXPECT_EQ(image.settingELow[4], 5);
}

}  // namespace
}  // namespace rv::test
