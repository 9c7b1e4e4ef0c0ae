/*
 * Takes a run from the first question to its exit report. The steps share the Session and the
 * PortSlot, and their order matters: the colour scheme is set before the second screen draws with
 * it, and the slot is filled before the radio link is used. A failed opening or contact leaves
 * through failedStart, and the message travels back in the ExitReport, since the screen is cleared
 * on the way out.
 */
#include "app/StartUp.h"
#include "app/MainMenu.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"
#include "ui/KeyInput.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

constexpr int contactTries = 5;

}  // namespace

ColorScheme askMonitorType(ConsoleScreen& screen, Keyboard& keyboard) {
  drawBanner(screen);
  writeAt(screen, 10, 10, "Color or Monochrome monitor ? ( : Color    : Monochrome) :   ");
  // Fixed colours, because the answer to this very question is what gives startUp the session's
  // scheme.
  placeLetters(screen, whiteOnBlack, greyOnBlack, {{10, 41, "C"}, {10, 52, "M"}});
  return colorSchemeFor(askLetter(screen, keyboard, 10, 69, "CM"));
}

void clearPortScreen(Session& session) {
  setColors(session.screen, session.colors.normal());
  session.screen.clearScreen();
}

int askSerialPort(Session& session) {
  ConsoleScreen& screen = session.screen;
  clearPortScreen(session);
  writeAt(screen, 10, 17, "Using COM1 or COM2 ? ( : COM1     : COM2) :    ");
  placeLetters(screen, session.colors.highlightPair(), session.colors.normal(),
               {{10, 39, "1"}, {10, 50, "2"}});
  screen.moveCursor(10, 61);
  screen.showCursor(true);
  // Only '2' selects COM2; whatever else nextLetter returns counts as COM1, so the result stays
  // within 1 and 2.
  return nextLetter(session.keyboard, "12", false) == '2' ? 2 : 1;
}

PortOpening openRadioPort(PortSlot& port, PortOpener& opener, const PortChoice& choice) {
  PortOpening opening = choice.device.empty() ? opener.open(choice.com == 2 ? 2 : 1)
                                              : opener.openDevice(choice.device);
  // The slot takes over the port here. Callers therefore ask the slot whether it is open and use
  // the returned opening only for its device and problem texts.
  port.fill(std::move(opening.port), &opener, opening.reopenName);
  return opening;
}

void waitForPowerOn(Session& session) {
  ConsoleScreen& screen = session.screen;
  // Wipes the port question, columns 17 to 63, with the answer at column 61. The instruction's
  // first line covers only columns 16 to 57, so the question's tail would otherwise stay beside
  // it.
  writeAt(screen, 10, 17, std::string(47, ' '));
  writeAt(screen, 10, 16, "Please press and hold the system up button");
  writeAt(screen, 11, 16, "while turning on the RV2150QZ then press       key");
  placeLetters(screen, session.colors.highlightPair(), session.colors.normal(),
               {{11, 57, "ENTER"}});
  nextLetter(session.keyboard, "\r", false);
}

// Success rests on the 0014 write being answered and on neither write being refused. Silence at
// the 0004 step alone does not fail the contact.
bool connectRadio(Session& session, ModeBytes* modes, bool* refused) {
  session.adjustment.hidePercentBox = false;
  session.adjustment.adjustmentStep = 0;
  RadioLink& radio = session.radio;
  // Stops at the first probe that is heard. Five silent probes are not yet a failure: the mode
  // steps below are still tried and decide the result.
  for (int call = 1; call <= contactTries; ++call) {
    if (radio.probeRadio().heard()) break;
  }
  // Each mode bit is read, changed and written back; the bytes as read are kept for the archive.
  ModeBytes read;
  read.mode0014 = radio.readRadioByte(ModeByte::testMode).value;
  LinkResult<> answer;
  // Without the byte as read there is nothing to change a single bit in, so no write is sent and
  // `answer` keeps its default, which counts as not heard.
  if (read.mode0014) {
    answer = radio.writeRadioByte(ModeByte::testMode, *read.mode0014 & ~ModeByte::startUpClearBit);
  }
  read.mode0004 = radio.readRadioByte(ModeByte::startUp).value;
  LinkResult<> answer0004;
  if (read.mode0004) {
    // Sets one bit and keeps the other seven: a byte read as 00 goes back as adjustmentBit alone.
    answer0004 = radio.writeRadioByte(ModeByte::startUp, *read.mode0004 | ModeByte::adjustmentBit);
  }
  if (modes != nullptr) *modes = read;
  // A radio that refuses the mode writes is not in its adjustment mode.
  const bool modeRefused =
      answer.status == LinkStatus::refused || answer0004.status == LinkStatus::refused;
  if (refused != nullptr) *refused = modeRefused;
  return answer.heard() && !modeRefused;
}

