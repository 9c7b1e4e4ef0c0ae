/*
 * Starts one of three servers for the simulated test set and words the place where it answers.
 * start notes the service and the port the chosen server reports; address, panelText and
 * description build their texts from those two alone, so they are meant to be called after start
 * has succeeded.
 */
#include "main/TestSetServer.h"

namespace rv {

bool TestSetServer::start(TestSetService service, int port, ScpiServer::Answer answer,
                          std::string& problem) {
  service_ = service;
  bool started = false;
  switch (service) {
    case TestSetService::socket:
      started = socket_.start(port, std::move(answer), problem);
      // Asked of the server, not copied from the argument: for port 0 a free one is chosen, and
      // the texts must name that one.
      port_ = socket_.port();
      break;
    case TestSetService::vxi11:
      started = vxi11_.start(port, std::move(answer), problem);
      port_ = vxi11_.port();
      break;
    case TestSetService::hislip:
      started = hislip_.start(port, std::move(answer), problem);
      port_ = hislip_.port();
      break;
  }
  return started;
}

std::string TestSetServer::address() const {
  const std::string port = std::to_string(port_);
  switch (service_) {
    case TestSetService::vxi11:
      // A VXI-11 client finds the port through the portmapper, so the address names the device
      // alone; description adds the port for the reader.
      return std::string("vxi11://127.0.0.1/") + Vxi11Server::deviceName;
    case TestSetService::hislip:
      return "hislip://127.0.0.1:" + port + "/" + HislipServer::subAddress;
    case TestSetService::socket:
      break;
  }
  return "tcp://127.0.0.1:" + port;
}

std::string TestSetServer::panelText() const {
  const std::string port = std::to_string(port_);
  switch (service_) {
    case TestSetService::vxi11:
      return "VXI-11 127.0.0.1";
    case TestSetService::hislip:
      return "HiSLIP 127.0.0.1:" + port;
    case TestSetService::socket:
      break;
  }
  return "SCPI 127.0.0.1:" + port;
}

std::string TestSetServer::description() const {
  const std::string port = std::to_string(port_);
  switch (service_) {
    case TestSetService::vxi11:
      return address() + " (VXI-11, core channel on port " + port + ")";
    case TestSetService::hislip:
      return address() + " (HiSLIP)";
    case TestSetService::socket:
      break;
  }
  return "127.0.0.1:" + port + " (SCPI)";
}

}  // namespace rv
