#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "adjust/AlignmentLog.h"
#include "adjust/LiveReading.h"
#include "adjust/SearchRunner.h"
#include "adjust/Session.h"

namespace rv {

// The test set's side of one band's adjustment keys: the live reading on row 20, the automatic
// search of the A key (and of --auto), and the band's row of the alignment report. Without a test
// set it does nothing: keys are read and the radio is driven exactly as without one.
class BandBench {
 public:
  static constexpr int statusColumn = 36;  // row 20, right of the reading
  static constexpr std::size_t statusWidth = 40;
  // Right of the percentage box, on a band with a target: what the A key does.
  static constexpr int hintRow = 18;
  static constexpr int hintColumn = 50;
  static constexpr std::string_view searchHint = "Press A to search";

  // `setValue` moves the band to a value as an arrow key would; `rekey` puts the band's live
  // state back on the air (transmitter on, the live value). Reads the band's item and step from
  // the session.
  BandBench(Session& session, std::int16_t start, std::int16_t maximum, Quantity quantity,
            std::function<void(std::int16_t)> setValue, std::function<void()> rekey);
  BandBench(const BandBench&) = delete;
  BandBench& operator=(const BandBench&) = delete;

  // Blanks row 20 while a test set is on the bench: nothing of the band before stays there while
  // the next one is set up.
  static void clearBenchLine(Session& session);

  // Right of the percentage box: "Press A to search" when the band has a target and goes by
  // hand (`byHand`), blank otherwise.
  void showHint(bool byHand);

  // The next key; while none is there, the live reading is kept fresh.
  std::string nextKey();
  // True for the A key (either case) while a test set is on the bench.
  bool isSearchKey(const std::string& key) const;
  // Searches from `current`, the value the radio is on. None when the band has nothing to search
  // for (no target, no audio for an item that needs it): row 20 then says why.
  std::optional<SearchResult> search(std::int16_t current);
  // --verify: measures the band at `value`, the value the radio holds, and closes it with those
  // readings as found (and as left). False when ESC, or a test set gone, ended the run.
  bool check(std::int16_t value);
  // Before a change by hand: the search's result no longer holds. True when an aborted search left
  // the transmitter off, so that the change must key it again.
  bool handChange();
  // Ends the band with `value` as its result and reports its row.
  void close(std::int16_t value, BandRecord::End end);

 private:
  bool active() const { return reading_.has_value(); }
  void showStatus(std::string_view text);
  bool startAudio();
  // The note of a band whose test set gave no reading too many times in a row.
  static std::string noReadingNote();
  void stopAudio();
  std::vector<double> readingsNow();
  // Keeps the first reading at the start value as the band's reading before.
  void noteBefore();

  Session& session_;
  std::int16_t maximum_;
  std::function<void(std::int16_t)> setValue_;
  std::function<void()> rekey_;
  std::optional<LiveReading> reading_;
  BandRecord record_;
  Instant opened_{0};
  Duration rested_{0};
  bool closed_ = false;
  bool changed_ = false;  // the value left the start value
  bool searchAborted_ = false;
  bool noReading_ = false;  // the aborted search gave up on no readings
  bool unkeyed_ = false;
  bool audioOn_ = false;
  std::string status_;
  std::optional<MeasuredValue> lastSearched_;  // the value a search ended on, while unchanged
};

}  // namespace rv
