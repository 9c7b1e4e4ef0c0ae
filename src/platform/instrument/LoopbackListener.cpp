/*
 * Shared loopback TCP plumbing for the socket servers: a bound listener, a send loop and a thread
 * that can be woken out of its poll. A server gets its listener and wake pipe first, then calls
 * run, and its loop watches the pipe until stop writes to it.
 */
#include "platform/instrument/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace rv {

int listenOnLoopback(int port, int& chosen, std::string& problem) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  if (fd >= 0) (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // The reason is read before close, which may overwrite errno.
    problem = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  // For port 0, getsockname has replaced the zero with the port the system picked.
  chosen = ntohs(address.sin_port);
  return fd;
}

void sendToClient(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return;
      continue;
    }
    // A send may take only part: if 4 of 10 bytes went, the last 6 are tried next.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool ServingThread::openWake(std::string& problem) {
  if (::pipe2(wake_, O_CLOEXEC) == 0) return true;
  problem = std::strerror(errno);
  return false;
}

bool ServingThread::listen(int port, std::string& problem) {
  listener_ = listenOnLoopback(port, port_, problem);
  if (listener_ >= 0 && openWake(problem)) return true;
  stop();
  return false;
}

void ServingThread::stop() {
  // The join comes before the closes, so the loop never polls a descriptor that is already closed
  // or reused. A second stop finds no thread to join and only -1 descriptors.
  if (thread_.joinable()) {
    (void)!::write(wake_[1], "x", 1);
    thread_.join();
  }
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

}  // namespace rv
