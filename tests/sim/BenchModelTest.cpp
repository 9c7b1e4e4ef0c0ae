#include "sim/BenchModel.h"

#include <gtest/gtest.h>

#include <set>

#include "sim/AlignedMemory.h"

namespace rv {
namespace {

// On the bench every one of these readings rises with its byte: more drive gives more watts, a
// higher level or balance more deviation, a later step more tone deviation, a more sensitive
// microphone more deviation, a higher stored threshold a squelch that opens later.
TEST(BenchModel, EveryReadingRisesWithItsByteAndHitsItsTargetAtTheRightByte) {
  const BenchModel model(7);
  const auto rows = benchRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int right = model.rightByte(i);
    const double at = model.reading(i, right);
    EXPECT_LT(model.reading(i, right - 1), at) << rows[i].name << " " << rows[i].place;
    EXPECT_GT(model.reading(i, right + 1), at) << rows[i].name << " " << rows[i].place;
    EXPECT_TRUE(model.inside(i, model.reading(i, right))) << rows[i].name << " " << rows[i].place;
    // Five steps up has to leave the tolerance on every row, so a row with very small steps or a
    // wide tolerance would fail here.
    EXPECT_FALSE(model.inside(i, model.reading(i, right + 5)))
        << rows[i].name << " " << rows[i].place
        << ": a meter that is always inside teaches nothing";
  }
}

// The realistic bench's power: the same at and below the right byte, each step above it adding
// less than the one before, and never more than the straight line.
TEST(BenchModel, AFlatteningPowerRisesEverLessAboveItsRightByte) {
  const BenchModel straight(11);
  const BenchModel flat(11, {PowerCurve::flattening});
  for (std::size_t i = 0; i < benchRows().size(); ++i) {
    const int right = flat.rightByte(i);
    if (benchRows()[i].live != LiveByte::power) {
      EXPECT_EQ(flat.reading(i, right + 3), straight.reading(i, right + 3));
      continue;
    }
    EXPECT_EQ(flat.reading(i, right), benchRows()[i].target);
    EXPECT_EQ(flat.reading(i, right - 4), straight.reading(i, right - 4));
    double rise = benchRows()[i].perStep + 1e-12;
    for (int byte = right + 1; byte <= benchRows()[i].maximum; ++byte) {
      const double step = flat.reading(i, byte) - flat.reading(i, byte - 1);
      ASSERT_GT(step, 0) << byte;
      ASSERT_LT(step, rise) << byte;
      ASSERT_LT(flat.reading(i, byte), straight.reading(i, byte)) << byte;
      rise = step;
    }
  }
}

// Every power curve reads the target at the right byte and rises from its dead zone; the square
// one rises by the same more at each step, and the knee doubles its rise two values below the
// right byte. A flattening deviation rises ever less above its right byte.
TEST(BenchModel, EachCurveReadsItsTargetAtTheRightByteAndRisesFromItsDeadZone) {
  const PowerCurve curves[] = {PowerCurve::straight, PowerCurve::flattening, PowerCurve::square,
                               PowerCurve::knee, PowerCurve::s};
  for (const PowerCurve curve : curves) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      const BenchModel model(seed, {curve, DeviationCurve::flattening});
      for (std::size_t i = 0; i < benchRows().size(); ++i) {
        const BenchRow& row = benchRows()[i];
        const std::string what = std::string(curveName(curve)) + " seed " + std::to_string(seed) +
                                 " " + std::string(row.place);
        const int right = model.rightByte(i);
        EXPECT_NEAR(model.reading(i, right), row.target, 1e-9) << what;
        if (row.unit == "kHz") {
          const double first = model.reading(i, right + 1) - model.reading(i, right);
          const double second = model.reading(i, right + 2) - model.reading(i, right + 1);
          EXPECT_GT(second, 0) << what;
          EXPECT_LT(second, first) << what;
        }
        if (row.live != LiveByte::power) continue;
        const bool deadZone =
            curve == PowerCurve::square || curve == PowerCurve::knee || curve == PowerCurve::s;
        if (deadZone) {
          EXPECT_EQ(model.reading(i, BenchModel::deadZone), 0.0) << what;
        }
        for (int byte = BenchModel::deadZone + 1; byte <= right + 10; ++byte)
          ASSERT_GT(model.reading(i, byte), model.reading(i, byte - 1)) << what << " " << byte;
        const auto rise = [&](int byte) {
          return model.reading(i, byte) - model.reading(i, byte - 1);
        };
        if (curve == PowerCurve::square) {
          EXPECT_NEAR(rise(right + 1) - rise(right), rise(right) - rise(right - 1), 1e-9) << what;
        }
        if (curve == PowerCurve::knee) {
          EXPECT_NEAR(rise(right), 2 * rise(right - 3), 1e-9) << what;
          EXPECT_NEAR(rise(right - 3), rise(right - 6), 1e-9) << what;
        }
      }
    }
  }
}

