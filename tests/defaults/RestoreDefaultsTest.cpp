/*
 * Drives restoreDefaults from a queued key press to the memory of a simulated radio, and checks
 * what it leaves behind: the text on the screen, the files read, the requests the radio heard and
 * the bytes it holds. The fixture joins keyboard, screen, link and failure policy in one Session.
 * Tests put files, faults and keys in place first and then call run(), which also expects the
 * keyboard to have no keys left. The usual file gives slot n the byte n + 2, so a value sent from
 * the wrong slot or to the wrong address shows up as a wrong byte.
 */
#include "defaults/RestoreDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefaultsDoubles.h"
#include "app/MissingFileReport.h"
#include "defaults/DefaultsFile.h"
#include "link/RadioLink.h"
#include "link/TextForms.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "support/FakeClock.h"
#include "support/WatchingKeyboard.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"
#include "ui/ScreenKit.h"

namespace rv::test {
namespace {

// The trailing blanks are part of the message: the row 19 checks compare its full size, and one
// expects "(RETURN)" straight after them.
constexpr std::string_view notFoundMessage = "ERROR!   NOT FOUND  FILE  INI2150Q.DAT        ";
constexpr std::string_view fileError = "ERROR!   FILE --INI2150Q.DAT--   (RETURN)";
constexpr std::string_view storeError = "ERROR!   VALUE NOT STORED IN THE RADIO   (RETURN)";

// Records every failure and, for the missing defaults file, shows the program's missing-file
// report. Everything is passed over.
class NotFoundPolicy : public RecordingPolicy {
 public:
  NotFoundPolicy(ConsoleScreen& screen, Keyboard& keyboard)
      : screen_(screen), keyboard_(keyboard) {}
  // The status is recorded before the report runs, because the report takes keys from the
  // keyboard. The base class's own outcome is dropped: passing over lets restoreDefaults go on to
  // its file error.
  FailureOutcome onFailure(IoStatus status, Instant since) override {
    RecordingPolicy::onFailure(status, since);
    if (status == IoStatus::fileNotFound) reportMissingFile(screen_, keyboard_);
    return FailureOutcome::passOver;
  }

 private:
  // Held by reference, so the screen and the keyboard must outlive the policy; the fixture
  // declares both before it.
  ConsoleScreen& screen_;
  Keyboard& keyboard_;
};

// The defaults file whose value item n is `valueOf(n)`; 47 values then the end marker.
std::string fileOf(std::string (*valueOf)(int), int values = 47, bool marker = true) {
  // The heading line that starts with an apostrophe is not one of the values: with it and 47
  // values the end marker is still entry 48.
  std::string text = "' test defaults\r\n";
  // n starts at 1 so that it equals the slot number the value lands in.
  for (int n = 1; n <= values; ++n) text += valueOf(n) + "\r\n";
  return marker ? text + "*\r\n" : text;
}
// Distinct bytes, none equal to the aligned radio's: slot n holds n + 2, so slot 5 holds "07".
std::string restoredValue(int slot) {
  return byteText(slot + 2);
}
const std::string validFile = fileOf(restoredValue);

// Members are built in the order they stand, and later ones are handed earlier ones: the keyboard
// gets the clock and the screen, the link gets the port, the clock and the policy. Moving one
// above what it is given would pass an object whose constructor has not run.
class RestoreDefaultsTest : public ::testing::Test {
 protected:
  // The scheme decides the attribute pairs that the prompt test spells out, 15 with 1 for the
  // letters and 7 with 1 for the rest.
  RestoreDefaultsTest() { session.colors = colorSchemeFor('C'); }

  void run() {
    restoreDefaults(session, files);
    EXPECT_TRUE(keyboard.finished()) << "keys left unread";
  }
  // Holds only while nothing has been sent since the fixture was built, as the request list
  // gathers over several runs in one test.
  bool nothingSent() const { return radio.requests().empty() && radio.memory() == before; }

