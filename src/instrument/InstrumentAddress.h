#pragma once

#include <string>
#include <string_view>

namespace rv {

// Where an instrument is, as named on the command line:
//   tcp://HOST[:PORT]             a raw SCPI socket, port 5025 unless named
//   TCPIP[n]::HOST::PORT::SOCKET  the same in the VISA resource form
//   usbtmc:///dev/usbtmcN         a USB test and measurement node; the bare path also
//   serial:///dev/ttyUSB1?baud=N  a serial line, 9600 baud unless named
//   gpib://ADAPTER?addr=N         a GPIB instrument behind a serial (a device path) or LAN
//                                 (HOST:PORT) adapter that takes "++" commands
struct InstrumentAddress {
  enum class Kind { tcp, usbtmc, serial, gpib };
  static constexpr int scpiPort = 5025;
  static constexpr int adapterPort = 1234;  // the usual port of a LAN adapter

  Kind kind = Kind::tcp;
  std::string host;  // tcp, and gpib over LAN
  int port = scpiPort;
  std::string device;  // usbtmc, serial, and gpib over a serial adapter
  int baud = 9600;
  int gpibAddress = 0;  // 0 to 30
  std::string text;     // as given
};

// Reads `text` into `address`; false with the reason in `error` when it is no address above.
bool parseInstrumentAddress(std::string_view text, InstrumentAddress& address, std::string& error);

}  // namespace rv
