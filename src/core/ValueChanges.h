#pragma once

#include <map>
#include <string>
#include <utility>

namespace rv {

// "Values changed", counted one way for the exit line, the record, the report and the history:
// the memory values a run left other than it found them. Each place written counts once, by the
// value found before its first write and the value left by its last; a value first written over
// one not known counts as changed.
class ValueChanges {
 public:
  // A write of `left` at `place` (an address, or a band) over `found`; -1 when that is not known.
  void wrote(const std::string& place, int found, int left);
  int count() const;

 private:
  std::map<std::string, std::pair<int, int>> places_;  // found, left
};

}  // namespace rv
