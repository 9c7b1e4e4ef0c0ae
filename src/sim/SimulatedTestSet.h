#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace rv {

// What the bench measures at one moment: the transmitter's power and deviation while it is
// keyed; nothing while it is off.
struct BenchSnapshot {
  bool keyed = false;
  double powerWatts = 0.0;
  std::optional<double> deviationKHz;  // none when the bench has no deviation to show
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

// The trainer's service monitor: answers *IDN? with its own identity and the plain SCPI commands
// of the [generic] driver from the bench snapshot it is shown. Power comes in W, deviation in Hz,
// 9.91E37 when there is nothing to measure. An unknown command goes to the error queue as SCPI
// error -113; a reset is refused there too (-200), leaving every setting as it was.
class SimulatedTestSet {
 public:
  static constexpr std::string_view identity = "RV2150QZ trainer,Simulated service monitor,0,1.0";

  void show(const BenchSnapshot& snapshot) { snapshot_ = snapshot; }
  // The reply to one command line, or nothing for a command that has none.
  std::optional<std::string> answer(std::string_view line);
  const GeneratorSettings& generator() const { return generator_; }
  // While silent, no command gets a reply: an instrument that stopped answering. The command
  // "SIM:SIL ON" (OFF) does the same from a client.
  void setSilent(bool silent) { silent_ = silent; }
  bool silent() const { return silent_; }

 private:
  void pushError(int code, std::string_view text);
  bool setNumber(std::string_view argument, double& target);
  bool setSwitch(std::string_view argument, bool& target);

  BenchSnapshot snapshot_;
  GeneratorSettings generator_;
  std::deque<std::string> errors_;
  bool silent_ = false;
};

}  // namespace rv
