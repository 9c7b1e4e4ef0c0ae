#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace rv {

// A listening TCP socket on 127.0.0.1:`port` (0: one the system picks), for the servers of the
// trainer's simulated test set; its descriptor, with the port in `chosen`, or -1 with the reason
// in `problem`.
int listenOnLoopback(int port, int& chosen, std::string& problem);

// Sends all of `bytes` to a client socket; a client that takes nothing for a second loses them.
void sendToClient(int fd, std::string_view bytes);

// The thread a server of the trainer's test set serves on, the pipe whose read end its poll
// watches so that stop() can wake it, and the listener it accepts on when it took one here.
class ServingThread {
 public:
  ServingThread() = default;
  ~ServingThread() { stop(); }
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

  // Makes the wake pipe; false with the reason in `problem`.
  bool openWake(std::string& problem);
  // Listens on 127.0.0.1:`port` (0: one the system picks) and makes the wake pipe; false with the
  // reason in `problem`, holding nothing then.
  bool listen(int port, std::string& problem);
  // The listener's descriptor (-1 without one) and the port it took (0 before listen).
  int listener() const { return listener_; }
  int port() const { return port_; }
  // Serves `serve` on the thread; it returns once the wake pipe is readable.
  void run(std::function<void()> serve) { thread_ = std::thread(std::move(serve)); }
  // The pipe's read end, for the serving loop's poll; -1 before openWake.
  int wakeFd() const { return wake_[0]; }
  // Wakes the thread, waits for it to end and closes the pipe and the listener; nothing when it
  // never ran.
  void stop();

 private:
  int wake_[2] = {-1, -1};
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace rv
