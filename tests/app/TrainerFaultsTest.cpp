// The trainer's --fault faults come up once the program has made contact with the simulated
// radio, as a bench fault does while the technician works; the contact itself is spared.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineBench.h"
#include "sim/FaultOption.h"
#include "sim/TrainerPortOpener.h"

namespace rv::test {
namespace {

std::string screenText(const ConsoleScreen& screen) {
  std::string text;
  for (int row = 1; row <= ConsoleScreen::rows; ++row) text += screen.rowText(row) + "\n";
  return text;
}

// Start-up answers, then ESC on the menu at once; `shown` gets the screen ESC was pressed on.
ExitReport runToTheMenuAndLeave(LineBench<FakeClock>& b, std::string& shown) {
  b.keyboard.press("c").press("1").press(keys::enter);
  b.keyboard.press(keys::escape, {}, [&] { shown = screenText(b.screen); });
  Program program = b.program();
  return startUp(program);
}

TEST(TrainerFaults, FaultsArmedAfterContactSpareTheContactAndStrikeEveryRequestAfterIt) {
  LineBench<FakeClock> b;
  TrainerPortOpener opener(b.clock);
  applyFaultsAfterContact(opener.radio(), {*parseFault("nak=1")});
  b.opener = &opener;

  std::string shown;
  const ExitReport report = runToTheMenuAndLeave(b, shown);

  EXPECT_NE(shown.find("ADJUSTMENT MENU"), std::string::npos) << shown;
  const std::vector<HeardRequest>& heard = opener.radio().requests();
  const auto& faults = opener.radio().faultsApplied();
  ASSERT_GT(heard.size(), 5u);
  // The contact: "18", then the two read-modify-writes of the mode bytes, the last one "0004".
  std::size_t contact = 0;
  while (contact < heard.size() &&
         !(heard[contact].command == "21" && heard[contact].data.starts_with("0004"))) {
    ++contact;
  }
  ASSERT_LT(contact, heard.size());
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(faults[i].has_value(), i > contact) << heard[i].command << heard[i].data;
  }
  EXPECT_EQ(report.status, 0) << report.message;
}

TEST(TrainerFaults, TheSameFaultArmedAtOnceLosesTheContact) {
  LineBench<FakeClock> b;
  TrainerPortOpener opener(b.clock);
  applyFault(opener.radio(), *parseFault("nak=1"));
  b.opener = &opener;
  std::string shown;
  EXPECT_EQ(runToTheMenuAndLeave(b, shown).status, 1);
  EXPECT_EQ(shown, "") << "the menu never came";
}

}  // namespace
}  // namespace rv::test
