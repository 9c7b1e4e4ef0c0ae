#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "instrument/InstrumentDriver.h"
#include "instrument/Reading.h"
#include "instrument/ReplyParser.h"
#include "instrument/Transport.h"

namespace rv {

// Where the instrument traffic is noted: one line per command sent and per reply or failure.
class InstrumentTrace {
 public:
  virtual ~InstrumentTrace() = default;
  // `direction` is "tx", "rx" or "--"; `text` the line or what happened.
  virtual void note(std::string_view direction, std::string_view text) = 0;
};

// What *IDN? told about an instrument.
struct Identity {
  bool answered = false;
  std::string idn;     // the answer, as it came
  std::string driver;  // the driver section chosen for it
  std::string reason;  // when not answered: why ("no answer within 2 s", "connection refused",
                       // "not SCPI")
};

// The bench's service monitor (or a separate generator) over SCPI text lines: measurements and
// generator set-up. Never sends *RST and changes nothing of the instrument it is not asked to.
// Every failure is a value: a reading that is not one, or false. After a failure the connection is
// dropped and tried again at most once every reconnectInterval; until then every call returns at
// once without touching the transport.
class TestSet {
 public:
  static constexpr Duration replyTimeout = std::chrono::seconds(2);
  static constexpr Duration reconnectInterval = std::chrono::seconds(5);
  // A test set that answered before and then failed is tried again with this shorter deadline,
  // so that a screen waiting for keys is held up only briefly while the instrument is gone.
  static constexpr Duration retryTimeout = std::chrono::milliseconds(500);

  // `drivers` must outlive the test set; `trace` may be null.
  TestSet(Transport& transport, Clock& clock, const InstrumentDrivers& drivers,
          InstrumentTrace* trace = nullptr);

  // Connects, asks *IDN? and chooses the driver, waiting at most `timeout` for each. Also the
  // first step of every other call while no driver is chosen.
  Identity identify(Duration timeout = replyTimeout);
  // RF power, in W.
  Reading measurePower();
  // FM deviation, in kHz.
  Reading measureDeviation();

  // A measurement in two steps, so that a screen can go on taking keys while the instrument
  // measures. ask() sends the query of `quantity` at once; false when the test set cannot be
  // asked now (not answering, or waiting for a reconnection). collect() looks for the reply
  // without waiting: nothing while it is on its way, the reading once it is in, a failed reading
  // once replyTimeout has passed. Any other query first takes the pending reply out of the way,
  // so that it never stands in for its own. Only for a transport that takes replies without
  // waiting (canAsk()); with the others, measure at once.
  bool canAsk() const { return transport_.takesRepliesWithoutWaiting(); }
  bool ask(Quantity quantity);
  std::optional<Reading> collect();

  // The RF generator: carrier frequency in Hz, level in dBm, output, modulation off. Switching an
  // output off never waits for a reconnection: it goes out only on a connection that is up.
  bool setRfFrequency(double hertz);
  bool setRfLevel(double dbm);
  bool setRfOutput(bool on);
  bool setRfModulationOff();
  // The audio generator: frequency in Hz, level in mV, output.
  bool setAfFrequency(double hertz);
  bool setAfLevel(double millivolts);
  bool setAfOutput(bool on);

  // Reads the error queue until it reports no error (at most 20 entries); each entry as it came.
  std::vector<std::string> readErrorQueue();

  // True while the RF output is on as this program last switched it.
  bool rfOutputOn() const { return rfOn_; }
  // True while the audio output was last switched on.
  bool afOutputOn() const { return afOn_; }
  // False once a call has failed, until one succeeds again.
  bool answering() const { return answering_; }
  // The driver chosen by the last identification; null before one succeeded.
  const InstrumentDriver* driver() const { return driver_; }
  std::string address() const { return transport_.address(); }

 private:
  bool ready();
  bool connectedNow() const { return connected_ && driver_ != nullptr; }
  Identity identifyWithin(Duration timeout);
  bool send(const std::string& command);
  bool query(const std::string& command, std::string& reply, Duration timeout = replyTimeout);
  bool sendSetting(const std::string& templateText, double value, std::string_view baseUnit);
  // Sends the on or off command of an output; `state` follows what went out.
  bool switchOutput(bool on, std::string InstrumentDriver::*onCommand,
                    std::string InstrumentDriver::*offCommand, bool& state);
  const std::string& measureCommand(Quantity quantity) const;
  Reading measure(Quantity quantity);
  Reading readingOf(const std::string& reply, Quantity quantity);
  void dropPending();
  void fail(std::string_view what);
  void note(std::string_view direction, std::string_view text);

  Transport& transport_;
  Clock& clock_;
  const InstrumentDrivers& drivers_;
  InstrumentTrace* trace_;
  const InstrumentDriver* driver_ = nullptr;
  bool connected_ = false;
  bool answering_ = true;
  bool rfOn_ = false;
  bool afOn_ = false;
  bool triedOnce_ = false;
  Instant lastAttempt_{};
  // The query that ask() sent and collect() has not yet taken the reply of.
  struct Pending {
    Quantity quantity;
    Instant deadline;
  };
  std::optional<Pending> pending_;
};

}  // namespace rv
