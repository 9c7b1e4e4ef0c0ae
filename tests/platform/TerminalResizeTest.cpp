// The terminal of a child program on a pseudo-terminal, resized from outside: whatever size a
// burst of resizes ends at, the whole screen is drawn again, so the window never stays blank.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "ReplayTerminal.h"
#include "platform/terminal/Terminal.h"
#include "support/ReadWaiting.h"
#include "ui/ConsoleScreen.h"
#include "ui/ScreenKit.h"

namespace rv {
namespace {

using namespace std::chrono_literals;

// A screen with text, colours and line pieces in every part of it.
void drawScene(ConsoleScreen& screen) {
  screen.setColors(7, 1);
  screen.clearScreen();
  drawFrame(screen, 24, 11, 55, 22, FrameStyle::doubleLine);
  drawFrame(screen, 3, 2, 20, 6, FrameStyle::singleLine);
  screen.setColors(3, 1);
  writeAt(screen, 8, 25, "ADJUSTMENT MENU FOR THE RV2150QZ");
  screen.setColors(1, 7);
  writeAt(screen, 13, 27, "  RESTORE DEFAULT SETTING  ");
  screen.setColors(15, 1);
  screen.moveCursor(24, 1);
  screen.writeText(std::string(30, '\xb1') + " row 24 " + std::string(20, '\xdb'));
}

// The child: the scene on its terminal until 'q'.
[[noreturn]] void showScene() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  ConsoleScreen screen;
  drawScene(screen);
  Terminal terminal(screen);
  if (terminal.start() != TerminalStatus::ok) _exit(3);
  for (;;) {
    terminal.waitForKey();
    if (terminal.pollKey() == "q") break;
  }
  terminal.restore();
  _exit(0);
}

class SceneOnPty {
 public:
  SceneOnPty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) showScene();
  }
  ~SceneOnPty() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  SceneOnPty(const SceneOnPty&) = delete;
  SceneOnPty& operator=(const SceneOnPty&) = delete;

  bool started() const { return child_ > 0 && master_ >= 0; }
  void resize(int rows, int columns) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  // Everything the child wrote since the last call.
  std::string take() {
    std::string got;
    test::readWaiting(master_, got);
    return got;
  }

 private:
  pid_t child_ = -1;
  int master_ = -1;
};

// True when every cell the terminal shows is the model's.
bool shows(const ReplayTerminal& terminal, const ConsoleScreen& model) {
  if (!terminal.faults().empty()) return false;
  for (int row = 0; row < ConsoleScreen::rows; ++row) {
    for (int column = 0; column < ConsoleScreen::columns; ++column) {
      const Cell& cell = model.cell(row + 1, column + 1);
      if (terminal.at(row, column) != expected(cell, ColorDepth::sixteen, true)) return false;
    }
  }
  return true;
}

// Feeds what the child writes into `terminal` until it shows the model; a generous bound that
// only matters when something is broken.
bool cameToShow(SceneOnPty& scene, ReplayTerminal& terminal, const ConsoleScreen& model) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    terminal.feed(scene.take(), true);
    if (shows(terminal, model)) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
}

TEST(TerminalResize, ABurstOfResizesEndingAtTheStartSizeDrawsTheWholeScreenAgain) {
  ConsoleScreen model;
  drawScene(model);
  SceneOnPty scene;
  ASSERT_TRUE(scene.started());
  ReplayTerminal first(ConsoleScreen::rows, 80);
  ASSERT_TRUE(cameToShow(scene, first, model)) << first.faults();

  for (const int times : {1, 3}) {
    SCOPED_TRACE(std::to_string(times) + " round trips");
    for (int k = 0; k < times; ++k) {
      scene.resize(30, 100);
      scene.resize(20, 60);
      scene.resize(25, 80);
    }
    // The window's content after a resize is whatever the terminal made of it: start blank.
    ReplayTerminal after(ConsoleScreen::rows, 80);
    EXPECT_TRUE(cameToShow(scene, after, model)) << after.faults();
  }
}

}  // namespace
}  // namespace rv
