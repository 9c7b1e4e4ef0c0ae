/*
 * Counts the bands of the menu items for an automatic run, tells whether the bench can run an
 * item, words the progress line and logs the items left undone. The progress count and the NOT
 * DONE rows both go by stepsOf(), so its numbers must match the bands an item really steps
 * through.
 */
#include "adjust/AutomaticRun.h"

#include <algorithm>

namespace rv {

int stepsOf(int item) {
  switch (item) {
    case 2:
      return 3;
    case 3:
    case 7:
      return 2;
    case 8:
      return 1;
    default:
      return 4;
  }
}

std::string automaticObstacle(const Session& session, int item) {
  const TestSet* generator = session.instruments.generator;
  const InstrumentDriver* driver = generator != nullptr ? generator->driver() : nullptr;
  // Item 8 needs the generator's RF level and no audio, so it is settled before the audio checks.
  if (item == 8) {
    return driver != nullptr && !driver->rfLevel.empty() ? std::string() : "no generator";
  }
  if (!AlignmentTargets::needsAudio(item)) return {};
  if (driver == nullptr || driver->afFrequency.empty() || driver->afLevel.empty())
    return "no audio generator";
  if (session.targets == nullptr || session.targets->audioFor(item) == nullptr)
    return "no audio line in the targets";
  return {};
}

std::string automaticProgress(const Session& session) {
  if (!session.automatic || session.automaticEnded) return {};
  constexpr int squelchItem = 8;
  const int last = session.verify ? squelchItem - 1 : squelchItem;
  const int item = session.runningItem;
  // The step is capped at the item's own count, then the steps of the items before it are added:
  // item 4, step 2 gives 2 + 3 + 2 = 7 of 20. A check leaves out item 8 and counts to 19.
  int number = std::min<int>(session.adjustment.adjustmentStep, stepsOf(item));
  int count = 0;
  for (int i = 2; i <= last; ++i) {
    if (i < item) number += stepsOf(i);
    count += stepsOf(i);
  }
  return std::string(session.verify ? "CHECKING" : "SEARCHING") + " band " +
         std::to_string(number) + " of " + std::to_string(count);
}

void recordNotDone(Session& session, int item, std::string_view reason) {
  if (session.log == nullptr) return;
  for (int step = 1; step <= stepsOf(item); ++step) {
    BandRecord row;
    row.item = item;
    row.step = step;
    row.band = bandLabel(item, step);
    row.unit = item == 2 ? "W" : item == 8 ? "" : "kHz";
    if (session.targets != nullptr) {
      if (const Target* target = session.targets->target(item, step)) row.target = *target;
    }
    row.end = BandRecord::End::notDone;
    row.note = std::string(reason);
    session.log->bandClosed(row);
  }
}

}  // namespace rv
