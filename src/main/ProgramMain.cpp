#include "main/ProgramMain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "adjust/Session.h"
#include "app/ErrorTrap.h"
#include "app/PortSlot.h"
#include "app/RadioKeeper.h"
#include "app/ReportKeeper.h"
#include "app/RunFiles.h"
#include "app/RunOutcome.h"
#include "app/SignalCheckedPort.h"
#include "app/SignalShutdown.h"
#include "app/SignalSuspend.h"
#include "app/StartUp.h"
#include "app/StoreRecord.h"
#include "defaults/DefaultsFile.h"
#include "link/LineTrace.h"
#include "link/OpenedFirstOpener.h"
#include "link/RadioLink.h"
#include "options/Arguments.h"
#include "platform/files/BenchHost.h"
#include "platform/files/LocalFiles.h"
#include "platform/files/LocalStateFiles.h"
#include "platform/files/LocalWallClock.h"
#include "platform/serial/TraceFile.h"
#include "platform/terminal/BoundedWrite.h"
#include "platform/terminal/SignalWatch.h"
#include "platform/terminal/Terminal.h"
#include "setup/BenchInstruments.h"
#include "setup/RunTargets.h"
#include "setup/ShopCommands.h"
#include "ui/ConsoleScreen.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

void printTo(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  // Puts the text out at once, even when stdout is a pipe or a file and would hold it back in its
  // buffer.
  std::fflush(stream);
}

// At a signal the last words may meet a terminal that is stopped or gone: together with the
// terminal's own closing sequences (at most 200 ms) they stay well within a second.
constexpr auto lastWordsLimit = std::chrono::milliseconds(500);

// Prints without blocking past `by` (set on the first call): the exit never waits on a terminal.
void printBy(std::FILE* stream, const std::string& text,
             std::optional<std::chrono::steady_clock::time_point>& by) {
  if (!by) by = std::chrono::steady_clock::now() + lastWordsLimit;
  std::fflush(stream);
  writeWithin(fileno(stream), text, *by);
}

// The archive and the record of this run and where they go.
struct RunKeeping {
  explicit RunKeeping(const ProgramOptions& options)
      : host(benchHostName()),
        start(wall.localNow()),
        files(disk,
              stateFolder(options.keep.archiveDir, std::getenv("XDG_STATE_HOME"),
                          std::getenv("HOME"), options.kind == ProgramKind::trainer),
              runStem(start, options.keep.label)),
        record(options.keep.noRecord ? nullptr : &files, wall),
        keeper(options.keep.noArchive ? nullptr : &files, record, wall, start,
               options.programName + " " + std::string(versionText), options.keep.label, host) {}

  std::string host;  // the bench PC's, in every header
  // Members are built in the order declared here, whatever the order of the list above: start
  // needs wall, files needs disk and start, and record and keeper need files. Moving a field could
  // hand an unbuilt object to the next one.
  LocalWallClock wall;
  LocalStateFiles disk;
  // Read once, so that the file names, the keeper and the report's header all carry the same time.
  LocalTime start;
  RunFiles files;
  StoreRecord record;
  RadioKeeper keeper;
};

// The login name, for a report without --operator.
std::string loginName() {
  // LOGNAME goes before USER, and a variable that is set but empty counts as missing: an empty
  // LOGNAME with USER=kim gives kim.
  for (const char* variable : {"LOGNAME", "USER"}) {
    if (const char* name = std::getenv(variable); name != nullptr && name[0] != '\0') return name;
  }
  return "(unknown)";
}

// --auto and --verify run the bands by themselves; --verify alone only checks them, and after
// --auto it checks the alignment's work.
bool runsByItself(const AlignmentOptions& alignment) {
  return alignment.automatic || alignment.verify;
}
bool checksOnly(const AlignmentOptions& alignment) {
  return alignment.verify && !alignment.automatic;
}

// The shop's name and address lines, given split by '|'.
std::vector<std::string> shopLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t bar = std::min(text.find('|'), text.size());
    std::string_view line = text.substr(0, bar);
    text.remove_prefix(std::min(bar + 1, text.size()));
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

