/*
 * Turns HiSLIP messages into bytes and back. Decoding works on a receive buffer that may hold part
 * of a message or several: each call takes at most one off the front and leaves the rest, so a
 * caller repeats it until it says `more`.
 */
#include "platform/instrument/HislipMessage.h"

namespace rv {
namespace {

void putBigEndian(std::string& out, std::uint64_t value, int bytes) {
  // Highest byte first, whatever the host's byte order: 4 bytes use shifts 24, 16, 8 and 0.
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xff);
}

std::uint64_t bigEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (const char c : bytes) value = (value << 8) | static_cast<unsigned char>(c);
  return value;
}

}  // namespace

std::string encodeHislip(const HislipMessage& message) {
  std::string out = "HS";
  out += static_cast<char>(message.type);
  out += static_cast<char>(message.control);
  putBigEndian(out, message.parameter, 4);
  putBigEndian(out, message.payload.size(), 8);
  return out + message.payload;
}

HislipDecode decodeHislip(std::string& bytes, HislipMessage& message, std::size_t payloadLimit) {
  if (bytes.size() >= 2 && bytes.compare(0, 2, "HS") != 0) return HislipDecode::bad;
  if (bytes.size() < HislipMessage::headerSize) return HislipDecode::more;
  const std::string_view header(bytes.data(), HislipMessage::headerSize);
  const std::uint64_t length = bigEndian(header.substr(8, 8));
  // Checked before the sum below, which a huge 64-bit length could otherwise wrap round to a small
  // number.
  if (length > payloadLimit) return HislipDecode::bad;
  if (bytes.size() < HislipMessage::headerSize + length) return HislipDecode::more;
  message.type = static_cast<std::uint8_t>(header[2]);
  message.control = static_cast<std::uint8_t>(header[3]);
  message.parameter = static_cast<std::uint32_t>(bigEndian(header.substr(4, 4)));
  message.payload = bytes.substr(HislipMessage::headerSize, length);
  bytes.erase(0, HislipMessage::headerSize + length);
  return HislipDecode::ok;
}

}  // namespace rv
