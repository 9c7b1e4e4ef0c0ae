/*
 * Checks how an adapter's driver and latency timer are read from sysfs and what advice follows
 * from them. The fixture builds a small sysfs tree in a temporary folder and hands its two
 * directory names to adapterLatencyOf, so the adapters of the host play no part. The result goes
 * on to latencyAdvice, which gives text for the 16 ms timer and an empty string for the other
 * adapters it is asked about. A separate test needs no sysfs: it makes the low latency request on
 * a pseudo-terminal and then opens the same slave as a port.
 */
#include "platform/serial/LineLatency.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PtyPair.h"
#include "platform/serial/PosixSerialPort.h"
#include "platform/serial/SteadyClock.h"
#include "support/TempDir.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// A sysfs of its own: USB serial devices with their driver links and latency timers, and the tty
// class with the device links of an adapter that is no USB serial device.
class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path.empty());
    dirs_.usbSerial = (temp_.path / "bus/usb-serial/devices").string();
    dirs_.ttyClass = (temp_.path / "class/tty").string();
    fs::create_directories(temp_.path / "bus/usb-serial/drivers/ftdi_sio");
    fs::create_directories(temp_.path / "bus/usb/drivers/cdc_acm");
  }
  void addUsbSerial(const std::string& name, const std::string& driver, const char* timer) {
    const fs::path dir = fs::path(dirs_.usbSerial) / name;
    fs::create_directories(dir);
    // SetUp makes no folder for pl2303, so that adapter's link dangles. The driver name is still
    // expected, so it has to come from the link's own target text and not from a folder found
    // behind it.
    fs::create_directory_symlink(temp_.path / "bus/usb-serial/drivers" / driver, dir / "driver");
    // A null timer leaves the file out, which is another case than a file whose text is no number.
    if (timer != nullptr) std::ofstream(dir / "latency_timer") << timer;
  }
  void addAcm(const std::string& name) {
    const fs::path device = fs::path(dirs_.ttyClass) / name / "device";
    fs::create_directories(device);
    fs::create_directory_symlink(temp_.path / "bus/usb/drivers/cdc_acm", device / "driver");
  }

  test::TempDir temp_;
  SysfsSerialDirs dirs_;
};

TEST_F(FakeSysfs, ReadsTheDriverAndTheLatencyTimerOfEachAdapter) {
  addUsbSerial("ttyUSB0", "ftdi_sio", "16\n");
  addUsbSerial("ttyUSB1", "ftdi_sio", "1\n");
  addUsbSerial("ttyUSB2", "pl2303", nullptr);
  addUsbSerial("ttyUSB3", "ftdi_sio", "garbage\n");
  addAcm("ttyACM0");

  const AdapterLatency slow = adapterLatencyOf("/dev/ttyUSB0", dirs_);
  EXPECT_EQ(slow.driver, "ftdi_sio");
  EXPECT_EQ(slow.timerMs, 16);
  EXPECT_EQ(slow.timerFile, dirs_.usbSerial + "/ttyUSB0/latency_timer");
  EXPECT_EQ(latencyAdvice(slow),
            "    latency timer over 1 ms: every answer may wait 16 ms; to lower it, as root: "
            "echo 1 > " +
                dirs_.usbSerial +
                "/ttyUSB0/latency_timer, or for good the udev rule: "
                "ACTION==\"add\", SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", "
                "ATTR{latency_timer}=\"1\"\n");

  const AdapterLatency fast = adapterLatencyOf("/dev/ttyUSB1", dirs_);
  EXPECT_EQ(fast.timerMs, 1);
  EXPECT_EQ(latencyAdvice(fast), "");

  // One adapter has no timer file and the other has text without a number. Both keep their driver
  // name, and both leave the timer empty instead of 0, so no advice is given.
  for (const char* device : {"/dev/ttyUSB2", "/dev/ttyUSB3"}) {
    const AdapterLatency timerless = adapterLatencyOf(device, dirs_);
    EXPECT_FALSE(timerless.driver.empty()) << device;
    EXPECT_FALSE(timerless.timerMs) << device;
    EXPECT_EQ(latencyAdvice(timerless), "") << device;
  }
  const AdapterLatency acm = adapterLatencyOf("/dev/ttyACM0", dirs_);
  EXPECT_EQ(acm.driver, "cdc_acm");
  EXPECT_FALSE(acm.timerMs);

  // This name is in neither directory, so the driver stays empty.
  const AdapterLatency unknown = adapterLatencyOf("/dev/ttyS0", dirs_);
  EXPECT_EQ(unknown.driver, "");
  EXPECT_FALSE(unknown.timerMs);
}

// A pseudo-terminal has no serial driver flags: the request is refused quietly, the port opens
// and works, and closing it leaves nothing to restore.
TEST(LowLatency, APseudoTerminalRefusesTheRequestWithoutError) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  // O_NOCTTY keeps the slave from becoming the controlling terminal of the test process.
  const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(raiseLowLatency(fd));
  lowerLowLatency(fd);
  ::close(fd);

  SteadyClock clock;
  PortOpenResult opened = PosixSerialPort::open(pty.slavePath(), clock);
  ASSERT_NE(opened.port, nullptr) << opened.reason;
  EXPECT_EQ(opened.port->write("ping"), IoStatus::ok);
  EXPECT_EQ(pty.receive(4), "ping");
}

}  // namespace
}  // namespace rv