// Everything of the report but its rows and the archive's name.
AlignmentReport reportHeader(const ProgramOptions& options, const RunKeeping& keeping,
                             const BenchInstruments& bench) {
  const LocalTime& start = keeping.start;
  AlignmentReport header;
  header.program = options.programName + " " + std::string(versionText);
  header.trainer = options.kind == ProgramKind::trainer;
  if (checksOnly(options.alignment)) header.mode = ReportMode::verify;
  header.started = start;
  header.bench = keeping.host;
  header.radioLabel = options.keep.label;
  header.operatorName =
      options.alignment.operatorName.empty() ? loginName() : options.alignment.operatorName;
  header.shop = shopLines(options.alignment.shop);
  header.customer = options.alignment.customer;
  header.workOrder = options.alignment.workOrder;
  for (const BenchIdentity& identity : bench.identities()) {
    const std::string& due = options.alignment.calibrationDue;
    header.instruments.push_back({identity.role, identity.address, identity.idn, identity.driver,
                                  due, calibrationPast(due, start)});
  }
  return header;
}

std::string terminalSetupProblem(TerminalStatus status) {
  if (status == TerminalStatus::noCursorAddressing) {
    // getenv returns null when TERM is unset, and a string must not be built from null, so the
    // message then quotes an empty type.
    const char* type = std::getenv("TERM");
    return std::string("the terminal type \"") + (type != nullptr ? type : "") +
           "\" cannot place the cursor; a terminal with cursor addressing is needed (TERM such "
           "as xterm or linux)";
  }
  return "the terminal could not be set up (is TERM set to the terminal's type?)";
}

struct RunEnd {
  ExitReport report;
  bool panelShown = false;
  bool screenShown = false;  // false when the terminal was refused and nothing was drawn
  bool endedWell = false;    // the run ended from the menu or the closing screen, not by a fault
};

// The rows of `report` by verdict, for the closing screen of --auto and --verify.
RunTally tallyOf(const AlignmentReport& report, std::string where) {
  RunTally tally;
  for (const ReportRow& row : report.rows) {
    if (row.verdict == Verdict::pass) ++tally.pass;
    if (row.verdict == Verdict::fail) ++tally.fail;
    if (row.verdict == Verdict::notDone) ++tally.notDone;
    if (row.verdict == Verdict::aborted) ++tally.aborted;
    if (row.verdict == Verdict::set) ++tally.set;
  }
  tally.report = std::move(where);
  return tally;
}

