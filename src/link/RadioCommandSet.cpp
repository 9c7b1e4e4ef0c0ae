/*
 * Turns each radio operation into a command code and a data text, and turns the answer into a
 * LinkResult. Requests go out through the virtual exchange, reads through confirmedRead, so
 * pacing, time-outs and lost lines are dealt with below this layer. No state is kept here: a bit
 * change reads the byte afresh and then writes it back, as two separate requests.
 */
#include "link/RadioCommandSet.h"

#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {

LinkResult<> RadioCommandSet::probeRadio() {
  return resultOf(exchange(Command::probe, ""));
}

LinkResult<AdjustmentBlock> RadioCommandSet::readAdjustmentBlock(std::string_view blockAddress) {
  const Answer answer = confirmedRead(Command::readAdjustmentBlock, blockAddress);
  if (!answer.data) return resultOf<AdjustmentBlock>(answer);
  AdjustmentBlock block{};
  for (std::size_t k = 0; k < block.size(); ++k) {
    // Two hexadecimal digits make one byte: block[3] comes from characters 6 and 7.
    block[k] = static_cast<std::uint8_t>(hexTextValue(answer.data->substr(2 * k, 2)));
  }
  return resultOf<AdjustmentBlock>(answer, block);
}

LinkResult<> RadioCommandSet::writeAdjustmentByte(std::string_view address, std::string_view byte) {
  return resultOf(exchange(Command::writeAdjustmentByte, std::string(address).append(byte)));
}

LinkResult<std::uint8_t> RadioCommandSet::readRadioByte(std::string_view address) {
  const Answer answer = confirmedRead(Command::readRadioByte, address);
  if (!answer.data) return resultOf<std::uint8_t>(answer);
  return resultOf<std::uint8_t>(answer, static_cast<std::uint8_t>(hexTextValue(*answer.data)));
}

LinkResult<> RadioCommandSet::writeRadioByte(std::string_view address, int value) {
  return resultOf(exchange(Command::writeRadioByte, std::string(address).append(byteText(value))));
}

LinkResult<> RadioCommandSet::updateRadioByte(std::string_view address, int clearMask,
                                              int setMask) {
  const LinkResult<std::uint8_t> old = readRadioByte(address);
  // Without the old byte the bits outside the masks could not be kept, so no write goes out.
  if (!old.value) {
    // A read answered with no byte in it (an ACK, say) is no answer to it.
    const LinkStatus status =
        old.status == LinkStatus::answered ? LinkStatus::notAnswered : old.status;
    return {status, std::nullopt, old.wentOut, std::string(timeOutAnswer)};
  }
  // Clearing comes before setting, so a bit in both masks ends up set. Old 0x0A with clearMask
  // 0x02 and setMask 0 writes 0x08.
  return writeRadioByte(address, (*old.value & ~clearMask) | setMask);
}

LinkResult<> RadioCommandSet::setTransmitMode(char mode) {
  if (mode == 'T') return updateRadioByte(ModeByte::testMode, ModeByte::receiveBit, 0);
  return updateRadioByte(ModeByte::testMode, 0, ModeByte::receiveBit);
}

LinkResult<> RadioCommandSet::setTransmitPower(int level, bool on) {
  // Doubling keeps the byte even, so no level can produce the "01" that means off; level 5 sends
  // the byte 10.
  return resultOf(exchange(Command::transmitPower,
                           on ? byteText(level * 2) : std::string(CommandData::powerOff)));
}

LinkResult<Measurement> RadioCommandSet::readMeasurement(std::string_view channel) {
  const Answer answer = confirmedRead(Command::readMeasurement, channel);
  if (!answer.data) return resultOf<Measurement>(answer);
  // The digits are kept as received beside their value: "1F" gives level 31.
  return resultOf<Measurement>(answer, Measurement{*answer.data, hexTextValue(*answer.data)});
}

LinkResult<> RadioCommandSet::tuneSynthesizer(std::string_view code) {
  // The lead and a five-digit code fill the link's limit of six data characters.
  return resultOf(
      exchange(Command::tuneSynthesizer, std::string(CommandData::synthesizerLead).append(code)));
}

LinkResult<> RadioCommandSet::sendTestCommand(std::string_view subCommand) {
  return resultOf(exchange(Command::testCommand, subCommand));
}

LinkResult<> RadioCommandSet::setModulationPair(int level, int balance) {
  return sendTestCommand(std::string(SubCommand::modulationPair) + byteText(level) +
                         byteText(balance));
}

LinkResult<> RadioCommandSet::setDeviationLevel(int step) {
  // Step 6 gives "7606", the same text as SubCommand::deviationAtTop.
  return sendTestCommand(std::string(SubCommand::deviationLevel) + shortNumberText(step));
}

}  // namespace rv
