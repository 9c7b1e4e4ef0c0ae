/*
 * Carries adjustment memory between radio and session, passing what is read and written to the
 * session's keeper when there is one. A procedure first loads the memory, then sends its writes
 * through a BandStore, and endBand() turns any failure among them into one message. Once the line
 * is lost, the load and endBand() stay silent and leave the telling to the menu.
 */
#include "adjust/ProcedureMemory.h"

#include <optional>
#include <string>
#include <utility>

#include "link/AdjustmentImage.h"
#include "link/TextForms.h"
#include "ui/ScreenKit.h"

namespace rv {

void showKeeperTrouble(Session& session) {
  ConsoleScreen& screen = session.screen;
  // Without a keeper the text is empty, so anything left on row 1 is still blanked.
  std::string line = session.keeper != nullptr ? session.keeper->trouble() : std::string();
  const bool rowBlank = screen.rowText(1).find_first_not_of(' ') == std::string::npos;
  if (line.empty() && rowBlank) return;
  // Padding to 79 columns wipes a longer earlier text, and cutting there keeps column 80
  // unwritten.
  line.resize(ConsoleScreen::columns - 1, ' ');
  const int row = screen.cursorRow();
  const int column = screen.cursorColumn();
  setColors(screen, session.colors.bright());
  screen.moveCursor(1, 1);
  screen.writeText(line);
  setColors(screen, session.colors.normal());
  screen.moveCursor(row, column);
}

void showProcedureError(Session& session, std::string_view message) {
  setColors(session.screen, session.colors.normal());
  session.screen.moveCursor(24, 1);
  showMessageAndWait(session.screen, session.keyboard, message);
  // The line may have been lost while the message waited: it has said what the menu would.
  if (message == noAnswerMessage && session.radio.lineLost()) session.lostLineTold = true;
}

bool readMemoryForWriting(Session& session, AdjustmentMemory& memory) {
  const std::optional<AdjustmentMemory> read = readAdjustmentMemory(session.radio);
  if (!read) {
    if (session.keeper != nullptr) session.keeper->loadFailed(session.menuSelection);
    // A lost line is told once, by the menu, when the procedure has returned.
    if (!session.radio.lineLost()) showProcedureError(session, noAnswerMessage);
    return false;
  }
  memory = *read;
  // `memory` is already filled when the keeper says no, so callers must go by the result.
  return session.keeper == nullptr || session.keeper->memoryRead(session, memory);
}

bool loadImageForProcedure(Session& session) {
  AdjustmentMemory memory;
  if (!readMemoryForWriting(session, memory)) return false;
  decodeAdjustmentMemory(memory, session.image);
  return true;
}

void BandStore::write(int address, std::string_view byteText) {
  if (session_.verify) return;  // a check changes nothing
  const LinkResult<> result =
      session_.radio.writeAdjustmentByte(MemoryMap::text(address), byteText);
  if (!result.taken()) allStored_ = false;
  Delivery delivery = Delivery::answered;
  // A refusal that was heard stays `answered`, with taken() false telling it from a success.
  if (!result.wentOut) {
    delivery = Delivery::notSent;
  } else if (!result.heard()) {
    delivery = Delivery::unanswered;
  }
  const MemoryWrite made{address, std::string(byteText), result.taken(), delivery};
  // The keeper hears nothing here; whoever owns the list must pass it on.
  if (collected_ != nullptr) {
    collected_->push_back(made);
    return;
  }
  if (session_.keeper == nullptr) return;
  session_.keeper->stored(session_.menuSelection, made);
  showKeeperTrouble(session_);
}

void BandStore::endBand() {
  if (!allStored_ && !session_.radio.lineLost()) {
    showProcedureError(session_, valueNotStoredMessage);
    blankRow(session_.screen, 24);
  }
  // Reset even when the message was skipped, so the next band starts clean.
  allStored_ = true;
}

}  // namespace rv
