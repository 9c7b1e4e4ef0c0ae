/*
 * Serves HiSLIP clients from one thread that polls a wake descriptor, the listener and the
 * connections. Bytes read from a connection are decoded into whole messages and handled in order;
 * the text of Data messages gathers apart from them until a line is whole and can go to `answer`.
 * The connections and the session counter are locals of that thread, so they need no lock.
 */
#include "platform/instrument/HislipServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/instrument/HislipMessage.h"
#include "platform/instrument/LoopbackListener.h"

namespace rv {
namespace {

constexpr std::size_t connectionLimit = 16;  // two a client
constexpr std::size_t payloadLimit = 64 * 1024;
constexpr std::uint32_t vendorId = 0x5256;  // "RV"
// The codes of the FatalError and Error messages this server sends.
constexpr std::uint8_t fatalBadHeader = 1;
constexpr std::uint8_t fatalBadInitialization = 3;
constexpr std::uint8_t errorUnknownType = 1;

using Message = HislipMessage;

struct Connection {
  int fd;
  std::string bytes;  // received, not yet a whole message
  std::string input;  // Data received on a synchronous channel, not yet a whole line
  std::uint16_t session = 0;
  bool open = false;  // Initialize or AsyncInitialize came
};

void sendMessage(int fd, const Message& message) {
  sendToClient(fd, encodeHislip(message));
}

// Ends the connection with a FatalError saying why.
void refuse(Connection& connection, std::uint8_t code, const std::string& why) {
  sendMessage(connection.fd, {Message::fatalError, code, 0, why});
  ::close(connection.fd);
  // Marks the descriptor as closed already: serveConnection stops on it, and serve does not close
  // the same number a second time, when it might belong to something else.
  connection.fd = -1;
}

}  // namespace

bool HislipServer::start(int port, ScpiServer::Answer answer, std::string& problem) {
  // Stored before the thread starts, because serve reads it there without a lock.
  answer_ = std::move(answer);
  if (!serving_.listen(port, problem)) return false;
  serving_.run([this] { serve(); });
  return true;
}

void HislipServer::stop() {
  serving_.stop();
}

namespace {

// What one whole message asks of the server.
void handle(Connection& connection, const Message& message, std::uint16_t& nextSession,
            const ScpiServer::Answer& answer) {
  switch (message.type) {
    case Message::initialize:
      if (connection.open || ::strcasecmp(message.payload.c_str(), HislipServer::subAddress) != 0) {
        refuse(connection, fatalBadInitialization, "no such device: " + message.payload);
        return;
      }
      connection.open = true;
      connection.session = nextSession++;
      // Version in the high half, session in the low: 0x0100 and session 1 give 0x01000001.
      sendMessage(
          connection.fd,
          {Message::initializeResponse, 0, (Message::version << 16) | connection.session, {}});
      return;
    case Message::asyncInitialize:
      connection.open = true;
      connection.session = static_cast<std::uint16_t>(message.parameter);
      sendMessage(connection.fd, {Message::asyncInitializeResponse, 0, vendorId, {}});
      return;
    case Message::asyncMaximumMessageSize: {
      Message size{Message::asyncMaximumMessageSizeResponse, 0, 0, {}};
      // The size goes as 8 big-endian bytes: 64 KiB is 0x10000, sent as 00 00 00 00 00 01 00 00.
      for (int shift = 56; shift >= 0; shift -= 8)
        size.payload += static_cast<char>((std::uint64_t{payloadLimit} >> shift) & 0xff);
      sendMessage(connection.fd, size);
      return;
    }
    case Message::asyncDeviceClear:
      sendMessage(connection.fd, {Message::asyncDeviceClearAcknowledge, 0, 0, {}});
      return;
    case Message::deviceClearComplete:
      // Drops a half-received line, so the next command is not joined to its remains.
      connection.input.clear();
      sendMessage(connection.fd, {Message::deviceClearAcknowledge, 0, 0, {}});
      return;
    case Message::data:
    case Message::dataEnd:
      break;
    default:
      sendMessage(connection.fd, {Message::error, errorUnknownType, 0, "unknown message type"});
      return;
  }
  if (!connection.open) {
    refuse(connection, fatalBadInitialization, "Data before Initialize");
    return;
  }
  connection.input += message.payload;
  // DataEnd completes a line even without LF, while Data alone may stop in the middle: Data "*ID"
  // and then DataEnd "N?" make the one line "*IDN?".
  if (message.type == Message::dataEnd &&
      (connection.input.empty() || connection.input.back() != '\n'))
    connection.input += '\n';
  for (std::size_t end; (end = connection.input.find('\n')) != std::string::npos;) {
    const std::string line = connection.input.substr(0, end);
    connection.input.erase(0, end + 1);
    // The reply repeats the ID of the message that completed the line. Two queries in one message
    // give two DataEnd messages with the same ID.
    if (const auto reply = answer(line))
      sendMessage(connection.fd, {Message::dataEnd, 0, message.parameter, *reply + "\n"});
  }
  // No LF is left here, so this is a single unfinished line; the limit bounds what a client can
  // make the server hold.
  if (connection.input.size() > payloadLimit) connection.input.clear();
}

// Takes what came on `connection` and answers every whole message; false when it is to close.
bool serveConnection(Connection& connection, std::uint16_t& nextSession,
                     const ScpiServer::Answer& answer) {
  char chunk[4096];
  // One read for each report of poll, as the descriptor is blocking and a second read could stall
  // the other clients. Whatever is left makes poll report it again.
  const ssize_t n = ::read(connection.fd, chunk, sizeof chunk);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  connection.bytes.append(chunk, static_cast<std::size_t>(n));
  Message message;
  for (;;) {
    const HislipDecode decoded = decodeHislip(connection.bytes, message, payloadLimit);
    if (decoded == HislipDecode::more) return true;
    if (decoded == HislipDecode::bad) {
      refuse(connection, fatalBadHeader, "not a HiSLIP message");
      return false;
    }
    handle(connection, message, nextSession, answer);
    if (connection.fd < 0) return false;
  }
}

}  // namespace

void HislipServer::serve() {
  std::vector<Connection> connections;
  std::uint16_t nextSession = 1;
  for (;;) {
    // Rebuilt each round so that connection i sits at watched[i + 2], after the wake descriptor
    // and the listener.
    std::vector<pollfd> watched{{serving_.wakeFd(), POLLIN, 0}, {serving_.listener(), POLLIN, 0}};
    for (const Connection& connection : connections) watched.push_back({connection.fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) break;
    if (watched[0].revents != 0) break;
    // Backwards, so that an erase moves only connections already served: with three, erasing index
    // 1 shifts the last one, and index 0 still matches its watched entry. New clients are accepted
    // after this loop because they have no entry yet.
    for (std::size_t i = connections.size(); i-- > 0;) {
      if (watched[i + 2].revents == 0) continue;
      if (serveConnection(connections[i], nextSession, answer_)) continue;
      if (connections[i].fd >= 0) ::close(connections[i].fd);
      connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if ((watched[1].revents & POLLIN) != 0) {
      // Accepted even when the list is full, then closed: left waiting, it would make poll return
      // at once in every round.
      const int fd = ::accept4(serving_.listener(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0 && connections.size() < connectionLimit) {
        const int one = 1;
        (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connections.push_back({fd, {}, {}, 0, false});
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  for (const Connection& connection : connections) ::close(connection.fd);
}

}  // namespace rv
