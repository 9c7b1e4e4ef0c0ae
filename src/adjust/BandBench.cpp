/*
 * Runs the measuring side of one band: it shows live readings while waiting for keys, searches for
 * a value or checks the present one, and fills the band's log record. The constructor opens the
 * record, search(), check() and handChange() update it along with a few flags, and close() turns
 * those flags into the final end, note and readings and logs it once. Searches and checks reach
 * the radio and test set through a small adapter made for the call. The slope a search finds is
 * left in the session for the next band of the same item.
 */
#include "adjust/BandBench.h"

#include <cstdio>

#include "adjust/BandTable.h"
#include "ui/KeyInput.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

constexpr int powerItem = 2;

BenchReading benchReadingOf(const Reading& reading) {
  switch (reading.kind) {
    case ReadingKind::value:
      return {BenchReading::Kind::value, reading.value};
    case ReadingKind::noReading:
      return {BenchReading::Kind::none, 0};
    case ReadingKind::notAnswering:
      break;
  }
  return {BenchReading::Kind::notAnswering, 0};
}

// What the search drives on this band: the values through the arrow keys' own path, the test
// set's readings shown on row 20 as they come.
class BandSearchBench : public SearchBench {
 public:
  BandSearchBench(Session& session, LiveReading& reading,
                  const std::function<void(std::int16_t)>& setValue,
                  const std::function<void()>& rekey, std::function<void(std::string_view)> status)
      : session_(session),
        reading_(reading),
        setValue_(setValue),
        rekey_(rekey),
        status_(std::move(status)) {}

  void setValue(std::int16_t value) override { setValue_(value); }
  BenchReading measure() override { return benchReadingOf(reading_.measureNow()); }
  void setKeyed(bool keyed) override {
    if (keyed) {
      rekey_();
    } else {
      session_.radio.setTransmitPower(0, false);
    }
  }
  void showRest(Duration left) override {
    if (left <= Duration{0}) {
      status_("SEARCHING");
      return;
    }
    // Rounded up, so a rest with 1.2 s left shows 2 s and the line does not read 0 s while the
    // transmitter is still off.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    status_("TX OFF " + std::to_string(seconds) + " s (KEY LIMIT)");
  }
  std::string pollKey() override { return session_.keyboard.pollKey(); }

 private:
  Session& session_;
  LiveReading& reading_;
  // Held by reference, so both function objects must outlive this adapter; BandBench passes its
  // own members. status_ is held by value because callers pass temporary lambdas.
  const std::function<void(std::int16_t)>& setValue_;
  const std::function<void()>& rekey_;
  std::function<void(std::string_view)> status_;
};

}  // namespace

std::string bandLabel(int item, int step) {
  if (item == 8) {
    const BandRow& row = bandTable.row(2);
    return std::string(row.frequencyText) + " NARROW";
  }
  const bool passes = item == 3 || item == 7;
  // Item 3 makes both passes on row 3, item 7 takes row 2 for narrow and row 4 for wide, and for
  // the other items the step is the row. The width therefore follows the pass for item 3, but is
  // WIDE on row 4 for items stepped by band.
  const int rowNumber = item == 3 ? 3 : item == 7 ? (step == 1 ? 2 : 4) : step;
  if (rowNumber < 1 || rowNumber > 4) return "step " + std::to_string(step);
  const BandRow& row = bandTable.row(rowNumber);
  const std::string width = passes && step == 2 ? "WIDE" : rowNumber == 4 ? "WIDE" : "NARROW";
  const std::string name =
      passes ? (step == 1 ? "narrow" : "wide") : "band " + std::to_string(step);
  return name + " " + std::string(row.frequencyText) + " " + width;
}

