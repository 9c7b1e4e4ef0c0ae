#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "adjust/SearchRunner.h"
#include "core/FileSource.h"

namespace rv {

// A band's reading to reach: W for transmit power, kHz for every deviation.
struct Target {
  double value = 0;
  double tolerance = 0;
};

// The generator's audio into the microphone while an item runs.
struct AudioTone {
  double frequencyHz = 0;
  double levelMv = 0;
};

// What the automatic alignment aims at, as the targets file gives it. Items are the menu items 2
// to 8; steps are the bands 1 to 4, or the passes 1 (narrow) and 2 (wide).
struct AlignmentTargets {
  static constexpr double defaultSquelchLevel = -110.0;  // dBm

  std::array<std::array<std::optional<Target>, 4>, 9> bands{};  // [item][step - 1]
  std::optional<double> powerLimit;                             // W
  std::optional<AudioTone> micAudio;                            // [mic sensitivity]
  std::optional<AudioTone> limitingAudio;                       // [tx limiting]
  std::optional<double> squelchLevel;                           // dBm
  SearchTiming timing;

  // The target of `step` of menu item `item`; null when the file gives none.
  const Target* target(int item, int step) const;
  // The audio line an item needs, or null when the item needs none or the file gives none.
  const AudioTone* audioFor(int item) const;
  // True when item `item` takes audio from the generator, so that a test set without one
  // cannot run it.
  static bool needsAudio(int item) { return item == 3 || item == 4; }
};

struct TargetsRead {
  std::optional<AlignmentTargets> targets;
  std::string problem;  // "line 4: [transmit power] has no key "band 5"" when refused
};

// Reads the targets file format: one section per menu item, one key per band or pass, each
// "target tolerance unit"; [transmit power] also has "limit", [mic sensitivity] and [tx limiting]
// "audio = FREQUENCY UNIT LEVEL UNIT", [squelch] "level", [search] "settle", "readings",
// "readings max" and "key limit". An unknown section or key, a key given twice, a unit that does
// not fit the item, or a number that does not parse refuses the whole file with the line and what
// is wrong.
TargetsRead parseTargets(std::string_view text);

// Reads `path` through `files` and parses it; a file that cannot be read is refused too.
TargetsRead readTargetsFile(FileSource& files, const std::string& path);

}  // namespace rv
