/*
 * Ties the simulated radio to the model of its test bench. Each update first notes the radio's
 * state for the item in work and then redraws the panel, and closingText builds its summary from
 * those notes.
 */
#include "main/TrainerBench.h"

#include "sim/BenchReadout.h"

namespace rv {

TrainerBench::TrainerBench(SimulatedRadio& radio, std::uint32_t seed)
    : radio_(radio), model_(seed) {
  // Without a squelch row the radio keeps the signal level it already had.
  if (const auto squelch = squelchRow()) {
    radio_.setSignalLevel(static_cast<std::uint8_t>(model_.rightByte(*squelch)));
  }
}

void TrainerBench::update(int item, int step) {
  adjusted_.note(radio_, item);
  showBench(panel_, radio_, model_, {item, step});
}

std::string TrainerBench::closingText(bool leftFromMenu, bool panelShown) const {
  std::string text = leftFromMenu ? benchSummary(radio_, model_, adjusted_) : std::string();
  if (!panelShown) {
    text += "A terminal of at least " + std::to_string(ConsoleScreen::rows + Panel::rows) +
            " rows shows the test bench below the screen.\n";
  }
  return text;
}

}  // namespace rv
