#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/terminal/Terminal.h"
#include "ui/ConsoleScreen.h"

namespace rv {
namespace {

// What a child program left on its terminal.
struct ChildRun {
  std::string output;  // every byte it wrote to the terminal
  termios settings{};  // the terminal's settings after it ended
  bool ended = false;  // it ended before the guard ran out
};

// Runs the terminal in a child whose standard input and output are a fresh 80 x 25
// pseudo-terminal: starts it, presents an empty screen, then ends the way `leave` says (when
// `leave` returns, the terminal goes out of scope before the child exits).
ChildRun runOnPty(void (*leave)(Terminal&)) {
  ChildRun run;
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return run;
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setenv("TERM", "xterm", 1);
    {
      ConsoleScreen screen;
      Terminal terminal(screen);
      if (terminal.start() != TerminalStatus::ok) _exit(3);
      terminal.present(screen);
      leave(terminal);
    }
    _exit(0);
  }
  // Reads until the child has gone (the slave side is closed); the poll limit only guards
  // against a child that hangs.
  char buffer[4096];
  for (;;) {
    pollfd readable{master, POLLIN, 0};
    if (::poll(&readable, 1, 10000) <= 0) break;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) {
      run.ended = true;
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  tcgetattr(master, &run.settings);
  if (!run.ended) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  return run;
}

TEST(TerminalRestore, EveryWayOutGivesTheTerminalBack) {
  const std::string enterAlternate = "\x1b[?1049h";
  const std::string leaveAlternate = "\x1b[?1049l";
  const std::string showCursor = "\x1b[?25h";
  const struct {
    const char* name;
    void (*leave)(Terminal&);
  } cases[] = {
      {"restore", [](Terminal& terminal) { terminal.restore(); }},
      {"destructor", [](Terminal&) {}},
      {"Ctrl-\\ quit", [](Terminal&) { std::raise(SIGQUIT); }},
      {"abort", [](Terminal&) { std::abort(); }},
      {"segmentation fault", [](Terminal&) { std::raise(SIGSEGV); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = runOnPty(c.leave);
    ASSERT_TRUE(run.ended);
    const std::size_t entered = run.output.rfind(enterAlternate);
    ASSERT_NE(entered, std::string::npos) << "the terminal never went full-screen";
    const std::string after = run.output.substr(entered);
    EXPECT_NE(after.find(leaveAlternate), std::string::npos);
    EXPECT_NE(after.find(showCursor), std::string::npos);
    EXPECT_TRUE(run.settings.c_lflag & ICANON);
    EXPECT_TRUE(run.settings.c_lflag & ECHO);
  }
}

}  // namespace
}  // namespace rv
