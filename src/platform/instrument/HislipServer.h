#pragma once

#include <string>

#include "platform/instrument/ScpiServer.h"

namespace rv {

// The trainer's simulated test set as a HiSLIP instrument (sub-address hislip0) on 127.0.0.1, in
// the protocol's synchronized mode: a client opens the synchronous channel with Initialize and the
// asynchronous one with AsyncInitialize; each line of its Data messages goes to `answer`, and a
// reply goes back as one DataEnd message. It serves on a thread of its own, so `answer` is called
// on that thread and must guard what it shares.
class HislipServer {
 public:
  static constexpr const char* subAddress = "hislip0";

  HislipServer() = default;
  ~HislipServer() { stop(); }
  HislipServer(const HislipServer&) = delete;
  HislipServer& operator=(const HislipServer&) = delete;

  // Listens on `port` (0: one the system picks) and starts serving. False with the reason in
  // `problem` when the port cannot be had.
  bool start(int port, ScpiServer::Answer answer, std::string& problem);
  int port() const { return serving_.port(); }
  // Closes every connection and the listener and ends the thread.
  void stop();

 private:
  void serve();

  ScpiServer::Answer answer_;
  ServingThread serving_;
};

}  // namespace rv
