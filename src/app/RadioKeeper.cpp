#include "app/RadioKeeper.h"

#include <algorithm>

#include "adjust/AutomaticRun.h"
#include "adjust/ProcedureMemory.h"
#include "adjust/Session.h"
#include "defaults/ArchiveFile.h"
#include "link/TextForms.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

constexpr int questionRow = 24;

// Asks at row 24 whether to go on without an archive, Y and N bright in the blanks before their
// colons, and waits for Y or N in either case. The row is blanked again afterwards.
bool askGoOnWithoutArchive(Session& session) {
  ConsoleScreen& screen = session.screen;
  // find counts from 0 and columns from 1, so adding 2 gives the blank after the bracket: index 50
  // is column 51, and Y goes to column 52. N goes 9 further, to column 61, just before its own
  // colon. Rewording the text between the two means changing the 9.
  const int letters = static_cast<int>(archiveQuestion.find('(')) + 2;
  setColors(screen, session.colors.normal());
  screen.moveCursor(questionRow, 1);
  screen.writeText(archiveQuestion);
  placeLetters(screen, session.colors.bright(), session.colors.normal(),
               {{questionRow, letters, "Y"}, {questionRow, letters + 9, "N"}}, false);
  const char answer = askLetter(screen, session.keyboard, questionRow,
                                static_cast<int>(archiveQuestion.size()), "YN");
  blankRow(screen, questionRow);
  return answer == 'Y';
}

std::string countText(int count, std::string_view what) {
  return std::to_string(count) + " " + std::string(what);
}

}  // namespace

RadioKeeper::RadioKeeper(RunFiles* archive, StoreRecord& record, WallClock& clock,
                         const LocalTime& start, std::string program, std::string label,
                         std::string bench)
    : archive_(archive),
      record_(record),
      clock_(clock),
      program_(std::move(program)),
      label_(shownLabel(label)),
      bench_(std::move(bench)),
      start_(start),
      archiveState_(archive != nullptr ? ArchiveState::wanted : ArchiveState::off) {
  // -1 marks an unknown byte, because 0 is a value the memory can hold.
  known_.fill(-1);
  // Gives the record a heading before a radio has answered; radioConnected replaces it with the
  // real port.
  setPort("no port");
}

void RadioKeeper::setPort(std::string_view port) {
  port_ = std::string(port);
  std::string heading =
      program_ + " record of the run started " + dateTimeText(start_) + " on " + port_;
  if (!label_.empty()) heading += " label " + label_;
  std::vector<std::string> lines{std::move(heading)};
  if (!bench_.empty()) lines.push_back("bench " + bench_);
  record_.setHeading(std::move(lines));
}

void RadioKeeper::radioConnected(std::string_view port, const ModeBytes& modes) {
  setPort(port);
  modes_ = modes;
  connected_ = true;
}

// The copy is refreshed at each read, even after a refusal, but an archive is tried only while the
// state is wanted. Once it is taken or declined, later reads just return true.
bool RadioKeeper::memoryRead(Session& session, const AdjustmentMemory& memory) {
  std::copy(memory.bytes.begin(), memory.bytes.end(), known_.begin());
  if (declined_) return false;
  if (archiveState_ != ArchiveState::wanted) return true;
  return takeArchive(session, memory);
}

// archive_ is not null here, since the wanted state is set only when one was given. Answering N
// outside an automatic run leaves that state unchanged, so the next read tries again and may ask
// again.
bool RadioKeeper::takeArchive(Session& session, const AdjustmentMemory& memory) {
  const ArchiveHeader header{clock_.localNow(), port_,          program_, label_, bench_,
                             modes_.mode0004,   modes_.mode0014};
  const NewFileResult result = archive_->writeArchive(archiveText(memory, header));
  if (result.status == NewFileStatus::ok) {
    archiveState_ = ArchiveState::taken;
    record_.write("archive written: " + archive_->archivePath());
    return true;
  }
  archiveProblem_ = result.problem;
  record_.write("archive not written: " + archiveProblem_);
  if (!askGoOnWithoutArchive(session)) {
    record_.write("item " + std::to_string(session.menuSelection) + " left: no archive");
    // A run by itself asks once: its alignment ends here, the way ESC ends it.
    if (session.automatic) {
      declined_ = true;
      session.automaticEnded = true;
      recordNotDone(session, session.menuSelection, "no archive");
    }
    return false;
  }
  // Ends further attempts and questions, and makes trouble() name the problem, so it is set before
  // the trouble is shown.
  archiveState_ = ArchiveState::declined;
  record_.write("went on without an archive");
  showKeeperTrouble(session);
  return true;
}

