#pragma once

#include <cstdint>
#include <string_view>

#include "adjust/Session.h"
#include "link/AdjustmentImage.h"

namespace rv {

inline constexpr std::string_view noAnswerMessage = "ERROR!   NO ANSWER FROM THE RADIO   (RETURN)";
inline constexpr std::string_view valueNotStoredMessage =
    "ERROR!   VALUE NOT STORED IN THE RADIO   (RETURN)";

// Shows `message` at row 24, column 1 in the normal pair without ending the line and reads one
// echoed line (ended by ENTER), as the error trap does.
void showProcedureError(Session& session, std::string_view message);

// Loads the adjustment image for a procedure. When a block answer was not a data frame, shows
// noAnswerMessage, waits for ENTER and returns false: the procedure must then return to the
// menu without writing anything.
bool loadImageForProcedure(Session& session);

// The adjustment-memory writes ("11") of one band, with a check that the radio took them. Every
// value a procedure stores goes through write(); a band calls endBand() after its last write; when
// any answer was "TIME OUT" or ended in NAK, endBand() shows valueNotStoredMessage, waits for
// ENTER and blanks row 24.
class BandStore {
 public:
  explicit BandStore(Session& session) : session_(session) {}

  // Writes `byteText` at `address`.
  void write(std::string_view address, std::string_view byteText);
  // Reports a refused write of this band, if any, and starts afresh for the next band.
  void endBand();

 private:
  Session& session_;
  bool allStored_ = true;
};

}  // namespace rv