  FakeClock clock;
  ConsoleScreen screen;
  WatchingKeyboard keyboard{clock, screen};
  SimulatedRadio radio{clock};
  SimulatedPort port{radio, clock};
  NotFoundPolicy policy{screen, keyboard};
  RadioLink link{port, clock, policy};
  Session session{screen, keyboard, link, policy};
  MemoryFiles files;
  // A copy rather than a reference, so later writes to the radio leave it alone. It has to stand
  // after radio, which it reads.
  const std::array<std::uint8_t, 64> before = radio.memory();
};

TEST_F(RestoreDefaultsTest, AsksWithTheLettersInTheBrightPair) {
  files.add(defaultsFileName, validFile);
  keyboard.press("n", Instant{1'000'000});
  run();
  // The prompt starts in column 22, which puts the bracket in column 37, Y in 38, N in 47 and the
  // last colon in 54; the wait in column 56 is two past that colon.
  EXPECT_EQ(screen.textAt(10, 22, 36), "Are you sure ? (Y: Yes   N: No) :   ");
  const Cell bright{'Y', 15, 1};
  const Cell normal{'(', 7, 1};
  EXPECT_EQ(screen.cell(10, 38), bright);
  EXPECT_EQ(screen.cell(10, 47), (Cell{'N', 15, 1}));
  EXPECT_EQ(screen.cell(10, 37), normal);
  EXPECT_EQ(screen.cell(10, 39), (Cell{':', 7, 1}));
  EXPECT_EQ(keyboard.waits, (std::vector<WatchingKeyboard::Wait>{{10, 56, true}}));
  // The letters were written in 15, yet the current attribute is back at 7, so later text does not
  // inherit the bright one.
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.currentText(), 7);
}

TEST_F(RestoreDefaultsTest, NoInEitherCaseSendsNothingAndReadsNoFile) {
  for (const char* key : {"N", "n"}) {
    SCOPED_TRACE(key);
    keyboard.press(key);
    run();
    EXPECT_TRUE(files.reads().empty());
    EXPECT_TRUE(nothingSent());
    // This is where an accepted answer shows PLEASE WAIT, eleven characters long; blanks show that
    // the refusal did not get that far.
    EXPECT_EQ(screen.textAt(18, 34, 11), std::string(11, ' '));
  }
}

// Enter and Escape are among the nine keys, so neither stands for a default answer. The final N
// ends the prompt, and the check in run() shows that the keys before it were taken and not left
// queued.
TEST_F(RestoreDefaultsTest, IgnoresEveryOtherKeyUntilAnAnswer) {
  for (const std::string& key :
       {keys::escape, keys::enter, keys::left, keys::right, keys::up, keys::down, std::string("x"),
        std::string("1"), std::string(" ")}) {
    keyboard.press(key);
  }
  keyboard.press("N");
  run();
  EXPECT_TRUE(files.reads().empty());
  EXPECT_TRUE(nothingSent());
}

TEST_F(RestoreDefaultsTest, YesSendsTheThirtyWritesInOrder) {
  for (const char* key : {"Y", "y"}) {
    SCOPED_TRACE(key);
    // The second pass must start from the same memory and an empty request list, or it would be
    // compared with what the first pass left.
    radio.memory() = before;
    radio.clearRequests();
    files.add(defaultsFileName, validFile);
    keyboard.press(key);
    run();
    std::vector<HeardRequest> expected;
    for (const DefaultsWrite& write : defaultsWrites) {
      // A request is code 11 with the address and the value run together: address 3 takes slot 5,
      // which gives "0003" and "07".
      expected.push_back({"11", addressText(write.address) + restoredValue(write.slot)});
    }
    EXPECT_EQ(radio.requests(), expected);
    ASSERT_FALSE(radio.requests().empty());
    // Written out as a literal, because an error in addressText or byteText would otherwise enter
    // both sides of the comparison and go unnoticed.
    EXPECT_EQ(radio.requests().front(), (HeardRequest{"11", "000307"}));
    // Starting from the old memory makes the comparison cover the addresses outside the table too:
    // they must keep their bytes.
    std::array<std::uint8_t, 64> after = before;
    for (const DefaultsWrite& write : defaultsWrites) {
      after[static_cast<std::size_t>(write.address)] = static_cast<std::uint8_t>(write.slot + 2);
    }
    EXPECT_EQ(radio.memory(), after);
    EXPECT_EQ(screen.textAt(18, 34, 11), "PLEASE WAIT");
    EXPECT_EQ(screen.rowText(19), std::string(80, ' '));
    EXPECT_EQ(files.reads(), (std::vector<std::string>{"INI2150Q.DAT"}));
    // A fresh object forgets the recorded reads, so the next pass can again expect exactly one.
    files = MemoryFiles();
  }
}

// The first place that holds a defaults file is read, and named on the screen.
TEST_F(RestoreDefaultsTest, ReadsTheFirstPlaceThatHoldsTheFileAndNamesIt) {
  const std::string home = "/home/t/.local/share/rv2150qz/INI2150Q.DAT";
  const std::string shared = "/usr/share/rv2150qz/INI2150Q.DAT";
  struct Case {
    std::vector<std::string> present;
    std::string read;
  } const cases[] = {
      {{defaultsFileName, home, shared}, defaultsFileName},
      {{home, shared}, home},
      {{shared}, shared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    files = MemoryFiles();
    for (const std::string& name : c.present) files.add(name, validFile);
    radio.clearRequests();
    // The list of places is the same in the three cases and only the files present differ. A
    // single entry in reads() shows that the places passed over were not read.
    session.defaultsPlaces = {defaultsFileName, home, shared};
    keyboard.press("y");
    run();
    EXPECT_EQ(files.reads(), std::vector<std::string>{c.read});
    EXPECT_EQ(screen.rowText(14).substr(21, 6 + c.read.size()), "FILE: " + c.read);
    EXPECT_EQ(radio.requests().size(), defaultsWrites.size());
  }
}

TEST_F(RestoreDefaultsTest, WithTheFileNowhereTheWorkingDirectorysIsMissing) {
  session.defaultsPlaces = {defaultsFileName, "/usr/share/rv2150qz/INI2150Q.DAT"};
  // The first Enter answers the missing-file prompt, the second the file error that follows it.
  keyboard.press("y").press(keys::enter).press(keys::enter);
  run();
  EXPECT_EQ(files.reads(), std::vector<std::string>{defaultsFileName});
  EXPECT_EQ(screen.textAt(19, 1, notFoundMessage.size()), notFoundMessage);
  EXPECT_TRUE(nothingSent());
}

TEST_F(RestoreDefaultsTest, ALongFileNameIsCutAtItsFrontToFitTheRow) {
  // The name has 1 + 60 + 13 = 74 characters. After "FILE: " in columns 22 to 27 there is room for
  // 52 up to column 79, so three dots and the last 49 characters remain.
  const std::string name = "/" + std::string(60, 'd') + "/INI2150Q.DAT";
  session.defaultsFile = name;
  files.add(name, validFile);
  keyboard.press("y");
  run();
  const std::string row = screen.rowText(14);
  EXPECT_EQ(row.substr(21, 9), "FILE: ...");
  EXPECT_EQ(row.substr(row.find_last_not_of(' ') - 12, 13), "/INI2150Q.DAT");
  EXPECT_EQ(row.find_last_not_of(' '), 78u) << "the last column stays blank";
}

TEST_F(RestoreDefaultsTest, RefusedFilesSendNothing) {
  struct Case {
    const char* what;
    std::string file;
  };
  // An accepted file has "*" as entry 48. With 46 values the marker is entry 47, with 48 values it
  // is entry 49, and without a marker entry 48 is absent or a value. The other cases keep the
  // right count and spoil one sent slot.
  const Case cases[] = {
      {"46 values", fileOf(restoredValue, 46)},
      {"48 values", fileOf(restoredValue, 48)},
      {"47 values and no end marker", fileOf(restoredValue, 47, false)},
      {"48 values and no end marker", fileOf(restoredValue, 48, false)},
      {"a sent value that is not hexadecimal",
       fileOf([](int n) { return n == 40 ? std::string("ZZ") : restoredValue(n); })},
      {"a sent value in lower case",
       fileOf([](int n) { return n == 47 ? std::string("0a") : restoredValue(n); })},
      {"a sent value of three digits",
       fileOf([](int n) { return n == 5 ? std::string("007") : restoredValue(n); })},
      {"an empty sent value",
       fileOf([](int n) { return n == 19 ? std::string() : restoredValue(n); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the screen keeps the message of one case from satisfying the check of the next.
    screen.clearScreen();
    files.add(defaultsFileName, c.file);
    keyboard.press("Y").type("ok").press(keys::enter);
    run();
    EXPECT_TRUE(nothingSent());
    // The error text has 41 characters and the typed "ok" is echoed right behind it, which makes
    // 43.
    EXPECT_EQ(screen.textAt(19, 1, 43), std::string(fileError) + "ok");
    // The file was read without trouble and only its contents were refused, so the failure policy
    // hears nothing.
    EXPECT_TRUE(policy.reports().empty());
  }
}

// Slots 1, 12 and 39 hold text that would refuse the file in a sent slot. Checking follows the
// slots named in defaultsWrites, not the whole table.
TEST_F(RestoreDefaultsTest, SlotsThatAreNotSentAreNotChecked) {
  files.add(defaultsFileName, fileOf([](int n) {
              return n == 1 || n == 12 || n == 39 ? std::string("not a byte") : restoredValue(n);
            }));
  keyboard.press("Y");
  run();
  EXPECT_EQ(radio.requests().size(), defaultsWrites.size());
  EXPECT_EQ(screen.rowText(19), std::string(80, ' '));
}

TEST_F(RestoreDefaultsTest, MissingFileShowsTheNotFoundPromptThenTheFileError) {
  keyboard.press("Y").type("ab").press(keys::enter).press(keys::enter);
  run();
  EXPECT_EQ(policy.reports(), std::vector<IoStatus>{IoStatus::fileNotFound});
  // The row is 46 + 8 + 2 + 41 = 97 characters long, so the last 17 stand in row 20.
  const std::string row19 = std::string(notFoundMessage) + "(RETURN)ab" + std::string(fileError);
  // The file error runs on from the end of the echoed line, over into row 20.
  EXPECT_EQ((screen.rowText(19) + screen.rowText(20)).substr(0, row19.size()), row19);
  EXPECT_TRUE(nothingSent());
}

TEST_F(RestoreDefaultsTest, AnUnstoredValueIsReportedAfterAllThirtyWrites) {
  struct Case {
    const char* what;
    FaultRule fault;
  };
  // One write fails in each case, yet the request count stays that of the table: the failed write
  // is not repeated, and those after it are still sent.
  const Case cases[] = {
      {"a dropped answer", {"11", "0015", RadioFault::dropAnswer, 1, {}}},
      {"a refusal", {"11", "003B", RadioFault::nak, 1, {}}},
      {"the first write dropped", {"11", "0003", RadioFault::dropAnswer, 1, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen.clearScreen();
    radio.clearRequests();
    files.add(defaultsFileName, validFile);
    radio.addFault(c.fault);
    keyboard.press("Y").press(keys::enter);
    run();
    EXPECT_EQ(radio.requests().size(), defaultsWrites.size());
    EXPECT_EQ(radio.requests().back(), (HeardRequest{"11", "003C" + restoredValue(47)}));
    EXPECT_EQ(screen.textAt(19, 1, static_cast<int>(storeError.size())), storeError);
  }
}

TEST_F(RestoreDefaultsTest, ARefusedValueKeepsItsByteAndTheOthersAreStored) {
  files.add(defaultsFileName, validFile);
  radio.addFault({"11", "001A", RadioFault::nak, 1, {}});
  keyboard.press("Y").press(keys::enter);
  run();
  EXPECT_EQ(screen.textAt(19, 1, static_cast<int>(storeError.size())), storeError);
  EXPECT_EQ(radio.requests().size(), defaultsWrites.size());
  // The file's bytes differ from the aligned ones, so finding the old byte proves that the refused
  // value was not stored.
  EXPECT_EQ(radio.memory()[0x1A], before[0x1A]);
  EXPECT_EQ(radio.memory()[0x03], 0x07);
}

}  // namespace
}  // namespace rv::test
