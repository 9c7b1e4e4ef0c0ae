/*
 * Carries command and reply lines over two TCP channels. The synchronous one is opened first,
 * since its answer gives the session number the asynchronous one must name; after that, lines and
 * replies use only the synchronous one. Received bytes wait in syncBytes_ until a message is
 * whole, then its text waits in text_ until a line is whole. Both survive a read that timed out,
 * so a later read goes on from there.
 */
#include "platform/instrument/HislipTransport.h"

namespace rv {
namespace {

// The vendor ID this program gives in Initialize: "RV".
constexpr std::uint32_t vendorId = 0x5256;
// No reply of an instrument is this long; a longer message is not one.
constexpr std::size_t payloadLimit = 64 * 1024;
// The control code bit of a Data message that says the previous reply was read whole.
constexpr std::uint8_t rmtDelivered = 1;

bool isOpen(TcpTransport& channel) {
  return channel.line().isOpen();
}

}  // namespace

// The channels are built from the members host_ and port_, as `host` has been moved from by then;
// this relies on the header declaring those two before sync_ and async_.
HislipTransport::HislipTransport(std::string host, int port, std::string subAddress, Clock& clock)
    : host_(std::move(host)),
      port_(port),
      subAddress_(std::move(subAddress)),
      sync_(host_, port_, clock),
      async_(host_, port_, clock) {}

std::string HislipTransport::address() const {
  // An IPv6 host gets brackets to keep its colons apart from the port: "::1" with port 4880
  // becomes "[::1]:4880".
  const bool v6 = host_.find(':') != std::string::npos;
  return "hislip://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_) + "/" +
         subAddress_;
}

TransportStatus HislipTransport::fail(TransportStatus status, const std::string& reason) {
  // Closes both channels and empties the buffers but leaves error_ alone, so the reason set next
  // stays readable after the session is gone.
  disconnect();
  error_ = reason;
  return status;
}

TransportStatus HislipTransport::send(TcpTransport& channel, const HislipMessage& message,
                                      Instant deadline) {
  const TransportStatus status = channel.line().writeAll(encodeHislip(message), deadline);
  // Even a timeout ends the session here: part of the message may be out, and the next one would
  // land inside it.
  if (status != TransportStatus::ok) return fail(status, channel.lastError());
  return status;
}

TransportStatus HislipTransport::receive(TcpTransport& channel, std::string& bytes,
                                         HislipMessage& message, Instant deadline) {
  for (;;) {
    // Decodes before reading, since an earlier read may have brought more than one message.
    switch (decodeHislip(bytes, message, payloadLimit)) {
      case HislipDecode::ok:
        if (message.type == HislipMessage::fatalError)
          return fail(
              TransportStatus::failed,
              "the instrument ended the HiSLIP session: " +
                  (message.payload.empty() ? "fatal error " + std::to_string(message.control)
                                           : message.payload));
        return TransportStatus::ok;
      case HislipDecode::bad:
        return fail(TransportStatus::failed, "not HiSLIP: the instrument sent something else");
      case HislipDecode::more:
        break;
    }
    const TransportStatus status = channel.line().readBytes(bytes, deadline);
    // The connection and the partial bytes are kept, so the caller may simply try again.
    if (status == TransportStatus::timedOut) {
      error_ = "no answer within the time allowed";
      return status;
    }
    if (status != TransportStatus::ok) return fail(status, channel.lastError());
  }
}

TransportStatus HislipTransport::exchange(TcpTransport& channel, std::string& bytes,
                                          HislipMessage& message, std::uint8_t answer,
                                          const char* what, Instant deadline) {
  TransportStatus status = send(channel, message, deadline);
  if (status != TransportStatus::ok) return status;
  status = receive(channel, bytes, message, deadline);
  // During set-up a timeout is final, unlike in receive, so connect leaves no half-made session
  // behind.
  if (status == TransportStatus::timedOut)
    return fail(status, "no HiSLIP answer within the time allowed");
  if (status != TransportStatus::ok) return status;
  if (message.type != answer)
    return fail(TransportStatus::failed, std::string("not HiSLIP: no answer to ") + what);
  return TransportStatus::ok;
}

TransportStatus HislipTransport::connect(Instant deadline) {
  disconnect();
  TransportStatus status = sync_.connect(deadline);
  if (status != TransportStatus::ok) return fail(status, sync_.lastError());
  // The version goes in the high half and the vendor ID in the low: 0x01005256.
  HislipMessage message{HislipMessage::initialize, 0, (HislipMessage::version << 16) | vendorId,
                        subAddress_};
  status = exchange(sync_, syncBytes_, message, HislipMessage::initializeResponse, "Initialize",
                    deadline);
  if (status != TransportStatus::ok) return status;
  // exchange has put the answer into `message`; the low half of its parameter is the session.
  const std::uint32_t session = message.parameter & 0xffff;
  if ((status = async_.connect(deadline)) != TransportStatus::ok)
    return fail(status, async_.lastError());
  message = {HislipMessage::asyncInitialize, 0, session, {}};
  status = exchange(async_, asyncBytes_, message, HislipMessage::asyncInitializeResponse,
                    "AsyncInitialize", deadline);
  if (status != TransportStatus::ok) return status;
  messageId_ = HislipMessage::firstMessageId;
  replyDelivered_ = false;
  return TransportStatus::ok;
}

void HislipTransport::disconnect() {
  sync_.disconnect();
  async_.disconnect();
  syncBytes_.clear();
  asyncBytes_.clear();
  text_.clear();
}

TransportStatus HislipTransport::sendLine(std::string_view line, Instant deadline) {
  if (!isOpen(sync_)) return TransportStatus::closed;
  const HislipMessage message{HislipMessage::dataEnd,
                              replyDelivered_ ? rmtDelivered : std::uint8_t{0}, messageId_,
                              std::string(line) + "\n"};
  // Unsigned, so it wraps: 128 lines after 0xffffff00 the ID is 0.
  messageId_ += 2;
  // Cleared only after the message above has taken the flag; the next whole reply sets it again.
  replyDelivered_ = false;
  return send(sync_, message, deadline);
}

TransportStatus HislipTransport::takeReplies(Instant deadline) {
  while (text_.find('\n') == std::string::npos) {
    HislipMessage message;
    const TransportStatus status = receive(sync_, syncBytes_, message, deadline);
    if (status != TransportStatus::ok) return status;
    // Other types, such as Error, are passed over, and the wait goes on to the same deadline.
    if (message.type != HislipMessage::data && message.type != HislipMessage::dataEnd) continue;
    text_ += message.payload;
    if (message.type == HislipMessage::dataEnd) {
      replyDelivered_ = true;
      // The message's end ends the reply, whether or not it had a line end of its own.
      if (text_.empty() || text_.back() != '\n') text_ += '\n';
    }
  }
  return TransportStatus::ok;
}

TransportStatus HislipTransport::readLine(std::string& line, Instant deadline) {
  if (!isOpen(sync_)) return TransportStatus::closed;
  const TransportStatus status = takeReplies(deadline);
  if (status != TransportStatus::ok) return status;
  const std::size_t end = text_.find('\n');
  line = text_.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Further lines stay in text_, and the next call returns them without touching the channel.
  text_.erase(0, end + 1);
  return TransportStatus::ok;
}

void HislipTransport::clear() {
  if (!isOpen(sync_)) return;
  // Every whole reply in now goes; a message only partly in is kept, so the next one is read
  // from its start.
  while (takeReplies(Instant{}) == TransportStatus::ok) text_.clear();
  // Also drops text from Data messages whose DataEnd has not come, which the loop leaves behind.
  text_.clear();
}

}  // namespace rv
