#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rv {

// One HiSLIP message (IVI-6.1): a 16-byte header, "HS", the message type, a control code, a
// 32-bit parameter and the 64-bit length of the payload that follows, all big-endian.
struct HislipMessage {
  enum Type : std::uint8_t {
    initialize = 0,
    initializeResponse = 1,
    fatalError = 2,
    error = 3,
    data = 6,
    dataEnd = 7,
    deviceClearComplete = 8,
    deviceClearAcknowledge = 9,
    asyncMaximumMessageSize = 15,
    asyncMaximumMessageSizeResponse = 16,
    asyncInitialize = 17,
    asyncInitializeResponse = 18,
    asyncDeviceClear = 19,
    asyncDeviceClearAcknowledge = 23,
  };
  static constexpr std::size_t headerSize = 16;
  // The protocol version this program speaks, 1.0, in the high half of Initialize's parameter.
  static constexpr std::uint32_t version = 0x0100;
  // The message ID of a session's first message; each next one is 2 more.
  static constexpr std::uint32_t firstMessageId = 0xffffff00;

  std::uint8_t type = 0;
  std::uint8_t control = 0;
  std::uint32_t parameter = 0;
  std::string payload;
};

// The bytes of `message` on the wire.
std::string encodeHislip(const HislipMessage& message);

// Takes one whole message off the front of `bytes` into `message`. `ok`: it was taken; `more`:
// the bytes end before the message does; `bad`: they are no HiSLIP message (no "HS", or a payload
// longer than `payloadLimit`), so the connection cannot go on.
enum class HislipDecode { ok, more, bad };
HislipDecode decodeHislip(std::string& bytes, HislipMessage& message, std::size_t payloadLimit);

}  // namespace rv
