#pragma once

#include <string>
#include <string_view>

#include "core/Clock.h"

namespace rv {

// Outcome of one transport operation.
enum class TransportStatus {
  ok,
  timedOut,  // the deadline passed first; the connection stays up
  closed,    // not connected, refused, or the peer went away; connect() again
  failed,    // any other failure of the device or socket; see lastError()
};

// One line-oriented connection to an instrument (a socket, a USBTMC node, a serial line, a GPIB
// adapter). Every deadline is an Instant on the Clock the transport was made with; no operation
// blocks past its deadline, and a deadline already passed still takes what is already there.
class Transport {
 public:
  virtual ~Transport() = default;
  // Opens the connection, or opens it again after a failure; ok when it is up.
  virtual TransportStatus connect(Instant deadline) = 0;
  // Closes the connection; connect() may open it again.
  virtual void disconnect() = 0;
  // Sends `line` followed by the line end the transport uses ("\n").
  virtual TransportStatus sendLine(std::string_view line, Instant deadline) = 0;
  // Reads one reply line into `line`, line end (LF or CR LF) removed.
  virtual TransportStatus readLine(std::string& line, Instant deadline) = 0;
  // Drops every reply line not read yet, so a late answer never stands in for the next one.
  virtual void clear() = 0;
  // A one-line reason for the last failure ("connection refused", "no such device"...).
  virtual std::string lastError() const = 0;
  // Where the transport leads, for messages: "tcp://127.0.0.1:5025", "/dev/usbtmc0".
  virtual std::string address() const = 0;
  // True when readLine with a deadline already passed takes a reply that is in without waiting.
  // A transport whose read is itself the request for the reply (a USBTMC node) says false.
  virtual bool takesRepliesWithoutWaiting() const { return true; }
};

}  // namespace rv
