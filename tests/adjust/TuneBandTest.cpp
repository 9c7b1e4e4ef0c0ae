/*
 * Calls tuneBand directly on a session image filled by the fixture, without running a procedure,
 * and checks the ten requests it sends and the channel line it draws on row 9. The mode byte is
 * read and written near the start and again at the end, with the band's settings, channel and
 * power between. Since it is read before each write, the bits tuneBand does not change keep the
 * radio's own values.
 */
#include "adjust/TuneBand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandScenario.h"
#include "adjust/BandTable.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

class TuneBandTest : public BandScenario {
 protected:
  TuneBandTest() {
    AdjustmentImage& image = session.image;
    for (int band = 1; band <= 4; ++band) {
      // The settings differ from band to band, so a value taken from the wrong band shows in the
      // request.
      image.micSensitivity[band] = static_cast<std::int16_t>(8 + band);
      image.setting4[band] = static_cast<std::int16_t>(band);
      image.modulationLevel[band] = static_cast<std::int16_t>(16 + band);
      image.modulationBalance[band] = static_cast<std::int16_t>(10 + band);
      image.transmitPowerLevel[band] = static_cast<std::int16_t>(90 + band);
    }
    // Band 4 gets band 2's power, 92, which is why both bands send 0xB8, twice 92.
    image.transmitPowerLevel[4] = image.transmitPowerLevel[2];
  }
};

TEST_F(TuneBandTest, SendsTheBandsSettingsInOrderKeepingTheOtherModeBits) {
  bench.radio.modeByte0014() = 0xF7;  // every bit but bit 3
  tuneBand(session, 1);
  // The mode byte goes from 0xF7 to 0xFF as bit 3 is set, then to 0xFD as bit 1 is cleared.
  // 3112110B holds level 17 and balance 11 in two hex digits each.
  EXPECT_THAT(traffic(), ElementsAre("3101", "220014", "210014FF", "311079", "311141", "3112110B",
                                     "63008E32", "51B6", "220014", "210014FD"));
  EXPECT_EQ(bench.radio.modeByte0014(), 0xFD);
}

TEST_F(TuneBandTest, WideBandUsesBandTwosChannelAndPowerWithItsOwnSettings) {
  tuneBand(session, 2);
  const std::vector<std::string> narrow = traffic();
  bench.radio.clearRequests();
  tuneBand(session, 4);
  const std::vector<std::string> wide = traffic();
  ASSERT_EQ(narrow.size(), wide.size());
  EXPECT_EQ(narrow[6], "63009152");
  EXPECT_EQ(wide[6], "63009152");
  EXPECT_EQ(narrow[7], "51B8");
  EXPECT_EQ(wide[7], "51B8");
  EXPECT_EQ(narrow[3], "31107A");
  EXPECT_EQ(wide[3], "31107C");
  EXPECT_EQ(wide[4], "311144");
  EXPECT_EQ(wide[5], "3112140E");
}

TEST_F(TuneBandTest, MicrophoneSensitivityGoesOutAsAShortNumber) {
  struct Case {
    std::int16_t sensitivity;
    const char* data;
  };
  // The value follows the 7 without padding, so 16 takes two hex digits where 0 and 12 take one.
  for (const Case& c : {Case{0, "311070"}, Case{12, "31107C"}, Case{16, "3110710"}}) {
    bench.radio.clearRequests();
    session.image.micSensitivity[3] = c.sensitivity;
    tuneBand(session, 3);
    EXPECT_EQ(traffic().at(3), c.data) << c.sensitivity;
  }
}

TEST_F(TuneBandTest, ChannelLineOverwritesTheWidthCompletely) {
  const std::string narrow = std::string(33, ' ') + "465.0250 MHz NARROW";
  // Two blanks bring WIDE to the length of NARROW; without them the letters OW would stay behind,
  // as the test does not clear the row between bands.
  const std::string wide = std::string(33, ' ') + "465.0250 MHz WIDE  ";
  tuneBand(session, 2);
  EXPECT_EQ(bench.screen.rowText(9), narrow + std::string(80 - narrow.size(), ' '));
  tuneBand(session, 4);
  EXPECT_EQ(bench.screen.rowText(9), wide + std::string(80 - wide.size(), ' '));
  tuneBand(session, 2);
  EXPECT_EQ(bench.screen.rowText(9), narrow + std::string(80 - narrow.size(), ' '));
  tuneBand(session, 1);
  EXPECT_EQ(bench.screen.textAt(9, 34, 19), "455.0250 MHz NARROW");
  // Column 47 is the N of NARROW, in the text that starts at column 34.
  EXPECT_EQ(bench.screen.cell(9, 47).text, session.colors.normal().text);
  EXPECT_EQ(bench.screen.cell(9, 47).background, session.colors.normal().background);
}

TEST(BandTableTest, SquelchReceiveCode) {
  // The squelch procedure sends these digits at the end of its 63 command.
  EXPECT_EQ(squelchReceiveCode, "08346");
}

}  // namespace
}  // namespace rv::test
