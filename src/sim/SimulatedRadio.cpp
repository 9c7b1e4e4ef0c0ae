/*
 * Plays the radio's side of the serial line in simulated time. hear() stamps each incoming
 * character with its arrival time and gathers a request; completeRequest() parses it, picks a
 * fault, lets the answer functions act on the memory, mode bytes and live_ state, and queues the
 * answer in out_ with due times. nextDue() and takeDue() hand that queue out. The radio's state
 * changes while hear() runs, even though the answer falls due later, and out_ has to stay in time
 * order because it is read from the front.
 */
#include "sim/SimulatedRadio.h"

#include <algorithm>
#include <utility>

#include "core/HexText.h"
#include "link/AdjustmentMemory.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"
#include "sim/AlignedMemory.h"

namespace rv {

namespace {

namespace cc = ControlCharacters;

// A request longer than this without its CR overflows the radio's input and is forgotten.
constexpr std::size_t longestRequest = 64;
constexpr std::size_t floodLength = 4096;
// The length is given because the second byte is NUL, which would otherwise end the text after one
// character.
constexpr std::string_view strayBytes{"\x7F\x00", 2};
constexpr std::chrono::nanoseconds garbageSpan = std::chrono::milliseconds(1500);
constexpr std::size_t twoBehind = 2;

const std::string ackText(1, cc::ack);
const std::string nakText(1, cc::nak);

// Splits SOH, command, data, checksum, CR; false when the frame is malformed.
bool parseFrame(std::string_view raw, HeardRequest& request) {
  if (raw.size() == 1 && raw[0] == cc::can) {
    request = {std::string(Command::probe), ""};
    return true;
  }
  const std::size_t n = raw.size();
  // SOH, two command characters, two checksum characters and CR make 6, so the limits allow 0 to 6
  // characters of data. A frame of 10 has 4, from index 3 on.
  if (n < 6 || n > 12 || raw[0] != cc::soh || raw[n - 1] != cc::cr) return false;
  std::string_view command = raw.substr(1, 2);
  std::string_view data = raw.substr(3, n - 6);
  if (raw.substr(n - 3, 2) != checksumText(command, data)) return false;
  request = {std::string(command), std::string(data)};
  return true;
}

std::string garbage(std::size_t length) {
  constexpr std::string_view cycle = "0123456789ABCDEF";
  std::string text(length, '0');
  // The cycle has no CR, ACK or NAK, so a reader waiting for the end of an answer finds none. A
  // length of 18 ends in "01".
  for (std::size_t i = 0; i < length; ++i) text[i] = cycle[i % cycle.size()];
  return text;
}

void spoilChecksum(std::string& answer) {
  if (answer.size() < 3 || answer.back() != cc::cr) return;
  // The checksum is the two characters before the CR. ACK and NAK are too short to get here and
  // stay as they are.
  const std::size_t at = answer.size() - 3;
  std::string spoilt = byteText(hexTextValue(answer.substr(at, 2)) + 1);
  answer.replace(at, 2, spoilt);
}

bool isDataFrame(std::string_view answer) {
  // Six characters are a frame with an empty data field, the shortest there is.
  return answer.size() >= 6 && answer.front() == cc::soh && answer.back() == cc::cr;
}

// The same frame with another data field and the checksum made right for it.
std::string withData(std::string_view frame, std::string_view data) {
  return framedText(frame.substr(1, 2), data);
}

}  // namespace

std::optional<RadioFault> faultNamed(std::string_view name) {
  for (const FaultKind& kind : faultKinds) {
    if (kind.name == name) return kind.fault;
  }
  return std::nullopt;
}

std::string_view faultName(RadioFault fault) {
  for (const FaultKind& kind : faultKinds) {
    if (kind.fault == fault) return kind.name;
  }
  return "?";
}

SimulatedRadio::SimulatedRadio(Clock& clock)
    : clock_(clock),
      memory_(alignedMemory),
      mode0004_(alignedModeByte0004),
      mode0014_(alignedModeByte0014) {}

void SimulatedRadio::addFault(FaultRule rule) {
  faults_.push_back(std::move(rule));
}

void SimulatedRadio::unplugAfter(Duration after, Duration outage) {
  unplugAfter_ = after;
  outage_ = outage;
  // After contact the time counts from this call; before it, completeRequest sets the start at the
  // first request.
  if (firstHeard_) firstHeard_ = clock_.now();
}

bool SimulatedRadio::cablePulled() const {
  // This pull goes by the number of requests heard and has no end time, unlike the timed outage
  // below.
  if (pullAfter_ && requests_.size() >= *pullAfter_) return true;
  if (!unplugAfter_ || !firstHeard_) return false;
  const Instant off = *firstHeard_ + *unplugAfter_;
  const Instant now = clock_.now();
  // With 30 s and an outage of 5 s, the cable is out from second 30 up to, but not including,
  // second 35.
  return now >= off && now < off + outage_;
}

void SimulatedRadio::hear(std::string_view bytes) {
  // Characters written while earlier ones are still on the line queue up behind them instead of
  // arriving at the same time.
  Instant at = std::max(clock_.now(), lineFreeAt_);
  for (char c : bytes) {
    at += characterTime;
    lineFreeAt_ = at;
    // CAN drops a half-sent request, so it reaches parseFrame alone, the form in which it counts
    // as a probe.
    if (c == cc::can) partial_.clear();
    partial_.push_back(c);
    if (c == cc::can || c == cc::cr) {
      completeRequest(at);
    } else if (partial_.size() > longestRequest) {
      partial_.clear();
    }
  }
}

std::optional<Instant> SimulatedRadio::nextDue() const {
  if (out_.empty()) return std::nullopt;
  return out_.front().at;
}

std::string SimulatedRadio::takeDue(Instant now) {
  std::string due;
  // Stopping at the first character not yet due is enough, because schedule() keeps the queue in
  // time order.
  while (!out_.empty() && out_.front().at <= now) {
    due.push_back(out_.front().c);
    out_.pop_front();
  }
  return due;
}

void SimulatedRadio::completeRequest(Instant heardAt) {
  const std::string raw = std::exchange(partial_, {});
  HeardRequest request;
  const bool wellFormed = parseFrame(raw, request);
  if (!wellFormed) request = {"??", raw};
  requests_.push_back(request);
  if (!firstHeard_) firstHeard_ = heardAt;

  const std::optional<FaultRule> rule = takeFault(request);
  const std::optional<RadioFault> fault =
      rule ? std::optional<RadioFault>(rule->fault) : std::nullopt;
  // One entry for each request, empty without a fault, so the entries line up with those added to
  // requests_.
  faultsApplied_.push_back(fault);
  if (echoEverything_ || fault == RadioFault::echoRequest) {
    // The echo's first character falls due when the request's first was heard and its last at
    // heardAt: for 7 characters it starts 6 character times earlier.
    schedule(raw, heardAt - characterTime * static_cast<long>(raw.size() - 1), characterTime);
  }
  // With the nak fault answerTo is not called, so nothing in the radio changes. Under the other
  // faults the request takes effect even if its answer is lost or spoilt.
  std::string answer = fault == RadioFault::nak ? nakText : answerTo(request, wellFormed);
  // The extra character time is the first character's own way over the line, as a character counts
  // once it has fully arrived.
  Instant start = heardAt + turnaround + characterTime;
  switch (fault.value_or(RadioFault::echoRequest)) {
    case RadioFault::dropAnswer:
      return;
    case RadioFault::answerLate:
      // A delay of zero in the rule means the usual lateDelay.
      start = heardAt + (rule->delay > Duration{0} ? rule->delay : lateDelay);
      break;
    case RadioFault::wrongChecksum:
      spoilChecksum(answer);
      break;
    case RadioFault::strayBytes:
      answer.insert(0, strayBytes);
      break;
    case RadioFault::garbageWithoutTerminator:
      answer = garbage(static_cast<std::size_t>(garbageSpan / characterTime));
      break;
    case RadioFault::replaceAnswer:
      answer = rule->answer;
      break;
    case RadioFault::flood:
      // Zero spacing makes the whole flood due at one moment.
      schedule(garbage(floodLength), start, Duration{0});
      return;
    case RadioFault::answerTwice:
      answer += answer;
      break;
    case RadioFault::answerTwoBehind:
      // The true answer is stored and the oldest one sent: with A1 and A2 stored and A3 due, A1
      // goes out and A2 and A3 remain. With fewer than two stored, nothing is sent.
      behind_.push_back(std::exchange(answer, behind_.size() < twoBehind ? "" : behind_.front()));
      if (behind_.size() > twoBehind) behind_.pop_front();
      break;
    default:
      // With no fault the switch takes echoRequest, and there is nothing to reshape.
      if (fault) reshapeFrame(answer, *fault, request);
      break;
  }
  // answerTwoBehind has already stored the true answer; storing the one sent as well would push it
  // out.
  if (fault != RadioFault::answerTwoBehind) rememberAnswer(answer);
  schedule(answer, start, characterTime);
  // Contact is a write to the start-up mode byte, met by no fault, with the adjustment bit set
  // afterwards. The callback is taken out before it runs, so it runs once, and faults it adds
  // start with the next request.
  if (afterContact_ && !fault && request.command == Command::writeRadioByte &&
      request.data.starts_with(ModeByte::startUp) && (mode0004_ & ModeByte::adjustmentBit) != 0) {
    std::exchange(afterContact_, nullptr)();
  }
}

// The last answers the radio gave, for a fault that answers each request with an earlier one's.
void SimulatedRadio::rememberAnswer(const std::string& answer) {
  behind_.push_back(answer);
  if (behind_.size() > twoBehind) behind_.pop_front();
}

// The faults that change what a data frame holds; other answers and faults pass unchanged.
void SimulatedRadio::reshapeFrame(std::string& answer, RadioFault fault,
                                  const HeardRequest& request) {
  if (!isDataFrame(answer)) return;
  const std::string data = answer.substr(3, answer.size() - 6);
  switch (fault) {
    case RadioFault::answerWithoutData:
      answer = withData(answer, "");
      break;
    case RadioFault::shortData:
      // A field of 2 digits keeps 1, and one of 8 or more keeps 4.
      answer = withData(answer, data.substr(0, std::min<std::size_t>(4, data.size() / 2)));
      break;
    case RadioFault::nonHexData:
      answer = withData(answer, std::string(data.size(), 'Z'));
      break;
    case RadioFault::otherRequestsFrame:
      // answerRead changes nothing in the radio, so a second read here leaves no trace. A refused
      // read is not a data frame and has already returned above.
      answer =
          request.command == Command::readAdjustmentBlock
              ? answerRead({std::string(Command::readRadioByte), std::string(ModeByte::testMode)})
              : answerRead({std::string(Command::readAdjustmentBlock), MemoryMap::blockText(0)});
      break;
    default:
      break;
  }
}

// Characters fall due `spacing` apart, never before those already on their way.
void SimulatedRadio::schedule(std::string_view text, Instant start, Duration spacing) {
  Instant at = start;
  // Without this an answer could overtake an echo or a late answer still in the queue and break
  // its time order.
  if (!out_.empty()) at = std::max(at, out_.back().at + spacing);
  for (char c : text) {
    out_.push_back({at, c});
    at += spacing;
  }
}

std::optional<FaultRule> SimulatedRadio::takeFault(const HeardRequest& request) {
  // Rules are tried in the order they were added and the first one due wins; the rules after it do
  // not count this request.
  for (FaultRule& rule : faults_) {
    if (rule.times == 0) continue;
    if (!rule.command.empty() && rule.command != request.command) continue;
    // Data shorter than the prefix does not match, and an empty prefix matches any data.
    if (request.data.compare(0, rule.dataPrefix.size(), rule.dataPrefix) != 0) continue;
    if (rule.skip > 0) {
      --rule.skip;
      continue;
    }
    // With every = 3, the third and sixth matches after the skipped ones fire. The lower bound of
    // 1 avoids a division by zero.
    if (++rule.matched % std::max(rule.every, 1) != 0) continue;
    if (rule.times > 0) --rule.times;
    return rule;
  }
  return std::nullopt;
}

std::string SimulatedRadio::answerTo(const HeardRequest& request, bool wellFormed) {
  if (!wellFormed) return nakText;
  const std::string& command = request.command;
  const std::string& data = request.data;
  if (command == Command::probe) return ackText;
  if (answerFrameLength(command) > 0) return answerRead(request);
  if (command == Command::writeAdjustmentByte || command == Command::writeRadioByte) {
    return answerWrite(request);
  }
  if (command == Command::testCommand) return answerTest(data);
  if (command == Command::transmitPower && data.size() == 2 && isHexData(data)) {
    const int byte = hexTextValue(data);
    live_.powerOn = data != CommandData::powerOff;
    // Integer division drops the odd half: unless it is the off value, 0B is 11 and gives level 5.
    live_.powerLevel = live_.powerOn ? byte / 2 : 0;
    return ackText;
  }
  if (command == Command::testState && data == CommandData::testState) return ackText;
  if (command == Command::tuneSynthesizer && data.size() == 6 && isHexData(data) &&
      data.starts_with(CommandData::synthesizerLead)) {
    // The first digit is dropped and the other five are kept as text.
    live_.synthesizerCode = data.substr(1);
    return ackText;
  }
  return nakText;
}

std::string SimulatedRadio::answerRead(const HeardRequest& request) {
  const std::string& command = request.command;
  const std::string& data = request.data;
  if (command == Command::readMeasurement) {
    if (data.size() != 1 || !isHexData(data)) return nakText;
    return framedText(command, byteText(signalLevel_));
  }
  if (data.size() != 4 || !isHexData(data)) return nakText;
  const int address = hexTextValue(data);
  if (command == Command::readAdjustmentBlock) {
    // A block read has to start on a block boundary, no later than the last block, which keeps the
    // loop below from running past it.
    if (address % AdjustmentMemory::blockSize != 0 || address > MemoryMap::lastBlockBase) {
      return nakText;
    }
    std::string block;
    for (int k = 0; k < AdjustmentMemory::blockSize; ++k)
      block += byteText(memory_[static_cast<std::size_t>(address + k)]);
    return framedText(command, block);
  }
  if (data == ModeByte::startUp) return framedText(command, byteText(mode0004_));
  if (data == ModeByte::testMode) return framedText(command, byteText(mode0014_));
  return nakText;
}

std::string SimulatedRadio::answerWrite(const HeardRequest& request) {
  const std::string& data = request.data;
  if (data.size() != 6 || !isHexData(data)) return nakText;
  // The data are four address digits and two value digits: "00102A" puts 2A at address 0010.
  const std::string_view address(data.data(), 4);
  const auto value = static_cast<std::uint8_t>(hexTextValue(data.substr(4, 2)));
  if (request.command == Command::writeAdjustmentByte) {
    const int at = hexTextValue(address);
    if (at > MemoryMap::lastAddress) return nakText;
    memory_[static_cast<std::size_t>(at)] = value;
    return ackText;
  }
  if (address == ModeByte::startUp) {
    mode0004_ = value;
  } else if (address == ModeByte::testMode) {
    mode0014_ = value;
  } else {
    return nakText;
  }
  return ackText;
}

std::string SimulatedRadio::answerTest(const std::string& data) {
  if (!isHexData(data)) return nakText;
  // Recorded before the command is recognized, so hexadecimal data that fit no branch below are
  // also kept and answered with ACK.
  live_.testCommands.push_back(data);
  std::string_view text = data;
  const auto valueAfter = [&](std::string_view lead, std::size_t lengthOfValue) {
    // At least one digit has to follow the lead, and at most lengthOfValue.
    return text.starts_with(lead) && text.size() > lead.size() &&
           text.size() <= lead.size() + lengthOfValue;
  };
  if (text.size() == 6 && text.starts_with(SubCommand::modulationPair)) {
    live_.modulationLevel = hexTextValue(text.substr(2, 2));
    live_.modulationBalance = hexTextValue(text.substr(4, 2));
  } else if (text.size() == 4 && text.starts_with(SubCommand::deviationLevel)) {
    live_.deviationStep = hexTextValue(text.substr(3));
  } else if (valueAfter(SubCommand::micSensitivity, 2)) {
    live_.micValue = data.substr(3);
  } else if (valueAfter(SubCommand::setting4, 2)) {
    live_.setting4Value = data.substr(3);
  }
  return ackText;
}

}  // namespace rv
