#include "link/RadioLink.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {

namespace {

bool printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool sendable(std::string_view command, std::string_view data) {
  return command.size() == 2 && data.size() <= RadioLink::maxDataLength && printable(command) &&
         printable(data);
}

std::string frameText(std::string_view command, std::string_view data) {
  if (command == Command::probe) return std::string(1, ControlCharacters::can);
  return framedText(command, data);
}

bool keysTransmitter(std::string_view command, std::string_view data) {
  return command == Command::transmitPower && data != CommandData::powerOff;
}

bool terminates(char c) {
  return c == ControlCharacters::ack || c == ControlCharacters::nak || c == ControlCharacters::cr;
}

// What a terminated reception came to, for the trace.
std::string_view answerOutcome(const Answer& answer, std::string_view command, bool inTime) {
  switch (answer.kind) {
    case AnswerKind::ack:
      return "answer";
    case AnswerKind::nak:
      return "answer: refused";
    case AnswerKind::frame:
      return answer.data || answerFrameLength(command) == 0 ? "answer" : "answer: no usable data";
    case AnswerKind::timeOut:
      break;
  }
  return inTime ? "checksum wrong" : "time-out: the answer came too late";
}

}  // namespace

RadioLink::RadioLink(SerialPort& port, Clock& clock, ErrorPolicy& policy)
    : port_(port), clock_(clock), policy_(policy) {}

void RadioLink::setWaitHook(std::function<void()> hook) {
  waitHook_ = std::move(hook);
}

std::string RadioLink::exchangeFrame(std::string_view command, std::string_view data) {
  return exchange(command, data).text;
}

Answer RadioLink::exchange(std::string_view command, std::string_view data) {
  if (!sendable(command, data)) return {};
  const std::string frame = frameText(command, data);
  if (!closing_.underWay() && closing_.owes()) {
    // The radio is put back at rest before anything else goes out.
    closing_.settle();
    if (closing_.owes()) {
      if (trace_ != nullptr) trace_->request(frame, "not sent: the closing is owed");
      return {};
    }
  }
  if (watch_.lost() && keysTransmitter(command, data)) {
    if (trace_ != nullptr) trace_->request(frame, "not sent: the line is lost");
    return {};
  }
  // A closing request passes the lost line's one try a second: it goes out whenever it is due.
  if (closing_.underWay() ? !reopened() : !lineMayBeTried(frame)) return {};
  const Instant sentAt = clock_.now();
  // A keying request counts from the moment it may reach the radio.
  if (keysTransmitter(command, data)) closing_.noteKeying();
  exchanging_ = true;
  Answer answer = exchangeOnLine(command, frame);
  answer.deviceError = lineDown_;
  exchanging_ = false;
  noteOutcome(command, answer);
  noteStep(command, frame, sentAt, answer);
  if (command == Command::transmitPower) {
    closing_.noteTransmitter(data == CommandData::powerOff, answer);
  }
  return answer;
}

// A request that went out and got no answer may still be answered late; an answer of the wrong
// kind is such a late answer to an earlier request.
void RadioLink::noteStep(std::string_view command, std::string_view frame, Instant sentAt,
                         const Answer& answer) {
  if (lineDown_) return;
  const std::size_t shape = answerFrameLength(command);
  const bool wrongKind =
      shape > 0 ? answer.kind == AnswerKind::ack : answer.kind == AnswerKind::frame;
  if (late_.noteExchange(frame, shape, sentAt, answer.kind == AnswerKind::timeOut || wrongKind)) {
    traceEvent("out of step: reads are confirmed");
  }
}

// While out of step, the data of a read counts only when the same request, sent once more, brings
// the same data back, and when LateAnswers finds no earlier request that may still be answered
// late: otherwise the pair could be two late answers to earlier requests, however far behind
// they lag.
Answer RadioLink::confirmedRead(std::string_view command, std::string_view data) {
  const bool confirm = late_.outOfStep();
  const Instant since = clock_.now();
  const Answer first = exchange(command, data);
  if (!confirm || !first.data) return first;
  Answer second = exchange(command, data);
  Answer none;
  none.wentOut = true;
  if (second.data != first.data) {
    late_.disagreed();
    return none;
  }
  if (!late_.confirms(frameText(command, data), answerFrameLength(command), since)) {
    traceEvent("not confirmed: an earlier request may still be answered");
    return none;
  }
  traceEvent("in step: the read was confirmed");
  return second;
}

