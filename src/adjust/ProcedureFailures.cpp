/*
 * Reports failed radio exchanges on row 24 and holds the procedure until a line is entered. A
 * failed image load is reported at once, while refused writes only clear a flag that endBand()
 * reads, so a band shows one message however many writes failed.
 */
#include "adjust/ProcedureFailures.h"

#include <string>

#include "link/AdjustmentImage.h"
#include "link/TextForms.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

// Blanks columns 1 to 79 of `row`: a write into column 80 of row 24 would scroll the screen.
void blankRow(ConsoleScreen& screen, int row) {
  screen.moveCursor(row, 1);
  screen.writeText(std::string(ConsoleScreen::columns - 1, ' '));
}

}  // namespace

void showProcedureError(Session& session, std::string_view message) {
  setColors(session.screen, session.colors.normal());
  session.screen.moveCursor(24, 1);
  showMessageAndWait(session.screen, session.keyboard, message);
}

bool loadImageForProcedure(Session& session) {
  if (loadAdjustmentImage(session.radio, session.image)) return true;
  showProcedureError(session, noAnswerMessage);
  return false;
}

void BandStore::write(std::string_view address, std::string_view byteText) {
  // Only clears the flag, so a later accepted write cannot hide an earlier refusal.
  if (wasRefused(session_.radio.writeAdjustmentByte(address, byteText))) allStored_ = false;
}

void BandStore::endBand() {
  if (!allStored_) {
    showProcedureError(session_, valueNotStoredMessage);
    blankRow(session_.screen, 24);
  }
  allStored_ = true;
}

}  // namespace rv
