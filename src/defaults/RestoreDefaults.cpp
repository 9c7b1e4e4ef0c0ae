#include "defaults/RestoreDefaults.h"

#include <string>
#include <vector>

#include "adjust/ProcedureMemory.h"

#include "defaults/DefaultsFile.h"
#include "link/TextForms.h"
#include "ui/ColorScheme.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

constexpr std::string_view question = "Are you sure ? ( : Yes    : No) :   ";
constexpr std::string_view pleaseWait = "PLEASE WAIT";
constexpr std::string_view fileError = "ERROR!   FILE --INI2150Q.DAT--   (RETURN)";

enum class RestoreOutcome {
  stored,     // all 30 values sent and taken
  notStored,  // all 30 sent, but at least one went unanswered or was refused
  refused,    // the file was refused; nothing sent
  notRead,    // the memory to archive first could not be read, or the technician left; nothing
              // sent and the reason already shown
};

constexpr int fileRow = 14;
constexpr int fileColumn = 22;
constexpr std::size_t longestFileShown = ConsoleScreen::columns - fileColumn - 6;

// The file the restore reads: the one chosen for the run, else the first place that holds one,
// else the working directory's, whose absence the error trap then tells.
std::string fileName(const Session& session, FileSource& files) {
  if (!session.defaultsFile.empty()) return session.defaultsFile;
  for (const std::string& place : session.defaultsPlaces) {
    if (files.exists(place)) return place;
  }
  return defaultsFileName;
}

// "FILE: <name>" below the question, the name cut at its front when it is too long to fit.
void showFile(ConsoleScreen& screen, const std::string& name) {
  const std::string shown = name.size() <= longestFileShown
                                ? name
                                : "..." + name.substr(name.size() - longestFileShown + 3);
  writeAt(screen, fileRow, fileColumn, "FILE: " + shown);
}

// The file error names the file read: the defaults file, or the one chosen for the run.
std::string fileErrorFor(const Session& session) {
  if (session.defaultsFile.empty()) return std::string(fileError);
  const std::string& name = session.defaultsFile;
  const std::size_t slash = name.rfind('/');
  return "ERROR!   FILE --" + name.substr(slash == std::string::npos ? 0 : slash + 1) +
         "--   (RETURN)";
}

// The radio's own values are archived before the first write of a run, the restore's included.
bool memoryKept(Session& session) {
  if (session.keeper == nullptr || !session.keeper->wantsMemory()) return true;
  AdjustmentMemory memory;
  return readMemoryForWriting(session, memory);
}

// A value that goes to the radio must be one byte in the radio's text form; anything else would
// put a different frame on the line than the file means.
bool isByteText(const std::string& text) {
  return text.size() == 2 && isUpperHexText(text);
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
RestoreOutcome sendDefaults(Session& session, FileSource& files, const std::string& name) {
  DefaultsTable table;
  const int count = readDefaultsFile(files, session.policy, table, name);
  if (!isValidTable(count, table)) return RestoreOutcome::refused;
  if (!memoryKept(session)) return RestoreOutcome::notRead;
  std::vector<MemoryWrite> writes;
  BandStore store(session, writes);
  for (const DefaultsWrite& write : defaultsWrites)
    store.write(write.address, table.slot(write.slot));
  if (session.keeper != nullptr) {
    session.keeper->restored(name, writes);
    showKeeperTrouble(session);
  }
  return store.allStored() ? RestoreOutcome::stored : RestoreOutcome::notStored;
}

// Shows the question and waits for Y or N in either case; every other key is ignored.
char askConfirmation(Session& session) {
  ConsoleScreen& screen = session.screen;
  setColors(screen, session.colors.normal());
  writeAt(screen, 10, 22, question);
  placeLetters(screen, session.colors.bright(), session.colors.normal(),
               {{10, 38, "Y"}, {10, 47, "N"}});
  return askLetter(screen, session.keyboard, 10, 56, "YN");
}

}  // namespace

void restoreDefaults(Session& session, FileSource& files) {
  if (askConfirmation(session) != 'Y') return;
  const std::string name = fileName(session, files);
  showFile(session.screen, name);
  writeAt(session.screen, 18, 34, pleaseWait);
  switch (sendDefaults(session, files, name)) {
    case RestoreOutcome::refused:
      showMessageAndWait(session.screen, session.keyboard, fileErrorFor(session));
      break;
    case RestoreOutcome::notStored:
      // A lost line is told by the menu once the item has returned.
      if (!session.radio.lineLost())
        showMessageAndWait(session.screen, session.keyboard, valueNotStoredMessage);
      break;
    case RestoreOutcome::stored:
    case RestoreOutcome::notRead:
      break;
  }
}

}  // namespace rv
