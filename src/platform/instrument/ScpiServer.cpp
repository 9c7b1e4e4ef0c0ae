/*
 * Serves its clients from one thread with one poll loop: bytes are gathered per client, cut into
 * lines and handed to the answer callback, whose reply is sent before the next line is looked at.
 * A slow callback therefore holds up the other clients too. The thread starts only once the
 * listener and wake pipe exist, and stop ends it through that pipe.
 */
#include "platform/instrument/ScpiServer.h"

#include "platform/instrument/LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace rv {
namespace {

constexpr std::size_t clientLimit = 8;
constexpr std::size_t lineLimit = 4096;  // a client line longer than this is dropped

struct Client {
  int fd;
  std::string pending;
};

}  // namespace

bool ScpiServer::start(int port, Answer answer, std::string& problem) {
  // Set before the thread starts, since serve reads it without a lock.
  answer_ = std::move(answer);
  if (!serving_.listen(port, problem)) return false;
  serving_.run([this] { serve(); });
  return true;
}

void ScpiServer::stop() {
  serving_.stop();
}

void ScpiServer::serve() {
  std::vector<Client> clients;
  for (;;) {
    // Rebuilt each round so that client i sits at index i + 2, behind the wake pipe and the
    // listener.
    std::vector<pollfd> watched{{serving_.wakeFd(), POLLIN, 0}, {serving_.listener(), POLLIN, 0}};
    for (const Client& client : clients) watched.push_back({client.fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) break;
    if (watched[0].revents != 0) break;
    // Going backwards, an erase shifts only clients already handled, so the lower indexes still
    // match watched.
    for (std::size_t i = clients.size(); i-- > 0;) {
      if (watched[i + 2].revents == 0) continue;
      char chunk[1024];
      const ssize_t n = ::read(clients[i].fd, chunk, sizeof chunk);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        ::close(clients[i].fd);
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      std::string& pending = clients[i].pending;
      pending.append(chunk, static_cast<std::size_t>(n));
      // One read can hold several lines or part of one: a chunk with A, a line end and B answers A
      // and keeps B for later.
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (const auto reply = answer_(line)) sendToClient(clients[i].fd, *reply + "\n");
      }
      if (pending.size() > lineLimit) pending.clear();
    }
    // New clients are added after the loop above, because they have no entry in watched yet.
    if ((watched[1].revents & POLLIN) != 0) {
      const int fd = ::accept4(serving_.listener(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0 && clients.size() < clientLimit) {
        const int one = 1;
        (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        clients.push_back({fd, {}});
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  for (const Client& client : clients) ::close(client.fd);
}

}  // namespace rv
