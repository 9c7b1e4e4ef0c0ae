/*
 * Runs the real adjustment procedures against a simulated radio and checks the readout panel drawn
 * beside the 80 x 25 screen, then the closing summary of stored settings. Hooks on the link and
 * the keyboard redraw the panel from the radio's state, and the keyboard keeps a copy of panel and
 * screen for each key taken, so a test can ask what was on view at that moment. The summary tests
 * skip the procedures: they write bytes over the link and note them by item number straight after.
 */
#include "sim/BenchReadout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adjust/BandAlignments.h"
#include "adjust/Squelch.h"
#include "link/TextForms.h"
#include "support/SessionBench.h"
#include "ui/KeyInput.h"
#include "ui/ScreenKit.h"

namespace rv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The panel as text: its five rows with their trailing blanks removed, '\n' after each.
std::string panelText(const Panel& panel) {
  std::string text;
  for (int row = 1; row <= Panel::rows; ++row) {
    std::string line = panel.rowText(row);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and just its '\n' remains.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

// Pads to six characters as the panel does: 25 becomes " 25.00", hence the two blanks in texts
// such as "Reading  25.00 W".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%6.2f", value);
  return text;
}

// A keyboard that notes the panel and the screen whenever a key is taken: what the trainee saw.
class BenchKeyboard : public Keyboard {
 public:
  BenchKeyboard(ScriptedKeyboard& keys, const Panel& panel, const ConsoleScreen& screen)
      : keys_(keys), panel_(panel), screen_(screen) {}
  std::string pollKey() override {
    // The hook has to run before the key is taken, so that the copy below shows the radio as the
    // previous key left it. Entry n of `panels` is therefore the view on which key n was pressed,
    // not its effect. Polls that find no key add no entry, which keeps the indexes equal to the
    // key numbers.
    if (hook) hook();
    std::string key = keys_.pollKey();
    if (!key.empty()) {
      panels.push_back(panelText(panel_));
      screens.push_back(screen_.dump());
    }
    return key;
  }
  void waitForKey() override { keys_.waitForKey(); }

  std::function<void()> hook;  // called first, as the terminal calls the program's poll hook
  std::vector<std::string> panels;
  std::vector<std::string> screens;

 private:
  ScriptedKeyboard& keys_;
  const Panel& panel_;
  const ConsoleScreen& screen_;
};

// One procedure run as the trainer runs it: after every exchange the bench reads the radio.
struct ReadoutRun {
  explicit ReadoutRun(bool withReadout) {
    setColors(bench.screen, session.colors.normal());
    bench.screen.clearScreen();
    if (!withReadout) return;
    // Both hooks capture `this`, so the run must stay where it was built; a copy would go on
    // refreshing the first object's panel.
    bench.link.setWaitHook([this] { refresh(); });
    keyboard.hook = [this] { refresh(); };
  }
  void refresh() {
    // The item and step are read from the session at every refresh, so the panel follows the
    // procedure as it moves from step to step.
    showBench(panel, bench.radio, model,
              {session.menuSelection, session.adjustment.adjustmentStep});
  }
  void run(void (*procedure)(Session&), int item, std::initializer_list<std::string> keys) {
    // The whole script is queued first because the procedure returns only when it is done. It is
    // called without the menu, so menuSelection is set by hand; the readout learns the item from
    // it.
    for (const std::string& key : keys) bench.keyboard.press(key);
    session.menuSelection = item;
    procedure(session);
  }

  // The order of these members matters: the keyboard refers to the bench and the panel, and the
  // session to the bench and the keyboard, so each is built after what it uses.
  SessionBench bench;
  BenchModel model{11};
  Panel panel;
  BenchKeyboard keyboard{bench.keyboard, panel, bench.screen};
  Session session{bench.screen, keyboard, bench.link, bench.policy};
};

TEST(BenchReadout, KeyingShowsOnTheReadoutAndAnArrowMovesThePowerReading) {
  ReadoutRun trainer(true);
  trainer.refresh();
  EXPECT_THAT(trainer.panel.rowText(2), HasSubstr("Transmitter OFF"));
  trainer.run(adjustTransmitPower, 2, {keys::right, keys::escape, keys::escape, keys::escape});

  const std::size_t band1 = *rowFor(2, 1);
  const std::vector<std::string>& seen = trainer.keyboard.panels;
  // Four keys give four views: band 1 before Right, band 1 after it, then bands 2 and 3, each
  // reached by an Escape. The last Escape ends the run and leaves no view of its own.
  ASSERT_EQ(seen.size(), 4u);
  // Band 1 is keyed at its stored 100; Right sends 101, and the wattmeter follows.
  EXPECT_THAT(seen[0], HasSubstr("Synthesizer 455.0250 MHz  Transmitter ON "));
  EXPECT_THAT(seen[0], HasSubstr("Power " + number(trainer.model.reading(band1, 100)) + " W"));
  EXPECT_THAT(seen[1], HasSubstr("Power " + number(trainer.model.reading(band1, 101)) + " W"));
  // The curve the power follows, right of what is adjusted.
  EXPECT_THAT(seen[0], HasSubstr("Adjusting TX POWER, 455.0250 NARROW"
                                 "                power curve straight"));
  EXPECT_THAT(seen[0], HasSubstr("Target 25.00 W \xF1 0.50 W   Reading " +
                                 number(trainer.model.reading(band1, 100)) + " W"));
  EXPECT_THAT(seen[2], HasSubstr("Synthesizer 465.0250 MHz"));
  EXPECT_THAT(seen[3], HasSubstr("Adjusting TX POWER, 475.0250 NARROW"));

  // The 80 x 25 screen is the same, step by step, as a run without the bench.
  ReadoutRun plain(false);
  // The same keys without hooks give the reference: equal screens and equal traffic prove that the
  // readout neither draws on the program's screen nor sends anything to the radio.
  plain.run(adjustTransmitPower, 2, {keys::right, keys::escape, keys::escape, keys::escape});
  EXPECT_EQ(trainer.keyboard.screens, plain.keyboard.screens);
  EXPECT_EQ(trainer.bench.traffic(), plain.bench.traffic());
}

TEST(BenchReadout, TheLiveReadingIsJudgedAgainstTheTolerance) {
  ReadoutRun trainer(true);
  const std::size_t band1 = *rowFor(2, 1);
  const int right = trainer.model.rightByte(band1);
  // Band 1's power byte is stored at 0x0A. Starting four below the right byte at 0.25 W a step,
  // the views read 24.00, 24.25, 24.50, 24.75 and 25.00 W against 25.00 +/- 0.50.
  trainer.bench.radio.memory()[0x0A] = static_cast<std::uint8_t>(right - 4);
  trainer.run(adjustTransmitPower, 2,
              {keys::right, keys::right, keys::right, keys::right, keys::enter, keys::escape,
               keys::escape});
  const std::vector<std::string>& seen = trainer.keyboard.panels;
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_THAT(seen[0], HasSubstr("OUTSIDE"));  // 1.00 W low
  EXPECT_THAT(seen[1], HasSubstr("OUTSIDE"));  // 0.75 W low
  EXPECT_THAT(seen[2], HasSubstr("INSIDE"));   // 0.50 W low: on the edge
  EXPECT_THAT(seen[4], HasSubstr("Reading  25.00 W   INSIDE"));
}

TEST(BenchReadout, TheSquelchStepShowsTheGeneratorAndTheMenuNoTarget) {
  ReadoutRun trainer(true);
  const std::size_t squelch = *rowFor(8, 5);
  // With the generator's level equal to the right byte, the squelch reading falls exactly on its
  // 6.00 dB target.
  trainer.bench.radio.setSignalLevel(static_cast<std::uint8_t>(trainer.model.rightByte(squelch)));
  trainer.run(adjustSquelch, 8, {"x", keys::enter});
  const std::string last = trainer.keyboard.panels.back();
  EXPECT_THAT(last, HasSubstr("Transmitter OFF"));
  EXPECT_THAT(last, HasSubstr("Signal generator 465.0250 MHz"));
  char level[8];
  std::snprintf(level, sizeof level, "%3d", trainer.model.rightByte(squelch));
  EXPECT_THAT(last, HasSubstr("dBm, no modulation   Receiver level " + std::string(level)));
  EXPECT_THAT(last, HasSubstr("Target 6.00 dB \xF1 1.00 dB   Reading   6.00 dB   INSIDE"));

  // An empty selection stands for the menu: row 4 says so and row 5, which held the target and
  // reading, must be cleared. That blank row is the second '\n' in the expected text.
  showBench(trainer.panel, trainer.bench.radio, trainer.model, {});
  EXPECT_THAT(panelText(trainer.panel), HasSubstr("Signal generator off\nOn the menu\n\n"));
}

TEST(BenchReadout, AChangeRewritesOnlyTheCellsItChanges) {
  SessionBench bench;
  const BenchModel model(5);
  Panel panel;
  bench.link.tuneSynthesizer("08E32");
  bench.link.setTransmitPower(100, true);
  bench.link.setTransmitMode('T');
  showBench(panel, bench.radio, model, {2, 1});
  // A full copy, since the panel is redrawn in place and the cells are compared with it later.
  const Panel before = panel;
  showBench(panel, bench.radio, model, {2, 1});
  EXPECT_EQ(panel.revision(), before.revision());  // nothing changed, nothing to send

  bench.link.setTransmitPower(101, true);
  showBench(panel, bench.radio, model, {2, 1});
  std::vector<std::pair<int, int>> changed;
  for (int row = 1; row <= Panel::rows; ++row) {
    for (int column = 1; column <= Panel::columns; ++column) {
      if (!(panel.cell(row, column) == before.cell(row, column))) changed.emplace_back(row, column);
    }
  }
  ASSERT_FALSE(changed.empty());
  const std::string powerLine = panel.rowText(2);
  // find() counts from 0 and columns from 1, so skipping the six characters of "Power " takes + 7:
  // found at 40, the number starts in column 47.
  const int powerAt = static_cast<int>(powerLine.find("Power ")) + 7;
  for (const auto& [row, column] : changed) {
    const bool inPower = row == 2 && column >= powerAt && column < powerAt + 6;
    const bool inReading = row == 5;
    EXPECT_TRUE(inPower || inReading) << "row " << row << " column " << column;
  }
  // Two numbers of six characters make 12, and the longer verdict, "OUTSIDE", has 7.
  EXPECT_LE(changed.size(), 12u + 7u);  // the two numbers and at most the verdict
}

TEST(BenchReadout, TheSummaryListsWhatWasStoredAgainstItsTarget) {
  SessionBench bench;
  const BenchModel model(21);
  AdjustedSettings adjusted;
  EXPECT_EQ(benchSummary(bench.radio, model, adjusted),
            "Test bench, radio of seed 21: nothing was stored.\n");
  const std::size_t power1 = *rowFor(2, 1);
  const std::size_t ltrWide = *rowFor(7, 2);
  const int right = model.rightByte(power1);
  bench.link.writeAdjustmentByte("000A", byteText(right));
  // The note follows the write because it takes the item's stored values from the radio.
  adjusted.note(bench.radio, 2);
  // The wide LTR deviation is stored as an offset from band 2's tone deviation (3).
  const int ltr = model.rightByte(ltrWide) + 3;
  // Three above the right byte puts the reading at 2.20 kHz, 0.60 over a target that allows 0.15.
  // The memory holds the offset from 3, but the summary must print the full value, `ltr`.
  bench.link.writeAdjustmentByte("003C", encodeOffset(ltr, 3));
  adjusted.note(bench.radio, 7);
  // The WIDE row leaves one column for `ltr`, so its spacing suits a one-digit value; a seed that
  // gives two digits needs other spacing here.
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "Test bench, radio of seed 21 (--seed 21 gives this radio again):\n"
                " setting            channel         value  reads      target       verdict\n"
                " TX POWER           455.0250 NARROW   %3d   25.00 W   25.00+/-0.50 in tolerance\n"
                " LTR DEVIATION      465.0250 WIDE       %d    2.20 kHz  1.60+/-0.15 OUTSIDE\n",
                right, ltr);
  EXPECT_EQ(benchSummary(bench.radio, model, adjusted), expected);
}

