#pragma once

#include <string>
#include <string_view>

namespace rv {

// Where an instrument is, as named on the command line:
//   tcp://HOST[:PORT]             a raw SCPI socket, port 5025 unless named
//   TCPIP[n]::HOST::PORT::SOCKET  the same in the VISA resource form
//   vxi11://HOST[/DEVICE]         a VXI-11 instrument, device inst0 unless named
//   TCPIP[n]::HOST[::DEVICE]::INSTR  the same in the VISA resource form
//   hislip://HOST[:PORT][/NAME]   a HiSLIP instrument, port 4880 and hislip0 unless named
//   TCPIP[n]::HOST::hislipN[,PORT]::INSTR  the same in the VISA resource form
//   usbtmc:///dev/usbtmcN         a USB test and measurement node; the bare path also
//   serial:///dev/ttyUSB1?baud=N  a serial line, 9600 baud unless named
//   gpib://ADAPTER?addr=N         a GPIB instrument behind a serial (a device path) or LAN
//                                 (HOST:PORT) adapter that takes "++" commands
struct InstrumentAddress {
  enum class Kind { tcp, vxi11, hislip, usbtmc, serial, gpib };
  static constexpr int scpiPort = 5025;
  static constexpr int adapterPort = 1234;  // the usual port of a LAN adapter
  static constexpr int hislipPort = 4880;

  Kind kind = Kind::tcp;
  std::string host;  // tcp, vxi11, hislip, and gpib over LAN
  int port = scpiPort;
  // usbtmc, serial, and gpib over a serial adapter: the device path; vxi11: the device name
  // (inst0, gpib0,7); hislip: the sub-address (hislip0)
  std::string device;
  int baud = 9600;
  int gpibAddress = 0;  // 0 to 30
  std::string text;     // as given
};

// Reads `text` into `address`; false with the reason in `error` when it is no address above.
bool parseInstrumentAddress(std::string_view text, InstrumentAddress& address, std::string& error);

}  // namespace rv
