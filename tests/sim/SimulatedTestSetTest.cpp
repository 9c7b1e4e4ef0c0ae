/*
 * Drives the simulated test set with command lines and checks its replies, first as exact text and
 * then through parseReading, as an instrument driver would read them. A test calls show with what
 * the bench presents, then answer with one line; a line without a reply gives an empty optional.
 * The settings tests cover the text that configures noise, lag, dropouts and curves. The last test
 * puts such settings on a FakeClock with a fixed seed, so lag and scatter come out the same on
 * every run.
 */
#include "sim/SimulatedTestSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "instrument/ReplyParser.h"
#include "sim/TestSetSettings.h"
#include "support/FakeClock.h"

namespace rv {
namespace {

// No reply at all, which is different from a reply with empty text.
const std::optional<std::string> none;

TEST(SimulatedTestSet, AnswersTheGenericCommandsFromTheBench) {
  SimulatedTestSet testSet;
  // The figures are power in W and deviation in kHz. Both are given here although the transmitter
  // is off, to show that the off state hides them: the replies are 9.91E37, SCPI's "not a number".
  testSet.show({false, 25.0, 1.5});
  EXPECT_EQ(testSet.answer("*IDN?"), std::string(SimulatedTestSet::identity));
  EXPECT_EQ(testSet.answer("MEAS:RFR:POW?"), "9.91E37");  // the transmitter is off
  EXPECT_EQ(testSet.answer("MEAS:AFR:FM?"), "9.91E37");
  testSet.show({true, 24.625, std::nullopt});
  // Headers are matched without regard to case.
  EXPECT_EQ(testSet.answer("meas:rfr:pow?"), "24.625");
  EXPECT_EQ(testSet.answer("MEAS:AFR:FM?"), "9.91E37");  // nothing to show for deviation
  testSet.show({true, 24.625, 1.48});
  // The carriage return left over from a line ending is ignored, and 1.48 kHz is answered in
  // hertz, as 1480.0.
  EXPECT_EQ(testSet.answer("MEAS:AFR:FM?\r"), "1480.0");
  // The 9.91E37 replies above are readings, not errors, so nothing was queued.
  EXPECT_EQ(testSet.answer("SYST:ERR?"), "0,\"No error\"");
}

TEST(SimulatedTestSet, KeepsTheGeneratorSettingsAndQueuesWhatItDoesNotKnow) {
  SimulatedTestSet testSet;
  for (const char* line : {"RFG:FREQ 465025000", "RFG:AMPL -110", "RFG:OUTP ON", "AFG1:OUTP OFF",
                           "AFG1:FREQ 1000", "AFG1:LEV 35.5"})
    EXPECT_EQ(testSet.answer(line), none) << line;
  const GeneratorSettings& generator = testSet.generator();
  EXPECT_EQ(generator.rfHertz, 465025000.0);
  EXPECT_EQ(generator.rfDbm, -110.0);
  EXPECT_TRUE(generator.rfOn);
  // The level and frequency lines that follow AFG1:OUTP OFF do not switch the output on again.
  EXPECT_FALSE(generator.afOn);
  EXPECT_EQ(generator.afMillivolts, 35.5);
  EXPECT_EQ(testSet.answer("RFG:OUTP?"), "1");

  EXPECT_EQ(testSet.answer("*RST"), none);
  EXPECT_TRUE(testSet.generator().rfOn);  // a reset changes nothing of the bench's set-up
  EXPECT_EQ(testSet.answer("RFG:OUTP maybe"), none);
  EXPECT_EQ(testSet.answer("NO:SUCH"), none);
  // The three refused lines gave no reply of their own; they come out of the queue oldest first,
  // one for each query, until it is empty.
  EXPECT_EQ(testSet.answer("SYST:ERR?"), "-200,\"Execution error; the bench keeps its set-up\"");
  EXPECT_EQ(testSet.answer("SYST:ERR?"), "-224,\"Illegal parameter value\"");
  EXPECT_EQ(testSet.answer("SYST:ERR?"), "-113,\"Undefined header\"");
  EXPECT_EQ(testSet.answer("SYST:ERR?"), "0,\"No error\"");
}

TEST(SimulatedTestSet, ASilencedTestSetAnswersNothingUntilToldAgain) {
  SimulatedTestSet testSet;
  EXPECT_EQ(testSet.answer("SIM:SIL ON"), none);
  EXPECT_TRUE(testSet.silent());
  EXPECT_EQ(testSet.answer("*IDN?"), none);
  // The command that ends the silence is still obeyed while silent, but gets no reply itself.
  EXPECT_EQ(testSet.answer("SIM:SIL OFF"), none);
  EXPECT_EQ(testSet.answer("*IDN?"), std::string(SimulatedTestSet::identity));
}

// The replies read back as the generic driver's units say: power in W, deviation in Hz.
TEST(SimulatedTestSet, ItsRepliesParseAsTheGenericDriverExpects) {
  SimulatedTestSet testSet;
  testSet.show({true, 24.62, 1.48});
  EXPECT_EQ(parseReading(*testSet.answer("MEAS:RFR:POW?"), Quantity::power, "W"),
            Reading::of(24.62));
  // The reply 1480.0 is read as hertz and comes back as 1.48 kHz; the small margin allows for
  // rounding in that conversion.
  EXPECT_NEAR(parseReading(*testSet.answer("MEAS:AFR:FM?"), Quantity::deviation, "Hz").value, 1.48,
              1e-9);
  testSet.show({false, 0, std::nullopt});
  EXPECT_EQ(parseReading(*testSet.answer("MEAS:RFR:POW?"), Quantity::power, "W"), Reading::none());
}

// The --test-set texts: what each sets, and a one-line refusal of each bad one.
TEST(TestSetSettings, ParsesTheKeysAndRefusesBadValuesInOnePhrase) {
  std::string problem;
  EXPECT_EQ(parseTestSetSettings("perfect", problem), TestSetSettings::perfect());
  const auto changed = parseTestSetSettings("noise=0.3333,measure=300", problem);
  ASSERT_TRUE(changed) << problem;
  EXPECT_DOUBLE_EQ(changed->noise, 0.3333);
  EXPECT_EQ(changed->measure, std::chrono::milliseconds(300));
  // Keys the text does not name keep their defaults, here the settle time, a dropout of one
  // reading in 200 and the flattening power curve.
  EXPECT_EQ(changed->settle, TestSetSettings{}.settle);
  EXPECT_EQ(changed->dropout, 200);
  EXPECT_EQ(changed->curves.power, PowerCurve::flattening);
  // "perfect" replaces all the settings, so it has to come first and later keys then change single
  // ones; "noise=0.1,perfect" is among the refused texts below.
  const auto noisyPerfect = parseTestSetSettings("perfect,noise=0.1,dropout=0", problem);
  ASSERT_TRUE(noisyPerfect) << problem;
  EXPECT_EQ(noisyPerfect->noise, 0.1);
  EXPECT_EQ(noisyPerfect->measure, Duration{0});
  EXPECT_EQ(noisyPerfect->curves.power, PowerCurve::straight);
  const auto curved = parseTestSetSettings("curve=knee,deviation-curve=flattening", problem);
  ASSERT_TRUE(curved) << problem;
  EXPECT_EQ(curved->curves, (BenchCurves{PowerCurve::knee, DeviationCurve::flattening}));
  EXPECT_EQ(curved->noise, TestSetSettings{}.noise);
  EXPECT_EQ(parseTestSetSettings("perfect,curve=square", problem)->curves.power,
            PowerCurve::square);
  // Besides malformed numbers, the list holds well-formed ones outside the accepted range, such as
  // measure=2000 and dropout=1, a trailing comma, a curve name in the wrong case, and knee, which
  // is a power curve but not a deviation curve.
  for (const char* bad :
       {"", "noise", "noise=-0.1", "noise=x", "measure=1.5", "measure=2000", "settle=20000",
        "dropout=1", "dropout=-3", "speed=2", "noise=0.1,perfect", "noise=0.1,", "curve=cubic",
        "curve=", "deviation-curve=knee", "curve=Square"}) {
    // Cleared each time, so that a message left by the previous text cannot pass for this one's.
    problem.clear();
    EXPECT_FALSE(parseTestSetSettings(bad, problem)) << bad;
    EXPECT_FALSE(problem.empty()) << bad;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << bad;
  }
}

// The realistic test set on simulated time: the reading lags behind a change with the settle
// time constant, scatters by the noise share of the tolerance, now and then has none, and a
// measurement takes the measuring time.
TEST(SimulatedTestSet, ARealisticTestSetLagsScattersAndDropsReadings) {
  test::FakeClock clock;
  TestSetSettings settings;
  // Noise and dropouts are off in this part, so each reading shows the lag alone and can be
  // compared with the exact curve.
  settings.noise = 0;
  settings.dropout = 0;
  SimulatedTestSet lagging(settings, clock, 1);
  // The last two figures are the tolerances of power and deviation, which scale the scatter.
  lagging.show({true, 20.0, 1.0, 0.5, 0.1});
  clock.advance(std::chrono::seconds(5));
  lagging.show({true, 25.0, 1.0, 0.5, 0.1});
  const auto watts = [&] { return std::stod(*lagging.answer("MEAS:RFR:POW?")); };
  EXPECT_NEAR(watts(), 20.0, 1e-9);  // at once: the old figure
  clock.advance(settings.settle);
  // After one time constant 1/e of the 5 W step is still missing: 25 - 5 * 0.368 is about 23.16 W.
  EXPECT_NEAR(watts(), 25.0 - 5.0 * std::exp(-1.0), 1e-3);
  // Ten time constants in all leave 5 * exp(-10), about 0.0002 W, which is inside the 0.001 W
  // margin.
  clock.advance(settings.settle * 9);
  EXPECT_NEAR(watts(), 25.0, 1e-3);
  EXPECT_EQ(lagging.measuringTime("MEAS:AFR:FM?"), settings.measure);
  EXPECT_EQ(lagging.measuringTime("*IDN?"), Duration{0});

  settings = TestSetSettings{};
  SimulatedTestSet noisy(settings, clock, 2);
  noisy.show({true, 25.0, 1.5, 0.5, 0.12});
  clock.advance(std::chrono::seconds(10));
  std::vector<double> power;
  std::vector<double> deviation;
  int gaps = 0;
  constexpr int count = 4000;
  // The clock stands still during the loop, so the scatter must come from each measurement and not
  // from time passing.
  for (int i = 0; i < count; ++i) {
    const Reading p = parseReading(*noisy.answer("MEAS:RFR:POW?"), Quantity::power, "W");
    const Reading d = parseReading(*noisy.answer("MEAS:AFR:FM?"), Quantity::deviation, "Hz");
    gaps += !p.hasValue();
    if (p.hasValue()) power.push_back(p.value);
    if (d.hasValue()) deviation.push_back(d.value);
  }
  // Standard deviation about the figure shown, not about the readings' own average, so a constant
  // offset would widen it too.
  const auto spread = [](const std::vector<double>& r, double mean) {
    double sum = 0;
    for (double x : r) sum += (x - mean) * (x - mean);
    return std::sqrt(sum / static_cast<double>(r.size() - 1));
  };
  // By default the scatter is a sixth of the tolerance: 0.5 / 6 is about 0.083 W, and the check
  // allows 10 percent either way.
  EXPECT_NEAR(spread(power, 25.0), 0.5 / 6, 0.5 / 6 * 0.1);
  EXPECT_NEAR(spread(deviation, 1.5), 0.12 / 6, 0.12 / 6 * 0.1);
  // 4000 readings at one in 200 should give about 20 gaps; integer division makes the bounds more
  // than 6 and fewer than 60.
  EXPECT_GT(gaps, count / 200 / 3);  // one in 200, not never
  EXPECT_LT(gaps, count / 200 * 3);

  // Two new test sets are needed, because the one above has already used up part of its random
  // sequence.
  SimulatedTestSet again(settings, clock, 2);  // the same seed scatters the same way
  again.show({true, 25.0, 1.5, 0.5, 0.12});
  SimulatedTestSet first(settings, clock, 2);
  first.show({true, 25.0, 1.5, 0.5, 0.12});
  clock.advance(std::chrono::seconds(10));
  // Replies are compared as text, so a dropped reading must also fall at the same place in both.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(again.answer("MEAS:RFR:POW?"), first.answer("MEAS:RFR:POW?"));
}

}  // namespace
}  // namespace rv
