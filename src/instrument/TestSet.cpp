/*
 * Runs the conversation with one instrument over a line-based transport: connect, identify, choose
 * a driver, then send settings and read measurements. Operations that need the instrument mostly
 * begin with ready(), which connects again when enough time has passed, and they take their
 * command text from driver_. A measurement either blocks in measure() or is split into ask() and
 * collect(), with pending_ holding the outstanding request between them. Errors in sending or
 * reading end in fail(), which drops the connection so that a late reply cannot be taken for the
 * answer to a later command.
 */
#include "instrument/TestSet.h"

#include <algorithm>

namespace rv {
namespace {

// A set-up command carries no reply; it only has to leave, which takes no time on a live link.
constexpr Duration sendTimeout = std::chrono::milliseconds(250);
constexpr int errorQueueLimit = 20;

// An *IDN? answer has four fields: maker, model, serial number, firmware.
bool looksLikeIdentity(const std::string& answer) {
  // Three commas part four fields; an answer with more commas also passes.
  if (std::count(answer.begin(), answer.end(), ',') < 3) return false;
  return std::all_of(answer.begin(), answer.end(), [](char c) { return c >= 32 && c < 127; });
}

std::string statusText(TransportStatus status, const Transport& transport,
                       Duration timeout = TestSet::replyTimeout) {
  switch (status) {
    case TransportStatus::ok:
      return "ok";
    case TransportStatus::timedOut: {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
      // Whole seconds are shown as seconds, the rest in milliseconds: 2000 ms reads "2 s" and 250
      // ms reads "250 ms".
      return "no answer within " +
             (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
    }
    case TransportStatus::closed:
    case TransportStatus::failed:
      break;
  }
  const std::string reason = transport.lastError();
  return reason.empty() ? "connection lost" : reason;
}

}  // namespace

TestSet::TestSet(Transport& transport, Clock& clock, const InstrumentDrivers& drivers,
                 InstrumentTrace* trace)
    : transport_(transport), clock_(clock), drivers_(drivers), trace_(trace) {}

void TestSet::note(std::string_view direction, std::string_view text) {
  if (trace_ != nullptr) trace_->note(direction, text);
}

// Puts the object back into its unconnected state. driver_ is kept, so ready() can tell an
// instrument that was identified before from one that never was. Setting lastAttempt_ here makes
// the reconnect wait count from the failure, not from the start of the attempt.
void TestSet::fail(std::string_view what) {
  note("--", what);
  pending_.reset();
  transport_.disconnect();
  connected_ = false;
  answering_ = false;
  lastAttempt_ = clock_.now();
}

Identity TestSet::identify(Duration timeout) {
  return identifyWithin(timeout);
}

// Connecting and waiting for the answer each get the full `timeout`, so a call can last about
// twice that long. An open connection is used again and only the question is repeated.
Identity TestSet::identifyWithin(Duration timeout) {
  Identity identity;
  triedOnce_ = true;
  lastAttempt_ = clock_.now();
  if (!connected_) {
    const TransportStatus status = transport_.connect(clock_.now() + timeout);
    if (status != TransportStatus::ok) {
      identity.reason = statusText(status, transport_, timeout);
      fail(identity.reason);
      return identity;
    }
    connected_ = true;
  }
  std::string answer;
  if (!query("*IDN?", answer, timeout)) {
    // query() has already called fail() and left the reason in `answer`.
    identity.reason = answer;
    return identity;
  }
  identity.idn = answer;
  if (!looksLikeIdentity(answer)) {
    identity.reason = "not SCPI";
    fail("*IDN? answer is not SCPI");
    return identity;
  }
  driver_ = drivers_.match(answer);
  if (driver_ == nullptr) {
    identity.reason = "no driver matches and there is no [generic] section";
    fail(identity.reason);
    return identity;
  }
  identity.answered = true;
  identity.driver = driver_->name;
  answering_ = true;
  return identity;
}

// Once this returns true, driver_ is not null, which the callers rely on when they read command
// texts. Within reconnectInterval of the last attempt it returns false at once, so frequent calls
// do not each wait for a dead link. Otherwise it blocks while identifying, with retryTimeout if a
// driver is already known.
bool TestSet::ready() {
  if (connected_ && driver_ != nullptr) return true;
  if (triedOnce_ && clock_.now() - lastAttempt_ < reconnectInterval) return false;
  return identifyWithin(driver_ != nullptr ? retryTimeout : replyTimeout).answered;
}

// True means only that the line left; whether the instrument accepted it is not known.
bool TestSet::send(const std::string& command) {
  note("tx", command);
  const TransportStatus status = transport_.sendLine(command, clock_.now() + sendTimeout);
  if (status == TransportStatus::ok) return true;
  fail(statusText(status, transport_));
  return false;
}

// Waits for the reply of an asked measurement and drops it; a reply that never comes costs the
// connection, which is the only way to be sure it does not come later.
void TestSet::dropPending() {
  if (!pending_) return;
  std::string late;
  const TransportStatus status = transport_.readLine(late, pending_->deadline);
  pending_.reset();
  if (status == TransportStatus::ok) {
    note("rx", late);
    note("--", "reply of an earlier measurement, dropped");
  } else {
    fail(statusText(status, transport_));
  }
}

// On failure `reply` holds the reason.
bool TestSet::query(const std::string& command, std::string& reply, Duration timeout) {
  // The outstanding reply must be taken first, or it would be read as the answer to this command.
  // This can wait until that request's deadline and can lose the connection, hence the check that
  // follows.
  dropPending();
  if (!connected_) {
    reply = statusText(TransportStatus::closed, transport_);
    return false;
  }
  transport_.clear();
  if (!send(command)) {
    reply = statusText(TransportStatus::closed, transport_);
    return false;
  }
  const TransportStatus status = transport_.readLine(reply, clock_.now() + timeout);
  if (status == TransportStatus::ok) {
    note("rx", reply);
    return true;
  }
  reply = statusText(status, transport_, timeout);
  fail(reply);
  return false;
}

const std::string& TestSet::measureCommand(Quantity quantity) const {
  return quantity == Quantity::power ? driver_->measurePower : driver_->measureDeviation;
}

Reading TestSet::measure(Quantity quantity) {
  if (!ready() || measureCommand(quantity).empty()) return Reading::failed();
  std::string reply;
  if (!query(measureCommand(quantity), reply)) return Reading::failed();
  return readingOf(reply, quantity);
}

// Starts a measurement without waiting for its reply; collect() fetches it. An earlier request not
// yet collected is waited for and dropped first, so this call can still block. False means nothing
// is pending.
bool TestSet::ask(Quantity quantity) {
  if (!ready()) return false;
  dropPending();
  if (!connected_) return false;
  const std::string& command = measureCommand(quantity);
  if (command.empty()) return false;
  transport_.clear();
  if (!send(command)) return false;
  pending_ = Pending{quantity, clock_.now() + replyTimeout};
  return true;
}

// Polls once, with a read deadline of now. An empty optional means either that nothing was asked
// or that the reply may still come; a failed Reading means the request is over and the connection
// dropped.
std::optional<Reading> TestSet::collect() {
  if (!pending_) return std::nullopt;
  std::string reply;
  const TransportStatus status = transport_.readLine(reply, clock_.now());
  if (status == TransportStatus::timedOut && clock_.now() < pending_->deadline) return std::nullopt;
  if (status != TransportStatus::ok) {
    fail(statusText(status, transport_));
    return Reading::failed();
  }
  note("rx", reply);
  // The quantity is copied out because the reset destroys the request that holds it.
  const Quantity asked = pending_->quantity;
  pending_.reset();
  return readingOf(reply, asked);
}

Reading TestSet::readingOf(const std::string& reply, Quantity quantity) {
  const bool power = quantity == Quantity::power;
  const Reading reading =
      parseReading(reply, quantity, power ? driver_->powerUnit : driver_->deviationUnit);
  if (reading.kind == ReadingKind::notAnswering) {
    // A reply that cannot be parsed, or has a unit of the other quantity, costs the connection.
    // "No reading" does not: it is a proper answer and sets answering_ below.
    fail("reply is not a reading");
    return reading;
  }
  const char* unit = power ? " W" : " kHz";
  note("--", reading.hasValue() ? "reading " + fixedText(reading.value, 4) + unit : "no reading");
  answering_ = true;
  return reading;
}

Reading TestSet::measurePower() {
  return measure(Quantity::power);
}

Reading TestSet::measureDeviation() {
  return measure(Quantity::deviation);
}

bool TestSet::sendSetting(const std::string& templateText, double value,
                          std::string_view baseUnit) {
  const std::string command = fillCommand(templateText, value, baseUnit);
  // The command is empty when the model lacks the operation or the template has no placeholder of
  // this base unit; then nothing is sent and the connection stays.
  return !command.empty() && send(command);
}

bool TestSet::setRfFrequency(double hertz) {
  return ready() && sendSetting(driver_->rfFrequency, hertz, "Hz");
}

bool TestSet::setRfLevel(double dbm) {
  return ready() && sendSetting(driver_->rfLevel, dbm, "dBm");
}

bool TestSet::switchOutput(bool on, std::string InstrumentDriver::*onCommand,
                           std::string InstrumentDriver::*offCommand, bool& state) {
  // Switching on goes through ready() and may therefore connect first; switching off asks
  // connectedNow() instead. `state` changes only after the command has left.
  if (on ? !ready() : !connectedNow()) return false;
  const std::string& command = driver_->*(on ? onCommand : offCommand);
  if (command.empty() || !send(command)) return false;
  state = on;
  return true;
}

bool TestSet::setRfOutput(bool on) {
  return switchOutput(on, &InstrumentDriver::rfOutputOn, &InstrumentDriver::rfOutputOff, rfOn_);
}

bool TestSet::setRfModulationOff() {
  return ready() && !driver_->rfModulationOff.empty() && send(driver_->rfModulationOff);
}

bool TestSet::setAfFrequency(double hertz) {
  return ready() && sendSetting(driver_->afFrequency, hertz, "Hz");
}

bool TestSet::setAfLevel(double millivolts) {
  return ready() && sendSetting(driver_->afLevel, millivolts, "mV");
}

bool TestSet::setAfOutput(bool on) {
  return switchOutput(on, &InstrumentDriver::afOutputOn, &InstrumentDriver::afOutputOff, afOn_);
}

std::vector<std::string> TestSet::readErrorQueue() {
  std::vector<std::string> entries;
  if (!ready() || driver_->errorQueue.empty()) return entries;
  for (int i = 0; i < errorQueueLimit; ++i) {
    std::string reply;
    if (!query(driver_->errorQueue, reply)) break;
    entries.push_back(reply);
    // Code 0 is SCPI's "no error" entry and marks the end of the queue; it is kept as the last
    // entry. If it never comes, errorQueueLimit ends the loop after 20 replies.
    if (reply.rfind("0", 0) == 0 || reply.rfind("+0", 0) == 0) break;
  }
  return entries;
}

}  // namespace rv
