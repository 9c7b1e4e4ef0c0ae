#pragma once

#include <string>

#include "adjust/Session.h"
#include "app/PortOpener.h"
#include "app/PortSlot.h"
#include "core/FileSource.h"
#include "ui/ColorScheme.h"

namespace rv {

// How the run ended: the exit status and, for a failed connection, the one line to print on
// standard error once the terminal has been restored (empty for none).
struct ExitReport {
  int status = 0;
  std::string message;
};

// The parts of one run that start-up ties together. The session's radio link talks through
// `port`, which stays empty until the port question has been answered.
struct Program {
  Session& session;
  PortSlot& port;
  PortOpener& opener;
  FileSource& files;
};

// The whole run: the start-up questions, the power-on instruction, the contact with the radio and
// then the main menu until ESC. Returns 0 after ESC on the menu, 1 when the radio never answered.
ExitReport startUp(Program& program);

// The first screen. Returns the scheme of the answer, C (colour) or M (monochrome), either case.
ColorScheme askMonitorType(ConsoleScreen& screen, Keyboard& keyboard);
// The port question. Returns 1 or 2; the cursor is left shown at the answer position.
int askSerialPort(Session& session);
// Opens COM1 or COM2 into `port`. What the opener reported is returned for the failure message.
PortOpening openRadioPort(PortSlot& port, PortOpener& opener, int com);
// The power-on instruction; returns once ENTER is pressed.
void waitForPowerOn(Session& session);
// Makes contact with the radio and sets its two mode bits. False when the 0014 step ended in
// "TIME OUT" (its read carried no byte, or its write got no answer); a refused write still counts.
bool connectRadio(Session& session);
// Closes the port and leaves a blank light-grey-on-black screen.
void exitProgram(Session& session, PortSlot& port);

// The line printed after a failed connection: the port answer, the device and why.
std::string connectionFailureText(int com, const PortOpening& opening);

}  // namespace rv
