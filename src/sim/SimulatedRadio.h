#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "link/RadioCommands.h"
#include "sim/FaultNames.h"

namespace rv {

// Every radio fault by its short name (for tests and reports) and what it does: the rows of the
// one fault table that are the radio's.
struct FaultKind {
  RadioFault fault;
  std::string_view name;
  std::string_view meaning;
};
inline constexpr auto faultKinds = [] {
  constexpr std::size_t n = faultTableRows::count(faultTableRows::isRadio);
  std::array<FaultKind, n> kinds{};
  std::size_t k = 0;
  for (const FaultEntry& entry : faultTableRows::select<n>(faultTableRows::isRadio)) {
    kinds[k++] = {*entry.radio, entry.name, entry.meaning};
  }
  return kinds;
}();

// The fault with this name; empty for an unknown name.
std::optional<RadioFault> faultNamed(std::string_view name);
// The name of a fault.
std::string_view faultName(RadioFault fault);

// A fault applied to the matching requests: those whose command equals `command` (an empty command
// matches every request) and whose data starts with dataPrefix (an empty prefix matches any data).
// The first `skip` matches pass unharmed; the fault then strikes the next `times` of them, or
// every one after when times < 0. With `every` above 1 it strikes only every `every`th of them.
struct FaultRule {
  std::string command;
  std::string dataPrefix;
  RadioFault fault;
  int times = 1;
  std::string answer{};  // for replaceAnswer
  int skip = 0;
  int every = 1;
  int matched = 0;  // matches counted towards `every`
  // For answerLate: how long after the request the answer starts; 0 for lateDelay.
  Duration delay{0};
};

// One request as the radio heard it. Command "18" stands for the single byte CAN. A request that
// was not a well-formed frame is recorded with command "??" and its raw text as data.
struct HeardRequest {
  std::string command;
  std::string data;
  bool operator==(const HeardRequest&) const = default;
};

// What the radio's live test settings are now.
struct RadioLiveState {
  std::string synthesizerCode;            // the five digits of the last "63"
  bool powerOn = false;                   // the last "51" was not "01"
  int powerLevel = 0;                     // the last "51" byte / 2 while on
  int modulationLevel = 0;                // from sub-command "12"
  int modulationBalance = 0;              // from sub-command "12"
  int deviationStep = 0;                  // from sub-command "760"
  std::string micValue;                   // the short number of the last "107"
  std::string setting4Value;              // the short number of the last "114"
  std::vector<std::string> testCommands;  // every "31" data text, in order
};

// The radio at the far end of the line, in its adjustment mode: 64 bytes of adjustment memory,
// the mode bytes "0004" and "0014", the live test settings and a received-signal level. It answers
// at 9600 baud 8N2 on the injected clock after a short turnaround; fault rules change answers.
class SimulatedRadio {
 public:
  static constexpr std::chrono::nanoseconds characterTime{1'145'834};  // 11 bits at 9600 baud
  static constexpr std::chrono::nanoseconds turnaround = std::chrono::milliseconds(2);
  static constexpr std::chrono::nanoseconds lateDelay = std::chrono::milliseconds(1200);

  // Starts with alignedMemory and the aligned mode bytes.
  explicit SimulatedRadio(Clock& clock);

  // The line side. hear() takes bytes the PC sent; a request is complete at CR, or at the single
  // byte CAN. The characters of the answer then fall due one by one.
  void hear(std::string_view bytes);
  // When the next answer character is due; empty when nothing is on its way.
  std::optional<Instant> nextDue() const;
  // Removes and returns every character due by `now`, in order.
  std::string takeDue(Instant now);

  // Fault knobs.
  void addFault(FaultRule rule);
  void setEchoEverything(bool on) { echoEverything_ = on; }
  // The cable comes off once this many requests have been heard.
  void pullCableAfter(std::size_t requests) { pullAfter_ = requests; }
  // Or: the cable comes off `after` the first request (after now, once one was heard) and is back
  // `outage` later.
  void unplugAfter(Duration after, Duration outage);
  // Calls `arm` once, right after answering the write that sets the adjustment bit of mode byte
  // "0004": the last step of the program's contact, so that faults armed there spare the contact.
  void afterContact(std::function<void()> arm) { afterContact_ = std::move(arm); }
  bool cablePulled() const;

  // The fault that struck each heard request, in the order of requests(); empty for none.
  const std::vector<std::optional<RadioFault>>& faultsApplied() const { return faultsApplied_; }

  // State for tests and the trainer.
  std::array<std::uint8_t, 64>& memory() { return memory_; }
  const std::array<std::uint8_t, 64>& memory() const { return memory_; }
  std::uint8_t& modeByte0004() { return mode0004_; }
  std::uint8_t& modeByte0014() { return mode0014_; }
  std::uint8_t modeByte0004() const { return mode0004_; }
  std::uint8_t modeByte0014() const { return mode0014_; }
  const RadioLiveState& live() const { return live_; }
  // The transmitter sends while mode "T" is set (bit 1 of "0014" clear) and the power is on.
  bool transmitterKeyed() const { return (mode0014_ & ModeByte::receiveBit) == 0 && live_.powerOn; }
  void setSignalLevel(std::uint8_t level) { signalLevel_ = level; }
  std::uint8_t signalLevel() const { return signalLevel_; }
  const std::vector<HeardRequest>& requests() const { return requests_; }
  void clearRequests() {
    requests_.clear();
    faultsApplied_.clear();
  }

 private:
  struct Due {
    Instant at;
    char c;
  };
  void completeRequest(Instant heardAt);
  std::string answerTo(const HeardRequest& request, bool wellFormed);
  std::string answerRead(const HeardRequest& request);
  std::string answerWrite(const HeardRequest& request);
  std::string answerTest(const std::string& data);
  std::optional<FaultRule> takeFault(const HeardRequest& request);
  void reshapeFrame(std::string& answer, RadioFault fault, const HeardRequest& request);
  void schedule(std::string_view text, Instant start, Duration spacing);
  void rememberAnswer(const std::string& answer);

  Clock& clock_;
  std::array<std::uint8_t, 64> memory_;
  std::uint8_t mode0004_;
  std::uint8_t mode0014_;
  std::uint8_t signalLevel_ = 0x80;
  RadioLiveState live_;
  std::vector<FaultRule> faults_;
  bool echoEverything_ = false;
  std::optional<std::size_t> pullAfter_;
  std::optional<Instant> firstHeard_;
  std::optional<Duration> unplugAfter_;
  std::function<void()> afterContact_;
  Duration outage_{0};
  std::vector<HeardRequest> requests_;
  std::vector<std::optional<RadioFault>> faultsApplied_;
  std::string partial_;             // the request being heard
  Instant lineFreeAt_{0};           // when the last heard byte has fully arrived
  std::deque<Due> out_;             // answer characters on their way
  std::deque<std::string> behind_;  // the last two answers due, oldest first
};

}  // namespace rv
