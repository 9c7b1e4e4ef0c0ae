/*
 * Exercises the simulated test set as a text instrument: show() sets what the bench measures, and
 * answer() takes one command line and gives its reply, or an empty optional when nothing is sent
 * back. A command that fails also stays unanswered; its error waits in a queue that SYST:ERR?
 * reads. The last test passes the replies to parseReading, so simulator and parser have to agree
 * on units and on the number that means no reading.
 */
#include "sim/SimulatedTestSet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "instrument/ReplyParser.h"

namespace rv {
namespace {

// An empty optional is no reply at all, which differs from a reply that is an empty text.
const std::optional<std::string> none;

TEST(SimulatedTestSet, AnswersTheGenericCommandsFromTheBench) {
  SimulatedTestSet testSet;
  testSet.show({false, 25.0, 1.5});
  EXPECT_EQ(testSet.answer("*IDN?"), std::string(SimulatedTestSet::identity));
  EXPECT_EQ(testSet.answer("MEAS:RFR:POW?"), "9.91E37");  // the transmitter is off
  EXPECT_EQ(testSet.answer("MEAS:AFR:FM?"), "9.91E37");
  testSet.show({true, 24.625, std::nullopt});
  EXPECT_EQ(testSet.answer("meas:rfr:pow?"), "24.625");
  EXPECT_EQ(testSet.answer("MEAS:AFR:FM?"), "9.91E37");  // nothing to show for deviation
  // Deviation goes in as kHz and comes out as Hz, so 1.48 is answered as 1480.0; power stays in
  // watts.
  testSet.show({true, 24.625, 1.48});
  // The carriage return left from a line ending must not spoil the match of the command.
  EXPECT_EQ(testSet.answer("MEAS:AFR:FM?\r"), "1480.0");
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
  EXPECT_FALSE(generator.afOn);
  EXPECT_EQ(generator.afMillivolts, 35.5);
  EXPECT_EQ(testSet.answer("RFG:OUTP?"), "1");

  EXPECT_EQ(testSet.answer("*RST"), none);
  EXPECT_TRUE(testSet.generator().rfOn);  // a reset changes nothing of the bench's set-up
  EXPECT_EQ(testSet.answer("RFG:OUTP maybe"), none);
  EXPECT_EQ(testSet.answer("NO:SUCH"), none);
  // Errors come out oldest first and each read removes one: *RST left -200, the bad RFG:OUTP value
  // -224 and the unknown header -113. The fourth read finds the queue empty.
  EXPECT_EQ(testSet.answer("SYST:ERR?"), "-200,\"Execution error; the bench keeps its set-up\"");
  EXPECT_EQ(testSet.answer("SYST:ERR?"), "-224,\"Illegal parameter value\"");
  EXPECT_EQ(testSet.answer("SYST:ERR?"), "-113,\"Undefined header\"");
  EXPECT_EQ(testSet.answer("SYST:ERR?"), "0,\"No error\"");
}

TEST(SimulatedTestSet, ASilencedTestSetAnswersNothingUntilToldAgain) {
  SimulatedTestSet testSet;
  EXPECT_EQ(testSet.answer("SIM:SIL ON"), none);
  EXPECT_TRUE(testSet.silent());
  // Even the identity query goes unanswered, yet SIM:SIL OFF must still be obeyed, or the silence
  // could not be ended by command.
  EXPECT_EQ(testSet.answer("*IDN?"), none);
  EXPECT_EQ(testSet.answer("SIM:SIL OFF"), none);
  EXPECT_EQ(testSet.answer("*IDN?"), std::string(SimulatedTestSet::identity));
}

// The replies read back as the generic driver's units say: power in W, deviation in Hz.
TEST(SimulatedTestSet, ItsRepliesParseAsTheGenericDriverExpects) {
  SimulatedTestSet testSet;
  testSet.show({true, 24.62, 1.48});
  EXPECT_EQ(parseReading(*testSet.answer("MEAS:RFR:POW?"), Quantity::power, "W"),
            Reading::of(24.62));
  // The parser turns 1480.0 Hz back into 1.48 kHz; the tolerance allows for rounding in that
  // conversion.
  EXPECT_NEAR(parseReading(*testSet.answer("MEAS:AFR:FM?"), Quantity::deviation, "Hz").value, 1.48,
              1e-9);
  testSet.show({false, 0, std::nullopt});
  // With the transmitter off the reply is 9.91E37, which must parse as no reading and not as an
  // enormous power.
  EXPECT_EQ(parseReading(*testSet.answer("MEAS:RFR:POW?"), Quantity::power, "W"), Reading::none());
}

}  // namespace
}  // namespace rv
