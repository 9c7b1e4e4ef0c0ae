#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "adjust/Session.h"
#include "link/AdjustmentImage.h"

namespace rv {

inline constexpr std::string_view noAnswerMessage = "ERROR!   NO ANSWER FROM THE RADIO   (RETURN)";
inline constexpr std::string_view valueNotStoredMessage =
    "ERROR!   VALUE NOT STORED IN THE RADIO   (RETURN)";

// Shows `message` at row 24, column 1 in the normal pair without ending the line and reads one
// echoed line (ended by ENTER), as the error trap does. The no-answer message answered with the
// line lost counts as the lost line told (Session::lostLineTold).
void showProcedureError(Session& session, std::string_view message);

// Shows the keeper's trouble (the archive or the record cannot be written) at row 1 in the bright
// pair, the moment it comes and on every menu and item screen while it lasts; blanks row 1 again
// once it is over. The cursor stays where it was, and the normal pair is selected afterwards.
void showKeeperTrouble(Session& session);

// Reads the four blocks before anything is written from them and lets the session's keeper see
// them (it archives the first memory of the run). When a block answer was not a data frame, shows
// noAnswerMessage (unless the line is lost: the menu tells that), waits for ENTER and returns
// false; false too when the technician chose to leave the item rather than go on without an
// archive. Nothing may then be written.
bool readMemoryForWriting(Session& session, AdjustmentMemory& memory);

// Loads the adjustment image for a procedure through readMemoryForWriting. When a block answer was
// not a data frame, shows noAnswerMessage, waits for ENTER and returns false: the procedure must
// then return to the menu without writing anything. False as well when the technician chose to
// leave the item.
bool loadImageForProcedure(Session& session);

// The adjustment-memory writes ("11") of one band, with a check that the radio took them. Every
// value a procedure or the restore stores goes through write(); a band calls endBand() after its
// last write; when any write went unanswered or was refused, endBand() shows
// valueNotStoredMessage, waits for ENTER and blanks row 24; not when the line is lost, which the
// menu tells instead.
class BandStore {
 public:
  // Each write is told to the session's keeper as it is made.
  explicit BandStore(Session& session) : session_(session) {}
  // Each write is added to `collected` instead, for the keeper to be told of all at once.
  BandStore(Session& session, std::vector<MemoryWrite>& collected)
      : session_(session), collected_(&collected) {}

  // Writes `byteText` at `address` (a MemoryMap address); nothing while --verify runs.
  void write(int address, std::string_view byteText);
  // True while every write since the last endBand() was taken.
  bool allStored() const { return allStored_; }
  // Reports a refused write of this band, if any, and starts afresh for the next band.
  void endBand();

 private:
  Session& session_;
  std::vector<MemoryWrite>* collected_ = nullptr;
  bool allStored_ = true;
};

}  // namespace rv
