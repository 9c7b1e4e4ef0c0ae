#pragma once

#include <string>

#include "platform/instrument/ScpiServer.h"

namespace rv {

// The trainer's simulated test set as a VXI-11 instrument on 127.0.0.1: the core channel
// (create_link, device_write, device_read, device_clear, destroy_link) of device "inst0",
// registered with the machine's portmapper (rpcbind). Each line a client writes goes to `answer`;
// its reply is what the client's next read takes. A process serves one VXI-11 instrument at most,
// since the portmapper knows one per machine. It serves on a thread of its own, so `answer` is
// called on that thread and must guard what it shares.
class Vxi11Server {
 public:
  static constexpr const char* deviceName = "inst0";

  Vxi11Server() = default;
  ~Vxi11Server() { stop(); }
  Vxi11Server(const Vxi11Server&) = delete;
  Vxi11Server& operator=(const Vxi11Server&) = delete;

  // Listens on `port` (0: one the system picks), registers with the portmapper and starts
  // serving. False with a one-line reason in `problem` when the port cannot be had, no portmapper
  // runs, or another VXI-11 instrument is registered on this machine.
  bool start(int port, ScpiServer::Answer answer, std::string& problem);
  // The TCP port of the core channel; 0 before start.
  int port() const { return port_; }
  // Unregisters, closes the listener and ends the thread.
  void stop();

 private:
  void serve();

  int listener_ = -1;
  int port_ = 0;
  void* transport_ = nullptr;  // the RPC service of the listener
  ServingThread serving_;
};

}  // namespace rv
