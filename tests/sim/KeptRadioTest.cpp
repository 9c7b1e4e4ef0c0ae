/*
 * Takes a simulated radio through what happens between runs: it is turned into text, picked up at
 * the start of a run and written again at the end of one. The first test sends radios through
 * keptRadioText and parseKeptRadio, the second has chooseRadio settle seed, path and kept radio
 * from files held in memory, and the third lets a TrainerBench write the file and parses it back.
 * Problem texts are compared word for word, so rewording a message means changing it here too.
 */
#include "sim/KeptRadio.h"

#include <gtest/gtest.h>

#include "app/StateDoubles.h"
#include "defaults/DefaultsDoubles.h"
#include "sim/AlignedMemory.h"
#include "sim/TrainerBench.h"
#include "support/FakeClock.h"

namespace rv::test {
namespace {

const std::string trainer = "/state/rv2150qz/trainer";

// Two bytes differ from alignedMemory's assigned image: one near the start and 0x3F, the last of
// the 64. The 0xFF there makes the text end in "FF" and a newline, which the cut texts of the
// first test rely on.
KeptRadio radioOf(std::uint32_t seed) {
  KeptRadio kept{seed, alignedMemory, 0x02, 0x12};
  kept.memory[0x0A] = 0x5F;
  kept.memory[0x3F] = 0xFF;
  return kept;
}

TEST(KeptRadio, ItsTextGivesTheSameRadioBackAndAnyOtherTextIsRefused) {
  // The largest seed 32 bits can hold must survive the round trip; the case 4294967296 below is
  // one more and is refused.
  const KeptRadio kept = radioOf(4294967295u);
  // Starts non-empty to show that a successful parse clears an old problem.
  std::string problem = "stale";
  EXPECT_EQ(parseKeptRadio(keptRadioText(kept), problem), kept);
  EXPECT_EQ(problem, "");
  const std::string text = keptRadioText(kept);
  // The bad texts go wrong one line further down at a time: heading, seed, mode bytes, memory.
  // Cutting three characters removes the last byte's two digits and the newline, which leaves 63
  // bytes; putting "fF" back restores the length but is refused for its lower-case digit.
  struct Case {
    std::string text;
    const char* problem;
  } cases[] = {
      {"", "it is not a trainer radio"},
      {"rv2150qz-trainer radio 2\n" + text.substr(text.find('\n') + 1),
       "it is not a trainer radio"},
      {"rv2150qz-trainer radio 1\nseed -1\n", "line 2 is not \"seed N\""},
      {"rv2150qz-trainer radio 1\nseed 4294967296\n", "line 2 is not \"seed N\""},
      {"rv2150qz-trainer radio 1\nseed 7\nmode bytes 02 1\n", "line 3 is not \"mode bytes XX XX\""},
      {"rv2150qz-trainer radio 1\nseed 7\nmode bytes 02x12\n",
       "line 3 is not \"mode bytes XX XX\""},
      {text.substr(0, text.size() - 3) + "\n",
       "line 4 is not \"memory\" and 64 bytes in hexadecimal"},
      {text.substr(0, text.size() - 3) + "fF\n",
       "line 4 is not \"memory\" and 64 bytes in hexadecimal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseKeptRadio(c.text, problem), std::nullopt) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }
}

TEST(KeptRadio, ARunStartsFromTheRadioKeptUnderItsLabelOrSeed) {
  // Two usable radios, one filed under a label and one under its seed, and one file whose seed
  // line does not parse.
  MemoryFiles files;
  files.add(trainer + "/radios/SN4711.radio", keptRadioText(radioOf(7)));
  files.add(trainer + "/radios/seed-9.radio", keptRadioText(radioOf(9)));
  files.add(trainer + "/radios/broken.radio", "rv2150qz-trainer radio 1\nseed x\n");
  // A label decides the path before a seed does, and the drawn seed 42 serves when neither a kept
  // radio nor the caller gives one. A seed that contradicts the label's radio is a problem unless
  // a fresh radio is asked for. In a new label the blank and the slash both become underscores, so
  // "SN 1/2" stays one file name inside the radios folder.
  struct Case {
    const char* what;
    std::string label;
    std::optional<std::uint32_t> seed;
    bool fresh;
    std::uint32_t chosen;  // the seed
    bool kept;
    std::string path;
    std::string problem;
  } cases[] = {
      {"the label's radio, its own seed",
       "SN4711",
       {},
       false,
       7,
       true,
       trainer + "/radios/SN4711.radio",
       ""},
      {"the label's radio, its seed given", "SN4711", 7u, false, 7, true,
       trainer + "/radios/SN4711.radio", ""},
      {"the label's radio, another seed given", "SN4711", 8u, false, 8, false,
       trainer + "/radios/SN4711.radio",
       "--seed 8: the trainer radio SN4711 is of seed 7; leave --seed out, or give "
       "--fresh-radio to start that radio over"},
      {"the label's radio started over", "SN4711", 8u, true, 8, false,
       trainer + "/radios/SN4711.radio", ""},
      {"a new label", "SN 1/2", {}, false, 42, false, trainer + "/radios/SN_1_2.radio", ""},
      {"the seed's radio", "", 9u, false, 9, true, trainer + "/radios/seed-9.radio", ""},
      {"a new seed", "", 10u, false, 10, false, trainer + "/radios/seed-10.radio", ""},
      {"a seed drawn", "", {}, false, 42, false, trainer + "/radios/seed-42.radio", ""},
      {"a broken file",
       "broken",
       {},
       false,
       42,
       false,
       trainer + "/radios/broken.radio",
       "the trainer radio " + trainer +
           "/radios/broken.radio cannot be used: line 2 is not \"seed N\"; --fresh-radio starts "
           "that radio over"},
      {"a broken file started over",
       "broken",
       {},
       true,
       42,
       false,
       trainer + "/radios/broken.radio",
       ""},
  };
  for (const Case& c : cases) {
    const RadioChoice choice = chooseRadio(files, trainer, c.label, c.seed, 42, c.fresh);
    EXPECT_EQ(choice.seed, c.chosen) << c.what;
    EXPECT_EQ(choice.kept.has_value(), c.kept) << c.what;
    // The kept radio is dereferenced just for the cases that expect one; radioOf rebuilds it from
    // the expected seed.
    if (c.kept) {
      EXPECT_EQ(*choice.kept, radioOf(c.chosen)) << c.what;
    }
    EXPECT_EQ(choice.path, c.path) << c.what;
    EXPECT_EQ(choice.problem, c.problem) << c.what;
  }
  // Without a state folder there is no place to keep a radio, so the path is empty even though a
  // label is given.
  EXPECT_EQ(chooseRadio(files, "", "SN4711", {}, 42, false).path, "");
}

// The bench keeps the radio as the run left it, written over the last run's, once the run had
// contact; a run without contact writes nothing.
TEST(KeptRadio, TheBenchKeepsTheRadioAsTheRunLeftItOnceItHadContact) {
  FakeClock clock;
  SimulatedRadio radio(clock);
  MemoryStateFiles disk;
  const std::string path = trainer + "/radios/SN4711.radio";
  // Deliberately not a radio's text, so an untouched file and a rewritten one cannot be confused.
  disk.files[path] = "the last run's";
  TrainerBench bench(radio, 7, clock);
  bench.keepRadioAt(disk, path, "SN4711");
  EXPECT_EQ(bench.runEnded(), "");
  EXPECT_EQ(disk.files[path], "the last run's");

  // One received byte is enough to count as contact.
  radio.hear("\x18");
  // Changed after the contact, so the file must show the memory as it is when runEnded is called.
  radio.memory()[0x0A] = 0x5F;
  EXPECT_EQ(bench.runEnded(), "The trainer radio is kept in " + path +
                                  "; --label SN4711 starts from it again, --fresh-radio starts "
                                  "it over.\n");
  std::string problem;
  const std::optional<KeptRadio> kept = parseKeptRadio(disk.files[path], problem);
  ASSERT_TRUE(kept) << problem;
  EXPECT_EQ(*kept, keptRadioOf(7, radio));
  // Checks the byte by its number as well, since the comparison above takes its expected value
  // from the same radio.
  EXPECT_EQ(kept->memory[0x0A], 0x5F);

  // From here the disk refuses the write; runEnded passes the reason on in its message instead of
  // claiming that the radio was kept.
  disk.refusal = "read-only file system";
  EXPECT_EQ(bench.runEnded(),
            "The trainer radio could not be kept (read-only file system); a later run does not "
            "start from where this one left it.\n");
}

}  // namespace
}  // namespace rv::test
