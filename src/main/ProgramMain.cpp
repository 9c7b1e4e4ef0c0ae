#include "main/ProgramMain.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "adjust/Session.h"
#include "app/ErrorTrap.h"
#include "app/PortSlot.h"
#include "app/StartUp.h"
#include "link/RadioLink.h"
#include "main/Arguments.h"
#include "main/SignalShutdown.h"
#include "main/SignalWatch.h"
#include "platform/LocalFiles.h"
#include "platform/Terminal.h"
#include "ui/ConsoleScreen.h"

namespace rv {

namespace {

void printTo(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

// Why the program cannot run here, or empty when standard input and output are a terminal.
std::string terminalProblem() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  return {};
}

ExitReport runOnTerminal(const ProgramOptions& options, Clock& clock, PortOpener& opener) {
  SignalWatch signals;  // before the terminal is set up, so these signals stay the program's
  ConsoleScreen screen;
  Terminal terminal(screen);
  ErrorTrap trap(screen, terminal, clock);
  PortSlot port(clock);
  RadioLink radio(port, clock, trap);
  Session session(screen, terminal, radio, trap);
  LocalFiles files(clock);
  SignalShutdown shutdown(signals, radio, port, terminal);

  if (terminal.start() != TerminalStatus::ok) {
    return {2, "the terminal could not be set up (is TERM set to the terminal's type?)"};
  }
  terminal.setPollHook([&shutdown] { shutdown.check(); });
  radio.setWaitHook([&] {
    shutdown.check();
    terminal.present(screen);
  });

  Program program{session, port, opener, files, options.port};
  ExitReport report = startUp(program);
  terminal.present(screen);
  terminal.restore();
  return report;
}

}  // namespace

std::optional<int> answerCommandLine(const CommandLine& line, ProgramKind kind) {
  const std::string& name = line.options.programName;
  switch (line.action) {
    case ArgumentAction::help:
      printTo(stdout, usageText(name, kind));
      return 0;
    case ArgumentAction::version:
      printTo(stdout, versionLine(name));
      return 0;
    case ArgumentAction::usageError:
      printTo(stderr, usageText(name, kind) + name + ": " + line.problem + "\n");
      return 2;
    case ArgumentAction::run:
      break;
  }
  return std::nullopt;
}

int programMain(const ProgramOptions& options, Clock& clock, PortOpener& opener) {
  const std::string& name = options.programName;
  if (const std::string problem = terminalProblem(); !problem.empty()) {
    printTo(stderr, name + ": " + problem + "; run it in a terminal window\n");
    return 2;
  }
  const ExitReport report = runOnTerminal(options, clock, opener);
  if (!report.message.empty()) printTo(stderr, name + ": " + report.message + "\n");
  return report.status;
}

}  // namespace rv
