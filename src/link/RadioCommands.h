#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The words the PC and the radio in its adjustment mode speak: command codes, the fixed data and
// sub-command texts, the two mode bytes and their bits, and the length of each answer that carries
// data. The link builds its requests from these names, the simulated radio parses with them, and
// no procedure spells one of them itself.
namespace rv {

// The two characters after SOH in a request.
namespace Command {
inline constexpr std::string_view probe = "18";  // contact at start-up; sent as the single byte CAN
inline constexpr std::string_view writeAdjustmentByte =
    "11";  // address + byte into adjustment memory
inline constexpr std::string_view readAdjustmentBlock = "14";  // 16 bytes from a block address
inline constexpr std::string_view writeRadioByte = "21";       // address + byte into a mode byte
inline constexpr std::string_view readRadioByte = "22";        // one mode byte at an address
inline constexpr std::string_view testCommand = "31";          // a test sub-command, table below
inline constexpr std::string_view transmitPower = "51";        // transmitter power, or off
inline constexpr std::string_view readMeasurement = "52";      // the received-signal level
inline constexpr std::string_view testState = "61";            // with testStateData: test defaults
inline constexpr std::string_view tuneSynthesizer = "63";      // "0" + five-digit channel code
}  // namespace Command

// Fixed data texts of some commands.
namespace CommandData {
inline constexpr std::string_view testState = "03F0";        // the data of command "61"
inline constexpr std::string_view powerOff = "01";           // the data of "51" for transmitter off
inline constexpr std::string_view synthesizerLead = "0";     // goes before the code of "63"
inline constexpr std::string_view measurementChannel = "4";  // the channel digit of every "52"
}  // namespace CommandData

// The data texts of command "31". Those that end in a value are followed by it as a short number
// (or, for modulationPair, by two bytes).
namespace SubCommand {
inline constexpr std::string_view reset = "01";             // first step of every set-up
inline constexpr std::string_view micSensitivity = "107";   // + the band's microphone sensitivity
inline constexpr std::string_view setting4 = "114";         // + the band's setting at offset 4
inline constexpr std::string_view modulationPair = "12";    // + level byte + balance byte
inline constexpr std::string_view deviationLevel = "760";   // + the deviation step, 0 to 6
inline constexpr std::string_view deviationAtTop = "7606";  // deviationLevel at step 6
inline constexpr std::string_view deviationSetUp = "7040";  // balance, tone and LTR set-ups
inline constexpr std::string_view balanceSetUp = "7327FF";  // modulation balance set-up
// Tone and LTR set-ups: "733" and the last three digits of "00" + the hexadecimal text of 777.
inline constexpr std::string_view toneSetUp = "733309";
// The receiver set-up of the squelch screen, in the order sent.
inline constexpr std::array<std::string_view, 4> squelchSetUp = {"1088", "1104", "1310", "7018"};
}  // namespace SubCommand

// The two mode bytes of the radio's second byte space, read with "22" and written with "21".
// Only their bits below are changed; every other bit is written back as read.
namespace ModeByte {
inline constexpr std::string_view testMode = "0014";  // transmit mode and the test set-ups
inline constexpr std::string_view startUp = "0004";   // set once at start-up

// Bits of testMode.
inline constexpr std::uint8_t receiveBit = 0x02;       // set: mode "B" (transmitter held off)
inline constexpr std::uint8_t bandSetUpBit = 0x08;     // set for the transmitter alignments
inline constexpr std::uint8_t audioTestBit = 0x10;     // microphone, TX limiting and squelch tests
inline constexpr std::uint8_t startUpClearBit = 0x20;  // cleared at start-up
// Bit of startUp.
inline constexpr std::uint8_t adjustmentBit = 0x02;  // set at start-up
}  // namespace ModeByte

// The number of characters, lead to CR, of the data frame that answers `command`; 0 for commands
// whose answer carries no data.
constexpr std::size_t answerFrameLength(std::string_view command) {
  if (command == Command::readRadioByte || command == Command::readMeasurement) return 8;
  if (command == Command::readAdjustmentBlock) return 38;
  return 0;
}

}  // namespace rv
