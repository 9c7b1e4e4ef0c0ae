/*
 * Gives link tests a RadioLink wired to a simulated radio, with all parts sharing one fake clock,
 * so that time-outs pass without real waiting.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "link/RadioLink.h"
#include "link/TextForms.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "support/FakeClock.h"
#include "support/TestPolicy.h"

namespace rv::test {

// A link talking to the simulated radio on simulated time.
class LinkFixture : public ::testing::Test {
 protected:
  // Builds a complete frame, checksum included: "22" with "0014" becomes SOH, 220014D6, CR.
  static std::string frame(std::string_view command, std::string_view data) {
    std::string text(1, ControlCharacters::soh);
    text.append(command).append(data).append(checksumText(command, data));
    text.push_back(ControlCharacters::cr);
    return text;
  }

  // Members are constructed in this order, and the later ones take references to those above.
  FakeClock clock;
  SimulatedRadio radio{clock};
  SimulatedPort port{radio, clock};
  TestPolicy policy{clock};
  RadioLink link{port, clock, policy};
};

inline const std::string ack(1, ControlCharacters::ack);
inline const std::string nak(1, ControlCharacters::nak);
inline const std::string timeOut(timeOutAnswer);

}  // namespace rv::test