std::optional<char> RadioLink::interject(std::string_view frame, Instant deadline) {
  if (trace_ != nullptr) trace_->request(frame, "request at a signal");
  if (port_.write(frame) != IoStatus::ok) {
    traceEvent("the transmitter-off request at the signal could not be written");
    return std::nullopt;
  }
  // The answer of a request still under way comes first, then this one's.
  int answersDue = awaiting_ ? 2 : 1;
  std::string text;
  for (;;) {
    while (!inbox_.empty()) {
      const char c = inbox_.front().c;
      inbox_.pop_front();
      text.push_back(c);
      if (!terminates(c)) continue;
      if (c == ControlCharacters::cr && (text == frame || text == lastFrame_)) {
        text.clear();  // an echo
        continue;
      }
      if (--answersDue == 0) {
        const bool acknowledged = c == ControlCharacters::ack;
        traceReception(text, acknowledged ? "answer" : "answer: not acknowledged");
        return c;
      }
      text.clear();
    }
    if (clock_.now() >= deadline) {
      traceReception(text, "time-out");
      return std::nullopt;
    }
    if (!pull(clock_.now(), true, false)) port_.waitReadable(deadline);
  }
}

// While the line is lost, at most one exchange a second, the gone device reopened first.
bool RadioLink::lineMayBeTried(std::string_view frame) {
  if (!watch_.mayTry(clock_.now())) {
    if (trace_ != nullptr) trace_->request(frame, "not sent: the line is lost");
    return false;
  }
  return reopened();
}

bool RadioLink::reopened() {
  if (!released_) return true;
  const bool opened = port_.reopen();
  traceEvent(opened ? "reopen: the device is open again" : "reopen: the device is not back");
  if (!opened) return false;
  released_ = false;
  return true;
}

Answer RadioLink::exchangeOnLine(std::string_view command, std::string_view frame) {
  clock_.sleepUntil(clock_.now() + requestPause);
  lineDown_ = false;
  heard_ = false;
  // Whatever waits now (a second copy, a late answer, noise) belongs to no request of ours.
  flushInput("stale input discarded");
  const Instant deadline = clock_.now() + answerTimeOut;
  if (!lineDown_) writeFrame(frame);
  Answer answer;
  if (lineDown_) return answer;
  lastFrame_ = frame;
  awaiting_ = true;
  Instant arrived = deadline;
  const std::optional<std::string> received = receive(frame, deadline, arrived);
  awaiting_ = false;
  const bool inTime = arrived < deadline;
  if (received && inTime && !lineDown_) answer = decodeAnswer(command, *received);
  answer.wentOut = true;
  if (received) traceReception(*received, answerOutcome(answer, command, inTime));
  const bool refused = answer.kind == AnswerKind::timeOut || answer.kind == AnswerKind::nak;
  if (refused && !lineDown_) flushInput("input after the answer discarded");
  return answer;
}

void RadioLink::noteOutcome(std::string_view command, const Answer& answer) {
  LineOutcome outcome = LineOutcome::answered;
  if (lineDown_) {
    outcome = LineOutcome::deviceGone;
  } else if (answer.kind == AnswerKind::timeOut) {
    outcome = heard_ ? LineOutcome::garbled : LineOutcome::silent;
    // A measurement may go unanswered while the radio hears everything else.
    if (outcome == LineOutcome::silent && command == Command::readMeasurement) {
      outcome = LineOutcome::noReading;
    }
  }
  if (watch_.note(outcome, clock_.now())) {
    traceEvent(watch_.lost() ? "line lost" : "line back");
    // What the radio missed of the test settings is unknown: the next closing resets them.
    if (watch_.lost()) closing_.noteLineLost();
  }
  // A device that has gone is let go, so that it can be opened afresh once it is back.
  if (watch_.lost() && lineDown_ && !released_) {
    port_.release();
    released_ = true;
    traceEvent("device closed");
  }
}

// Reads until ACK, NAK or a CR that does not end the line's echo of `frame`; empty when the
// deadline passes, the line goes down or the reception grows past its limit first. `arrived` is
// when the last character taken came in.
std::optional<std::string> RadioLink::receive(std::string_view frame, Instant deadline,
                                              Instant& arrived) {
  std::string text;
  bool hooked = false;
  for (;;) {
    if (inbox_.empty()) pull(clock_.now());
    while (!inbox_.empty() && !lineDown_) {
      const Arrived next = inbox_.front();
      inbox_.pop_front();
      text.push_back(next.c);
      arrived = next.at;
      if (text.size() > receptionLimit) {
        traceReception(text, "time-out: reception too long");
        return std::nullopt;
      }
      if (next.c == ControlCharacters::ack || next.c == ControlCharacters::nak) return text;
      if (next.c == ControlCharacters::cr) {
        if (text != frame) return text;
        traceReception(text, "echo discarded");
        text.clear();
      }
    }
    if (clock_.now() >= deadline || lineDown_) {
      traceReception(text, lineDown_ ? "device error: no answer" : "time-out");
      return std::nullopt;
    }
    waitForInput(deadline, hooked);
  }
}

