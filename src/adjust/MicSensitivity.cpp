#include "adjust/MicSensitivity.h"

#include <string>

#include "adjust/AdjustValue.h"
#include "adjust/BandBench.h"
#include "adjust/BandTable.h"
#include "adjust/ProcedureMemory.h"
#include "adjust/TuneBand.h"
#include "link/AdjustmentMemory.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {
namespace {

constexpr std::int16_t micMaximum = 15;
constexpr std::int16_t micMiddle = 8;  // start value when the stored one is out of range
constexpr int micChannelRow = 3;       // 475.0250 MHz

int micAddress(int band) {
  return MemoryMap::address(band, MemoryMap::Offset::micSensitivity);
}

// Band of the adjustment image whose stored settings a pass transmits with.
int bandOf(MicPass pass) {
  return pass == MicPass::narrow ? 2 : 4;
}

// The width text comes from the narrow channel row or the wide band row; both are six characters,
// so either overwrites the other completely.
void showMicChannel(Session& session, MicPass pass) {
  const BandRow& width = bandTable.row(pass == MicPass::narrow ? micChannelRow : 4);
  showChannel(session, bandTable.row(micChannelRow).frequencyText, width.widthText);
}

// Switches the transmitter off and back to receive before the set-up is sent again.
void sendChange(Session& session, MicPass pass, std::int16_t value) {
  session.radio.setTransmitPower(0, false);
  session.radio.setTransmitMode('B');
  prepareMicTest(session, pass, value);
}

// Writes the pass's result and keeps the image in step; a refused write is reported once.
void storeResult(Session& session, MicPass pass, std::int16_t result) {
  AdjustmentImage& image = session.image;
  BandStore store(session);
  if (pass == MicPass::narrow) {
    const std::string text = byteText(result);
    for (int band = 1; band <= 3; ++band) store.write(micAddress(band), text);
    image.micSensitivity[1] = image.micSensitivity[2] = image.micSensitivity[3] = result;
    // The wide value is stored relative to band 2: rewrite it so its absolute value stays.
    store.write(micAddress(4), encodeOffset(image.micSensitivity[4], image.micSensitivity[2]));
  } else {
    image.micSensitivity[4] = result;
    store.write(micAddress(4), encodeOffset(result, image.micSensitivity[2]));
  }
  store.endBand();
}

void runPass(Session& session, MicPass pass) {
  const std::int16_t start =
      limitStartValue(session.image.micSensitivity[bandOf(pass)], micMaximum, micMiddle);
  if (pass == MicPass::wide) BandBench::clearBenchLine(session);
  prepareMicTest(session, pass, start);

  session.adjustment.adjustmentStep = static_cast<std::int16_t>(pass);
  showStartValue(session, micLines, start, micMaximum);
  showMicChannel(session, pass);

  storeResult(session, pass, runAdjustmentKeys(session, start, micMaximum, [&](std::int16_t value) {
                sendChange(session, pass, value);
              }));
}

}  // namespace

void prepareMicTest(Session& session, MicPass pass, std::int16_t value) {
  const AdjustmentImage& image = session.image;
  const int band = bandOf(pass);
  // The wide band has no power of its own: both passes transmit at band 2's power.
  sendTransmitSetUp(session.radio,
                    {ModeByte::bandSetUpBit | ModeByte::audioTestBit, value, image.setting4[band],
                     image.modulationLevel[band], image.modulationBalance[band],
                     bandTable.row(micChannelRow).synthesizerCode, image.transmitPowerLevel[2]});
  session.keyedPower = image.transmitPowerLevel[2];
}

void adjustMicSensitivity(Session& session) {
  if (!loadImageForProcedure(session)) return;
  runPass(session, MicPass::narrow);
  if (session.radio.lineLost()) return;  // the menu tells it
  if (!(session.automatic && session.automaticEnded)) runPass(session, MicPass::wide);
  // Leave microphone test mode: bit 4 off, bit 3 on.
  session.radio.updateRadioByte(ModeByte::testMode, ModeByte::audioTestBit, ModeByte::bandSetUpBit);
}

}  // namespace rv
