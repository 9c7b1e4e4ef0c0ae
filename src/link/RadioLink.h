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
#include "link/ClosingDebt.h"
#include "link/LateAnswers.h"
#include "link/LineTrace.h"
#include "link/LineWatch.h"
#include "link/SerialPort.h"

namespace rv {

// What a usable answer of command "52" carries.
struct Measurement {
  std::string digits;  // the two data digits
  int level = 0;       // the digits read as hexadecimal
};

// The 16 bytes of one adjustment memory block, at block address + 0 to + 15.
using AdjustmentBlock = std::array<std::uint8_t, 16>;

// The owner of the open serial line to the radio: the frame exchange and the radio's command set.
// Every operation blocks until its last exchange is done and returns a LinkResult; failures are
// results, never exceptions.
class RadioLink {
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
  bool lineLost() const { return watch_.lost(); }
  // True while the radio has acknowledged the last transmitter request, and it was the
  // transmitter-off request ("51" with "01"): not after a keying request, and not after a
  // transmitter-off that went unanswered, was refused or was held back.
  bool transmitterOffConfirmed() const { return offConfirmed_; }
  // True from an exchange that gave no answer, or an answer of the wrong kind for its request (a
  // data frame to a write, ACK to a read), until a confirmed read proves the answers in step
  // again: a late answer may still be on its way and would be taken as the next request's own.
  bool outOfStep() const { return late_.outOfStep(); }

  // The closing requests go out at the end of every band, procedure and run, lost line or not:
  // the first transmitter-off of a closing is written even while the line is lost. A closing
  // request that gets no answer, and every one after it, is owed: while anything is owed, every
  // other request waits for settleClosing, and nothing else is sent.
  // After a lost line, every closing also resets the test state (31 then 61) before the mode
  // restore: what the radio missed of the band's settings is unknown.
  void sendClosing(ClosingStep step);
  // The steps in this order, owed together when any is owed.
  void sendClosing(std::initializer_list<ClosingStep> steps);
  // Called in every wait: while a closing is owed, tries what is owed, in order, at most once a
  // second: the transmitter-off request until the radio answers it, then each step still owed,
  // never again one that was answered. With
  // `waitForTurn` it first sleeps until the next try is due (the last chance before the exit).
  void settleClosing(bool waitForTurn = false);
  bool closingOwed() const { return debt_.owes(); }

  // At a signal, outside the usual order: writes the transmitter-off request at once, even in the
  // middle of another exchange, and waits at most `limit` for its answer. True when the radio
  // acknowledged it. The port's error policy is not asked: a failing port just gives false.
  bool switchOffNow(Duration limit);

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
  Answer exchange(std::string_view command, std::string_view data);

  // The reads ("14", "22", "52") go through confirmedRead: while the link is out of step the
  // request is sent a second time and its data is taken only when both answers carry the same,
  // and no read of the same answer shape went out out of step within lateWindow before them.
  // Command "18": the contact request.
  LinkResult<> probeRadio();
  // Command "14": the 16-byte block at a block address (MemoryMap::blockText). The block only
  // with a usable block frame.
  LinkResult<AdjustmentBlock> readAdjustmentBlock(std::string_view blockAddress);
  // Command "11": one adjustment memory byte. byteText is sent as it stands.
  LinkResult<> writeAdjustmentByte(std::string_view address, std::string_view byteText);
  // Command "22": a byte of the second byte space; the byte only with a usable byte frame.
  LinkResult<std::uint8_t> readRadioByte(std::string_view address);
  // Command "21": writes the low byte of value.
  LinkResult<> writeRadioByte(std::string_view address, int value);
  // Reads the byte, then writes (old AND NOT clearMask) OR setMask and returns that write's
  // result. When the read yields no byte nothing is written and the result is the read's, not
  // answered unless the radio refused the read.
  LinkResult<> updateRadioByte(std::string_view address, int clearMask, int setMask);
  // 'T' clears the receive bit of the test mode byte; any other letter ('B') sets it. The
  // result of updateRadioByte.
  LinkResult<> setTransmitMode(char mode);
  // Command "51": level x 2 when on, "01" when off (the level is then ignored).
  LinkResult<> setTransmitPower(int level, bool on);
  // Command "52" with the one-digit channel text; the measurement only with a usable level frame.
  LinkResult<Measurement> readMeasurement(std::string_view channel);
  // Command "63": "0" followed by the five-digit synthesizer code.
  LinkResult<> tuneSynthesizer(std::string_view code);
  // Command "31" with a test sub-command text.
  LinkResult<> sendTestCommand(std::string_view subCommand);
  // Sub-command "01", then command "61" with "03F0": closing requests (see sendClosing).
  void resetRadioTestState();
  // Sub-command "12" followed by level and balance as bytes.
  LinkResult<> setModulationPair(int level, int balance);
  // Sub-command "760" followed by the step as a short number.
  LinkResult<> setDeviationLevel(int step);

 private:
  // A character taken from the port, and when it was taken: an answer's lateness is judged by
  // when its characters arrived, not by when the exchange got round to looking at them.
  struct Arrived {
    char c;
    Instant at;
  };
  bool lineMayBeTried(std::string_view frame);
  bool reopened();
  bool closingStep(ClosingStep step);
  void noteTransmitter(std::string_view data, const Answer& answer);
  bool pull(Instant stamp, bool all = false, bool askPolicy = true);
  Answer exchangeOnLine(std::string_view command, std::string_view frame);
  Answer confirmedRead(std::string_view command, std::string_view data);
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
  bool released_ = false;     // the port was let go after its device had gone
  bool offConfirmed_ = true;  // the radio comes up with its transmitter off
  LateAnswers late_;
  std::string lastFrame_;      // the frame of the last request written
  std::deque<Arrived> inbox_;  // taken from the port, not yet looked at
  ClosingDebt debt_;
  bool closing_ = false;            // a closing request is under way: it passes the debt
  bool settling_ = false;           // settleClosing is running
  bool exchanging_ = false;         // a request is on the line (a wait hook may run meanwhile)
  bool awaiting_ = false;           // a request went out and its answer is not complete yet
  std::optional<Instant> lastTry_;  // when the last closing step went unanswered
  bool testStateUnsure_ = false;    // the line was lost since the test state was last reset
  LineTrace* trace_ = nullptr;
};

}  // namespace rv
