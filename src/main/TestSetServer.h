#pragma once

#include <string>

#include "options/Arguments.h"
#include "platform/instrument/HislipServer.h"
#include "platform/instrument/ScpiServer.h"
#include "platform/instrument/Vxi11Server.h"

namespace rv {

// The trainer's simulated test set served on 127.0.0.1 the way --serve-test-set asks: a raw SCPI
// socket, a VXI-11 instrument or a HiSLIP instrument.
class TestSetServer {
 public:
  // Starts serving on `port` (0: a free one); false with a one-line reason in `problem`.
  bool start(TestSetService service, int port, ScpiServer::Answer answer, std::string& problem);
  // Its address as --instrument takes it.
  std::string address() const;
  // Where it is, for the bench panel's title row.
  std::string panelText() const;
  // Where it is and how it is served, for the line the trainer prints at start.
  std::string description() const;

 private:
  TestSetService service_ = TestSetService::socket;
  int port_ = 0;
  ScpiServer socket_;
  Vxi11Server vxi11_;
  HislipServer hislip_;
};

}  // namespace rv