TEST(BenchModel, EveryRadiosRightBytesLieInsideTheirRanges) {
  const auto rows = benchRows();
  for (std::uint32_t seed = 0; seed < 2000; ++seed) {
    const BenchModel model(seed);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_GE(model.rightByte(i), 0) << "seed " << seed << " " << rows[i].name;
      ASSERT_LE(model.rightByte(i), rows[i].maximum) << "seed " << seed << " " << rows[i].name;
    }
  }
}

TEST(BenchModel, TheSeedDecidesTheRadio) {
  const auto rows = benchRows();
  auto rightBytes = [&](std::uint32_t seed) {
    const BenchModel model(seed);
    std::vector<int> bytes;
    for (std::size_t i = 0; i < rows.size(); ++i) bytes.push_back(model.rightByte(i));
    return bytes;
  };
  EXPECT_EQ(rightBytes(42), rightBytes(42));
  std::set<std::vector<int>> radios;
  for (std::uint32_t seed = 1; seed <= 5; ++seed) radios.insert(rightBytes(seed));
  EXPECT_EQ(radios.size(), 5u);
  // Not every radio is a factory one: the stored aligned values are off somewhere.
  int factoryRight = 0;
  const BenchModel model(42);
  // Each comparison adds 1 when true, so a sum below the row count means at least one row differs
  // from its factory byte.
  for (std::size_t i = 0; i < rows.size(); ++i)
    factoryRight += model.rightByte(i) == rows[i].factoryByte;
  EXPECT_LT(factoryRight, static_cast<int>(rows.size()));
}

TEST(BenchModel, StoredOffsetsAreMeasuredAsTheAbsoluteValueTheyStandFor) {
  std::array<std::uint8_t, 64> memory = alignedMemory;
  // The base bytes sit at 0x15 and 0x19, apart from the offsets, so storedValue needs the whole
  // memory. In an offset the top bit means minus and the rest is the size: 0x83 is minus 3.
  memory[0x15] = 20;
  memory[0x35] = 0x83;  // 20 - 3
  memory[0x19] = 5;
  memory[0x3B] = 0x82;  // 5 - 2
  const std::size_t wideLevel = *rowFor(4, 4);
  const std::size_t narrowLtr = *rowFor(7, 1);
  EXPECT_EQ(storedValue(wideLevel, memory), 17);
  EXPECT_EQ(storedValue(narrowLtr, memory), 3);
  const BenchModel model(3);
  EXPECT_DOUBLE_EQ(model.storedReading(wideLevel, memory), model.reading(wideLevel, 17));
}

TEST(BenchModel, TheBalanceReadingFollowsTheLevelToo) {
  const BenchModel model(9);
  const std::size_t balance = *rowFor(5, 2);
  const int right = model.rightByte(balance);
  // The third argument is the level. The balance byte is held at its right value, so nothing but
  // the level can move the reading.
  EXPECT_GT(model.reading(balance, right, 25), model.reading(balance, right, 15));
}

TEST(BenchModel, ItemsAndStepsLeadToTheirRows) {
  struct Case {
    int item, step;
    std::uint8_t address;
  };
  const Case cases[] = {{2, 1, 0x0A}, {2, 3, 0x2A}, {3, 2, 0x33}, {4, 4, 0x35}, {5, 1, 0x06},
                        {6, 4, 0x39}, {7, 1, 0x3B}, {7, 2, 0x3C}, {8, 5, 0x0F}};
  for (const Case& c : cases) {
    const auto row = rowFor(c.item, c.step);
    ASSERT_TRUE(row) << c.item << "/" << c.step;
    EXPECT_EQ(benchRows()[*row].address, c.address) << c.item << "/" << c.step;
  }
  EXPECT_FALSE(rowFor(1, 1));  // the restore measures nothing
  EXPECT_FALSE(rowFor(2, 4));  // transmit power has no wide band
  EXPECT_FALSE(rowFor(0, 0));
}

TEST(BenchModel, TheChannelComesFromTheSynthesizerCode) {
  // Read as hexadecimal, 08E32 is 36402, and 36402 steps of 12.5 kHz make 455.025 MHz; 09472 is
  // 38002 steps, or 475.025 MHz.
  EXPECT_NEAR(channelOf("08E32"), 455.025, 1e-9);
  EXPECT_NEAR(channelOf("09472"), 475.025, 1e-9);
  EXPECT_EQ(channelOf(""), 0);
  // 09152 is 37202 steps, or 465.025 MHz, and leads to a different power row than 475.025 MHz
  // does.
  EXPECT_EQ(benchRows()[powerRowFor(channelOf("09152"))].address, 0x1A);
  EXPECT_EQ(benchRows()[powerRowFor(channelOf("09472"))].address, 0x2A);
}

}  // namespace
}  // namespace rv
