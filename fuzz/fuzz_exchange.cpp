// Feeds arbitrary bytes through exchangeFrame as the radio's answer, on simulated time.
// The first input byte picks the request and which port operation fails once; the rest arrives
// on the line, a character every millisecond or so, in bursts where the input says so.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/Answer.h"
#include "link/RadioCommands.h"
#include "link/RadioLink.h"
#include "link/TextForms.h"

namespace {

using namespace std::chrono_literals;

class FuzzClock : public rv::Clock {
 public:
  rv::Instant now() override { return now_; }
  void sleepUntil(rv::Instant until) override { now_ = std::max(now_, until); }

 private:
  rv::Instant now_{0};
};

class FuzzPort : public rv::SerialPort {
 public:
  FuzzPort(FuzzClock& clock, std::string_view line, int failing)
      : clock_(clock), failing_(failing) {
    rv::Instant at = 3ms;
    for (char c : line) {
      // 0xFE makes the next characters arrive together; 0xFD makes the line pause 300 ms.
      if (static_cast<unsigned char>(c) == 0xFD) at += 300ms;
      incoming_.push_back({at, c});
      if (static_cast<unsigned char>(c) != 0xFE) at += 1ms;
    }
  }

  rv::IoStatus write(std::string_view bytes) override {
    if (fail(0)) return rv::IoStatus::deviceError;
    written.append(bytes);
    return rv::IoStatus::ok;
  }
  rv::IoStatus waiting(std::size_t& count) override {
    count = 0;
    if (fail(1)) return rv::IoStatus::otherError;
    pump();
    count = buffer_.size();
    return rv::IoStatus::ok;
  }
  rv::IoStatus read(std::span<char> into, std::size_t& got) override {
    got = 0;
    if (fail(2)) return rv::IoStatus::deviceError;
    pump();
    got = std::min(into.size(), buffer_.size());
    std::copy_n(buffer_.begin(), got, into.begin());
    buffer_.erase(0, got);
    return rv::IoStatus::ok;
  }
  void waitReadable(rv::Instant deadline) override {
    pump();
    if (!buffer_.empty()) return;
    if (!incoming_.empty()) deadline = std::min(deadline, incoming_.front().at);
    clock_.sleepUntil(deadline);
  }

  std::string written;

 private:
  struct Due {
    rv::Instant at;
    char c;
  };
  bool fail(int operation) {
    if (failing_ != operation) return false;
    failing_ = -1;
    return true;
  }
  void pump() {
    while (!incoming_.empty() && incoming_.front().at <= clock_.now()) {
      buffer_.push_back(incoming_.front().c);
      incoming_.pop_front();
    }
  }

  FuzzClock& clock_;
  int failing_;
  std::deque<Due> incoming_;
  std::string buffer_;
};

class FuzzPolicy : public rv::ErrorPolicy {
 public:
  explicit FuzzPolicy(FuzzClock& clock) : clock_(clock) {}
  rv::FailureOutcome onFailure(rv::IoStatus status, rv::Instant failingSince) override {
    if (status != rv::IoStatus::deviceError || clock_.now() - failingSince >= 1s) {
      return rv::FailureOutcome::passOver;
    }
    clock_.sleepUntil(clock_.now() + 10ms);
    return rv::FailureOutcome::retry;
  }

 private:
  FuzzClock& clock_;
};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Every answer is "TIME OUT", ends in ACK or NAK, or is a frame ending in CR within the cap; a
// data field only comes with a frame of exactly its request's answer length, and it is that
// frame's upper-case hexadecimal data. Decoding the text again gives the same answer.
void checkAnswer(std::string_view command, const rv::Answer& answer) {
  const std::string& text = answer.text;
  check(!text.empty());
  check(text.size() <= rv::RadioLink::receptionLimit);
  check((answer.kind == rv::AnswerKind::timeOut) == (text == rv::timeOutAnswer));
  if (answer.kind == rv::AnswerKind::timeOut) {
    check(!answer.data);
    return;
  }
  const char last = text.back();
  check(last == rv::ControlCharacters::ack || last == rv::ControlCharacters::nak ||
        (last == rv::ControlCharacters::cr && text.size() >= 3));
  const rv::Answer again = rv::decodeAnswer(command, text);
  check(again.kind == answer.kind && again.text == text && again.data == answer.data);
  if (!answer.data) return;
  const std::size_t length = rv::answerFrameLength(command);
  check(answer.kind == rv::AnswerKind::frame && length > 0 && text.size() == length);
  check(text.front() == rv::ControlCharacters::soh && *answer.data == text.substr(3, length - 6));
  for (char c : *answer.data) check((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::string_view commands[][2] = {
      {"22", "0014"}, {"14", "0030"}, {"18", ""}, {"11", "000F5A"}, {"52", "4"}};
  const unsigned selector = data[0];
  const auto& request = commands[selector % 5];
  const int failing = static_cast<int>(selector / 5 % 4) - 1;  // -1: nothing fails

  FuzzClock clock;
  FuzzPort port(clock, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                failing);
  FuzzPolicy policy(clock);
  rv::RadioLink link(port, clock, policy);

  const rv::Instant start = clock.now();
  checkAnswer(request[0], link.exchange(request[0], request[1]));
  check(clock.now() - start <= 3s);  // one second, plus bounded retries and the flush

  // Whatever is left on the line is thrown away or taken by the next exchanges.
  const std::optional<std::uint8_t> byte = link.readRadioByte("0004").value;
  const rv::LinkResult<rv::Measurement> level = link.readMeasurement("4");
  if (level.value) {
    check(level.taken() && level.value->digits.size() == 2);
    check(level.value->level == rv::hexTextValue(level.value->digits));
    check(level.text.size() == 8 && level.text.substr(3, 2) == level.value->digits);
  }
  (void)byte;
  return 0;
}
