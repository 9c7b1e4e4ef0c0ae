/*
 * Checks how serial ports are found and named, using a made-up device folder and sysfs folder in a
 * temporary directory. The candidates are gathered from both folders and sorted, and comPortDevice
 * picks from the same two folders by number. The later tests go between device paths and the links
 * of a by-id folder, in both directions. The folders are passed to each call, so the ports of the
 * host do not change the results.
 */
#include "platform/serial/PortNames.h"
#include "platform/serial/SerialDevices.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// A throw-away /dev and /sys/class/tty; plain files stand in for device nodes.
class FakeDeviceTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    fs::create_directories(dev());
    fs::create_directories(sys());
  }

  std::string dev() const { return (root_ / "dev").string(); }
  std::string sys() const { return (root_ / "sys").string(); }
  std::string node(const std::string& name) const { return dev() + "/" + name; }

  void addNode(const std::string& name) const { std::ofstream(node(name)).put('\n'); }
  // The type file is what tells a real UART from a reserved slot: 4 is used for a real one and 0
  // for an empty one.
  void addUart(const std::string& name, int type, bool withNode = true) const {
    if (withNode) addNode(name);
    fs::create_directories(fs::path(sys()) / name);
    std::ofstream(fs::path(sys()) / name / "type") << type << '\n';
  }

  test::TempDir temp_;
  const fs::path& root_ = temp_.path;
};

TEST_F(FakeDeviceTree, OrdersRealUartsThenUsbThenAcmEachByNumber) {
  addUart("ttyS0", 4);
  addUart("ttyS1", 0);  // a reserved slot with no UART behind it
  addUart("ttyS2", 4);
  addUart("ttyS10", 4);
  addNode("ttyS3");                         // no sysfs entry: not known to be real
  addUart("ttyS5", 4, /*withNode=*/false);  // sysfs only, no device node
  // Added out of order on purpose. Sorted as text, ttyUSB10 would come before ttyUSB2; the
  // expected list goes by number.
  addNode("ttyUSB10");
  addNode("ttyUSB2");
  addNode("ttyUSB0");
  addNode("ttyACM1");
  addNode("ttyACM0");
  // Known prefixes without a number or with letters after it, and names of other devices; none of
  // them may be listed.
  for (const char* noise : {"ttyS", "ttySx", "ttyUSB0a", "tty0", "ttyACM", "console"}) {
    addNode(noise);
  }

  const std::vector<std::string> expected = {
      node("ttyS0"),   node("ttyS2"),    node("ttyS10"),  node("ttyUSB0"),
      node("ttyUSB2"), node("ttyUSB10"), node("ttyACM0"), node("ttyACM1"),
  };
  EXPECT_EQ(serialPortCandidates(dev(), sys()), expected);
  EXPECT_EQ(comPortDevice(1, dev(), sys()), node("ttyS0"));
  // ttyS1 is passed over, so the second port is ttyS2: the numbers count candidates and do not
  // follow the digits in the name.
  EXPECT_EQ(comPortDevice(2, dev(), sys()), node("ttyS2"));
  EXPECT_EQ(comPortDevice(0, dev(), sys()), std::nullopt);
  // ttyS10 is third in the list, so 3 is refused for the number itself and not for want of a port.
  EXPECT_EQ(comPortDevice(3, dev(), sys()), std::nullopt);
}

// Both UART slots are empty, which moves the USB adapter up to first place. With a single
// candidate, number 2 has nothing to give.
TEST_F(FakeDeviceTree, OneUsbAdapterIsComOneAndThereIsNoComTwo) {
  addUart("ttyS0", 0);
  addUart("ttyS1", 0);
  addNode("ttyUSB0");
  EXPECT_EQ(comPortDevice(1, dev(), sys()), node("ttyUSB0"));
  EXPECT_EQ(comPortDevice(2, dev(), sys()), std::nullopt);
}

TEST_F(FakeDeviceTree, NoPortsAndMissingDirectoriesGiveNothing) {
  EXPECT_TRUE(serialPortCandidates(dev(), sys()).empty());
  EXPECT_EQ(comPortDevice(1, dev(), sys()), std::nullopt);
  addNode("ttyS0");
  const std::string missing = (root_ / "absent").string();
  EXPECT_TRUE(serialPortCandidates(missing, missing).empty());
  // The node is there, but without sysfs nothing shows that a UART stands behind it.
  EXPECT_TRUE(serialPortCandidates(dev(), missing).empty());
}

TEST_F(FakeDeviceTree, TheByIdNameIsTheLinkThatLeadsToTheDevice) {
  addNode("ttyUSB0");
  addNode("ttyUSB1");
  const fs::path byId = root_ / "by-id";
  fs::create_directories(byId);
  // The target is relative to the folder of the link, not to the working directory, so it has to
  // be resolved from by-id.
  fs::create_symlink("../dev/ttyUSB1", byId / "usb-Maker_Cable_B-if00-port0");
  fs::create_symlink("../dev/ttyUSB0", byId / "usb-Maker_Cable_A-if00-port0");
  // This link cannot be resolved. It must not end the search for the others.
  fs::create_symlink("../dev/ttyUSB7", byId / "usb-Maker_Gone-if00-port0");  // dangling

  // The answer is the path of the link itself, not the device it leads to.
  EXPECT_EQ(byIdNameOf(node("ttyUSB0"), byId.string()),
            (byId / "usb-Maker_Cable_A-if00-port0").string());
  EXPECT_EQ(byIdNameOf(node("ttyUSB1"), byId.string()),
            (byId / "usb-Maker_Cable_B-if00-port0").string());
  addNode("ttyS0");
  EXPECT_EQ(byIdNameOf(node("ttyS0"), byId.string()), "");
  EXPECT_EQ(byIdNameOf(node("ttyUSB0"), (root_ / "absent").string()), "");
}

TEST_F(FakeDeviceTree, ANamedPortIsAPathOrAByIdNameOrADeviceName) {
  const fs::path byId = root_ / "by-id";
  fs::create_directories(byId);
  fs::create_symlink("../dev/ttyUSB1", byId / "usb-Maker_Cable-if00-port0");
  // A name with a slash is taken as it stands, and a bare name is looked for in by-id before it is
  // put behind the device folder. No nodes are made in this tree, so the link dangles and is still
  // chosen: finding out whether the device exists is left to a later step.
  struct Case {
    std::string name;
    std::string device;
  } cases[] = {
      {"/dev/ttyUSB4", "/dev/ttyUSB4"},
      {"./ttyUSB4", "./ttyUSB4"},
      {"usb-Maker_Cable-if00-port0", (byId / "usb-Maker_Cable-if00-port0").string()},
      {"ttyUSB0", node("ttyUSB0")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namedPortDevice(c.name, dev(), byId.string()), c.device) << c.name;
  }
}

}  // namespace
}  // namespace rv
