#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "core/StateFiles.h"

#include "sim/BenchModel.h"
#include "sim/BenchReadout.h"
#include "sim/SimulatedRadio.h"
#include "sim/SimulatedTestSet.h"
#include "sim/TestSetSettings.h"
#include "ui/Panel.h"
#include "ui/RunWatcher.h"

namespace rv {

// The trainer's test bench around its simulated radio: this radio's seeded deviations from the
// factory, the instruments shown below the screen, and the summary printed at the end.
class TrainerBench final : public RunWatcher {
 public:
  // Sets the signal generator to the level that gives this radio the squelch row's quieting. The
  // test set behaves as `settings` say, on `clock`.
  TrainerBench(SimulatedRadio& radio, std::uint32_t seed, Clock& clock,
               const TestSetSettings& settings = TestSetSettings::perfect());

  void update(int item, int step) override;
  const Panel& panel() const override { return panel_; }
  // The summary of what was stored (only after ESC on the menu), then, when the terminal never
  // had room for the bench, a line saying that a taller one shows it.
  std::string closingText(bool leftFromMenu, bool panelShown) const override;

  // The simulated test set's reply to one SCPI line, from the bench as the last update left it.
  // Called from the thread that serves the test set; a measurement takes the test set's measuring
  // time, during which the bench goes on following the radio.
  std::optional<std::string> answerScpi(std::string_view line);
  const BenchModel& model() const { return model_; }
  // Shows where the simulated test set is served, on the panel's title row.
  void setScpiPlace(std::string place) { scpiPlace_ = std::move(place); }
  // The radio is kept at `path` in `files` when the run ends, under `label` (empty: its seed),
  // once the run had contact with it.
  void keepRadioAt(StateFiles& files, std::string path, std::string label);
  // Writes the radio's memory to its file and says where, and which option starts from it again.
  std::string runEnded() override;

 private:
  SimulatedRadio& radio_;
  Clock& clock_;
  BenchModel model_;
  Panel panel_;
  AdjustedSettings adjusted_;
  std::mutex testSetGuard_;  // the test set is read from the server's thread
  SimulatedTestSet testSet_;
  std::string scpiPlace_;
  StateFiles* keptFiles_ = nullptr;
  std::string keptPath_;
  std::string label_;
};

}  // namespace rv
