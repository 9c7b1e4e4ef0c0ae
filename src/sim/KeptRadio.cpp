/*
 * Keeps a simulated radio's seed, memory and mode bytes as four lines of text and brings them back
 * in a later run. chooseRadio settles the seed and the path, reads the file there and returns the
 * kept radio, the seed of a new one, or a problem. restoreRadio puts a kept radio into a
 * SimulatedRadio; keptRadioOf and keepRadio go the opposite way, from the radio to the file.
 */
#include "sim/KeptRadio.h"

#include <algorithm>
#include <charconv>

#include "core/HexText.h"
#include "core/PrintableText.h"
#include "core/StateFolder.h"

namespace rv {

namespace {

// parseKeptRadio compares the whole first line with this text, so changing it makes radios kept
// earlier unreadable.
constexpr std::string_view heading = "rv2150qz-trainer radio 1";

// The next line of `text` from `at`, without its line end; `at` moves past it.
std::string_view nextLine(std::string_view text, std::size_t& at) {
  const std::size_t end = std::min(text.find('\n', at), text.size());
  std::string_view line = text.substr(at, end - at);
  at = end + 1;
  return line;
}

bool takeWord(std::string_view& line, std::string_view word) {
  if (!line.starts_with(word)) return false;
  line.remove_prefix(word.size());
  return true;
}

// Two hexadecimal digits as a byte.
std::optional<std::uint8_t> byteOf(std::string_view digits) {
  if (digits.size() != 2 || !isUpperHexText(digits)) return std::nullopt;
  return static_cast<std::uint8_t>(hexTextValue(digits));
}

}  // namespace

KeptRadio keptRadioOf(std::uint32_t seed, const SimulatedRadio& radio) {
  // The values follow the member order of KeptRadio; the two mode bytes have the same type, so
  // swapping them would still compile.
  return {seed, radio.memory(), radio.modeByte0004(), radio.modeByte0014()};
}

void restoreRadio(const KeptRadio& kept, SimulatedRadio& radio) {
  radio.memory() = kept.memory;
  radio.modeByte0004() = kept.mode0004;
  radio.modeByte0014() = kept.mode0014;
}

std::string keptRadioText(const KeptRadio& kept) {
  std::string text(heading);
  // parseKeptRadio finds the mode bytes by their position in the line and wants upper-case digits,
  // so writer and reader have to change together.
  text += "\nseed " + std::to_string(kept.seed) + "\nmode bytes " + hexDigits(kept.mode0004, 2) +
          " " + hexDigits(kept.mode0014, 2) + "\nmemory ";
  for (const std::uint8_t byte : kept.memory) text += hexDigits(byte, 2);
  return text + "\n";
}

std::optional<KeptRadio> parseKeptRadio(std::string_view text, std::string& problem) {
  std::size_t at = 0;
  KeptRadio kept;
  if (nextLine(text, at) != heading) {
    problem = "it is not a trainer radio";
    return std::nullopt;
  }
  std::string_view seed = nextLine(text, at);
  // Taking "seed " off moves the start of the view but not its end, so this pointer stays right.
  // from_chars has to reach it without error, which refuses "seed 7x" and a seed too large for 32
  // bits.
  const char* end = seed.data() + seed.size();
  if (!takeWord(seed, "seed ") ||
      std::from_chars(seed.data(), end, kept.seed) != std::from_chars_result{end, std::errc{}}) {
    problem = "line 2 is not \"seed N\"";
    return std::nullopt;
  }
  std::string_view modes = nextLine(text, at);
  // "mode bytes " is 11 characters long, so the digit pairs start at 11 and 14 in a line of 16.
  // The length is tested first because substr throws when it starts past the end.
  const auto mode0004 = modes.size() == 16 ? byteOf(modes.substr(11, 2)) : std::nullopt;
  const auto mode0014 = modes.size() == 16 ? byteOf(modes.substr(14, 2)) : std::nullopt;
  // Once takeWord has removed the words, "XX XX" is left and index 2 is the space. The tests
  // before it have already made sure of the length.
  if (!takeWord(modes, "mode bytes ") || !mode0004 || !mode0014 || modes[2] != ' ') {
    problem = "line 3 is not \"mode bytes XX XX\"";
    return std::nullopt;
  }
  kept.mode0004 = *mode0004;
  kept.mode0014 = *mode0014;
  std::string_view memory = nextLine(text, at);
  if (!takeWord(memory, "memory ") || memory.size() != 2 * kept.memory.size() ||
      !isUpperHexText(memory)) {
    problem = "line 4 is not \"memory\" and 64 bytes in hexadecimal";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kept.memory.size(); ++i) {
    // byteOf has a value here, since the length and the digits of the whole line were checked
    // above.
    kept.memory[i] = *byteOf(memory.substr(2 * i, 2));
  }
  problem.clear();
  return kept;
}

std::string keptRadioPath(const std::string& trainerFolder, std::string_view label,
                          std::uint32_t seed) {
  if (trainerFolder.empty()) return {};
  // A label leaves the seed out of the name, so the file may hold another seed than the one asked
  // for; chooseRadio compares them.
  const std::string name = label.empty() ? "seed-" + std::to_string(seed) : safeLabel(label);
  return trainerFolder + "/radios/" + name + ".radio";
}

RadioChoice chooseRadio(FileSource& files, const std::string& trainerFolder, std::string_view label,
                        std::optional<std::uint32_t> seed, std::uint32_t drawn, bool fresh) {
  RadioChoice choice;
  choice.seed = seed.value_or(drawn);
  choice.path = keptRadioPath(trainerFolder, label, choice.seed);
  // With `fresh` the path is still set, so keeping the new radio there replaces the old one.
  if (fresh || choice.path.empty()) return choice;
  std::string text;
  const IoStatus read = files.readAll(choice.path, text);
  if (read == IoStatus::fileNotFound) return choice;
  std::string why = read == IoStatus::ok ? std::string() : "it cannot be read";
  if (read == IoStatus::ok) choice.kept = parseKeptRadio(text, why);
  if (!choice.kept) {
    choice.problem = "the trainer radio " + choice.path + " cannot be used: " + why +
                     "; --fresh-radio starts that radio over";
    return choice;
  }
  if (seed && *seed != choice.kept->seed) {
    choice.problem = "--seed " + std::to_string(*seed) + ": the trainer radio " +
                     printableText(label) + " is of seed " + std::to_string(choice.kept->seed) +
                     "; leave --seed out, or give --fresh-radio to start that radio over";
    // A problem goes out without a radio, so the caller does not get both.
    choice.kept.reset();
    return choice;
  }
  // The file's seed wins over the drawn one: with label SN4711 kept as seed 7 and 99 drawn,
  // choice.seed starts as 99 and ends as 7.
  choice.seed = choice.kept->seed;
  return choice;
}

std::string keepRadio(StateFiles& files, const std::string& path, const KeptRadio& kept) {
  if (path.empty()) return "no state folder (HOME is not set)";
  const std::string folder = path.substr(0, path.rfind('/'));
  if (std::string problem = files.makeFolders(folder); !problem.empty()) return problem;
  const NewFileResult result = files.writeOver(path, keptRadioText(kept));
  return result.status == NewFileStatus::ok ? std::string() : result.problem;
}

}  // namespace rv