RunEnd runOnTerminal(const ProgramOptions& options, Clock& clock, PortOpener& opener,
                     RunWatcher* watcher, TraceFile* traceFile, BenchInstruments& bench,
                     const AlignmentTargets* targets) {
  SignalWatch signals;
  ConsoleScreen screen;
  Terminal terminal(screen);
  ErrorTrap trap(screen, terminal, clock);
  PortSlot port(clock);
  SignalShutdown shutdown(signals, port, terminal);
  SignalCheckedPort line(port, [&shutdown] { shutdown.check(); });
  RadioLink radio(line, clock, trap);
  shutdown.setRadio(&radio);
  // Set by the first of the signal's last words: they share one time limit.
  std::optional<std::chrono::steady_clock::time_point> leaveBy;
  shutdown.setWarning([&options, &leaveBy] {
    printBy(stderr, options.programName + ": " + std::string(transmitterWarning) + "\n", leaveBy);
  });
  Session session(screen, terminal, radio, trap);
  LocalFiles files(clock);
  SignalSuspend suspend(signals, port, terminal, session);
  RunKeeping keeping(options);
  session.keeper = &keeping.keeper;
  session.defaultsFile = options.keep.defaultsFile;
  session.targets = targets;
  session.defaultsPlaces = defaultsPlaces(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                                          std::getenv("XDG_DATA_DIRS"));
  session.instruments = bench.instruments();
  if (targets != nullptr && targets->squelchLevel)
    session.instruments.squelchLevelDbm = *targets->squelchLevel;
  session.automatic = runsByItself(options.alignment);
  session.verify = checksOnly(options.alignment);
  session.verifyAfterAuto = options.alignment.verify && options.alignment.automatic;
  // The radio's last alignment, read before this run's report joins the folder.
  if (options.alignment.automatic && session.instruments.monitor != nullptr)
    session.earlierService = earlierServiceFor(options);
  std::optional<ReportKeeper> reportKeeper;
  if (session.instruments.monitor != nullptr || session.instruments.generator != nullptr) {
    reportKeeper.emplace(keeping.disk,
                         reportFolder(options.keep.archiveDir, std::getenv("XDG_STATE_HOME"),
                                      std::getenv("HOME"), options.kind == ProgramKind::trainer),
                         reportHeader(options, keeping, bench), runsByItself(options.alignment));
    session.log = &*reportKeeper;
  }
  if (const std::string& due = options.alignment.calibrationDue;
      calibrationPast(due, keeping.start))
    keeping.keeper.setNotice("CALIBRATION PAST DUE: the instruments were due " + due);
  // The report is written once: at the end of --auto or --verify for its closing screen, else
  // as the run ends. A run that ended before the radio answered keeps nothing.
  std::optional<std::string> reportLines;
  const auto finishReport = [&keeping, &reportKeeper, &options,
                             &reportLines](const std::string& interrupted) -> std::string {
    if (!reportKeeper || !keeping.keeper.connected()) return {};
    if (!reportLines) {
      const std::string archive = keeping.files.archivePath();
      std::string stem = runStem(keeping.start, options.keep.label);
      if (!archive.empty()) {
        stem = archive.substr(archive.rfind('/') + 1);
        stem.resize(stem.size() - 4);  // ".dat"
      }
      reportLines =
          reportKeeper->finish(archive, stem, {interrupted, keeping.keeper.valuesChanged()});
    }
    return *reportLines;
  };
  if (reportKeeper) {
    session.finishRun = [&finishReport, &reportKeeper] {
      (void)finishReport({});
      return tallyOf(reportKeeper->report(), reportKeeper->writtenName());
    };
  }
  // The report first: it takes the run's count of values changed before the keeper ends.
  const auto finishKeeping = [&keeping, &finishReport](
                                 int status, const std::function<void(const std::string&)>& print,
                                 const std::string& interrupted = {}) {
    const std::string reportText = finishReport(interrupted);
    std::string summary = keeping.keeper.finish(status);
    summary += reportText;
    if (!summary.empty()) print(summary);
  };
  const auto printOut = [](const std::string& text) { printTo(stdout, text); };
  shutdown.setExitHook([&finishKeeping, &bench, &leaveBy, watcher](int status) {
    finishKeeping(
        status, [&leaveBy](const std::string& text) { printBy(stdout, text, leaveBy); },
        "a signal ended the run");
    bench.switchGeneratorOff();
    if (watcher != nullptr) printBy(stdout, watcher->runEnded(), leaveBy);
  });

  if (const TerminalStatus status = terminal.start(); status != TerminalStatus::ok) {
    return {{2, terminalSetupProblem(status)}};
  }
  if (watcher != nullptr) terminal.setPanel(&watcher->panel());
  auto watch = [&] {
    if (watcher != nullptr) watcher->update(session.runningItem, session.adjustment.adjustmentStep);
  };
  terminal.setPollHook([&] {
    shutdown.check();
    suspend.atKeyWait();
    // Every key wait (menu, message, prompt, question, exit) retries a closing still owed.
    if (port.isOpen()) radio.settleClosing();
    watch();
  });
  radio.setWaitHook([&] {
    shutdown.check();
    suspend.duringExchange();
    watch();
    terminal.present(screen);
  });

  std::optional<LineTrace> trace;
  if (traceFile != nullptr) {
    trace.emplace(*traceFile, clock);
    radio.setTrace(&*trace);
    shutdown.setTrace(&*trace);
    bench.setTrace(traceFile);
  }

  Program program{session, port, opener, files, options.port};
  ExitReport report = startUp(program);
  watch();
  terminal.present(screen);
  terminal.restore();
  // --auto and --verify: 3 unless every band was measured and passed, judged on the report's
  // rows once they are whole (the bands never reached are in them from here on).
  const bool endedWell = report.status == 0;
  (void)finishReport({});
  const RunOutcome outcome{report.status, runsByItself(options.alignment),
                           options.alignment.automatic, keeping.keeper.archiveDeclined()};
  report.status = runExitStatus(outcome, reportKeeper ? &reportKeeper->report() : nullptr);
  finishKeeping(report.status, printOut);
  return {report, terminal.panelShown(), true, endedWell};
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
      printTo(stderr, name + ": " + line.problem + "\nTry '" + name + " --help'.\n");
      return 2;
    case ArgumentAction::run:
      break;
  }
  return std::nullopt;
}

