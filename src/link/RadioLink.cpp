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
  if (!lineMayBeTried(frame)) return {};
  Answer answer = exchangeOnLine(command, frame);
  noteOutcome(answer);
  noteStep(command, answer);
  lastSent_ = command;
  return answer;
}

// A request that went out and got no answer may still be answered late; an answer of the wrong
// kind is such a late answer to an earlier request.
void RadioLink::noteStep(std::string_view command, const Answer& answer) {
  if (lineDown_) return;
  const bool read = answerFrameLength(command) > 0;
  const bool wrongKind = read ? answer.kind == AnswerKind::ack : answer.kind == AnswerKind::frame;
  if (answer.kind == AnswerKind::timeOut || wrongKind) {
    if (!outOfStep_) traceEvent("out of step: reads are confirmed");
    outOfStep_ = true;
  }
}

// While out of step, the data of a read counts only when the same request, sent once more, brings
// the same data back. If answers still lag one request behind, the second answer is the first
// request's own, so the data is right either way. The pair proves the link in step only when the
// request before it could not have been answered with data of this read's shape: otherwise a
// lagging answer to it could have made the pair agree.
Answer RadioLink::confirmedRead(std::string_view command, std::string_view data) {
  const bool confirm = outOfStep_;
  const bool sameShapeBefore = answerFrameLength(lastSent_) == answerFrameLength(command);
  const Answer first = exchange(command, data);
  if (!confirm || !first.data) return first;
  Answer second = exchange(command, data);
  if (second.data != first.data) {
    outOfStep_ = true;
    return {};
  }
  if (!sameShapeBefore) {
    outOfStep_ = false;
    traceEvent("in step: the read was confirmed");
  }
  return second;
}

// While the line is lost, at most one exchange a second goes out, the gone device reopened first.
bool RadioLink::lineMayBeTried(std::string_view frame) {
  if (!watch_.mayTry(clock_.now())) {
    if (trace_ != nullptr) trace_->request(frame, "not sent: the line is lost");
    return false;
  }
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
  if (lineDown_) return {};
  const std::optional<std::string> received = receive(frame, deadline);
  Answer answer;
  if (received && clock_.now() < deadline && !lineDown_) answer = decodeAnswer(command, *received);
  if (received) traceReception(*received, answerOutcome(answer, command, clock_.now() < deadline));
  const bool refused = answer.kind == AnswerKind::timeOut || answer.kind == AnswerKind::nak;
  if (refused && !lineDown_) flushInput("input after the answer discarded");
  return answer;
}

void RadioLink::noteOutcome(const Answer& answer) {
  LineOutcome outcome = LineOutcome::answered;
  if (lineDown_) {
    outcome = LineOutcome::deviceGone;
  } else if (answer.kind == AnswerKind::timeOut) {
    outcome = heard_ ? LineOutcome::garbled : LineOutcome::silent;
  }
  if (watch_.note(outcome, clock_.now())) {
    traceEvent(watch_.lost() ? "line lost" : "line back");
  }
  // A device that has gone is let go, so that it can be opened afresh once it is back.
  if (watch_.lost() && lineDown_ && !released_) {
    port_.release();
    released_ = true;
    traceEvent("device closed");
  }
}