void exitProgram(Session& session, PortSlot& port) {
  port.close();
  setColors(session.screen, greyOnBlack);
  session.screen.clearScreen();
}

std::string portText(const PortChoice& choice, const PortOpening& opening) {
  // The device the opener reported wins over the name asked for, which stands in when nothing was
  // reported.
  if (!choice.device.empty()) return opening.device.empty() ? choice.device : opening.device;
  std::string text = "COM" + std::to_string(choice.com);
  if (!opening.device.empty()) text += " (" + opening.device + ")";
  return text;
}

std::string connectionFailureText(const PortChoice& choice, const PortOpening& opening) {
  std::string text = portText(choice, opening) + ": ";
  // A problem told by the opener means the port itself failed; with none, the port opened and the
  // radio stayed silent.
  if (!opening.problem.empty()) return text + opening.problem;
  return text +
         "no answer from the radio; check the cable and that the radio was switched on in its "
         "adjustment mode";
}

std::string modeRefusedText(const PortChoice& choice, const PortOpening& opening) {
  return portText(choice, opening) +
         ": the radio refused the adjustment mode; switch it off, then hold the system up button "
         "while switching it on, and check that it is an RV2150QZ";
}

namespace {

// Closes the port and clears the screen before the report is returned, so each failed start ends
// with status 1 and the same blank screen.
ExitReport failedStart(Program& program, const PortChoice& choice, const PortOpening& opening,
                       bool refused = false) {
  exitProgram(program.session, program.port);
  return {1, refused ? modeRefusedText(choice, opening) : connectionFailureText(choice, opening)};
}

}  // namespace

ExitReport startUp(Program& program) {
  Session& session = program.session;
  ConsoleScreen& screen = session.screen;
  setColors(screen, greyOnBlack);
  screen.clearScreen();
  screen.showCursor(false);

  session.colors = askMonitorType(screen, session.keyboard);
  PortChoice choice{1, program.portDevice};
  if (choice.device.empty()) {
    choice.com = askSerialPort(session);
  } else {
    clearPortScreen(session);
  }
  const PortOpening opening = openRadioPort(program.port, program.opener, choice);
  // askSerialPort leaves the cursor shown at its answer, so it is hidden again before the next
  // screen.
  screen.showCursor(false);
  // A port that cannot be opened is told at once, before the technician switches the radio on.
  if (!program.port.isOpen()) return failedStart(program, choice, opening);
  waitForPowerOn(session);
  ModeBytes modes;
  bool refused = false;
  if (!connectRadio(session, &modes, &refused)) {
    return failedStart(program, choice, opening, refused);
  }
  // The keeper gets the mode bytes as they were before connectRadio changed them; either may be
  // empty if its read failed.
  if (session.keeper != nullptr) session.keeper->radioConnected(portText(choice, opening), modes);
  session.menuSelection = 1;
  session.radio.watchLine();
  MainMenu menu(session, program.files);
  menu.run();
  // The last chance for a closing still owed, before the port is closed.
  session.radio.settleClosing(true);
  exitProgram(session, program.port);
  // The closing was settled while the port was still open; this only looks at the result, so an
  // unconfirmed transmitter turns even a normal ESC into status 1.
  if (!session.radio.transmitterOffConfirmed()) return {1, std::string(transmitterWarning)};
  return {0, {}};
}

}  // namespace rv
