/*
 * Holds the defaults file in the data directory against the simulator's aligned memory, first as a
 * parsed table and then by a full restore. DataDirectory stands between the code under test and
 * the disk, so the real file is read while the clock, keyboard and radio are simulated. Both tests
 * walk defaultsWrites, which pairs each slot of the file with an address in the radio.
 */
#include <gtest/gtest.h>

#include <string>

#include "DefaultsDoubles.h"
#include "defaults/DefaultsFile.h"
#include "defaults/RestoreDefaults.h"
#include "link/RadioLink.h"
#include "link/TextForms.h"
#include "platform/files/LocalFiles.h"
#include "sim/AlignedMemory.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "support/FakeClock.h"
#include "support/ScriptedKeyboard.h"
#include "ui/ConsoleScreen.h"

namespace rv::test {
namespace {

// The files of the shipped data directory, where the trainer runs.
class DataDirectory : public FileSource {
 public:
  explicit DataDirectory(Clock& clock) : local_(clock) {}
  IoStatus readAll(const std::string& name, std::string& contents) override {
    // Callers pass a bare file name; the folder comes from RV_DATA_DIR, set when the test is
    // built.
    return local_.readAll(std::string(RV_DATA_DIR) + "/" + name, contents);
  }
  Instant now() override { return local_.now(); }

 private:
  LocalFiles local_;
};

TEST(ShippedDefaults, ReadsAsAValidFileOfTheAlignedRadio) {
  FakeClock clock;
  DataDirectory files(clock);
  RecordingPolicy policy;
  DefaultsTable table;
  ASSERT_EQ(readDefaultsFile(files, policy, table), 48);
  EXPECT_EQ(table.slot(48), "*");
  for (const DefaultsWrite& write : defaultsWrites) {
    SCOPED_TRACE(addressText(write.address));
    EXPECT_EQ(table.slot(write.slot),
              byteText(alignedMemory[static_cast<std::size_t>(write.address)]));
  }
}

TEST(ShippedDefaults, RestoresACleanRadioToTheAlignedMemory) {
  FakeClock clock;
  DataDirectory files(clock);
  RecordingPolicy policy;
  ConsoleScreen screen;
  ScriptedKeyboard keyboard(clock);
  SimulatedRadio radio(clock);
  SimulatedPort port(radio, clock);
  RadioLink link(port, clock, policy);
  Session session(screen, keyboard, link, policy);
  // Starting from zeros, a nonzero aligned byte can only have come from the restore.
  radio.memory().fill(0);
  // The key is queued beforehand because restoreDefaults runs to its end within the one call.
  keyboard.press("Y");
  restoreDefaults(session, files);
  for (const DefaultsWrite& write : defaultsWrites) {
    const auto address = static_cast<std::size_t>(write.address);
    EXPECT_EQ(radio.memory()[address], alignedMemory[address]) << write.address;
  }
  // One request for each write: a repeated or additional request would fail here even if the
  // memory came out right.
  EXPECT_EQ(radio.requests().size(), defaultsWrites.size());
  EXPECT_TRUE(policy.reports().empty());
}

}  // namespace
}  // namespace rv::test
