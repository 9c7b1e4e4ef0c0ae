#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/Clock.h"
#include "link/Answer.h"
#include "link/ClosingDebt.h"

namespace rv {

// What the closing needs of the exchange it goes through (the radio link).
class ClosingLine {
 public:
  virtual ~ClosingLine() = default;
  // One request and its answer. While ClosingSequence::underWay() it passes what is owed, and a
  // lost line's one try a second.
  virtual Answer exchange(std::string_view command, std::string_view data) = 0;
  // A read, sent twice and confirmed while the answers may be out of step.
  virtual Answer confirmedRead(std::string_view command, std::string_view data) = 0;
  // True while a request is on the line: a wait hook may run meanwhile, and must not start another.
  virtual bool exchanging() const = 0;
  virtual bool lineLost() const = 0;
  // At a signal: writes `frame` at once, even in the middle of an exchange, without asking the
  // port's error policy, and waits until `deadline` for its answer (behind the answer of a request
  // still under way). The character that ended it (ACK or NAK), or nothing.
  virtual std::optional<char> interject(std::string_view frame, Instant deadline) = 0;
};

// The requests that put the radio back at rest, in their order, and what the link knows of the
// radio's rest: whether its transmitter is confirmed off, and whether its test state is known.
//
// The closing requests go out at the end of every band, procedure and run, lost line or not: the
// first transmitter-off of a closing is written even while the line is lost. A closing request
// that gets no answer, and every one after it, is owed: while anything is owed, every other
// request waits for settle(), and nothing else is sent. After a lost line, every closing also
// resets the test state (31 then 61) before the mode restore: what the radio missed of the band's
// settings is unknown. The transmitter-off request is owed with the rest, and goes first, while the
// line is lost or the transmitter is not confirmed off; not again once the radio has confirmed it
// and nothing has keyed the transmitter since.
class ClosingSequence {
 public:
  ClosingSequence(ClosingLine& line, Clock& clock) : line_(line), clock_(clock) {}

  // The steps in this order, owed together when any is owed.
  void send(std::initializer_list<ClosingStep> steps);
  // Called in every wait: while a closing is owed, tries what is owed, in order, at most once a
  // second: the transmitter-off request until the radio answers it, then each step still owed,
  // never again one that was answered. With `waitForTurn` it first sleeps until the next try is
  // due (the last chance before the exit).
  void settle(bool waitForTurn = false);
  bool owes() const { return debt_.owes(); }
  // A closing request is going out now.
  bool underWay() const { return underWay_; }

  // At a signal, outside the usual order: the transmitter-off request at once, its answer awaited
  // at most `limit`. True when the radio acknowledged it.
  bool switchOffNow(Duration limit);

  // True while the radio has acknowledged the last transmitter request, and it was the
  // transmitter-off request: not after a keying request, and not after a transmitter-off that
  // went unanswered, was refused or was held back.
  bool transmitterOffConfirmed() const { return offConfirmed_; }
  // A keying request is about to go out: from now on it may reach the radio.
  void noteKeying() { offConfirmed_ = false; }
  // A transmitter request ("51") went out, `off` for the transmitter-off one, and got `answer`.
  void noteTransmitter(bool off, const Answer& answer);
  // The line was found lost: the test state is unknown until the next closing resets it.
  void noteLineLost() { testStateUnsure_ = true; }

 private:
  bool step(ClosingStep step);
  bool offOwed() const { return line_.lineLost() || !offConfirmed_; }

  ClosingLine& line_;
  Clock& clock_;
  ClosingDebt debt_;
  bool underWay_ = false;           // a closing request is under way: it passes the debt
  bool settling_ = false;           // settle is running
  std::optional<Instant> lastTry_;  // when the last closing step went unanswered
  bool testStateUnsure_ = false;    // the line was lost since the test state was last reset
  bool offConfirmed_ = true;        // the radio comes up with its transmitter off
};

}  // namespace rv
