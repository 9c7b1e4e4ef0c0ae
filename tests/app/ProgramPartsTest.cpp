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