IoStatus RadioLink::attempt(std::string_view what, const std::function<IoStatus()>& operation) {
  std::optional<Instant> failingSince;
  for (;;) {
    const IoStatus status = operation();
    if (status == IoStatus::ok) return status;
    const bool first = !failingSince;
    if (first) failingSince = clock_.now();
    const FailureOutcome outcome = policy_.onFailure(status, *failingSince);
    if (first || outcome == FailureOutcome::passOver) traceFailure(what, status, outcome);
    if (outcome == FailureOutcome::passOver) {
      // A device error the policy gave up on means the line is gone (a pulled cable): waiting
      // out the answer's second would only freeze the program, so the exchange ends now.
      if (status == IoStatus::deviceError) lineDown_ = true;
      return status;
    }
  }
}

void RadioLink::writeFrame(std::string_view frame) {
  if (trace_ != nullptr) trace_->request(frame);
  attempt("write", [&] { return port_.write(frame); });
}

// Takes what is waiting on the port into the inbox, stamped `stamp`, one character unless `all`:
// what follows an answer stays on the port. True when anything came. Without `askPolicy` a
// failure is just no input: the signal path asks no one.
bool RadioLink::pull(Instant stamp, bool all, bool askPolicy) {
  std::size_t count = 0;
  const auto countWaiting = [&] { return port_.waiting(count); };
  if ((askPolicy ? attempt("count", countWaiting) : countWaiting()) != IoStatus::ok || count == 0) {
    return false;
  }
  std::array<char, 256> buffer{};
  std::size_t got = 0;
  const std::span<char> chunk(buffer.data(), all ? std::min(count, buffer.size()) : 1);
  const auto read = [&] { return port_.read(chunk, got); };
  if ((askPolicy ? attempt("read", read) : read()) != IoStatus::ok || got == 0) return false;
  heard_ = true;
  for (std::size_t i = 0; i < got; ++i) inbox_.push_back({buffer[i], stamp});
  return true;
}

// Throws away what is waiting now; characters still arriving are left to the next exchange.
void RadioLink::flushInput(std::string_view outcome) {
  std::string thrown;
  for (const Arrived& arrived : inbox_) thrown.push_back(arrived.c);
  inbox_.clear();
  std::size_t count = 0;
  if (attempt("count", [&] { return port_.waiting(count); }) == IoStatus::ok) {
    std::array<char, 256> buffer{};
    while (count > 0) {
      std::size_t got = 0;
      const std::span<char> chunk(buffer.data(), std::min(count, buffer.size()));
      if (attempt("read", [&] { return port_.read(chunk, got); }) != IoStatus::ok || got == 0) {
        break;
      }
      if (trace_ != nullptr) thrown.append(buffer.data(), got);
      count -= std::min(got, count);
    }
  }
  if (!thrown.empty()) traceReception(thrown, outcome);
}

void RadioLink::traceReception(std::string_view bytes, std::string_view outcome) {
  if (trace_ != nullptr) trace_->reception(bytes, outcome);
}

void RadioLink::traceEvent(std::string_view what) {
  if (trace_ != nullptr) trace_->event(what);
}

void RadioLink::traceFailure(std::string_view what, IoStatus status, FailureOutcome outcome) {
  if (trace_ == nullptr) return;
  std::string text = status == IoStatus::deviceError ? "device error on " : "failure on ";
  text.append(what).append(outcome == FailureOutcome::retry ? ": retried" : ": passed over");
  trace_->event(text);
}

// Before the first idle wait the hook runs (the terminal is brought up to date): what came in
// meanwhile is taken as having come before it ended, so slow screen work never makes an answer
// late.
void RadioLink::waitForInput(Instant deadline, bool& hooked) {
  if (!hooked && waitHook_) {
    hooked = true;
    const Instant before = clock_.now();
    waitHook_();
    if (pull(before, true)) return;
  }
  hooked = true;
  port_.waitReadable(deadline);
}

}  // namespace rv