std::string RadioKeeper::tally(const MemoryWrite& write) {
  const int before = known_[write.address];
  const int sent = hexTextValue(write.byteText);
  if (write.delivery == Delivery::notSent) return before < 0 ? std::string("??") : byteText(before);
  if (write.delivery == Delivery::unanswered) {
    ++unconfirmed_;
    known_[write.address] = -1;  // it may or may not have been stored
  } else if (!write.accepted) {
    ++refused_;
    known_[write.address] = -1;  // it may or may not have been stored
  } else {
    if (before == sent) ++unchanged_;
    ++written_;
    changes_.wrote(addressText(write.address), before, sent);
    known_[write.address] = sent;
  }
  return before < 0 ? std::string("??") : byteText(before);
}

namespace {

// What became of a write, as the record says it: "sent" only for one the radio answered.
std::string writeOutcome(const MemoryWrite& write) {
  switch (write.delivery) {
    case Delivery::answered:
      break;
    case Delivery::unanswered:
      return "written " + write.byteText + " unanswered";
    case Delivery::notSent:
      return "not sent " + write.byteText + ": it never left for the radio";
  }
  return "sent " + write.byteText + (write.accepted ? " accepted" : " refused");
}

}  // namespace

// tally runs before the line is built because it hands back the byte held before the write. The
// history counts changed values from these lines, so their wording cannot be altered on its own.
void RadioKeeper::stored(int item, const MemoryWrite& write) {
  const std::string before = tally(write);
  record_.write("item " + std::to_string(item) + " band " +
                std::to_string(MemoryMap::bandOf(write.address)) + " address " +
                addressText(write.address) + " before " + before + " " + writeOutcome(write));
}

void RadioKeeper::restored(std::string_view file, const std::vector<MemoryWrite>& writes) {
  constexpr int restoreItem = 1;
  // refused_ covers the whole run, so the restore's share is the difference: 2 before and 5 after
  // gives "3 refused". Unanswered and unsent writes are in the total but not in that figure.
  const int refusedBefore = refused_;
  for (const MemoryWrite& write : writes) stored(restoreItem, write);
  record_.write("restore from " + std::string(file) + ": " +
                countText(static_cast<int>(writes.size()), "writes") + " " +
                countText(refused_ - refusedBefore, "refused"));
}

void RadioKeeper::loadFailed(int item) {
  record_.write("item " + std::to_string(item) + " load failed: no answer from the radio");
}

std::string RadioKeeper::archiveSummary() const {
  switch (archiveState_) {
    case ArchiveState::taken:
      return archive_->archivePath();
    case ArchiveState::off:
      return "none (turned off)";
    case ArchiveState::wanted:
    case ArchiveState::declined:
      break;
  }
  // Reached while still wanted if no archive was tried, or if the technician answered N after a
  // failed attempt; a reason is added when an attempt left one.
  return "not written" + (archiveProblem_.empty() ? "" : " (" + archiveProblem_ + ")");
}

std::string RadioKeeper::recordSummary() const {
  if (!record_.isOn()) return "none (turned off)";
  const std::string& problem = record_.problem();
  if (problem.empty()) return record_.path();
  if (record_.path().empty()) return "not written (" + problem + ")";
  return record_.path() + " (incomplete: " + problem + ")";
}

// Parts are joined by three blanks, and the result is empty when there is nothing to tell. A
// failed archive appears only after the choice to go on without it.
std::string RadioKeeper::trouble() const {
  std::string text = notice_;
  if (archiveState_ == ArchiveState::declined) {
    if (!text.empty()) text += "   ";
    text += "NO ARCHIVE: " + archiveProblem_;
  }
  if (!record_.problem().empty()) {
    if (!text.empty()) text += "   ";
    text += "RECORD NOT WRITTEN: " + record_.problem();
  }
  return text;
}

std::string RadioKeeper::finish(int exitStatus) {
  // Written before recordSummary() is called, so a problem with this last line can still show in
  // the summary.
  if (record_.started()) record_.write("end of the run: exit status " + std::to_string(exitStatus));
  // unchanged_ is already part of written_. Writes that never left are in none of these counters,
  // so a run with only those returns nothing.
  if (written_ + refused_ + unconfirmed_ == 0) return {};
  const std::string unconfirmed =
      unconfirmed_ > 0 ? ", " + countText(unconfirmed_, "not answered") : std::string();
  return program_ + ": " + countText(valuesChanged(), "changed") + ", " +
         countText(unchanged_, "written unchanged") + ", " +
         countText(refused_, "refused by the radio") + unconfirmed +
         "\narchive: " + archiveSummary() + "\nrecord:  " + recordSummary() + "\n";
}

}  // namespace rv
