#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/BenchModel.h"
#include "sim/SimulatedRadio.h"
#include "ui/Panel.h"

namespace rv {

// What the bench is looking at: the menu item whose procedure runs (0 on the menu) and its step.
struct BenchFocus {
  int item = 0;
  int step = 0;
};

// The level the signal generator is set to for the squelch row's target quieting of this radio,
// in dBm.
double generatorLevel(const BenchModel& model);

// Fills `panel` with the bench's instruments as they read for `radio` now: the channel and the
// transmitter, the wattmeter and the deviation meter, the signal generator, and the target of the
// focused step with the live reading and whether it is inside the tolerance.
void showBench(Panel& panel, const SimulatedRadio& radio, const BenchModel& model,
               BenchFocus focus);

// One line per setting the radio was told to store during the run: the value stored, what the
// bench reads for it, the target and whether it is in tolerance. Plain ASCII, ending in a line end.
// The settings the trainee adjusted: those that a store ("11") to their address reached while
// their own menu item ran. The restore's writes (item 1) adjust nothing.
class AdjustedSettings {
 public:
  // Looks at the requests the radio heard since the last call; `item` is the running item.
  void note(const SimulatedRadio& radio, int item);
  bool adjusted(std::size_t row) const { return rows_[row]; }

 private:
  std::size_t heard_ = 0;
  std::vector<bool> rows_ = std::vector<bool>(benchRows().size());
};

// Headed by which radio it is, "radio of seed 7" or "radio SN4711 of seed 7", and the option
// that gives this radio again (--seed 7, or --label SN4711 for a labelled radio).
std::string benchSummary(const SimulatedRadio& radio, const BenchModel& model,
                         const AdjustedSettings& adjusted, std::string_view label = {});

// The option that starts a later run from this radio: "--label SN4711", or "--seed 7" without a
// label.
std::string radioAgainText(std::string_view label, std::uint32_t seed);

}  // namespace rv
