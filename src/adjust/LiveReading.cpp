/*
 * Keeps the test set's reading on screen without holding up the keys. A query is sent at one look
 * and its reply collected at a later one, with asked_ allowing a single query at a time and last_
 * pacing them. Every result, whether collected, measured at once or handed in, goes through
 * show().
 */
#include "adjust/LiveReading.h"

#include "instrument/InstrumentDriver.h"
#include "ui/ScreenKit.h"

namespace rv {
namespace {

constexpr std::string_view notAnswering = "TEST SET NOT ANSWERING";

Reading measureOn(TestSet& monitor, Quantity quantity) {
  return quantity == Quantity::power ? monitor.measurePower() : monitor.measureDeviation();
}

}  // namespace

std::string readingText(const Reading& reading, Quantity quantity) {
  std::string text;
  switch (reading.kind) {
    case ReadingKind::value:
      text = "TEST SET   " + fixedText(reading.value, 2) +
             (quantity == Quantity::power ? " W" : " kHz");
      break;
    case ReadingKind::noReading:
      text = "TEST SET   no reading";
      break;
    case ReadingKind::notAnswering:
      text = notAnswering;
      break;
  }
  // "TEST SET   24.62 W" has 18 characters and gets four blanks to reach 22.
  if (text.size() < notAnswering.size()) text.resize(notAnswering.size(), ' ');
  return text;
}

LiveReading::LiveReading(ConsoleScreen& screen, const ColorScheme& colors, Instruments& instruments,
                         Quantity quantity)
    : screen_(screen), colors_(colors), instruments_(instruments), quantity_(quantity) {}

void LiveReading::takeArrived() {
  if (!asked_ || instruments_.monitor == nullptr) return;
  const std::optional<Reading> reading = instruments_.monitor->collect();
  // With no reply yet, asked_ stays set, so the next look tries again and no second query goes
  // out.
  if (!reading) return;
  asked_ = false;
  show(*reading);
}

void LiveReading::refreshIfDue() {
  // Collecting first clears asked_, so a due query can go out in this same look.
  takeArrived();
  askIfDue();
}

void LiveReading::askIfDue() {
  if (asked_ || instruments_.monitor == nullptr || instruments_.clock == nullptr) return;
  TestSet& monitor = *instruments_.monitor;
  const Instant now = instruments_.clock->now();
  if (measured_ && now - last_ < refreshInterval) return;
  measured_ = true;
  // The interval runs from the asking, not the reply: after a query at 1000 ms the next is due at
  // 1500 ms. A failed query waits as long.
  last_ = now;
  if (!monitor.canAsk()) {
    show(measureOn(monitor, quantity_));
  } else if (monitor.ask(quantity_)) {
    asked_ = true;
  } else {
    show(Reading::failed());
  }
}

void LiveReading::showMeasured(const Reading& reading) {
  asked_ = false;
  measured_ = true;
  if (instruments_.clock != nullptr) last_ = instruments_.clock->now();
  show(reading);
}

// The caller must make sure there is a monitor, as the pointer is used unchecked.
Reading LiveReading::measureNow() {
  const Reading reading = measureOn(*instruments_.monitor, quantity_);
  showMeasured(reading);
  return reading;
}

void LiveReading::show(const Reading& reading) {
  // Kept even when the text is unchanged: 24.621 and 24.622 look alike on screen, but latest()
  // returns the newer one.
  latest_ = reading;
  const std::string text = readingText(reading, quantity_);
  if (text == shown_) return;
  shown_ = text;
  setColors(screen_, colors_.normal());
  writeAt(screen_, row, column, text);
}

}  // namespace rv
