#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "sim/TestSetSettings.h"

namespace rv {

// What the bench measures at one moment: the transmitter's power and deviation while it is
// keyed; nothing while it is off.
struct BenchSnapshot {
  bool keyed = false;
  double powerWatts = 0.0;
  std::optional<double> deviationKHz;  // none when the bench has no deviation to show
  double powerTolerance = 0.0;         // of the band measured: the noise is a share of it
  double deviationTolerance = 0.0;
};

// The generator settings the test set was told.
struct GeneratorSettings {
  double rfHertz = 0.0;
  double rfDbm = -130.0;
  bool rfOn = false;
  double afHertz = 1000.0;
  double afMillivolts = 0.0;
  bool afOn = false;
};

// A figure that follows a change with a time constant: read too early, it lies towards the old
// figure.
class SettlingFigure {
 public:
  // From `now` on, the figure heads for `figure`.
  void moveTo(double figure, Instant now, Duration timeConstant);
  double at(Instant now) const;

 private:
  double from_ = 0.0;
  double to_ = 0.0;
  Instant since_{0};
  Duration timeConstant_{0};
};

// The trainer's service monitor: answers *IDN? with its own identity and the plain SCPI commands
// of the [generic] driver from the bench snapshot it is shown. Power comes in W, deviation in Hz,
// 9.91E37 when there is nothing to measure. An unknown command goes to the error queue as SCPI
// error -113; a reset is refused there too (-200), leaving every setting as it was.
// Made with `settings` and a clock, its readings behave as the settings say: they scatter (drawn
// from `seed`), lag behind each change the snapshot shows, and now and then are 9.91E37; the wait
// of a measurement is the caller's (measuringTime). Without a clock it is the perfect test set.
class SimulatedTestSet {
 public:
  static constexpr std::string_view identity = "RV2150QZ trainer,Simulated service monitor,0,1.0";

  SimulatedTestSet() = default;
  SimulatedTestSet(const TestSetSettings& settings, Clock& clock, std::uint32_t seed);

  void show(const BenchSnapshot& snapshot);
  // The reply to one command line, or nothing for a command that has none.
  std::optional<std::string> answer(std::string_view line);
  // How long the reply to `line` takes to come: the measurement time for a measurement query.
  Duration measuringTime(std::string_view line) const;
  const TestSetSettings& settings() const { return settings_; }
  const GeneratorSettings& generator() const { return generator_; }
  // While silent, no command gets a reply: an instrument that stopped answering. The command
  // "SIM:SIL ON" (OFF) does the same from a client.
  void setSilent(bool silent) { silent_ = silent; }
  bool silent() const { return silent_; }

 private:
  void pushError(int code, std::string_view text);
  bool setNumber(std::string_view argument, double& target);
  bool setSwitch(std::string_view argument, bool& target);
  // What a measurement reads now: the settling figure, noise on top, or none.
  std::optional<double> readNow(const SettlingFigure& figure, double tolerance);

  TestSetSettings settings_ = TestSetSettings::perfect();
  Clock* clock_ = nullptr;
  std::mt19937 draw_;
  SettlingFigure power_;
  SettlingFigure deviation_;
  BenchSnapshot snapshot_;
  GeneratorSettings generator_;
  std::deque<std::string> errors_;
  bool silent_ = false;
};

}  // namespace rv
