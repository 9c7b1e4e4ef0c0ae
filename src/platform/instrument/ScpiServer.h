#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/instrument/LoopbackListener.h"

namespace rv {

// A line server on 127.0.0.1 only, for the trainer's simulated test set: each line a client sends
// goes to `answer`, and a reply it gives goes back to that client with a line end. It serves on a
// thread of its own, so `answer` is called on that thread and must guard what it shares.
class ScpiServer {
 public:
  using Answer = std::function<std::optional<std::string>(std::string_view line)>;

  ScpiServer() = default;
  ~ScpiServer() { stop(); }
  ScpiServer(const ScpiServer&) = delete;
  ScpiServer& operator=(const ScpiServer&) = delete;

  // Listens on `port` (0: one the system picks) and starts serving. False with the reason in
  // `problem` when the port cannot be had.
  bool start(int port, Answer answer, std::string& problem);
  // The port served on; 0 before start.
  int port() const { return serving_.port(); }
  // Closes every connection and the listener and ends the thread.
  void stop();

 private:
  void serve();

  Answer answer_;
  ServingThread serving_;
};

}  // namespace rv
