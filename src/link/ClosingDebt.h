#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace rv {

// The requests that put the radio back at rest after a band, a procedure or the run, in the order
// they go out.
enum class ClosingStep {
  transmitterOff,  // "51" with "01"
  testReset,       // "31" with "01"
  testState,       // "61" with "03F0"
  idleMode,        // mode letter "B": "22" then "21" on mode byte 0014
};

// The closing requests that went out without an answer, or were held back behind one that did,
// each once and in the order of ClosingStep. Whenever anything new is owed while the transmitter
// may be on, the transmitter-off request is owed first: it is the one to retry until the radio
// answers, and the rest follows it.
class ClosingDebt {
 public:
  bool owes() const { return !steps_.empty(); }
  // The request to send next; empty when nothing is owed.
  std::optional<ClosingStep> next() const;
  // `step` is owed (unless it is owed already), and with `transmitterOff` the transmitter-off
  // request too.
  void owe(ClosingStep step, bool transmitterOff = true);
  // The next request was answered.
  void paid();

 private:
  std::vector<ClosingStep> steps_;
};

// What a closing step that is one write sends: its command and data. The mode restore (a read,
// then a write) has none.
struct ClosingRequest {
  std::string_view command;
  std::string_view data;
};
std::optional<ClosingRequest> closingRequest(ClosingStep step);

}  // namespace rv