BandBench::BandBench(Session& session, std::int16_t start, std::int16_t maximum, Quantity quantity,
                     std::function<void(std::int16_t)> setValue, std::function<void()> rekey)
    : session_(session),
      maximum_(maximum),
      setValue_(std::move(setValue)),
      rekey_(std::move(rekey)) {
  Instruments& instruments = session.instruments;
  // Without a monitor or a clock no live reading is made and no record is opened; nextKey() then
  // falls back to the plain key wait.
  if (instruments.monitor == nullptr || instruments.clock == nullptr) return;
  reading_.emplace(session.screen, session.colors, instruments, quantity);
  opened_ = instruments.clock->now();
  record_.item = session.runningItem;
  record_.step = session.adjustment.adjustmentStep;
  record_.band = bandLabel(record_.item, record_.step);
  record_.unit = quantity == Quantity::power ? "W" : "kHz";
  record_.maximum = maximum;
  record_.startValue = record_.finalValue = start;
  if (session.targets != nullptr) {
    if (const Target* target = session.targets->target(record_.item, record_.step))
      record_.target = *target;
  }
  showStatus("");  // nothing left of the band before
  showHint(!session.automatic);
  reading_->refreshIfDue();  // the first reading as the band opens
  // Comes before bandOpened() so that the opened record already holds the first reading, if one
  // has arrived.
  noteBefore();
  if (session.log != nullptr) session.log->bandOpened(record_);
}

std::string BandBench::nextKey() {
  if (!active()) return rv::nextKey(session_.keyboard);
  for (;;) {
    reading_->takeArrived();  // a reading that came in during the wait shows before the key
    noteBefore();
    std::string key = session_.keyboard.pollKey();
    // A waiting key is returned before a new reading is asked for, so the request does not hold it
    // up. A wait that ends without a key just starts another round.
    if (!key.empty()) return key;
    reading_->askIfDue();  // the reply was looked for just above
    noteBefore();
    session_.keyboard.waitForKey();
  }
}

void BandBench::noteBefore() {
  // Only the first reading with a value counts, and only until the value is changed: after that a
  // reading no longer tells how the band was found.
  if (!record_.before.empty() || changed_) return;
  if (reading_->latest() && reading_->latest()->hasValue())
    record_.before = {reading_->latest()->value};
}

void BandBench::showHint(bool byHand) {
  if (!active()) return;
  // Right of the percentage box is free on every band screen: with a target, it tells the key
  // that searches; without, nothing is left there of a band before.
  const bool hint = record_.target && byHand;
  setColors(session_.screen, session_.colors.normal());
  writeAt(session_.screen, hintRow, hintColumn,
          hint ? std::string(searchHint) : std::string(searchHint.size(), ' '));
}

void BandBench::clearBenchLine(Session& session) {
  if (session.instruments.monitor == nullptr) return;
  setColors(session.screen, session.colors.normal());
  writeAt(session.screen, LiveReading::row, 1, std::string(ConsoleScreen::columns - 1, ' '));
}

bool BandBench::isSearchKey(const std::string& key) const {
  return active() && (key == "a" || key == "A");
}

void BandBench::showStatus(std::string_view text) {
  std::string padded(text.substr(0, statusWidth));
  // The text is kept without its padding because close() uses it as the note of a NOT DONE band.
  // The padding on screen wipes what a longer status left behind.
  status_ = padded;
  padded.resize(statusWidth, ' ');
  setColors(session_.screen, session_.colors.normal());
  writeAt(session_.screen, LiveReading::row, statusColumn, padded);
}

bool BandBench::startAudio() {
  // True also means that the item needs no audio or that the tone is already on, so callers may
  // ask again before every search.
  if (!AlignmentTargets::needsAudio(record_.item) || audioOn_) return true;
  const AudioTone* tone =
      session_.targets != nullptr ? session_.targets->audioFor(record_.item) : nullptr;
  TestSet* generator = session_.instruments.generator;
  if (tone == nullptr || generator == nullptr || generator->driver() == nullptr ||
      generator->driver()->afFrequency.empty()) {
    return false;
  }
  // The output is switched on last, and a step that fails skips the rest, so the tone does not
  // start with a frequency or level that was refused.
  audioOn_ = generator->setAfFrequency(tone->frequencyHz) && generator->setAfLevel(tone->levelMv) &&
             generator->setAfOutput(true);
  return audioOn_;
}

