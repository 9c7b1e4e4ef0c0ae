#include "adjust/AdjustValue.h"

#include <functional>
#include <optional>
#include <string>

#include "adjust/AutomaticRun.h"
#include "adjust/BandBench.h"
#include "ui/KeyInput.h"

namespace rv {

void sendLiveUpdate(RadioLink& radio, LiveUpdate kind, std::int16_t current,
                    std::int16_t companion) {
  switch (kind) {
    case LiveUpdate::power:
      radio.setTransmitPower(current, true);
      break;
    case LiveUpdate::level:
      radio.setModulationPair(current, companion);
      break;
    case LiveUpdate::balance:
      // The pair keeps its order while the moved half changes place: with current 40 and companion
      // 90, level sends (40, 90) and balance sends (90, 40).
      radio.setModulationPair(companion, current);
      break;
    case LiveUpdate::toneDeviation:
      radio.setDeviationLevel(current);
      break;
  }
}

namespace {

// Registers how to put the band back on the air for as long as its keys run.
class LiveBand {
 public:
  LiveBand(Session& session, std::function<void()> resume) : session_(session) {
    session_.resumeLive = std::move(resume);
  }
  // The registered function refers to locals of runAdjustmentKeys, so it must be gone before they
  // are.
  ~LiveBand() { session_.resumeLive = nullptr; }
  LiveBand(const LiveBand&) = delete;
  LiveBand& operator=(const LiveBand&) = delete;

 private:
  Session& session_;
};

}  // namespace

Quantity readingFor(LiveUpdate kind) {
  return kind == LiveUpdate::power ? Quantity::power : Quantity::deviation;
}

// The check is made on the int, before narrowing, so a large stored number cannot wrap into the
// range. With maximum 100 and middle 50, 100 stays 100, while 101 and -1 give 50.
std::int16_t limitStartValue(int stored, std::int16_t maximum, std::int16_t middle) {
  if (stored < 0 || stored > maximum) return middle;
  return static_cast<std::int16_t>(stored);
}

namespace {

// --auto on one band: the search's end decides the band, unless a key other than ESC stopped it
// and the technician goes on by hand. None: the keys decide.
std::optional<std::int16_t> automaticBand(Session& session, BandBench& bench, std::int16_t start,
                                          std::int16_t current) {
  const std::optional<SearchResult> result = bench.search(current);
  if (!result) {
    bench.close(start, BandRecord::End::notDone);
    return start;
  }
  switch (result->end) {
    case SearchEnd::inside:
      bench.close(result->value, BandRecord::End::stored);
      return result->value;
    case SearchEnd::outside:
      bench.close(start, BandRecord::End::kept);
      return start;
    case SearchEnd::aborted:
      // A test set gone silent ends the run; one that gave no reading too often, the band.
      if (!result->noReading) session.automaticEnded = true;
      bench.close(start, BandRecord::End::aborted);
      return start;
    case SearchEnd::stopped:
      if (result->key != keys::escape) return std::nullopt;
      session.automaticEnded = true;
      bench.close(start, BandRecord::End::aborted);
      return start;
  }
  return std::nullopt;
}

}  // namespace

std::int16_t runAdjustmentKeys(Session& session, std::int16_t start, std::int16_t maximum,
                               const std::function<void(std::int16_t)>& sendChange,
                               Quantity measured) {
  std::int16_t current = start;
  std::int16_t shown = start;
  const auto resume = [&] {
    session.radio.setTransmitPower(session.keyedPower, true);
    sendChange(current);
  };
  const LiveBand live(session, resume);
  // Every change, by an arrow key or by the search, goes out the same way.
  const auto show = [&](std::int16_t value, bool rekey) {
    current = value;
    if (current == shown) return;
    session.adjustment.updateBar(current, maximum);
    session.adjustment.showPercentage(current, maximum);
    shown = current;
    if (rekey) {
      resume();
    } else {
      sendChange(current);
    }
  };
  BandBench bench(
      session, start, maximum, measured, [&](std::int16_t value) { show(value, false); }, resume);
  if (session.verify && !session.automaticEnded) {
    // Measured as the band stands, then left as ESC at once would leave it.
    if (!bench.check(start)) session.automaticEnded = true;
    return start;
  }
  if (session.automatic && !session.automaticEnded) {
    if (const std::optional<std::int16_t> decided = automaticBand(session, bench, start, current))
      return *decided;
    // A key took the band over: its keys apply now, and the screen tells them.
    session.adjustment.showKeyLines();
    bench.showHint(true);
  }
  for (;;) {
    // A lost line ends the adjustment at once: nothing more is sent, and the caller stores nothing.
    if (session.radio.lineLost()) {
      bench.close(start, BandRecord::End::aborted);
      return start;
    }
    const std::string key = bench.nextKey();
    std::int16_t next = current;
    if (key == keys::right) {
      if (current < maximum) ++next;
    } else if (key == keys::left) {
      if (current > 0) --next;
    } else if (key == keys::enter) {
      bench.close(current, BandRecord::End::stored);
      return current;
    } else if (key == keys::escape) {
      // Under --auto, ESC ends the whole run the safe way.
      const bool endsRun = session.automatic && !session.automaticEnded;
      if (endsRun) session.automaticEnded = true;
      bench.close(start, endsRun ? BandRecord::End::aborted : BandRecord::End::kept);
      return start;
    } else if (bench.isSearchKey(key)) {
      bench.search(current);
      continue;
    }
    if (next != current) show(next, bench.handChange());
  }
}

void showStartValue(Session& session, const ScreenLines& lines, std::int16_t start,
                    std::int16_t maximum) {
  AdjustmentScreen& screen = session.adjustment;
  screen.resetBar();
  screen.automaticLine = automaticProgress(session);
  screen.drawAdjustmentScreen(lines);
  screen.showPercentage(start, maximum);
  screen.updateBar(start, maximum);
}

void adjustValue(Session& session, const ScreenLines& lines, std::int16_t& value,
                 std::int16_t maximum, LiveUpdate kind, std::int16_t companion) {
  showStartValue(session, lines, value, maximum);
  value = runAdjustmentKeys(
      session, value, maximum,
      [&](std::int16_t current) { sendLiveUpdate(session.radio, kind, current, companion); },
      readingFor(kind));
}

}  // namespace rv
