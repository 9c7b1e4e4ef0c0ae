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
  if (!closing_ && debt_.owes()) {
    // The radio is put back at rest before anything else goes out.
    settleClosing();
    if (debt_.owes()) {
      if (trace_ != nullptr) trace_->request(frame, "not sent: the closing is owed");
      return {};
    }
  }
  if (watch_.lost() && keysTransmitter(command, data)) {
    if (trace_ != nullptr) trace_->request(frame, "not sent: the line is lost");
    return {};
  }
  // A closing request passes the lost line's one try a second: it goes out whenever it is due.
  if (closing_ ? !reopened() : !lineMayBeTried(frame)) return {};
  const Instant sentAt = clock_.now();
  // A keying request counts from the moment it may reach the radio.
  if (keysTransmitter(command, data)) offConfirmed_ = false;
  exchanging_ = true;
  Answer answer = exchangeOnLine(command, frame);
  answer.deviceError = lineDown_;
  exchanging_ = false;
  noteOutcome(command, answer);
  noteStep(command, frame, sentAt, answer);
  if (command == Command::transmitPower) noteTransmitter(data, answer);
  return answer;
}

// The transmitter counts as off only once the radio acknowledged a transmitter-off request; a
// keying request that went out counts as keyed whatever came back.
void RadioLink::noteTransmitter(std::string_view data, const Answer& answer) {
  if (!answer.wentOut) return;
  offConfirmed_ = data == CommandData::powerOff && answer.kind == AnswerKind::ack;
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

void RadioLink::sendClosing(ClosingStep step) {
  sendClosing({step});
}

// On a sound line with nothing owed the steps go out at once; the first that gets no answer is
// owed with the rest. Otherwise they are owed, and go out behind what is owed already.
void RadioLink::sendClosing(std::initializer_list<ClosingStep> steps) {
  if (!debt_.owes() && !watch_.lost() && !testStateUnsure_) {
    for (auto step = steps.begin(); step != steps.end(); ++step) {
      if (closingStep(*step)) continue;
      for (; step != steps.end(); ++step) debt_.owe(*step);
      // A transmitter the radio has confirmed off is not asked again: the retries go on with
      // the step that failed.
      if (offConfirmed_ && debt_.next() == ClosingStep::transmitterOff) debt_.paid();
      break;
    }
    return;
  }
  // On a lost line the transmitter-off request goes first, and at once for a new closing.
  if (!debt_.owes()) lastTry_.reset();
  for (const ClosingStep step : steps) debt_.owe(step);
  settleClosing();
}

void RadioLink::settleClosing(bool waitForTurn) {
  if (settling_ || exchanging_ || !debt_.owes()) return;
  // After a lost line the test state is unknown: it is put back at rest with the rest.
  if (testStateUnsure_) {
    debt_.owe(ClosingStep::testReset);
    debt_.owe(ClosingStep::testState);
  }
  if (lastTry_ && clock_.now() - *lastTry_ < LineWatch::retryInterval) {
    if (!waitForTurn) return;
    clock_.sleepUntil(*lastTry_ + LineWatch::retryInterval);
  }
  settling_ = true;
  // A step that fails stays first: what the radio answered is not asked again.
  while (const std::optional<ClosingStep> step = debt_.next()) {
    if (!closingStep(*step)) break;
    debt_.paid();
  }
  settling_ = false;
}

// Sends one closing request; true when the radio answered it with an answer of the kind the
// request has (a refusal is an answer too; a data frame to a write is someone else's). A step
// that goes unanswered is tried again a second later at the earliest.
bool RadioLink::closingStep(ClosingStep step) {
  closing_ = true;
  const auto acknowledged = [](const Answer& answer) {
    return answer.kind == AnswerKind::ack || answer.kind == AnswerKind::nak;
  };
  bool answered = false;
  if (const std::optional<ClosingRequest> request = closingRequest(step)) {
    answered = acknowledged(exchange(request->command, request->data));
  } else {
    const Answer read = confirmedRead(Command::readRadioByte, ModeByte::testMode);
    if (read.data) {
      const int idle = hexTextValue(*read.data) | ModeByte::receiveBit;
      const std::string data = std::string(ModeByte::testMode) + byteText(idle);
      answered = acknowledged(exchange(Command::writeRadioByte, data));
    } else {
      answered = read.kind == AnswerKind::nak;
    }
  }
  closing_ = false;
  if (!answered) lastTry_ = clock_.now();
  if (answered && step == ClosingStep::testState) testStateUnsure_ = false;
  return answered;
}

bool RadioLink::switchOffNow(Duration limit) {
  const std::string frame = framedText(Command::transmitPower, CommandData::powerOff);
  if (trace_ != nullptr) trace_->request(frame, "request at a signal");
  offConfirmed_ = false;
  if (port_.write(frame) != IoStatus::ok) {
    traceEvent("the transmitter-off request at the signal could not be written");
    return false;
  }
  // The answer of a request still under way comes first, then this one's.
  int answersDue = awaiting_ ? 2 : 1;
  const Instant deadline = clock_.now() + limit;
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
        offConfirmed_ = c == ControlCharacters::ack;
        traceReception(text, offConfirmed_ ? "answer" : "answer: not acknowledged");
        return offConfirmed_;
      }
      text.clear();
    }
    if (clock_.now() >= deadline) {
      traceReception(text, "time-out");
      return false;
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
    if (watch_.lost()) testStateUnsure_ = true;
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

LinkResult<> RadioLink::probeRadio() {
  return resultOf(exchange(Command::probe, ""));
}

LinkResult<AdjustmentBlock> RadioLink::readAdjustmentBlock(std::string_view blockAddress) {
  const Answer answer = confirmedRead(Command::readAdjustmentBlock, blockAddress);
  if (!answer.data) return resultOf<AdjustmentBlock>(answer);
  AdjustmentBlock block{};
  for (std::size_t k = 0; k < block.size(); ++k) {
    block[k] = static_cast<std::uint8_t>(hexTextValue(answer.data->substr(2 * k, 2)));
  }
  return resultOf<AdjustmentBlock>(answer, block);
}

LinkResult<> RadioLink::writeAdjustmentByte(std::string_view address, std::string_view byte) {
  return resultOf(exchange(Command::writeAdjustmentByte, std::string(address).append(byte)));
}

LinkResult<std::uint8_t> RadioLink::readRadioByte(std::string_view address) {
  const Answer answer = confirmedRead(Command::readRadioByte, address);
  if (!answer.data) return resultOf<std::uint8_t>(answer);
  return resultOf<std::uint8_t>(answer, static_cast<std::uint8_t>(hexTextValue(*answer.data)));
}

LinkResult<> RadioLink::writeRadioByte(std::string_view address, int value) {
  return resultOf(exchange(Command::writeRadioByte, std::string(address).append(byteText(value))));
}

LinkResult<> RadioLink::updateRadioByte(std::string_view address, int clearMask, int setMask) {
  const LinkResult<std::uint8_t> old = readRadioByte(address);
  if (!old.value) {
    // A read answered with no byte in it (an ACK, say) is no answer to it.
    const LinkStatus status =
        old.status == LinkStatus::answered ? LinkStatus::notAnswered : old.status;
    return {status, std::nullopt, old.wentOut, std::string(timeOutAnswer)};
  }
  return writeRadioByte(address, (*old.value & ~clearMask) | setMask);
}

LinkResult<> RadioLink::setTransmitMode(char mode) {
  if (mode == 'T') return updateRadioByte(ModeByte::testMode, ModeByte::receiveBit, 0);
  return updateRadioByte(ModeByte::testMode, 0, ModeByte::receiveBit);
}

LinkResult<> RadioLink::setTransmitPower(int level, bool on) {
  return resultOf(exchange(Command::transmitPower,
                           on ? byteText(level * 2) : std::string(CommandData::powerOff)));
}

LinkResult<Measurement> RadioLink::readMeasurement(std::string_view channel) {
  const Answer answer = confirmedRead(Command::readMeasurement, channel);
  if (!answer.data) return resultOf<Measurement>(answer);
  return resultOf<Measurement>(answer, Measurement{*answer.data, hexTextValue(*answer.data)});
}

LinkResult<> RadioLink::tuneSynthesizer(std::string_view code) {
  return resultOf(
      exchange(Command::tuneSynthesizer, std::string(CommandData::synthesizerLead).append(code)));
}

LinkResult<> RadioLink::sendTestCommand(std::string_view subCommand) {
  return resultOf(exchange(Command::testCommand, subCommand));
}

void RadioLink::resetRadioTestState() {
  sendClosing({ClosingStep::testReset, ClosingStep::testState});
}

LinkResult<> RadioLink::setModulationPair(int level, int balance) {
  return sendTestCommand(std::string(SubCommand::modulationPair) + byteText(level) +
                         byteText(balance));
}

LinkResult<> RadioLink::setDeviationLevel(int step) {
  return sendTestCommand(std::string(SubCommand::deviationLevel) + shortNumberText(step));
}

}  // namespace rv
