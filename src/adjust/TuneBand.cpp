/*
 * Brings the radio from any earlier test into a keyed transmit state built from one row of the
 * band table and the same row of the adjustment image. tuneBand gathers the settings and
 * sendTransmitSetUp sends them, so the image must be loaded first. The transmitter is left on when
 * tuneBand returns, ready for live adjustment.
 */
#include "adjust/TuneBand.h"

#include <string>

#include "adjust/BandTable.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"
#include "ui/ScreenKit.h"

namespace rv {

// The reset goes first so that the settings after it build on a known state, and the channel is
// tuned before the power call keys the transmitter on it.
void sendTransmitSetUp(RadioLink& radio, const TransmitSetUp& setUp) {
  radio.sendTestCommand(SubCommand::reset);
  radio.updateRadioByte(ModeByte::testMode, 0, setUp.modeBits);
  radio.sendTestCommand(std::string(SubCommand::micSensitivity) +
                        shortNumberText(setUp.micSensitivity));
  radio.sendTestCommand(std::string(SubCommand::setting4) + shortNumberText(setUp.setting4));
  radio.setModulationPair(setUp.modulationLevel, setUp.modulationBalance);
  radio.tuneSynthesizer(setUp.synthesizerCode);
  radio.setTransmitPower(setUp.transmitPower, true);
  radio.setTransmitMode('T');
}

void showChannel(Session& session, std::string_view frequencyText, std::string_view widthText) {
  setColors(session.screen, session.colors.normal());
  writeAt(session.screen, 9, 34, std::string(frequencyText) + " MHz " + std::string(widthText));
}

void tuneBand(Session& session, int row) {
  const BandRow& band = bandTable.row(row);
  const AdjustmentImage& image = session.image;
  showChannel(session, band.frequencyText, band.widthText);
  // The image holds row 2's power for row 4: the wide band transmits at the narrow band's power.
  sendTransmitSetUp(session.radio,
                    {ModeByte::bandSetUpBit, image.micSensitivity[row], image.setting4[row],
                     image.modulationLevel[row], image.modulationBalance[row], band.synthesizerCode,
                     image.transmitPowerLevel[row]});
}

}  // namespace rv
