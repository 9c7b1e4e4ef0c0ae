#pragma once

#include <cstdint>
#include <string>

#include "main/ProgramMain.h"
#include "sim/BenchModel.h"
#include "sim/BenchReadout.h"
#include "sim/SimulatedRadio.h"
#include "ui/Panel.h"

namespace rv {

// The trainer's test bench around its simulated radio: this radio's seeded deviations from the
// factory, the instruments shown below the screen, and the summary printed at the end.
class TrainerBench final : public RunWatcher {
 public:
  // Sets the signal generator to the level that gives this radio the squelch row's quieting.
  TrainerBench(SimulatedRadio& radio, std::uint32_t seed);

  void update(int item, int step) override;
  const Panel& panel() const override { return panel_; }
  // The summary of what was stored (only after ESC on the menu), then, when the terminal never
  // had room for the bench, a line saying that a taller one shows it.
  std::string closingText(bool leftFromMenu, bool panelShown) const override;

 private:
  SimulatedRadio& radio_;
  BenchModel model_;
  Panel panel_;
  AdjustedSettings adjusted_;
};

}  // namespace rv
