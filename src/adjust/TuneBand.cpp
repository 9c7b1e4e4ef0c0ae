#include "adjust/TuneBand.h"

#include <string>

#include "adjust/BandTable.h"
#include "link/TextForms.h"
#include "ui/ScreenKit.h"

namespace rv {

void sendTransmitSetUp(RadioLink& radio, const TransmitSetUp& setUp) {
  radio.sendTestCommand("01");
  radio.updateRadioByte("0014", 0x00, setUp.modeBits);
  radio.sendTestCommand("107" + shortNumberText(setUp.micSensitivity));
  radio.sendTestCommand("114" + shortNumberText(setUp.setting4));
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
  sendTransmitSetUp(session.radio, {0x08, image.micSensitivity[row], image.setting4[row],
                                    image.modulationLevel[row], image.modulationBalance[row],
                                    band.synthesizerCode, image.transmitPowerLevel[row]});
}

}  // namespace rv
