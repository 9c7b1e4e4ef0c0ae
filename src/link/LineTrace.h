#pragma once

#include <string>
#include <string_view>

#include "core/Clock.h"

namespace rv {

// Where the lines of a line trace go: the file named on the command line, or a test's memory.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // Takes one whole line, line end included; it must be out of the program's hands on return, so
  // a trace keeps what happened before a crash.
  virtual void writeLine(std::string_view line) = 0;
};

// The record of what goes over the radio line, one line per request, per reception and per event:
//   <ms since the trace began> <tx|rx|--> <bytes in hex, or -> "<bytes as text>" <outcome>
// In the text, printable characters stand as they are except < > " \; SOH, CR, ACK, NAK and CAN
// stand as <SOH> <CR> <ACK> <NAK> <CAN>, every other byte as <HH>.
class LineTrace {
 public:
  LineTrace(TraceSink& sink, Clock& clock) : sink_(sink), clock_(clock), start_(clock.now()) {}

  // A request frame as it goes out, or (with another outcome) as it was held back.
  void request(std::string_view frame, std::string_view outcome = "request");
  // Characters taken from the line and what became of them: "answer", "echo discarded", ...
  void reception(std::string_view bytes, std::string_view outcome);
  // Something that happened to the line without characters: a device error, a reopen.
  void event(std::string_view what);

 private:
  void put(std::string_view direction, std::string_view bytes, std::string_view outcome);

  TraceSink& sink_;
  Clock& clock_;
  Instant start_;
};

// One trace line, line end included, for `elapsed` since the trace began.
std::string traceLine(Duration elapsed, std::string_view direction, std::string_view bytes,
                      std::string_view outcome);

}  // namespace rv