void BandBench::stopAudio() {
  // startAudio() sets audioOn_ only after finding a generator, which is why the pointer is not
  // tested here.
  if (audioOn_) session_.instruments.generator->setAfOutput(false);
  audioOn_ = false;
}

std::optional<SearchResult> BandBench::search(std::int16_t current) {
  if (!active()) return std::nullopt;
  if (!record_.target) {
    showStatus("NO TARGET FOR THIS BAND");
    return std::nullopt;
  }
  if (!startAudio()) {
    showStatus("NO AUDIO GENERATOR");
    return std::nullopt;
  }
  // A target in the record was copied from session_.targets, so that pointer is not null from here
  // on.
  SearchGoal goal{current, maximum_, record_.target->value, record_.target->tolerance, {}};
  if (record_.item == powerItem) {
    goal.fromBelow = true;
    goal.limit = session_.targets->powerLimit;
  }
  goal.quickReadings = session_.automatic;
  // A slope is a property of one item; one left by a different item is ignored and the search
  // starts without it.
  if (session_.slopeItem == record_.item) goal.slope = session_.slopeFound;
  const auto earlier = session_.earlierService.find({record_.item, record_.step});
  // Points into the session's map, so the entry must stay in place until runAutoSearch() returns.
  if (earlier != session_.earlierService.end()) goal.earlier = &earlier->second;
  showStatus("SEARCHING");
  BandSearchBench bench(session_, *reading_, setValue_, rekey_,
                        [this](std::string_view text) { showStatus(text); });
  Clock& clock = *session_.instruments.clock;
  const Instant began = clock.now();
  SearchResult result = runAutoSearch(bench, clock, goal, session_.targets->timing, true);
  // A search that found no slope leaves the earlier one standing for the next band.
  if (result.slope) {
    session_.slopeItem = record_.item;
    session_.slopeFound = result.slope;
  }
  changed_ = true;
  // Adds up the time the search spent unkeyed, for close() to take off: a search of 90 s with 60 s
  // keyed adds 30 s, and a band open for 120 s then counts 90 s keyed.
  rested_ += (clock.now() - began) - result.keyed;
  // The first search's readings at the start value replace the single live reading noted on
  // opening. A later search, or one begun from another value, says nothing about how the band was
  // found.
  if (!result.measured.empty() && record_.tried.empty() &&
      result.measured.front().value == record_.startValue) {
    record_.before = result.measured.front().readings;
  }
  record_.tried.insert(record_.tried.end(), result.measured.begin(), result.measured.end());
  lastSearched_.reset();
  // Kept only when the final measurement belongs to the value the search settled on; close() can
  // then use those readings instead of measuring again.
  if (result.final && result.final->value == result.value) lastSearched_ = result.final;
  switch (result.end) {
    case SearchEnd::inside:
      showStatus("INSIDE TOLERANCE");
      break;
    case SearchEnd::outside:
      showStatus("OUT OF TOLERANCE");
      break;
    case SearchEnd::stopped:
      showStatus("SEARCH STOPPED");
      break;
    case SearchEnd::aborted:
      // This flag is not cleared by a later search or hand change, so close() reports the band as
      // aborted unless it is NOT DONE. unkeyed_ is handed on once, by handChange().
      searchAborted_ = true;
      noReading_ = result.noReading;
      unkeyed_ = true;
      showStatus(result.noReading ? "SEARCH ABORTED: NO READING" : "SEARCH ABORTED");
      break;
  }
  record_.automatic = result.end == SearchEnd::inside || result.end == SearchEnd::outside;
  return result;
}

// The retries come on top of the first attempt, hence the one added: 2 retries would read as 3
// times.
std::string BandBench::noReadingNote() {
  return "the test set gave no reading " + std::to_string(noReadingRetries + 1) + " times in a row";
}

