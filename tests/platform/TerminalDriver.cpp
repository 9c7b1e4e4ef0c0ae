// A small program to try the terminal by hand or under tmux: it draws a frame, a bar and the
// code page 437 line pieces, and echoes every key it decodes. 'c' shows or hides the cursor,
// 'q' quits, '!' aborts (the crash handler must give the terminal back).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal/Terminal.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"
#include "ui/ScreenKit.h"

namespace {

std::string keyName(const std::string& key) {
  if (key == rv::keys::up) return "UP";
  if (key == rv::keys::down) return "DOWN";
  if (key == rv::keys::left) return "LEFT";
  if (key == rv::keys::right) return "RIGHT";
  if (key == rv::keys::enter) return "ENTER";
  if (key == rv::keys::escape) return "ESC";
  if (key.size() == 1 && key[0] > ' ' && key[0] < 127) return "'" + key + "'";
  return "code " + std::to_string(static_cast<unsigned char>(key[0]));
}

void drawScreen(rv::ConsoleScreen& screen) {
  screen.setColors(7, 1);
  screen.clearScreen();
  screen.setColors(3, 1);
  screen.moveCursor(2, 25);
  screen.writeLine("TERMINAL DRIVER: c cursor, q quit");
  screen.setColors(7, 1);
  rv::drawFrame(screen, 24, 11, 55, 22, rv::FrameStyle::doubleLine);
  rv::drawFrame(screen, 2, 4, 21, 8, rv::FrameStyle::singleLine);
  screen.moveCursor(16, 26);
  screen.writeText(std::string(14, '\xdb') + std::string(14, '\xb0'));
  screen.moveCursor(18, 26);
  screen.writeText("\x18\x19\x1a\x1b \xb0\xb1\xb2 \xc3\xc4\xc5\xb4");
  screen.setColors(0, 7);
  screen.moveCursor(24, 1);
  screen.writeText(" reverse pair on row 24 ");
  screen.setColors(15, 1);
  screen.writeText(" bright white ");
  screen.setColors(7, 1);
}

}  // namespace

int main() {
  rv::ConsoleScreen screen;
  rv::Terminal terminal(screen);
  if (terminal.start() != rv::TerminalStatus::ok) {
    std::fprintf(stderr, "terminal_driver: needs a terminal\n");
    return 2;
  }
  drawScreen(screen);
  int count = 0;
  bool cursor = false;
  for (;;) {
    terminal.waitForKey();
    const std::string key = terminal.pollKey();
    if (key.empty()) continue;
    if (key == "q") break;
    if (key == "!") std::abort();  // to try the crash path: the terminal must come back
    if (key == "c") {
      cursor = !cursor;
      screen.showCursor(cursor);
    }
    ++count;
    const std::string line = "key " + std::to_string(count) + ": " + keyName(key);
    screen.moveCursor(13, 27);
    screen.writeText(line + std::string(26 - line.size(), ' '));
    screen.moveCursor(14, 27);
  }
  terminal.restore();
  std::printf("terminal_driver: %d keys\n", count);
  return 0;
}