// The restore's writes, and a store of another item's address, adjust nothing the trainee did.
TEST(BenchReadout, TheSummaryLeavesOutWritesThatNoAdjustmentMade) {
  SessionBench bench;
  const BenchModel model(21);
  AdjustedSettings adjusted;
  // The byte is the right one for band 1's power, so only the item number noted with it, 1 for the
  // restore, can keep it out of the summary.
  bench.link.writeAdjustmentByte("000A", byteText(model.rightByte(*rowFor(2, 1))));
  adjusted.note(bench.radio, 1);
  // Address 0016 belongs to item 5, the modulation balance, while the note names item 2.
  bench.link.writeAdjustmentByte("0016", "40");
  adjusted.note(bench.radio, 2);
  EXPECT_EQ(benchSummary(bench.radio, model, adjusted),
            "Test bench, radio of seed 21: nothing was stored.\n");
}

// Each line, the longest verdict with the longest setting and channel names included, fits an
// 80-column terminal without wrapping.
TEST(BenchReadout, TheSummaryLinesFitAnEightyColumnTerminal) {
  SessionBench bench;
  const BenchModel model(21);
  AdjustedSettings adjusted;
  // The right byte is stored to get "in tolerance", which is longer than "OUTSIDE".
  bench.link.writeAdjustmentByte("0016", byteText(model.rightByte(*rowFor(5, 2))));
  adjusted.note(bench.radio, 5);
  const std::string summary = benchSummary(bench.radio, model, adjusted);
  ASSERT_NE(summary.find("MODULATION BALANCE 465.0250 NARROW"), std::string::npos) << summary;
  ASSERT_NE(summary.find("in tolerance"), std::string::npos) << summary;
  std::size_t start = 0;
  // Counts on the summary ending in '\n', as the expected texts above do: the last step then puts
  // `start` at size() and the loop ends.
  while (start < summary.size()) {
    const std::size_t end = summary.find('\n', start);
    EXPECT_LT(end - start, 80u) << summary.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace rv::test