// The result tells whether the check may go on to the next band: false after ESC or when the test
// set stops answering, true otherwise, even if this band gave no reading.
bool BandBench::check(std::int16_t value) {
  if (!active()) return true;
  if (!record_.target) {
    showStatus("NO TARGET FOR THIS BAND");
    close(value, BandRecord::End::notDone);
    return true;
  }
  if (!startAudio()) {
    showStatus("NO AUDIO GENERATOR");
    close(value, BandRecord::End::notDone);
    return true;
  }
  showStatus("CHECKING");
  BandSearchBench bench(session_, *reading_, setValue_, rekey_, [](std::string_view) {});
  const SearchTiming timing = session_.targets->timing;
  for (;;) {
    const ValueReadings taken = takeReadings(bench, *session_.instruments.clock, timing,
                                             record_.target->tolerance, std::nullopt);
    switch (taken.end) {
      case ValueReadings::End::measured:
      case ValueReadings::End::overLimit:
        // Filled in before close(), which copies these readings to the after column when the value
        // is still the start value.
        record_.before = taken.readings;
        record_.tried = {MeasuredValue{value, taken.readings}};
        close(value, BandRecord::End::kept);
        return true;
      case ValueReadings::End::stopped:
        // Another key throws away the readings taken so far and measures the value afresh.
        if (taken.key != keys::escape) continue;  // only ESC ends a check
        record_.note = "ESC ended the check in this band";
        close(value, BandRecord::End::aborted);
        return false;
      case ValueReadings::End::noReading:
        record_.note = noReadingNote();
        close(value, BandRecord::End::aborted);
        return true;
      case ValueReadings::End::gone:
        record_.note = "the test set stopped answering";
        close(value, BandRecord::End::aborted);
        return false;
    }
  }
}

bool BandBench::handChange() {
  changed_ = true;
  // The readings of the last search belong to its value, so a change by hand drops them and
  // close() measures again if the band is stored.
  lastSearched_.reset();
  record_.automatic = false;
  // Reported once and then cleared: true tells the caller that an aborted search came before this
  // change.
  const bool unkeyed = unkeyed_;
  unkeyed_ = false;
  return unkeyed;
}

std::vector<double> BandBench::readingsNow() {
  const SearchTiming timing =
      session_.targets != nullptr ? session_.targets->timing : SearchTiming{};
  const double tolerance = record_.target ? record_.target->tolerance : 0.0;
  // The wait watches the keys, and through them the signals, as every other wait does; a key
  // cuts it short, and the row then has no reading of the final value.
  BandSearchBench bench(session_, *reading_, setValue_, rekey_, [](std::string_view) {});
  const ValueReadings taken =
      takeReadings(bench, *session_.instruments.clock, timing, tolerance, std::nullopt);
  if (taken.end != ValueReadings::End::measured) return {};
  return taken.readings;
}

void BandBench::close(std::int16_t value, BandRecord::End end) {
  // The first call settles the record; later ones neither change it nor log it twice.
  if (!active() || closed_) return;
  closed_ = true;
  record_.finalValue = value;
  // An aborted search outranks a stored or kept end, which also means that no new readings are
  // taken below after the test set has failed.
  record_.end = searchAborted_ && end != BandRecord::End::notDone ? BandRecord::End::aborted : end;
  if ((record_.end == BandRecord::End::kept || record_.end == BandRecord::End::aborted) &&
      value == record_.startValue) {
    record_.after = record_.before;  // left as found
  } else if (record_.end == BandRecord::End::stored) {
    record_.after =
        lastSearched_ && lastSearched_->value == value ? lastSearched_->readings : readingsNow();
  }
  // Must follow readingsNow(), since the microphone items are measured with the tone still on.
  stopAudio();
  if (record_.end == BandRecord::End::notDone) {
    // The status last shown gives the reason, such as NO AUDIO GENERATOR; a band with an empty
    // status gets the plain note.
    record_.note = status_.empty() ? "not done" : status_;
  } else if (searchAborted_) {
    record_.note = noReading_ ? noReadingNote() : "the test set stopped answering";
  }
  // Read after any final measurement, so that the time it took counts as keyed too.
  const Instant now = session_.instruments.clock->now();
  record_.keyed = (now - opened_) - rested_;
  if (session_.log != nullptr) session_.log->bandClosed(record_);
}

}  // namespace rv
