#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "core/ErrorPolicy.h"
#include "core/IoStatus.h"
#include "link/Answer.h"
#include "link/ClosingSequence.h"
#include "link/LateAnswers.h"
#include "link/LineTrace.h"
#include "link/LineWatch.h"
#include "link/RadioCommandSet.h"
#include "link/SerialPort.h"

namespace rv {

// The owner of the open serial line to the radio: the frame exchange, under the radio's command
// set and the closing. Every operation blocks until its last exchange is done and returns a
// LinkResult; failures are results, never exceptions.
class RadioLink final : public RadioCommandSet, private ClosingLine {
 public:
  // The short pause slept before each request, so that consecutive requests are spaced.
  static constexpr Duration requestPause = std::chrono::milliseconds(10);
  // How long an exchange waits for its answer, measured from just before the request is written.
  static constexpr Duration answerTimeOut = std::chrono::seconds(1);
  // The longest reception an exchange accepts; a longer one ends as "TIME OUT".
  static constexpr std::size_t receptionLimit = 1024;
  // A command of two characters and a data text of at most this many are sent; others are refused.
  static constexpr std::size_t maxDataLength = 6;
  // How long after an unanswered request its answer may still come in and be taken for another's.
  static constexpr Duration lateWindow = LateAnswers::window;

  RadioLink(SerialPort& port, Clock& clock, ErrorPolicy& policy);

  // Called once per exchange, before the link first waits idly on the port (the program brings
  // the terminal up to date there).
  void setWaitHook(std::function<void()> hook);
  // Records every request, reception and line event in `trace` from now on; null: none.
  void setTrace(LineTrace* trace) { trace_ = trace; }

  // From now on (the radio has been reached) a lost line is noticed: a device error the policy
  // gave up on, or two exchanges in a row with nothing back at all. While it is lost an exchange
  // goes out at most once a second, after reopening the device if it had gone; every other one
  // returns "TIME OUT" at once without touching the line. The first answer ends the lost state.
  void watchLine() { watch_.start(); }
  bool lineLost() const override { return watch_.lost(); }
  // See ClosingSequence::transmitterOffConfirmed.
  bool transmitterOffConfirmed() const { return closing_.transmitterOffConfirmed(); }
  // True from an exchange that gave no answer, or an answer of the wrong kind for its request (a
  // data frame to a write, ACK to a read), until a confirmed read proves the answers in step
  // again: a late answer may still be on its way and would be taken as the next request's own.
  bool outOfStep() const { return late_.outOfStep(); }

  // The closing (see ClosingSequence): its steps sent, or owed while the radio does not answer;
  // what is owed retried in every wait; the transmitter-off request at a signal.
  void sendClosing(ClosingStep step) { closing_.send({step}); }
  void sendClosing(std::initializer_list<ClosingStep> steps) { closing_.send(steps); }
  void settleClosing(bool waitForTurn = false) { closing_.settle(waitForTurn); }
  bool closingOwed() const { return closing_.owes(); }
  bool switchOffNow(Duration limit) { return closing_.switchOffNow(limit); }

  // Writes one request and returns its answer: a data frame with a good checksum (lead and CR
  // included, stray characters received first kept in front), a text ending in ACK or NAK, or
  // exactly "TIME OUT". Command "18" goes out as the single byte CAN. An echo of the request is
  // discarded. After NAK or "TIME OUT" the waiting input is thrown away; after a data frame or ACK
  // anything still waiting is thrown away before the next request. A command that is not two
  // printable characters, or a data text longer than six characters or holding a control character,
  // is not written and gives "TIME OUT". A device error that the policy stops retrying ends the
  // exchange at once with "TIME OUT", so a pulled cable costs the policy's bound, not a second
  // more.
  std::string exchangeFrame(std::string_view command, std::string_view data);
  // The same exchange, its answer decoded for the request's command (see decodeAnswer). Before
  // the request is written, whatever is already waiting on the line is read and thrown away, so
  // an answer can only come after its own request.
  Answer exchange(std::string_view command, std::string_view data) override;

  // The reads of the command set: while the link is out of step the request is sent a second
  // time and its data is taken only when both answers carry the same, and no read of the same
  // answer shape went out out of step within lateWindow before them.
  Answer confirmedRead(std::string_view command, std::string_view data) override;
  // Sub-command "01", then command "61" with "03F0": closing requests (see sendClosing).
  void resetRadioTestState() { sendClosing({ClosingStep::testReset, ClosingStep::testState}); }

 private:
  // A character taken from the port, and when it was taken: an answer's lateness is judged by
  // when its characters arrived, not by when the exchange got round to looking at them.
  struct Arrived {
    char c;
    Instant at;
  };
  bool exchanging() const override { return exchanging_; }
  std::optional<char> interject(std::string_view frame, Instant deadline) override;
  bool lineMayBeTried(std::string_view frame);
  bool reopened();
  bool pull(Instant stamp, bool all = false, bool askPolicy = true);
  Answer exchangeOnLine(std::string_view command, std::string_view frame);
  void noteStep(std::string_view command, std::string_view frame, Instant sentAt,
                const Answer& answer);
  void noteOutcome(std::string_view command, const Answer& answer);
  IoStatus attempt(std::string_view what, const std::function<IoStatus()>& operation);
  void writeFrame(std::string_view frame);
  std::optional<std::string> receive(std::string_view frame, Instant deadline, Instant& arrived);
  void flushInput(std::string_view outcome);
  void waitForInput(Instant deadline, bool& hooked);
  void traceReception(std::string_view bytes, std::string_view outcome);
  void traceEvent(std::string_view what);
  void traceFailure(std::string_view what, IoStatus status, FailureOutcome outcome);

  SerialPort& port_;
  Clock& clock_;
  ErrorPolicy& policy_;
  std::function<void()> waitHook_;
  bool lineDown_ = false;  // this exchange met a device error that the policy passed over
  bool heard_ = false;     // this exchange took at least one character from the line
  LineWatch watch_;
  bool released_ = false;  // the port was let go after its device had gone
  LateAnswers late_;
  std::string lastFrame_;      // the frame of the last request written
  std::deque<Arrived> inbox_;  // taken from the port, not yet looked at
  ClosingSequence closing_{*this, clock_};
  bool exchanging_ = false;  // a request is on the line (a wait hook may run meanwhile)
  bool awaiting_ = false;    // a request went out and its answer is not complete yet
  LineTrace* trace_ = nullptr;
};

}  // namespace rv
