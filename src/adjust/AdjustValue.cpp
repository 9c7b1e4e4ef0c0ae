#include "adjust/AdjustValue.h"

#include <functional>
#include <optional>
#include <string>

#include "adjust/LiveReading.h"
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
  ~LiveBand() { session_.resumeLive = nullptr; }
  LiveBand(const LiveBand&) = delete;
  LiveBand& operator=(const LiveBand&) = delete;

 private:
  Session& session_;
};

// The next key; while none is there, the live reading (when there is one) is kept fresh. A reading
// that came in during the wait is shown before the key is looked at.
std::string nextKeyShowing(Session& session, LiveReading* reading) {
  if (reading == nullptr) return nextKey(session.keyboard);
  for (;;) {
    reading->takeArrived();
    std::string key = session.keyboard.pollKey();
    if (!key.empty()) return key;
    reading->refreshIfDue();
    session.keyboard.waitForKey();
  }
}

}  // namespace

Quantity readingFor(LiveUpdate kind) {
  return kind == LiveUpdate::power ? Quantity::power : Quantity::deviation;
}

std::int16_t limitStartValue(int stored, std::int16_t maximum, std::int16_t middle) {
  if (stored < 0 || stored > maximum) return middle;
  return static_cast<std::int16_t>(stored);
}

std::int16_t runAdjustmentKeys(Session& session, std::int16_t start, std::int16_t maximum,
                               const std::function<void(std::int16_t)>& sendChange,
                               Quantity measured) {
  std::optional<LiveReading> reading;
  if (session.instruments.monitor != nullptr)
    reading.emplace(session.screen, session.colors, session.instruments, measured);
  if (reading) reading->refreshIfDue();  // the first reading as the band opens
  std::int16_t current = start;
  std::int16_t shown = start;
  const LiveBand live(session, [&] {
    session.radio.setTransmitPower(session.keyedPower, true);
    sendChange(current);
  });
  for (;;) {
    // A lost line ends the adjustment at once: nothing more is sent, and the caller stores nothing.
    if (session.radio.lineLost()) return start;
    const std::string key = nextKeyShowing(session, reading ? &*reading : nullptr);
    if (key == keys::right) {
      if (current < maximum) ++current;
    } else if (key == keys::left) {
      if (current > 0) --current;
    } else if (key == keys::enter) {
      return current;
    } else if (key == keys::escape) {
      return start;
    }
    if (current != shown) {
      session.adjustment.updateBar(current, maximum);
      session.adjustment.showPercentage(current, maximum);
      shown = current;
      sendChange(current);
    }
  }
}

void showStartValue(Session& session, const ScreenLines& lines, std::int16_t start,
                    std::int16_t maximum) {
  AdjustmentScreen& screen = session.adjustment;
  screen.resetBar();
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
