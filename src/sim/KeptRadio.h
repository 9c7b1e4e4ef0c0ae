#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/FileSource.h"
#include "core/StateFiles.h"
#include "sim/SimulatedRadio.h"

namespace rv {

// What makes a trainer radio the same radio in a later run: the seed its bench is drawn from,
// its adjustment memory and its two mode bytes, as the last run left them.
struct KeptRadio {
  std::uint32_t seed = 0;
  std::array<std::uint8_t, 64> memory{};
  std::uint8_t mode0004 = 0;
  std::uint8_t mode0014 = 0;
  bool operator==(const KeptRadio&) const = default;
};

// The radio of `seed` as `radio` stands now.
KeptRadio keptRadioOf(std::uint32_t seed, const SimulatedRadio& radio);
// Puts the memory and the mode bytes of `kept` into `radio`.
void restoreRadio(const KeptRadio& kept, SimulatedRadio& radio);

// The file's text: a heading line, "seed N", "mode bytes XX XX" and "memory" with the 64 bytes
// as 128 hexadecimal digits.
std::string keptRadioText(const KeptRadio& kept);
// The radio of such a text; none, with `problem` saying what is wrong, for any other text.
std::optional<KeptRadio> parseKeptRadio(std::string_view text, std::string& problem);

// The folder of the trainer's radios: radios/ in the trainer's state folder `trainerFolder`.
// Each radio's file is named after its label (made file-safe), or after its seed without one:
// <folder>/radios/SN4711.radio, <folder>/radios/seed-7.radio.
std::string keptRadioPath(const std::string& trainerFolder, std::string_view label,
                          std::uint32_t seed);

// Which radio a trainer run uses.
struct RadioChoice {
  std::uint32_t seed = 0;
  std::optional<KeptRadio> kept;  // the radio as the last run left it; none: a new radio
  std::string path;               // where it is kept; empty without a state folder
  std::string problem;            // the message that ends the program at start
};

// The radio of a run: with `label`, the radio kept under it (its own seed; a `seed` given must
// be that one), else the radio of `seed` (or of `drawn` when none is given) kept under it. With
// `fresh`, or when nothing is kept yet, a new radio of that seed.
RadioChoice chooseRadio(FileSource& files, const std::string& trainerFolder, std::string_view label,
                        std::optional<std::uint32_t> seed, std::uint32_t drawn, bool fresh);

// Writes `kept` whole to `path`, in place of what was there, making its folder. Empty, or why
// it could not.
std::string keepRadio(StateFiles& files, const std::string& path, const KeptRadio& kept);

}  // namespace rv
