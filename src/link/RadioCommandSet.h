#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/Answer.h"

namespace rv {

// What a usable answer of command "52" carries.
struct Measurement {
  std::string digits;  // the two data digits
  int level = 0;       // the digits read as hexadecimal
};

// The 16 bytes of one adjustment memory block, at block address + 0 to + 15.
using AdjustmentBlock = std::array<std::uint8_t, 16>;

// The radio's command set, each command one or more requests through the exchange below it.
// The reads ("14", "22", "52") go through confirmedRead. Failures are results, never exceptions.
class RadioCommandSet {
 public:
  virtual ~RadioCommandSet() = default;

  // One request and its answer decoded for the request's command.
  virtual Answer exchange(std::string_view command, std::string_view data) = 0;
  // A read: its answer, confirmed by a second one while the answers may be out of step.
  virtual Answer confirmedRead(std::string_view command, std::string_view data) = 0;

  // Command "18": the contact request.
  LinkResult<> probeRadio();
  // Command "14": the 16-byte block at a block address (MemoryMap::blockText). The block only
  // with a usable block frame.
  LinkResult<AdjustmentBlock> readAdjustmentBlock(std::string_view blockAddress);
  // Command "11": one adjustment memory byte. byteText is sent as it stands.
  LinkResult<> writeAdjustmentByte(std::string_view address, std::string_view byteText);
  // Command "22": a byte of the second byte space; the byte only with a usable byte frame.
  LinkResult<std::uint8_t> readRadioByte(std::string_view address);
  // Command "21": writes the low byte of value.
  LinkResult<> writeRadioByte(std::string_view address, int value);
  // Reads the byte, then writes (old AND NOT clearMask) OR setMask and returns that write's
  // result. When the read yields no byte nothing is written and the result is the read's, not
  // answered unless the radio refused the read.
  LinkResult<> updateRadioByte(std::string_view address, int clearMask, int setMask);
  // 'T' clears the receive bit of the test mode byte; any other letter ('B') sets it. The
  // result of updateRadioByte.
  LinkResult<> setTransmitMode(char mode);
  // Command "51": level x 2 when on, "01" when off (the level is then ignored).
  LinkResult<> setTransmitPower(int level, bool on);
  // Command "52" with the one-digit channel text; the measurement only with a usable level frame.
  LinkResult<Measurement> readMeasurement(std::string_view channel);
  // Command "63": "0" followed by the five-digit synthesizer code.
  LinkResult<> tuneSynthesizer(std::string_view code);
  // Command "31" with a test sub-command text.
  LinkResult<> sendTestCommand(std::string_view subCommand);
  // Sub-command "12" followed by level and balance as bytes.
  LinkResult<> setModulationPair(int level, int balance);
  // Sub-command "760" followed by the step as a short number.
  LinkResult<> setDeviationLevel(int step);
};

}  // namespace rv
