#pragma once

#include <optional>
#include <string>
#include <utility>

#include "link/PortOpener.h"

namespace rv {

// Hands out a port opened before the run started (the device named on the command line, opened
// before the first question so that a missing or forbidden one is told at once) the first time
// that device is asked for; every other open, a reopen after a lost line included, goes to the
// opener behind it.
class OpenedFirstOpener final : public PortOpener {
 public:
  OpenedFirstOpener(PortOpener& behind, std::string device, PortOpening opened)
      : behind_(behind), device_(std::move(device)), opened_(std::move(opened)) {}

  PortOpening open(int com) override { return behind_.open(com); }
  PortOpening openDevice(const std::string& device) override {
    if (opened_ && device == device_) return *std::exchange(opened_, std::nullopt);
    return behind_.openDevice(device);
  }

 private:
  PortOpener& behind_;
  std::string device_;
  std::optional<PortOpening> opened_;
};

}  // namespace rv
