/*
 * Makes the simulated radio lose or refuse requests and checks what the alignment procedures do
 * about it. A failed block read ends a procedure before it has changed anything, a failed write is
 * told in row 24 and the run goes on with the next band, and a lost answer to a live command is
 * passed over in silence. Faults are armed and keys scripted before the procedure runs, because it
 * takes its keys from the script until it returns.
 */
#include "adjust/ProcedureMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandScenario.h"
#include "adjust/BandAlignments.h"
#include "adjust/MicSensitivity.h"
#include "adjust/Squelch.h"
#include "sim/AlignedMemory.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ProcedureFailuresTest = BandScenario;

struct Procedure {
  void (*run)(Session&);
  int item;
};
constexpr Procedure procedures[] = {
    {adjustTransmitPower, 2}, {adjustModulationLevel, 4}, {adjustModulationBalance, 5},
    {adjustToneDeviation, 6}, {adjustLtrDeviation, 7},    {adjustMicSensitivity, 3},
    {adjustSquelch, 8},
};

TEST_F(ProcedureFailuresTest, UnreadBlockWritesNothingAndReturnsAfterEnter) {
  for (const char* failing : {"0000", "0030"}) {
    for (const Procedure& p : procedures) {
      // The technician's time between items: the last item's lost answer can no longer come.
      bench.clock.advance(RadioLink::lateWindow);
      bench.radio.clearRequests();
      // 0000 is the first block and 0030 the fourth, so the loop covers a failure at the very
      // start and one after three good reads.
      bench.radio.addFault({"14", failing, RadioFault::dropAnswer});
      bench.screen.clearScreen();
      // The typed ok is echoed behind the message without answering it; ENTER does that.
      bench.keyboard.type("ok").press(keys::enter);
      run(p.run, p.item);
      // Only the block reads, up to the one that failed; no mode byte, no setting, no write.
      const std::vector<std::string> heard = traffic();
      ASSERT_FALSE(heard.empty());
      EXPECT_EQ(heard.back(), std::string("14") + failing) << "item " << p.item;
      for (const std::string& request : heard) EXPECT_EQ(request.substr(0, 2), "14");
      EXPECT_EQ(bench.screen.rowText(24).substr(0, 46),
                "ERROR!   NO ANSWER FROM THE RADIO   (RETURN)ok");
      EXPECT_EQ(bench.screen.cursorRow(), 24);
    }
  }
  EXPECT_EQ(bench.radio.memory(), alignedMemory);
}

TEST_F(ProcedureFailuresTest, RefusedWriteIsReportedAndTheNextBandFollows) {
  for (RadioFault fault : {RadioFault::dropAnswer, RadioFault::nak}) {
    bench.radio.clearRequests();
    bench.radio.memory() = alignedMemory;
    bench.screen.clearScreen();
    keyboard.seen.clear();
    bench.radio.addFault({"11", "001A", fault});
    // Esc keeps band 1 at 0x64, Right and ENTER send 0x61 for band 2, the second ENTER answers the
    // message and Esc keeps band 3 at 0x5A. A lost answer and a refusal are reported with the same
    // text.
    press({keys::escape, keys::right, keys::enter, keys::enter, keys::escape});
    run(adjustTransmitPower, 2);
    EXPECT_THAT(writes(), ElementsAre("000A64", "001A61", "002A5A"));
    // Band 1 left, band 2 left, the message answered, band 3 left.
    ASSERT_EQ(keyboard.pictures().size(), 4u);
    EXPECT_THAT(rowOf(keyboard.pictures()[1], 24), IsEmpty());
    EXPECT_EQ(rowOf(keyboard.pictures()[2], 24),
              "ERROR!   VALUE NOT STORED IN THE RADIO   (RETURN)");
    EXPECT_THAT(rowOf(keyboard.pictures()[3], 24), IsEmpty());
    EXPECT_EQ(rowOf(keyboard.pictures()[3], 9), std::string(33, ' ') + "475.0250 MHz NARROW");
  }
  // Memory is put back at the start of each round, so this sees what the nak round left behind.
  EXPECT_EQ(memory(0x1A), 0x60) << "the simulated radio refused the write";
}

TEST_F(ProcedureFailuresTest, RefusedDependentWriteIsReportedOnceForItsBand) {
  // Both refusals fall in band 2, with the accepted write to 003B between them. Two failures in
  // one band must still give one message, so the script holds a single extra ENTER for it.
  bench.radio.addFault({"11", "003C", RadioFault::nak});
  bench.radio.addFault({"11", "0039", RadioFault::nak});
  press({keys::escape, keys::right, keys::enter, keys::enter, keys::escape, keys::escape});
  run(adjustToneDeviation, 6);
  // Every write of band 2 was still made, then one message, then bands 3 and 4.
  EXPECT_THAT(writes(),
              ElementsAre("000903", "001904", "003900", "003B82", "003C00", "002904", "003900"));
  ASSERT_EQ(keyboard.pictures().size(), 5u);
  int messages = 0;
  for (const std::string& picture : keyboard.pictures()) {
    if (rowOf(picture, 24).starts_with("ERROR!   VALUE NOT STORED")) ++messages;
  }
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(memory(0x3B), 0x82);
  EXPECT_EQ(bench.screen.rowText(24), std::string(80, ' '));
}

TEST_F(ProcedureFailuresTest, LiveCommandsThatTimeOutAreNotReported) {
  bench.radio.addFault({"51", "", RadioFault::dropAnswer, -1});
  press({keys::right, keys::enter, keys::escape, keys::escape});
  run(adjustTransmitPower, 2);
  // The Right took band 1 from 0x64 to 0x65, and that value is stored although the radio's answer
  // to the live command was lost.
  EXPECT_THAT(writes(), ElementsAre("000A65", "001A60", "002A5A"));
  for (const std::string& picture : keyboard.pictures()) EXPECT_THAT(rowOf(picture, 24), IsEmpty());
}

}  // namespace
}  // namespace rv::test
