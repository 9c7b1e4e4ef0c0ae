#pragma once

#include <string>
#include <string_view>

#include "adjust/Session.h"
#include "app/PortSlot.h"
#include "core/FileSource.h"
#include "link/PortOpener.h"
#include "ui/ColorScheme.h"

namespace rv {

// How the run ended: the exit status and, for a failed connection, the one line to print on
// standard error once the terminal has been restored (empty for none).
struct ExitReport {
  int status = 0;
  std::string message;
};

// The parts of one run that start-up ties together. The session's radio link talks through
// `port`, which stays empty until the port is chosen. A `portDevice` named on the command line
// takes the place of the port question.
struct Program {
  Session& session;
  PortSlot& port;
  PortOpener& opener;
  FileSource& files;
  std::string portDevice = {};
};

// The port to open: COM1 or COM2 as answered, or a device named on the command line.
struct PortChoice {
  int com = 1;         // 1 or 2; used when `device` is empty
  std::string device;  // the named device; empty when the question was answered
};

// The line printed on the way out when the radio did not acknowledge its transmitter off.
inline constexpr std::string_view transmitterWarning =
    "the radio did not confirm that its transmitter is off: it may still be transmitting; "
    "switch the radio off";

// The whole run: the start-up questions, the port opened and locked, the power-on instruction,
// the contact with the radio and then the main menu until ESC; from the menu on, a lost line is
// noticed. Returns 0 after ESC on the menu, 1 when the port could not be opened (at once, before
// the power-on instruction), the radio never answered or refused the adjustment mode, or its
// transmitter was not confirmed off at the end.
ExitReport startUp(Program& program);

// The first screen. Returns the scheme of the answer, C (colour) or M (monochrome), either case.
ColorScheme askMonitorType(ConsoleScreen& screen, Keyboard& keyboard);
// The second screen without its question: the normal pair, cleared.
void clearPortScreen(Session& session);
// The port question on the cleared second screen. Returns 1 or 2; the cursor is left shown at
// the answer position.
int askSerialPort(Session& session);
// Opens the chosen port into `port`. What the opener reported is returned for the failure message.
PortOpening openRadioPort(PortSlot& port, PortOpener& opener, const PortChoice& choice);
// The power-on instruction; returns once ENTER is pressed.
void waitForPowerOn(Session& session);
// Makes contact with the radio and sets its two mode bits. False when the 0014 step got no answer
// (its read carried no byte, or its write was not answered), or when the radio refused
// either mode write with NAK; `refused` then tells the second case. The mode bytes as read go to
// `modes` when given.
bool connectRadio(Session& session, ModeBytes* modes = nullptr, bool* refused = nullptr);
// Closes the port and leaves a blank light-grey-on-black screen.
void exitProgram(Session& session, PortSlot& port);

// The port as the run's files name it: "COM1 (/dev/ttyUSB0)", or the named device.
std::string portText(const PortChoice& choice, const PortOpening& opening);
// The line printed after a failed connection: the port answer or the named device, the device
// tried and why.
std::string connectionFailureText(const PortChoice& choice, const PortOpening& opening);
// The line printed when the radio refused the adjustment mode.
std::string modeRefusedText(const PortChoice& choice, const PortOpening& opening);

}  // namespace rv
