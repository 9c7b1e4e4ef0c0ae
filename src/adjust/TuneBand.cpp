#include "adjust/TuneBand.h"

#include <string>

#include "adjust/BandTable.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

void showChannel(Session& session, const BandRow& band) {
  ConsoleScreen& screen = session.screen;
  setColors(screen, session.colors.normal());
  screen.moveCursor(9, 34);
  screen.writeLine(std::string(band.frequencyText) + " MHz");
  screen.moveCursor(9, 47);
  screen.writeLine(band.widthText);
}

}  // namespace

void tuneBand(Session& session, int row) {
  const BandRow& band = bandTable.row(row);
  const AdjustmentImage& image = session.image;
  RadioLink& radio = session.radio;

  showChannel(session, band);
  radio.sendTestCommand(SubCommand::reset);
  radio.updateRadioByte(ModeByte::testMode, 0, ModeByte::bandSetUpBit);
  radio.sendTestCommand(std::string(SubCommand::micSensitivity) +
                        shortNumberText(image.micSensitivity[row]));
  radio.sendTestCommand(std::string(SubCommand::setting4) + shortNumberText(image.setting4[row]));
  radio.setModulationPair(image.modulationLevel[row], image.modulationBalance[row]);
  radio.tuneSynthesizer(band.synthesizerCode);
  // The image holds row 2's power for row 4: the wide band transmits at the narrow band's power.
  radio.setTransmitPower(image.transmitPowerLevel[row], true);
  radio.setTransmitMode('T');
}

}  // namespace rv
