#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/Arguments.h"
#include "main/ComPortOpener.h"

namespace rv {
namespace {

CommandLine parsed(std::vector<const char*> argv, ProgramKind kind = ProgramKind::radio) {
  return parseArguments(static_cast<int>(argv.size()), argv.data(), kind);
}

TEST(Arguments, HelpAndVersionAloneOtherwiseUsageErrors) {
  struct Case {
    std::vector<const char*> argv;
    ArgumentAction action;
  } cases[] = {
      {{"rv2150qz"}, ArgumentAction::run},
      {{"rv2150qz", "--help"}, ArgumentAction::help},
      {{"rv2150qz", "--version"}, ArgumentAction::version},
      {{"rv2150qz", "-h"}, ArgumentAction::usageError},
      {{"rv2150qz", "--verbose"}, ArgumentAction::usageError},
      {{"rv2150qz", "/dev/ttyUSB0"}, ArgumentAction::usageError},
      {{"rv2150qz", "--help", "--version"}, ArgumentAction::usageError},
      {{"rv2150qz", "--help", "--help"}, ArgumentAction::usageError},
      {{"rv2150qz", "--help=1"}, ArgumentAction::usageError},
      {{"rv2150qz", "--", "x"}, ArgumentAction::usageError},
      {{"rv2150qz", ""}, ArgumentAction::usageError},
  };
  for (const Case& c : cases) {
    const CommandLine line = parsed(c.argv);
    EXPECT_EQ(line.action, c.action) << c.argv.back();
    EXPECT_EQ(line.problem.empty(), c.action != ArgumentAction::usageError) << c.argv.back();
  }
}

TEST(Arguments, TheTrainerTakesASeedAndRepeatedFaults) {
  const CommandLine line = parsed({"rv2150qz-trainer", "--seed", "77", "--fault", "drop=3",
                                   "--fault=late", "--fault", "unplug=3"},
                                  ProgramKind::trainer);
  ASSERT_EQ(line.action, ArgumentAction::run) << line.problem;
  EXPECT_EQ(line.options.trainer.seed, 77u);
  const std::vector<FaultSpec> faults = {
      {FaultKind::drop, 3}, {FaultKind::late}, {FaultKind::unplug, 3}};
  EXPECT_EQ(line.options.trainer.faults, faults);
  EXPECT_FALSE(parsed({"rv2150qz-trainer"}, ProgramKind::trainer).options.trainer.seed);

  const std::vector<std::vector<const char*>> refused = {
      {"rv2150qz-trainer", "--fault", "bad"},
      {"rv2150qz-trainer", "--fault", "echo", "late"},
      {"rv2150qz-trainer", "--fault"},
      {"rv2150qz-trainer", "--seed", "-1"},
      {"rv2150qz-trainer", "--seed", "4294967296"},
      {"rv2150qz-trainer", "--seed", "1", "--seed", "2"},
  };
  for (const auto& argv : refused) {
    const CommandLine bad = parsed(argv, ProgramKind::trainer);
    EXPECT_EQ(bad.action, ArgumentAction::usageError) << argv.back();
    EXPECT_FALSE(bad.problem.empty()) << argv.back();
  }
  // The technician's program has no simulated radio to seed or spoil.
  EXPECT_EQ(parsed({"rv2150qz", "--seed", "1"}).action, ArgumentAction::usageError);
  EXPECT_EQ(parsed({"rv2150qz", "--fault", "echo"}).action, ArgumentAction::usageError);
}

TEST(Arguments, ProgramNameIsTheCalledNameWithoutItsFolder) {
  EXPECT_EQ(parsed({"/usr/bin/rv2150qz-trainer"}).options.programName, "rv2150qz-trainer");
  EXPECT_EQ(versionLine("rv2150qz"), "rv2150qz 1.20\n");
}

TEST(Arguments, UsageStartsWithTheUsageLineAndListsEveryOptionOnALine) {
  for (const ProgramKind kind : {ProgramKind::radio, ProgramKind::trainer}) {
    const std::string text = usageText("rv2150qz", kind);
    EXPECT_EQ(text.rfind("Usage: rv2150qz [OPTION]...\n", 0), 0u);
    for (const char* option : {"\n  --help ", "\n  --version "}) {
      EXPECT_NE(text.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(text.back(), '\n');
  }
}

TEST(OpenProblemText, TellsTheTechnicianWhatToDo) {
  PortOpenResult denied;
  denied.failure = OpenFailure::permissionDenied;
  denied.group = "dialout";
  EXPECT_NE(openProblemText(denied).find("group dialout"), std::string::npos);
  EXPECT_NE(openProblemText(denied).find("usermod -aG dialout"), std::string::npos);

  PortOpenResult locked;
  locked.failure = OpenFailure::locked;
  EXPECT_NE(openProblemText(locked).find("another program holds"), std::string::npos);

  PortOpenResult other;
  other.failure = OpenFailure::other;
  other.reason = "Input/output error";
  EXPECT_NE(openProblemText(other).find("Input/output error"), std::string::npos);
}

TEST(MissingPortText, SaysWhereItLookedAndWhatItFound) {
  EXPECT_EQ(missingPortText(1, {}),
            "no such port: looked for /dev/ttyS* (ports that exist), /dev/ttyUSB* and "
            "/dev/ttyACM*, found none");
  EXPECT_NE(missingPortText(2, {"/dev/ttyUSB0"}).find("found /dev/ttyUSB0 only: answer 1"),
            std::string::npos);
}

}  // namespace
}  // namespace rv
