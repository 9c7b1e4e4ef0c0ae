#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/Arguments.h"
#include "main/ComPortOpener.h"
#include "main/PortListing.h"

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

TEST(Arguments, TheRadioProgramTakesAPortAndAListRequest) {
  struct Case {
    std::vector<const char*> argv;
    ProgramKind kind;
    ArgumentAction action;
    std::string port;
    bool listPorts;
  } cases[] = {
      {{"rv2150qz", "--port", "/dev/ttyUSB1"},
       ProgramKind::radio,
       ArgumentAction::run,
       "/dev/ttyUSB1",
       false},
      {{"rv2150qz", "--port=usb-Cable-if00"},
       ProgramKind::radio,
       ArgumentAction::run,
       "usb-Cable-if00",
       false},
      {{"rv2150qz", "--list-ports"}, ProgramKind::radio, ArgumentAction::run, "", true},
      {{"rv2150qz", "--port"}, ProgramKind::radio, ArgumentAction::usageError, "", false},
      {{"rv2150qz", "--port="}, ProgramKind::radio, ArgumentAction::usageError, "", false},
      {{"rv2150qz", "--port", "a", "b"},
       ProgramKind::radio,
       ArgumentAction::usageError,
       "a",
       false},
      {{"rv2150qz", "--help", "--port", "a"},
       ProgramKind::radio,
       ArgumentAction::usageError,
       "a",
       false},
      {{"rv2150qz", "--list-ports=yes"}, ProgramKind::radio, ArgumentAction::usageError, "", false},
      {{"trainer", "--port", "/dev/ttyUSB1"},
       ProgramKind::trainer,
       ArgumentAction::usageError,
       "",
       false},
      {{"trainer", "--list-ports"}, ProgramKind::trainer, ArgumentAction::usageError, "", false},
  };
  for (const Case& c : cases) {
    const CommandLine line = parsed(c.argv, c.kind);
    EXPECT_EQ(line.action, c.action) << c.argv[1];
    if (c.action == ArgumentAction::run) {
      EXPECT_EQ(line.options.port, c.port) << c.argv[1];
      EXPECT_EQ(line.options.listPorts, c.listPorts) << c.argv[1];
    }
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
    for (const char* option : {"\n  --list-ports ", "\n  --port DEVICE "}) {
      EXPECT_EQ(text.find(option) != std::string::npos, kind == ProgramKind::radio) << option;
    }
    EXPECT_EQ(text.back(), '\n');
  }
}

// A host whose USB adapters are known by path.
class FakeDeviceFacts final : public SerialDeviceFacts {
 public:
  std::map<std::string, UsbAdapterFacts> adapters;
  std::optional<UsbAdapterFacts> usbAdapter(const std::string& device) override {
    const auto found = adapters.find(device);
    if (found == adapters.end()) return std::nullopt;
    return found->second;
  }
};

TEST(PortListing, OneLinePerDeviceInComOrderWithWhatEachAdapterIs) {
  FakeDeviceFacts facts;
  facts.adapters["/dev/ttyUSB0"] = {"Maker", "USB Serial", "A1B2",
                                    "/dev/serial/by-id/usb-Maker_USB_Serial_A1B2-if00-port0"};
  facts.adapters["/dev/ttyUSB1"] = {"", "Cable", "", ""};
  facts.adapters["/dev/ttyACM0"] = {};
  EXPECT_EQ(portListing({"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0"}, facts),
            "/dev/ttyS0  COM1\n"
            "/dev/ttyUSB0  COM2  USB vendor Maker, model USB Serial, serial A1B2, "
            "/dev/serial/by-id/usb-Maker_USB_Serial_A1B2-if00-port0\n"
            "/dev/ttyUSB1  -  USB model Cable\n"
            "/dev/ttyACM0  -  USB\n");
  EXPECT_EQ(portListing({}, facts), "");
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
