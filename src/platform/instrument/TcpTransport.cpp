/*
 * Resolves the host and tries its addresses in turn with non-blocking connects that share one
 * deadline. The descriptor goes to line_ before the connect starts, so the same object waits for
 * the connection, holds the error text and later carries the lines. A failed attempt closes line_
 * again, which leaves it free for the next address.
 */
#include "platform/instrument/TcpTransport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace rv {

TcpTransport::TcpTransport(std::string host, int port, Clock& clock)
    : host_(std::move(host)), port_(port), line_(clock) {}

std::string TcpTransport::address() const {
  // A colon marks an IPv6 literal, which is bracketed so that its own colons stay apart from the
  // one before the port.
  const bool v6 = host_.find(':') != std::string::npos;
  return "tcp://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

TransportStatus TcpTransport::connectTo(const void* socketAddress, unsigned length, int family,
                                        Instant deadline) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    line_.setError(std::strerror(errno));
    return TransportStatus::failed;
  }
  line_.adopt(fd, DescriptorLine::Kind::socket);
  const int one = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, static_cast<const sockaddr*>(socketAddress), length) == 0)
    return TransportStatus::ok;
  // EINPROGRESS means the handshake has only begun; any other error is final for this address.
  if (errno != EINPROGRESS) {
    // Saved first, since closing the line may change errno.
    const int err = errno;
    line_.close();
    line_.setError(std::strerror(err));
    return err == ECONNREFUSED ? TransportStatus::closed : TransportStatus::failed;
  }
  short revents = 0;
  const TransportStatus waited = line_.waitFor(POLLOUT, deadline, revents);
  int err = 0;
  socklen_t size = sizeof err;
  // A socket turns writable when the connect fails as well as when it succeeds; SO_ERROR tells
  // which, with 0 for success.
  if (waited == TransportStatus::ok) (void)::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size);
  if (waited == TransportStatus::ok && err == 0) return TransportStatus::ok;
  line_.close();
  line_.setError(waited == TransportStatus::timedOut ? "no connection within the time allowed"
                                                     : std::strerror(err));
  if (waited == TransportStatus::timedOut) return TransportStatus::timedOut;
  // A refused connection is reported as closed, apart from other failures.
  return err == ECONNREFUSED ? TransportStatus::closed : TransportStatus::failed;
}

TransportStatus TcpTransport::connect(Instant deadline) {
  line_.close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port_);
  const int rc = ::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) {
    line_.setError(std::string("unknown host: ") + ::gai_strerror(rc));
    return TransportStatus::failed;
  }
  // Frees the whole result list on return; the loop below only borrows its entries.
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, ::freeaddrinfo);
  TransportStatus status = TransportStatus::failed;
  for (const addrinfo* each = found; each != nullptr; each = each->ai_next) {
    status = connectTo(each->ai_addr, each->ai_addrlen, each->ai_family, deadline);
    // A time-out ends the search because the later addresses have the same, already spent
    // deadline. After a refusal or failure the next one is tried, so if the first address refuses
    // and the second connects, the result is ok; if none connects, the last status is returned.
    if (status == TransportStatus::ok || status == TransportStatus::timedOut) break;
  }
  return status;
}

TransportStatus TcpTransport::sendLine(std::string_view line, Instant deadline) {
  return line_.writeLine(line, deadline);
}

TransportStatus TcpTransport::readLine(std::string& line, Instant deadline) {
  return line_.readLine(line, deadline);
}

}  // namespace rv
