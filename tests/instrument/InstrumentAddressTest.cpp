/*
 * Runs parseInstrumentAddress over a table of address texts, both URL forms and the
 * TCPIP::...::SOCKET or INSTR resource forms. An accepted text is compared in every field,
 * including those its kind does not use, so the defaults are pinned down too. A refused text must
 * give an error that quotes it.
 */
#include "instrument/InstrumentAddress.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

using Kind = InstrumentAddress::Kind;

TEST(InstrumentAddress, ReadsEveryFormAndRefusesTheRest) {
  struct Case {
    std::string_view text;
    bool ok;
    Kind kind;
    // Brackets around an IPv6 host are taken off: "[fe80::1]" becomes "fe80::1". It is empty where
    // the instrument hangs on a local device.
    std::string_view host;
    // The port when none is written depends on the kind: 4880 for hislip, 1234 for gpib over the
    // network, 5025 otherwise, even for a serial line that has no use for it. Ports 0 and 99999
    // are refused, and vxi11 takes no port at all.
    int port;
    // A path under /dev for local instruments, but the name after the host for vxi11 and hislip,
    // which defaults to inst0 and hislip0. Its case is kept, as "HiSLIP0" shows, although the
    // keywords around it may be in either case.
    std::string_view device;
    // Stays at 9600 unless a serial address gives another rate; an unusual one such as 12345 is
    // refused.
    int baud;
    // Stays 0 for the other kinds. A gpib address must state it: leaving out addr is an error, and
    // so is 31.
    int gpib;
  };
  const Case cases[] = {
      {"tcp://10.0.0.5", true, Kind::tcp, "10.0.0.5", 5025, "", 9600, 0},
      {"tcp://monitor.lab:5000", true, Kind::tcp, "monitor.lab", 5000, "", 9600, 0},
      {"tcp://[::1]:5025", true, Kind::tcp, "::1", 5025, "", 9600, 0},
      {"TCPIP::10.0.0.5::5025::SOCKET", true, Kind::tcp, "10.0.0.5", 5025, "", 9600, 0},
      {"TCPIP0::127.0.0.1::40000::socket", true, Kind::tcp, "127.0.0.1", 40000, "", 9600, 0},
      {"usbtmc:///dev/usbtmc0", true, Kind::usbtmc, "", 5025, "/dev/usbtmc0", 9600, 0},
      {"/dev/usbtmc1", true, Kind::usbtmc, "", 5025, "/dev/usbtmc1", 9600, 0},
      {"serial:///dev/ttyUSB1?baud=19200", true, Kind::serial, "", 5025, "/dev/ttyUSB1", 19200, 0},
      {"serial:///dev/ttyUSB1", true, Kind::serial, "", 5025, "/dev/ttyUSB1", 9600, 0},
      {"gpib:///dev/ttyACM0?addr=7", true, Kind::gpib, "", 5025, "/dev/ttyACM0", 9600, 7},
      {"gpib://10.0.0.9:1234?addr=22", true, Kind::gpib, "10.0.0.9", 1234, "", 9600, 22},
      {"gpib://10.0.0.9?addr=3", true, Kind::gpib, "10.0.0.9", 1234, "", 9600, 3},
      {"vxi11://10.0.0.5", true, Kind::vxi11, "10.0.0.5", 5025, "inst0", 9600, 0},
      {"VXI11://monitor.lab/gpib0,7", true, Kind::vxi11, "monitor.lab", 5025, "gpib0,7", 9600, 0},
      {"TCPIP::10.0.0.5::INSTR", true, Kind::vxi11, "10.0.0.5", 5025, "inst0", 9600, 0},
      {"TCPIP0::10.0.0.5::inst1::instr", true, Kind::vxi11, "10.0.0.5", 5025, "inst1", 9600, 0},
      {"hislip://10.0.0.5", true, Kind::hislip, "10.0.0.5", 4880, "hislip0", 9600, 0},
      {"hislip://10.0.0.5:5000/hislip1", true, Kind::hislip, "10.0.0.5", 5000, "hislip1", 9600, 0},
      {"hislip://[fe80::1]/hislip0", true, Kind::hislip, "fe80::1", 4880, "hislip0", 9600, 0},
      {"TCPIP::10.0.0.5::hislip0::INSTR", true, Kind::hislip, "10.0.0.5", 4880, "hislip0", 9600, 0},
      {"TCPIP2::10.0.0.5::HiSLIP0,4881::INSTR", true, Kind::hislip, "10.0.0.5", 4881, "HiSLIP0",
       9600, 0},
      {"vxi11://", false, Kind::tcp, "", 0, "", 0, 0},
      {"vxi11://10.0.0.5:111", false, Kind::tcp, "", 0, "", 0, 0},
      {"vxi11://10.0.0.5/", false, Kind::tcp, "", 0, "", 0, 0},
      {"vxi11://10.0.0.5/inst 0", false, Kind::tcp, "", 0, "", 0, 0},
      {"vxi11://10.0.0.5/../inst0", false, Kind::tcp, "", 0, "", 0, 0},
      {"hislip://10.0.0.5:0", false, Kind::tcp, "", 0, "", 0, 0},
      {"hislip://10.0.0.5/hislip0,4880", false, Kind::tcp, "", 0, "", 0, 0},
      {"hislip:///hislip0", false, Kind::tcp, "", 0, "", 0, 0},
      {"TCPIP::10.0.0.5::hislip0,70000::INSTR", false, Kind::tcp, "", 0, "", 0, 0},
      {"TCPIP::10.0.0.5::hislip0,::INSTR", false, Kind::tcp, "", 0, "", 0, 0},
      {"TCPIP::10.0.0.5::inst0::extra::INSTR", false, Kind::tcp, "", 0, "", 0, 0},
      {"TCPIP::::INSTR", false, Kind::tcp, "", 0, "", 0, 0},
      {"TCPIP::10.0.0.5", false, Kind::tcp, "", 0, "", 0, 0},
      {"TCPIPX::10.0.0.5::INSTR", false, Kind::tcp, "", 0, "", 0, 0},
      {"tcp://", false, Kind::tcp, "", 0, "", 0, 0},
      {"tcp://host:0", false, Kind::tcp, "", 0, "", 0, 0},
      {"tcp://host:99999", false, Kind::tcp, "", 0, "", 0, 0},
      {"TCPIP::host::5025::INSTR", false, Kind::tcp, "", 0, "", 0, 0},
      {"serial:///dev/ttyUSB1?baud=12345", false, Kind::tcp, "", 0, "", 0, 0},
      {"serial://ttyUSB1", false, Kind::tcp, "", 0, "", 0, 0},
      {"usbtmc:///dev/../etc/passwd", false, Kind::tcp, "", 0, "", 0, 0},
      {"gpib:///dev/ttyACM0", false, Kind::tcp, "", 0, "", 0, 0},
      {"gpib:///dev/ttyACM0?addr=31", false, Kind::tcp, "", 0, "", 0, 0},
      {"http://10.0.0.5", false, Kind::tcp, "", 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // Made anew for each row, so a field the parser fails to set cannot pass on the value of the
    // row before.
    InstrumentAddress address;
    std::string error;
    // A wrong verdict ends the whole test, leaving later rows unchecked; the trace names the row.
    ASSERT_EQ(parseInstrumentAddress(c.text, address, error), c.ok);
    if (!c.ok) {
      EXPECT_NE(error.find(std::string(c.text)), std::string::npos);
      continue;
    }
    EXPECT_EQ(address.kind, c.kind);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(address.device, c.device);
    EXPECT_EQ(address.baud, c.baud);
    EXPECT_EQ(address.gpibAddress, c.gpib);
  }
}

}  // namespace
}  // namespace rv
