#include "link/RadioLink.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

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
  if (command == "18") return std::string(1, ControlCharacters::can);
  return framedText(command, data);
}

// The checksum of a received frame covers positions 2 to n-3; its digits stand at n-2 and n-1.
bool checksumMatches(std::string_view text) {
  const std::size_t n = text.size();
  if (n < 3) return false;
  std::string_view body = n >= 4 ? text.substr(1, n - 4) : std::string_view{};
  return text.substr(n - 3, 2) == checksumText(body, {});
}

bool upperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Characters 4 and 5 of an answer, when it is a data frame that has two hex digits there.
std::optional<std::uint8_t> byteFromAnswer(std::string_view answer) {
  if (!carriesData(answer) || answer.size() < 5) return std::nullopt;
  if (!upperHexDigit(answer[3]) || !upperHexDigit(answer[4])) return std::nullopt;
  return static_cast<std::uint8_t>(hexTextValue(answer.substr(3, 2)));
}

}  // namespace

RadioLink::RadioLink(SerialPort& port, Clock& clock, ErrorPolicy& policy)
    : port_(port), clock_(clock), policy_(policy) {}

void RadioLink::setWaitHook(std::function<void()> hook) {
  waitHook_ = std::move(hook);
}

std::string RadioLink::exchangeFrame(std::string_view command, std::string_view data) {
  if (!sendable(command, data)) return std::string(timeOutAnswer);
  clock_.sleepUntil(clock_.now() + requestPause);
  const std::string frame = frameText(command, data);
  const Instant deadline = clock_.now() + answerTimeOut;
  lineDown_ = false;
  writeFrame(frame);
  std::string answer = lineDown_ ? std::string(timeOutAnswer) : receive(frame, deadline);
  if (clock_.now() >= deadline || lineDown_) answer = timeOutAnswer;
  if (wasRefused(answer) && !lineDown_) flushInput();
  return answer;
}

std::string RadioLink::receive(std::string_view frame, Instant deadline) {
  std::string text;
  bool hooked = false;
  for (;;) {
    char c = 0;
    const bool got = readOne(c);
    if (got) {
      text.push_back(c);
      if (text.size() > receptionLimit) return std::string(timeOutAnswer);
      if (c == ControlCharacters::ack || c == ControlCharacters::nak) return text;
      if (c == ControlCharacters::cr) {
        if (text != frame) return checksumMatches(text) ? text : std::string(timeOutAnswer);
        text.clear();  // the line's echo of the request
      }
    }
    if (clock_.now() >= deadline || lineDown_) return text;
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
  return exchangeFrame("18", "");
}

std::string RadioLink::readAdjustmentBlock(std::string_view blockAddress) {
  return exchangeFrame("14", blockAddress);
}

std::string RadioLink::writeAdjustmentByte(std::string_view address, std::string_view byte) {
  return exchangeFrame("11", std::string(address).append(byte));
}

std::optional<std::uint8_t> RadioLink::readRadioByte(std::string_view address) {
  return byteFromAnswer(exchangeFrame("22", address));
}

std::string RadioLink::writeRadioByte(std::string_view address, int value) {
  return exchangeFrame("21", std::string(address).append(byteText(value)));
}

std::string RadioLink::updateRadioByte(std::string_view address, int clearMask, int setMask) {
  const std::optional<std::uint8_t> old = readRadioByte(address);
  if (!old) return std::string(timeOutAnswer);
  return writeRadioByte(address, (*old & ~clearMask) | setMask);
}

std::string RadioLink::setTransmitMode(char mode) {
  if (mode == 'T') return updateRadioByte("0014", 0x02, 0);
  return updateRadioByte("0014", 0, 0x02);
}

void RadioLink::setTransmitPower(int level, bool on) {
  exchangeFrame("51", on ? byteText(level * 2) : std::string("01"));
}

Measurement RadioLink::readMeasurement(std::string_view channel) {
  Measurement m;
  m.answer = exchangeFrame("52", channel);
  if (m.answer.size() > 3) m.digits = m.answer.substr(3, 2);
  m.value = hexTextValue(m.digits);
  m.valid = byteFromAnswer(m.answer).has_value();
  return m;
}

void RadioLink::tuneSynthesizer(std::string_view code) {
  exchangeFrame("63", std::string("0").append(code));
}

void RadioLink::sendTestCommand(std::string_view subCommand) {
  exchangeFrame("31", subCommand);
}

void RadioLink::resetRadioTestState() {
  sendTestCommand("01");
  exchangeFrame("61", "03F0");
}

void RadioLink::setModulationPair(int level, int balance) {
  sendTestCommand("12" + byteText(level) + byteText(balance));
}

void RadioLink::setDeviationLevel(int step) {
  sendTestCommand("760" + shortNumberText(step));
}

}  // namespace rv