// Reads until ACK, NAK or a CR that does not end the line's echo of `frame`; empty when the
// deadline passes, the line goes down or the reception grows past its limit first.
std::optional<std::string> RadioLink::receive(std::string_view frame, Instant deadline) {
  std::string text;
  bool hooked = false;
  for (;;) {
    char c = 0;
    const bool got = readOne(c);
    if (got) {
      text.push_back(c);
      if (text.size() > receptionLimit) {
        traceReception(text, "time-out: reception too long");
        return std::nullopt;
      }
      if (c == ControlCharacters::ack || c == ControlCharacters::nak) return text;
      if (c == ControlCharacters::cr) {
        if (text != frame) return text;
        traceReception(text, "echo discarded");
        text.clear();
      }
    }
    if (clock_.now() >= deadline || lineDown_) {
      traceReception(text, lineDown_ ? "device error: no answer" : "time-out");
      return std::nullopt;
    }
    if (!got) waitForInput(deadline, hooked);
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

bool RadioLink::readOne(char& c) {
  std::size_t count = 0;
  if (attempt("count", [&] { return port_.waiting(count); }) != IoStatus::ok || count == 0) {
    return false;
  }
  std::size_t got = 0;
  if (attempt("read", [&] { return port_.read(std::span<char>(&c, 1), got); }) != IoStatus::ok) {
    return false;
  }
  heard_ = heard_ || got == 1;
  return got == 1;
}

// Throws away what is waiting now; characters still arriving are left to the next exchange.
void RadioLink::flushInput(std::string_view outcome) {
  std::size_t count = 0;
  if (attempt("count", [&] { return port_.waiting(count); }) != IoStatus::ok) return;
  std::array<char, 256> buffer{};
  std::string thrown;
  while (count > 0) {
    std::size_t got = 0;
    const std::span<char> chunk(buffer.data(), std::min(count, buffer.size()));
    if (attempt("read", [&] { return port_.read(chunk, got); }) != IoStatus::ok || got == 0) break;
    if (trace_ != nullptr) thrown.append(buffer.data(), got);
    count -= std::min(got, count);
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

void RadioLink::waitForInput(Instant deadline, bool& hooked) {
  if (!hooked && waitHook_) waitHook_();
  hooked = true;
  port_.waitReadable(deadline);
}

std::string RadioLink::probeRadio() {
  return exchangeFrame(Command::probe, "");
}

std::optional<AdjustmentBlock> RadioLink::readAdjustmentBlock(std::string_view blockAddress) {
  const Answer answer = confirmedRead(Command::readAdjustmentBlock, blockAddress);
  if (!answer.data) return std::nullopt;
  AdjustmentBlock block{};
  for (std::size_t k = 0; k < block.size(); ++k) {
    block[k] = static_cast<std::uint8_t>(hexTextValue(answer.data->substr(2 * k, 2)));
  }
  return block;
}

std::string RadioLink::writeAdjustmentByte(std::string_view address, std::string_view byte) {
  return exchangeFrame(Command::writeAdjustmentByte, std::string(address).append(byte));
}

std::optional<std::uint8_t> RadioLink::readRadioByte(std::string_view address) {
  const Answer answer = confirmedRead(Command::readRadioByte, address);
  if (!answer.data) return std::nullopt;
  return static_cast<std::uint8_t>(hexTextValue(*answer.data));
}

std::string RadioLink::writeRadioByte(std::string_view address, int value) {
  return exchangeFrame(Command::writeRadioByte, std::string(address).append(byteText(value)));
}

std::string RadioLink::updateRadioByte(std::string_view address, int clearMask, int setMask) {
  const std::optional<std::uint8_t> old = readRadioByte(address);
  if (!old) return std::string(timeOutAnswer);
  return writeRadioByte(address, (*old & ~clearMask) | setMask);
}

std::string RadioLink::setTransmitMode(char mode) {
  if (mode == 'T') return updateRadioByte(ModeByte::testMode, ModeByte::receiveBit, 0);
  return updateRadioByte(ModeByte::testMode, 0, ModeByte::receiveBit);
}

void RadioLink::setTransmitPower(int level, bool on) {
  const Answer answer = exchange(Command::transmitPower,
                                 on ? byteText(level * 2) : std::string(CommandData::powerOff));
  if (!on) offUnanswered_ = answer.kind == AnswerKind::timeOut;
}

Measurement RadioLink::readMeasurement(std::string_view channel) {
  Measurement m;
  const Answer answer = confirmedRead(Command::readMeasurement, channel);
  m.answer = answer.text;
  if (!answer.data) return m;
  m.digits = *answer.data;
  m.value = hexTextValue(m.digits);
  m.valid = true;
  return m;
}

void RadioLink::tuneSynthesizer(std::string_view code) {
  exchangeFrame(Command::tuneSynthesizer, std::string(CommandData::synthesizerLead).append(code));
}

void RadioLink::sendTestCommand(std::string_view subCommand) {
  exchangeFrame(Command::testCommand, subCommand);
}

void RadioLink::resetRadioTestState() {
  sendTestCommand(SubCommand::reset);
  exchangeFrame(Command::testState, CommandData::testState);
}

void RadioLink::setModulationPair(int level, int balance) {
  sendTestCommand(std::string(SubCommand::modulationPair) + byteText(level) + byteText(balance));
}

void RadioLink::setDeviationLevel(int step) {
  sendTestCommand(std::string(SubCommand::deviationLevel) + shortNumberText(step));
}

}  // namespace rv
