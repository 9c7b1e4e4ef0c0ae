/*
 * Joins the simulated radio to its instruments: each update() redraws the panel and hands the test
 * set a snapshot of what the transmitter gives. SCPI queries arrive through answerScpi() on
 * another thread and meet update() only at the test set, under testSetGuard_. At the end of the
 * run the radio is written to a file, if keepRadioAt() named one before.
 */
#include "sim/TrainerBench.h"

#include "sim/BenchReadout.h"
#include "sim/KeptRadio.h"

namespace rv {

TrainerBench::TrainerBench(SimulatedRadio& radio, std::uint32_t seed, Clock& clock,
                           const TestSetSettings& settings)
    : radio_(radio), clock_(clock), model_(seed, settings.curves), testSet_(settings, clock, seed) {
  // Without a squelch row the radio keeps its own signal level.
  if (const auto squelch = squelchRow()) {
    radio_.setSignalLevel(static_cast<std::uint8_t>(model_.rightByte(*squelch)));
  }
}

void TrainerBench::update(int item, int step) {
  adjusted_.note(radio_, item);
  showBench(panel_, radio_, model_, {item, step});
  const std::string summary = " " + testSetSummary(testSet_.settings()) + " ";
  panel_.write(1, 18, summary, 7);
  if (!scpiPlace_.empty()) {
    const std::string where = " " + scpiPlace_ + " ";
    panel_.write(1, Panel::columns - static_cast<int>(where.size()) - 2, where, 7);
  }
  BenchSnapshot snapshot;
  snapshot.keyed = radio_.transmitterKeyed();
  if (snapshot.keyed) {
    // Which row describes the power depends on the channel the radio was last tuned to, not on the
    // item on screen.
    const std::size_t powerRow = powerRowFor(channelOf(radio_.live().synthesizerCode));
    snapshot.powerWatts = model_.liveReading(powerRow, radio_);
    snapshot.powerTolerance = benchRows()[powerRow].tolerance;
    const std::optional<std::size_t> row = rowFor(item, step);
    // An item not measured in kHz leaves the deviation empty, and a deviation query then gets the
    // no-figure reply.
    if (row && benchRows()[*row].unit == "kHz") {
      snapshot.deviationKHz = model_.liveReading(*row, radio_);
      snapshot.deviationTolerance = benchRows()[*row].tolerance;
    }
  }
  // The snapshot is built before locking, so the server's thread waits only for the handover.
  const std::lock_guard<std::mutex> lock(testSetGuard_);
  testSet_.show(snapshot);
}

std::optional<std::string> TrainerBench::answerScpi(std::string_view line) {
  Duration measuring{0};
  {
    // This lock ends before the sleep; held through it, update() would stall and the bench could
    // not move during a measurement.
    const std::lock_guard<std::mutex> lock(testSetGuard_);
    measuring = testSet_.measuringTime(line);
  }
  // The reading is taken at the end of the measurement: what the bench shows then.
  if (measuring > Duration{0}) clock_.sleepUntil(clock_.now() + measuring);
  const std::lock_guard<std::mutex> lock(testSetGuard_);
  return testSet_.answer(line);
}

std::string TrainerBench::closingText(bool leftFromMenu, bool panelShown) const {
  std::string text = leftFromMenu ? benchSummary(radio_, model_, adjusted_, label_) : std::string();
  if (!panelShown) {
    text += "A terminal of at least " + std::to_string(ConsoleScreen::rows + Panel::rows) +
            " rows shows the test bench below the screen.\n";
  }
  return text;
}

}  // namespace rv

namespace rv {

// Only the address of `files` is stored, so it must live until runEnded() has run.
void TrainerBench::keepRadioAt(StateFiles& files, std::string path, std::string label) {
  keptFiles_ = &files;
  keptPath_ = std::move(path);
  label_ = std::move(label);
}

std::string TrainerBench::runEnded() {
  // A run that never reached the radio leaves it as it was, and no file behind.
  if (keptFiles_ == nullptr || radio_.requests().empty()) return {};
  const KeptRadio kept = keptRadioOf(model_.seed(), radio_);
  // An empty text from keepRadio() means success; anything else is the reason shown to the user.
  if (const std::string problem = keepRadio(*keptFiles_, keptPath_, kept); !problem.empty()) {
    return "The trainer radio could not be kept (" + problem +
           "); a later run does not start from where this one left it.\n";
  }
  return "The trainer radio is kept in " + keptPath_ + "; " + radioAgainText(label_, kept.seed) +
         " starts from it again, --fresh-radio starts it over.\n";
}

}  // namespace rv
