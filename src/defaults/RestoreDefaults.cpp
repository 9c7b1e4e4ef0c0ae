#include "defaults/RestoreDefaults.h"

#include <string>

#include "defaults/DefaultsFile.h"
#include "link/TextForms.h"
#include "ui/ColorScheme.h"
#include "ui/KeyInput.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

constexpr std::string_view question = "Are you sure ? ( : Yes    : No) :   ";
constexpr std::string_view pleaseWait = "PLEASE WAIT";
constexpr std::string_view fileError = "ERROR!   FILE --INI2150Q.DAT--   (RETURN)";
constexpr std::string_view storeError = "ERROR!   VALUE NOT STORED IN THE RADIO   (RETURN)";

enum class RestoreOutcome {
  stored,     // all 30 values sent and taken
  notStored,  // all 30 sent, but at least one answered "TIME OUT" or NAK
  refused,    // the file was refused; nothing sent
};

bool isUpperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// A value that goes to the radio must be one byte in the radio's text form; anything else would
// put a different frame on the line than the file means.
bool isByteText(const std::string& text) {
  return text.size() == 2 && isUpperHexDigit(text[0]) && isUpperHexDigit(text[1]);
}

bool isValidTable(int count, const DefaultsTable& table) {
  if (count != DefaultsTable::slotCount || table.slot(DefaultsTable::slotCount) != endMarker) {
    return false;
  }
  for (const DefaultsWrite& write : defaultsWrites) {
    if (!isByteText(table.slot(write.slot))) return false;
  }
  return true;
}

// Every check is made before the first write, so a refused file never leaves the radio half
// restored. A refused write does not stop the others.
RestoreOutcome sendDefaults(Session& session, FileSource& files) {
  DefaultsTable table;
  const int count = readDefaultsFile(files, session.policy, table);
  if (!isValidTable(count, table)) return RestoreOutcome::refused;
  bool allStored = true;
  for (const DefaultsWrite& write : defaultsWrites) {
    const std::string answer =
        session.radio.writeAdjustmentByte(std::string(write.address), table.slot(write.slot));
    if (wasRefused(answer)) allStored = false;
  }
  return allStored ? RestoreOutcome::stored : RestoreOutcome::notStored;
}

// Shows the question and waits for Y or N in either case; every other key is ignored.
char askConfirmation(Session& session) {
  ConsoleScreen& screen = session.screen;
  setColors(screen, session.colors.normal());
  writeAt(screen, 10, 22, question);
  placeLetters(screen, session.colors.bright(), session.colors.normal(),
               {{10, 38, "Y"}, {10, 47, "N"}});
  screen.moveCursor(10, 56);
  screen.showCursor(true);
  const char answer = nextLetter(session.keyboard, "YN", true);
  screen.showCursor(false);
  return answer;
}

}  // namespace

void restoreDefaults(Session& session, FileSource& files) {
  if (askConfirmation(session) != 'Y') return;
  writeAt(session.screen, 18, 34, pleaseWait);
  switch (sendDefaults(session, files)) {
    case RestoreOutcome::refused:
      showMessageAndWait(session.screen, session.keyboard, fileError);
      break;
    case RestoreOutcome::notStored:
      showMessageAndWait(session.screen, session.keyboard, storeError);
      break;
    case RestoreOutcome::stored:
      break;
  }
}

}  // namespace rv