int programMain(const ProgramOptions& options, Clock& clock, PortOpener& opener,
                RunWatcher* watcher) {
  const std::string& name = options.programName;
  if (options.instruments.identify) return identifyInstruments(options, clock);
  // A faulty targets file is told first, whatever else stops the run.
  LocalFiles files(clock);
  const RunTargets targets =
      loadRunTargets(options, files, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (!targets.problem.empty()) {
    printTo(stderr, name + ": " + targets.problem + "\n");
    return 1;
  }
  const char* const run = options.alignment.verify ? "--verify" : "--auto";
  const bool needsBench = runsByItself(options.alignment);
  if (needsBench && options.instruments.instrument.empty()) {
    printTo(stderr, name + ": " + run + " needs a test set: name it with --instrument URI\n");
    return 1;
  }
  if (needsBench && !targets.targets) {
    printTo(stderr,
            name + ": " + run + " needs targets: name a file with --targets FILE or write " +
                userTargetsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")) + "\n");
    return 1;
  }
  if (const std::string problem = standardStreamsProblem(); !problem.empty()) {
    printTo(stderr, name + ": " + problem + "; run it in a terminal window\n");
    return 2;
  }
  std::unique_ptr<TraceFile> traceFile;
  if (!options.trace.empty()) {
    std::string problem;
    traceFile = TraceFile::open(options.trace, problem);
    if (traceFile == nullptr) {
      printTo(stderr, name + ": cannot write the trace " + options.trace + ": " + problem + "\n");
      return 1;
    }
  }
  // A device named on the command line is opened before the first question, so that one that
  // is missing, forbidden or held is told before the technician answers anything.
  std::optional<OpenedFirstOpener> openedFirst;
  if (!options.port.empty()) {
    PortOpening opening = opener.openDevice(options.port);
    if (opening.port == nullptr) {
      printTo(stderr, name + ": " + connectionFailureText({1, options.port}, opening) + "\n");
      return 1;
    }
    openedFirst.emplace(opener, options.port, std::move(opening));
  }
  PortOpener& runOpener = openedFirst ? static_cast<PortOpener&>(*openedFirst) : opener;
  // An instrument that cannot be reached is told at once, as a port that cannot be opened is.
  BenchInstruments bench(clock);
  std::string problem;
  std::string identities;
  if (!bench.start(options.instruments, options.port, problem, identities)) {
    printTo(stderr, name + ": " + problem + "\n");
    return 1;
  }
  const RunEnd end = runOnTerminal(options, clock, runOpener, watcher, traceFile.get(), bench,
                                   targets.targets ? &*targets.targets : nullptr);
  bench.setTrace(nullptr);
  const ExitReport& report = end.report;
  if (!report.message.empty()) printTo(stderr, name + ": " + report.message + "\n");
  if (watcher != nullptr && end.screenShown) {
    printTo(stdout, watcher->closingText(end.endedWell, end.panelShown));
  }
  if (watcher != nullptr) printTo(stdout, watcher->runEnded());
  return report.status;
}

}  // namespace rv
