/*
 * Keeps one found and left pair per place and compares them only when counting.
 */
#include "core/ValueChanges.h"

#include <algorithm>

namespace rv {

void ValueChanges::wrote(const std::string& place, int found, int left) {
  // An existing entry keeps its first found value: writes 5 to 7, then 7 to 5, count as no change.
  auto [at, added] = places_.try_emplace(place, found, left);
  if (!added) at->second.second = left;
}

int ValueChanges::count() const {
  return static_cast<int>(std::count_if(places_.begin(), places_.end(), [](const auto& place) {
    return place.second.first < 0 || place.second.first != place.second.second;
  }));
}

}  // namespace rv
