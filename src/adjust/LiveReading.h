#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "adjust/Instruments.h"
#include "instrument/ReplyParser.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"

namespace rv {

// The test set's reading on row 20 of an adjustment screen, from column 10: measured about twice
// a second while the screen waits for keys, and rewritten only when its text changes.
class LiveReading {
 public:
  static constexpr Duration refreshInterval = std::chrono::milliseconds(500);
  static constexpr int row = 20;
  static constexpr int column = 10;

  LiveReading(ConsoleScreen& screen, const ColorScheme& colors, Instruments& instruments,
              Quantity quantity);

  // Measures and shows the reading when the last one is refreshInterval old (or there is none).
  void refreshIfDue();
  // Shows `reading`, taken by someone else (the automatic search), as the latest one.
  void show(const Reading& reading);
  // The latest reading; none before the first.
  const std::optional<Reading>& latest() const { return latest_; }

 private:
  ConsoleScreen& screen_;
  const ColorScheme& colors_;
  Instruments& instruments_;
  Quantity quantity_;
  bool measured_ = false;
  Instant last_{};
  std::string shown_;
  std::optional<Reading> latest_;
};

// The text of a reading: "TEST SET   24.62 W", "TEST SET   1.48 kHz", "TEST SET   no reading",
// or "TEST SET NOT ANSWERING", padded with blanks to the length of the longest, so that each
// text wipes out the one before.
std::string readingText(const Reading& reading, Quantity quantity);

}  // namespace rv
