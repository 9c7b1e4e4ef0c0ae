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
  clock_.sleepUntil(clock_.now() + requestPause);
  const std::string frame = frameText(command, data);
  lineDown_ = false;
  // Whatever waits now (a second copy, a late answer, noise) belongs to no request of ours.
  flushInput();
  const Instant deadline = clock_.now() + answerTimeOut;
  if (!lineDown_) writeFrame(frame);
  if (lineDown_) return {};
  const std::optional<std::string> received = receive(frame, deadline);
  Answer answer;
  if (received && clock_.now() < deadline && !lineDown_) answer = decodeAnswer(command, *received);
  const bool refused = answer.kind == AnswerKind::timeOut || answer.kind == AnswerKind::nak;
  if (refused && !lineDown_) flushInput();
  return answer;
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
      if (text.size() > receptionLimit) return std::nullopt;
      if (c == ControlCharacters::ack || c == ControlCharacters::nak) return text;
      if (c == ControlCharacters::cr) {
        if (text != frame) return text;
        text.clear();  // the line's echo of the request
      }
    }
    if (clock_.now() >= deadline || lineDown_) return std::nullopt;
    if (!got) waitForInput(deadline, hooked);
  }
}

IoStatus RadioLink::attempt(const std::function<IoStatus()>& operation) {
  std::optional<Instant> failingSince;
  for (;;) {
    const IoStatus status = operation();
    if (status == IoStatus::ok) return status;
    if (!failingSince) failingSince = clock_.now();
    if (policy_.onFailure(status, *failingSince) == FailureOutcome::passOver) {
      // A device error the policy gave up on means the line is gone (a pulled cable): waiting
      // out the answer's second would only freeze the program, so the exchange ends now.
      if (status == IoStatus::deviceError) lineDown_ = true;
      return status;
    }
  }
}

void RadioLink::writeFrame(std::string_view frame) {
  attempt([&] { return port_.write(frame); });
}

bool RadioLink::readOne(char& c) {
  std::size_t count = 0;
  if (attempt([&] { return port_.waiting(count); }) != IoStatus::ok || count == 0) return false;
  std::size_t got = 0;
  if (attempt([&] { return port_.read(std::span<char>(&c, 1), got); }) != IoStatus::ok) {
    return false;
  }
  return got == 1;
}

// Throws away what is waiting now; characters still arriving are left to the next exchange.
void RadioLink::flushInput() {
  std::size_t count = 0;
  if (attempt([&] { return port_.waiting(count); }) != IoStatus::ok) return;
  std::array<char, 256> buffer{};
  while (count > 0) {
    std::size_t got = 0;
    const std::span<char> chunk(buffer.data(), std::min(count, buffer.size()));
    if (attempt([&] { return port_.read(chunk, got); }) != IoStatus::ok || got == 0) return;
    count -= std::min(got, count);
  }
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
  const Answer answer = exchange(Command::readAdjustmentBlock, blockAddress);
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
  const Answer answer = exchange(Command::readRadioByte, address);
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
  exchangeFrame(Command::transmitPower,
                on ? byteText(level * 2) : std::string(CommandData::powerOff));
}

Measurement RadioLink::readMeasurement(std::string_view channel) {
  Measurement m;
  const Answer answer = exchange(Command::readMeasurement, channel);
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
