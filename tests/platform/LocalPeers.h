#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace rv::test {

// A TCP server on 127.0.0.1 with a port the system picks; one connection at a time, served from
// the test's own thread: what the transport sends waits in the socket until the test takes it.
class LocalServer {
 public:
  LocalServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~LocalServer() {
    dropPeer();
    if (listener_ >= 0) ::close(listener_);
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int port() const { return port_; }
  // Takes the connection the transport made.
  bool accept() {
    dropPeer();
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    peer_ = ::accept(listener_, nullptr, nullptr);
    return peer_ >= 0;
  }
  void dropPeer() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
  }
  // One line the transport sent, without its LF; empty when none came.
  std::string receiveLine() { return readLineFrom(peer_); }
  // Writes `bytes` to the transport's end; false when the socket refuses them.
  bool send(std::string_view bytes) {
    return ::write(peer_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // A line from `fd`, waiting a generous while that only matters when something is broken.
  static std::string readLineFrom(int fd) {
    std::string line;
    char c = 0;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0 || ::read(fd, &c, 1) != 1) return line;
      if (c == '\n') return line;
      line.push_back(c);
    }
  }

 private:
  int listener_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

// Makes the slave side of a pseudo-terminal pass bytes unchanged (no echo, no line editing), as
// a USB node or an instrument's serial line would.
inline bool makeRaw(const std::string& slavePath) {
  const int fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return false;
  termios tio{};
  const bool ok = ::tcgetattr(fd, &tio) == 0 && (::cfmakeraw(&tio), true) &&
                  ::tcsetattr(fd, TCSANOW, &tio) == 0;
  ::close(fd);
  return ok;
}

}  // namespace rv::test
