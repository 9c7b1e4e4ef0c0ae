#include <gtest/gtest.h>

#include "main/Arguments.h"
#include "main/ComPortOpener.h"

namespace rv {
namespace {

TEST(Arguments, OnlyHelpOrVersionAloneAreUnderstood) {
  struct Case {
    std::vector<const char*> argv;
    ArgumentAction action;
  } cases[] = {
      {{"rv2150qz"}, ArgumentAction::run},
      {{"rv2150qz", "--help"}, ArgumentAction::help},
      {{"rv2150qz", "--version"}, ArgumentAction::version},
      {{"rv2150qz", "-h"}, ArgumentAction::usageError},
      {{"rv2150qz", "/dev/ttyUSB0"}, ArgumentAction::usageError},
      {{"rv2150qz", "--help", "--version"}, ArgumentAction::usageError},
      {{"rv2150qz", ""}, ArgumentAction::usageError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.action)
        << c.argv.size();
  }
  EXPECT_EQ(versionLine("rv2150qz"), "rv2150qz 1.20\n");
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
