#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sim/SimulatedRadio.h"

namespace rv::test {

// The plain SCPI driver the screen tests talk to.
constexpr std::string_view followingDrivers =
    "[generic]\nmeasure_power = MEAS:RFR:POW?\nmeasure_deviation = MEAS:AFR:FM?\n"
    "rf_frequency = RFG:FREQ {Hz}\nrf_level = RFG:AMPL {dBm}\nrf_output_on = RFG:OUTP ON\n"
    "rf_output_off = RFG:OUTP OFF\nrf_modulation_off = AFG1:OUTP OFF\n";

// A test set whose readings follow the radio's live settings: a tenth of a watt per power step,
// 100 Hz per deviation step, nothing while the transmitter is off.
inline std::function<std::string(const std::string&)> testSetFollowing(
    const SimulatedRadio& radio) {
  return [&radio](const std::string& command) -> std::string {
    if (command == "*IDN?") return "Bench,SM-1,0001,1.0";
    if (!radio.transmitterKeyed()) return "9.91E37";
    if (command == "MEAS:RFR:POW?") return std::to_string(radio.live().powerLevel / 10.0);
    if (command == "MEAS:AFR:FM?") return std::to_string(radio.live().deviationStep * 100) + " Hz";
    return "";
  };
}

}  // namespace rv::test
