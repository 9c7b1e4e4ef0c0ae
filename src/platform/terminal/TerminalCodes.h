#pragma once

#include <array>
#include <functional>
#include <string>

namespace rv {

// The control sequences of one terminal type, as its terminfo entry spells them. An empty text
// means the terminal lacks that capability. Rows and columns are counted from 0 here.
struct TerminalCodes {
  std::function<std::string(int row, int column)> moveTo;  // cup: the cursor to a cell
  std::function<std::string(int row)> moveToRow;           // vpa: same column, another row
  std::function<std::string(int column)> moveToColumn;     // hpa: same row, another column
  std::string left;                                        // cub1: one cell left
  std::string down;                                        // cud1: one row down, same column
  std::string plain;                                       // sgr0: every attribute off
  std::string bold;
  std::string reverse;
  std::array<std::string, 16> foreground{};  // setaf, by terminal colour number
  std::array<std::string, 8> background{};   // setab
  std::string clear;                         // blanks the screen
  std::string hideCursor;
  std::string showCursor;
  std::string enterFullScreen;          // smcup: the alternate screen
  std::string leaveFullScreen;          // rmcup
  std::string lineDrawingOn;            // smacs
  std::string lineDrawingOff;           // rmacs
  std::string enableLineDrawing;        // enacs: makes smacs work; sent once before it is used
  std::array<char, 128> lineDrawing{};  // acsc: the terminal's character for each letter, or 0
  int colors = 0;
  bool autoMargins = false;  // am: writing the last column moves the cursor on
  bool delayedWrap = false;  // xenl: ... only when the next character comes
  int entryRows = 0;         // the size the entry gives, when the terminal does not say
  int entryColumns = 0;
};

// Reads the entry of $TERM for the terminal on standard output. False when there is none.
bool loadTerminalCodes(TerminalCodes& codes);
// Forgets the entry loaded last.
void unloadTerminalCodes();

}  // namespace rv
