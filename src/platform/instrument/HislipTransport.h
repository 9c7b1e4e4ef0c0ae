#pragma once

#include <cstdint>
#include <string>

#include "core/Clock.h"
#include "instrument/Transport.h"
#include "platform/instrument/HislipMessage.h"
#include "platform/instrument/TcpTransport.h"

namespace rv {

// SCPI over HiSLIP (IVI-6.1), the LAN instrument protocol after VXI-11: two TCP connections to
// `host`:`port`, the synchronous channel carrying the messages and the asynchronous one opened
// beside it, as the protocol wants. Each line goes out as one message; the instrument's replies
// come as messages of their own, read as lines. Written here because the packaged liblxi does
// not implement HiSLIP.
class HislipTransport final : public Transport {
 public:
  HislipTransport(std::string host, int port, std::string subAddress, Clock& clock);

  TransportStatus connect(Instant deadline) override;
  void disconnect() override;
  TransportStatus sendLine(std::string_view line, Instant deadline) override;
  TransportStatus readLine(std::string& line, Instant deadline) override;
  void clear() override;
  std::string lastError() const override { return error_; }
  std::string address() const override;

 private:
  // Sends `message` on `channel` / takes the next whole message from it, by the deadline.
  TransportStatus send(TcpTransport& channel, const HislipMessage& message, Instant deadline);
  TransportStatus receive(TcpTransport& channel, std::string& bytes, HislipMessage& message,
                          Instant deadline);
  // Sends `message` on `channel` and takes the answer into it; failed unless that answer is of
  // type `answer` (`what` names the message for the reason).
  TransportStatus exchange(TcpTransport& channel, std::string& bytes, HislipMessage& message,
                           std::uint8_t answer, const char* what, Instant deadline);
  // Takes the synchronous channel's messages until a reply line is whole or the deadline passes.
  TransportStatus takeReplies(Instant deadline);
  TransportStatus fail(TransportStatus status, const std::string& reason);

  std::string host_;
  int port_;
  std::string subAddress_;
  TcpTransport sync_;
  TcpTransport async_;
  std::string syncBytes_;   // received on the synchronous channel, not yet a whole message
  std::string asyncBytes_;  // the same, on the asynchronous channel
  std::string text_;        // reply text received, not yet read as lines
  std::uint32_t messageId_ = HislipMessage::firstMessageId;
  bool replyDelivered_ = false;  // a whole reply came since the last line went out
  std::string error_;
};

}  // namespace rv
