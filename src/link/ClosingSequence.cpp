#include "link/ClosingSequence.h"

#include <string>

#include "link/LineWatch.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {

// On a sound line with nothing owed the steps go out at once; the first that gets no answer is
// owed with the rest. Otherwise they are owed, and go out behind what is owed already.
void ClosingSequence::send(std::initializer_list<ClosingStep> steps) {
  if (!debt_.owes() && !line_.lineLost() && !testStateUnsure_) {
    for (auto next = steps.begin(); next != steps.end(); ++next) {
      if (step(*next)) continue;
      // A transmitter the radio has confirmed off is not asked again: the retries go on with
      // the step that failed.
      for (; next != steps.end(); ++next) debt_.owe(*next, offOwed());
      break;
    }
    return;
  }
  // On a lost line the transmitter-off request goes first, and at once for a new closing.
  if (!debt_.owes()) lastTry_.reset();
  for (const ClosingStep owed : steps) debt_.owe(owed, offOwed());
  settle();
}

void ClosingSequence::settle(bool waitForTurn) {
  if (settling_ || line_.exchanging() || !debt_.owes()) return;
  // After a lost line the test state is unknown: it is put back at rest with the rest.
  if (testStateUnsure_) {
    debt_.owe(ClosingStep::testReset, offOwed());
    debt_.owe(ClosingStep::testState, offOwed());
  }
  if (lastTry_ && clock_.now() - *lastTry_ < LineWatch::retryInterval) {
    if (!waitForTurn) return;
    clock_.sleepUntil(*lastTry_ + LineWatch::retryInterval);
  }
  settling_ = true;
  // A step that fails stays first: what the radio answered is not asked again.
  while (const std::optional<ClosingStep> next = debt_.next()) {
    if (!step(*next)) break;
    debt_.paid();
  }
  settling_ = false;
}

// Sends one closing request; true when the radio answered it with an answer of the kind the
// request has (a refusal is an answer too; a data frame to a write is someone else's). A step
// that goes unanswered is tried again a second later at the earliest.
bool ClosingSequence::step(ClosingStep step) {
  underWay_ = true;
  const auto acknowledged = [](const Answer& answer) {
    return answer.kind == AnswerKind::ack || answer.kind == AnswerKind::nak;
  };
  bool answered = false;
  if (const std::optional<ClosingRequest> request = closingRequest(step)) {
    answered = acknowledged(line_.exchange(request->command, request->data));
  } else {
    const Answer read = line_.confirmedRead(Command::readRadioByte, ModeByte::testMode);
    if (read.data) {
      const int idle = hexTextValue(*read.data) | ModeByte::receiveBit;
      const std::string data = std::string(ModeByte::testMode) + byteText(idle);
      answered = acknowledged(line_.exchange(Command::writeRadioByte, data));
    } else {
      answered = read.kind == AnswerKind::nak;
    }
  }
  underWay_ = false;
  if (!answered) lastTry_ = clock_.now();
  if (answered && step == ClosingStep::testState) testStateUnsure_ = false;
  return answered;
}

bool ClosingSequence::switchOffNow(Duration limit) {
  offConfirmed_ = false;
  const std::string frame = framedText(Command::transmitPower, CommandData::powerOff);
  const std::optional<char> end = line_.interject(frame, clock_.now() + limit);
  offConfirmed_ = end == ControlCharacters::ack;
  return offConfirmed_;
}

// The transmitter counts as off only once the radio acknowledged a transmitter-off request; a
// keying request that went out counts as keyed whatever came back.
void ClosingSequence::noteTransmitter(bool off, const Answer& answer) {
  if (!answer.wentOut) return;
  offConfirmed_ = off && answer.kind == AnswerKind::ack;
}

}  // namespace rv
