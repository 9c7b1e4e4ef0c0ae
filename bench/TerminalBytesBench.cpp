// How many bytes the real terminal is sent for one arrow-key step of an alignment: the screen
// model is drawn by the adjustment screen, mirrored by the ncurses terminal onto a
// pseudo-terminal, and every byte that comes out on the other side is counted. A figure, not a
// time: fewer bytes per step keep a slow serial console or a remote session responsive.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adjust/AdjustmentScreen.h"
#include "adjust/BandAlignments.h"
#include "platform/terminal/Terminal.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"

namespace {

using namespace rv;

constexpr std::int16_t maximum = 127;  // the transmit power range

// Reads what the terminal holds until it has been quiet for a moment.
std::string drain(int master) {
  std::string got;
  char buffer[4096];
  for (;;) {
    pollfd readable{master, POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) return got;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

void tell(int pipe) {
  const char done = 1;
  if (::write(pipe, &done, 1) != 1) _exit(4);
}

bool await(int pipe) {
  char done = 0;
  return ::read(pipe, &done, 1) == 1;
}

// The child: the adjustment screen of one band, then one step per value from 0 to the maximum,
// then the same value drawn again (an unchanged meter reading). After each present it tells the
// parent, and waits for the parent to have counted.
[[noreturn]] void runSteps(int toParent, int fromParent) {
  ConsoleScreen screen;
  Terminal terminal(screen);
  if (terminal.start() != TerminalStatus::ok) _exit(3);
  const ColorScheme colors = colorSchemeFor('C');
  AdjustmentScreen adjustment(screen, colors);
  setColors(screen, colors.normal());
  screen.clearScreen();
  adjustment.adjustmentStep = 1;
  adjustment.drawAdjustmentScreen(screenLinesOf(transmitPower));
  adjustment.showPercentage(0, maximum);
  adjustment.updateBar(0, maximum);
  for (std::int16_t value = 0; value <= maximum + 1; ++value) {
    const std::int16_t shown = std::min(value, maximum);
    adjustment.updateBar(shown, maximum);
    adjustment.showPercentage(shown, maximum);
    terminal.present(screen);
    tell(toParent);
    if (!await(fromParent)) break;
  }
  terminal.restore();
  _exit(0);
}

struct Figures {
  std::size_t worst = 0;      // the most bytes of a step that moved the bar and the percentage
  double mean = 0;            // over every step from 0 to the maximum
  std::size_t unchanged = 0;  // the same reading drawn again
  bool ok = false;
};

Figures measure() {
  Figures figures;
  int toParent[2];
  int fromParent[2];
  if (::pipe(toParent) != 0 || ::pipe(fromParent) != 0) return figures;
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return figures;
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    ::close(toParent[0]);
    ::close(fromParent[1]);
    runSteps(toParent[1], fromParent[0]);
  }
  ::close(toParent[1]);
  ::close(fromParent[0]);
  std::vector<std::size_t> steps;
  while (await(toParent[0])) {
    steps.push_back(drain(master).size());
    tell(fromParent[1]);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  ::close(toParent[0]);
  ::close(fromParent[1]);
  // The first present is the whole screen; the last is the unchanged reading.
  if (steps.size() < static_cast<std::size_t>(maximum) + 2) return figures;
  const std::size_t last = steps.size() - 1;
  std::size_t total = 0;
  for (std::size_t i = 1; i < last; ++i) {
    figures.worst = std::max(figures.worst, steps[i]);
    total += steps[i];
  }
  figures.mean = static_cast<double>(total) / static_cast<double>(last - 1);
  figures.unchanged = steps[last];
  figures.ok = true;
  return figures;
}

}  // namespace

int main() {
  const Figures figures = measure();
  if (!figures.ok) {
    std::fprintf(stderr, "bench_terminal_bytes: the terminal could not be driven\n");
    return 1;
  }
  std::printf("terminal bytes per arrow-key step (xterm-256color, UTF-8): worst %zu, mean %.1f\n",
              figures.worst, figures.mean);
  std::printf("terminal bytes for an unchanged meter reading: %zu\n", figures.unchanged);
  return 0;
}
