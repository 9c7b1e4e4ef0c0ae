// What the program does with answers that carry no usable data, or that belong to another
// request: nothing derived from them reaches the radio.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineFaultBench.h"
#include "app/StartUp.h"
#include "sim/AlignedMemory.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

std::string frame(std::string_view command, std::string_view data) {
  return framedText(command, data);
}

// Takes the 16 bytes from the radio's own memory, so the block is well formed and carries real
// values; what makes it unusable in the byte-read test is that it answers a different command.
std::string blockFrame(const SimulatedRadio& radio, int block) {
  std::string data;
  for (int k = 0; k < 16; ++k) data += byteText(radio.memory()[block + k]);
  return frame("14", data);
}

// Keeps the data of the matching requests in the order heard and drops the command, so "000402"
// under command "21" reads as address 0004, value 02.
std::vector<std::string> traffic(const SimulatedRadio& radio, std::string_view command) {
  std::vector<std::string> out;
  for (const HeardRequest& r : radio.requests()) {
    if (r.command == command) out.push_back(r.data);
  }
  return out;
}

TEST(LineFaults, GarbledBlockAnswerLoadsNothingAndWritesNothing) {
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"data not hexadecimal", frame("14", std::string(32, 'Z'))},
      {"two bytes of data", frame("14", "0A64")},
      {"a byte-read frame", frame("22", "22")},
  };
  for (const auto& c : cases) {
    LineFaultBench bench(2);  // transmit power
    bench.radio.addFault({"14", "0000", RadioFault::replaceAnswer, 1, c.answer});
    bench.runMenu();
    EXPECT_TRUE(bench.technician.menuAfterItem) << c.name;
    EXPECT_THAT(bench.technician.messages,
                ElementsAre("ERROR!   NO ANSWER FROM THE RADIO   (RETURN)"))
        << c.name;
    // No store request may go out, and the memory is compared as well, so a change made through
    // some other command would also show.
    EXPECT_THAT(traffic(bench.radio, "11"), ElementsAre()) << c.name;
    EXPECT_EQ(bench.radio.memory(), alignedMemory) << c.name;
  }
}

TEST(LineFaults, ByteReadWithoutDataOrWithABlockFrameWritesNoModeByte) {
  for (bool blockInstead : {false, true}) {
    LineFaultBench bench(1);
    const std::string answer = blockInstead ? blockFrame(bench.radio, 0x00) : frame("22", "");
    bench.radio.addFault({"22", "0014", RadioFault::replaceAnswer, 1, answer});
    EXPECT_FALSE(connectRadio(bench.session)) << "the failed read counts as no answer";
    // The one write expected goes to address 0004. An entry beginning with 0014 would mean a mode
    // byte had been worked out from the unusable answer.
    EXPECT_THAT(traffic(bench.radio, "21"), ElementsAre("000402"));
    EXPECT_EQ(bench.radio.modeByte0014(), alignedModeByte0014);
  }
}

TEST(LineFaults, LevelWithoutDataIsNoReading) {
  LineFaultBench bench(8);  // squelch
  // The count of -1 keeps the fault on for every level request, so asking again cannot bring a
  // usable reading.
  bench.radio.addFault({"52", "", RadioFault::replaceAnswer, -1, frame("52", "")});
  bench.runMenu();
  EXPECT_TRUE(bench.technician.menuAfterItem);
  EXPECT_THAT(bench.technician.messages,
              ElementsAre("ERROR!   NO ANSWER FROM THE RADIO   (RETURN)"));
  EXPECT_THAT(traffic(bench.radio, "11"), ElementsAre());
  EXPECT_EQ(bench.radio.memory(), alignedMemory);
}

// The second copy of an answer must not be taken for the answer to the next request. The two bytes
// start out different so that a shift shows: 7C at 0014 is written back as 5C (20 cleared), and 5C
// at 0004 as 5E (02 set). If the leftover 7C were taken as the value of 0004, setting 02 would
// give 7E instead.
TEST(LineFaults, ARadioAnsweringTwiceNeverShiftsAnswers) {
  LineFaultBench bench(1);
  const std::string ack(1, ControlCharacters::ack);
  bench.radio.modeByte0014() = 0x7C;
  bench.radio.modeByte0004() = 0x5C;
  bench.radio.addFault({"18", "", RadioFault::replaceAnswer, 1, ack + ack});
  bench.radio.addFault(
      {"22", "0014", RadioFault::replaceAnswer, 1, frame("22", "7C") + frame("22", "7C")});
  bench.radio.addFault({"21", "0014", RadioFault::replaceAnswer, 1, ack + ack});
  bench.radio.addFault(
      {"22", "0004", RadioFault::replaceAnswer, 1, frame("22", "5C") + frame("22", "5C")});
  bench.radio.addFault({"21", "0004", RadioFault::replaceAnswer, 1, ack + ack});
  EXPECT_TRUE(connectRadio(bench.session));
  EXPECT_THAT(traffic(bench.radio, "21"), ElementsAre("00145C", "00045E"));
  EXPECT_EQ(bench.radio.modeByte0014(), 0x5C);
  EXPECT_EQ(bench.radio.modeByte0004(), 0x5E);
}

}  // namespace
}  // namespace rv::test
