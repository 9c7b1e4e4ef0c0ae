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
// a second while the screen waits for keys, and rewritten only when its text changes. The
// measurement is asked for and its reply taken at a later look, so that a key is never held up by
// an instrument that takes its time (a transport that cannot do that is read at once).
class LiveReading {
 public:
  static constexpr Duration refreshInterval = std::chrono::milliseconds(500);
  static constexpr int row = 20;
  static constexpr int column = 10;

  LiveReading(ConsoleScreen& screen, const ColorScheme& colors, Instruments& instruments,
              Quantity quantity);

  // Shows the reading asked for when it has come in; never waits and never asks.
  void takeArrived();
  // takeArrived(), then asks for the next reading when the last was asked for refreshInterval ago
  // (or none was). Returns at once, unless the transport cannot do otherwise.
  void refreshIfDue();
  // Asks for the next reading as refreshIfDue() does, without looking for one that came in.
  void askIfDue();
  // Shows `reading`, measured by someone else (the automatic search), as the latest one. Their
  // query took any reply this one was waiting for out of the way.
  void showMeasured(const Reading& reading);
  // Measures at once and shows the reading as the latest one.
  Reading measureNow();
  // The latest reading shown; none before the first.
  const std::optional<Reading>& latest() const { return latest_; }

 private:
  void show(const Reading& reading);

  ConsoleScreen& screen_;
  const ColorScheme& colors_;
  Instruments& instruments_;
  Quantity quantity_;
  bool measured_ = false;
  bool asked_ = false;  // a reading is on its way
  Instant last_{};
  std::string shown_;
  std::optional<Reading> latest_;
};

// The text of a reading: "TEST SET   24.62 W", "TEST SET   1.48 kHz", "TEST SET   no reading",
// or "TEST SET NOT ANSWERING", padded with blanks to the length of the longest, so that each
// text wipes out the one before.
std::string readingText(const Reading& reading, Quantity quantity);

}  // namespace rv
