#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/FaultOption.h"
#include "sim/TestSetSettings.h"

namespace rv {

// Which executable is parsing: both share most options; each may have options of its own that
// the other does not list.
enum class ProgramKind { radio, trainer };

// Options only the trainer has (its simulated radio).
// How the trainer serves its simulated test set (--serve-test-set).
enum class TestSetService { socket, vxi11, hislip };

struct TrainerOptions {
  std::optional<std::uint32_t> seed;  // --seed N: the same number gives the same simulated radio
  bool freshRadio = false;            // --fresh-radio: a new radio, not the one the last run kept
  std::vector<FaultOption> faults;    // --fault KIND, repeatable, in the order given
  int scpiPort = 0;  // --scpi-port N: the simulated test set's port on 127.0.0.1; 0: a free one
  TestSetService service = TestSetService::socket;  // --serve-test-set socket|vxi11|hislip
  // --test-set SETTINGS: how the simulated test set behaves; the realistic one by default.
  TestSetSettings testSet;
};

// The bench's instruments: none unless --instrument names one.
struct InstrumentOptions {
  std::string instrument;  // --instrument URI: the service monitor
  std::string generator;   // --generator URI: a generator of its own; empty: the monitor's
  std::string drivers;     // --instrument-drivers FILE; empty: the drivers shipped inside
  bool identify = false;   // --identify: tell what each instrument is, then exit
  bool list = false;       // --list-instruments: list the instruments found, then exit
  bool askSerial = false;  // --ask-serial: the listing also asks the serial lines *IDN?
};

// What the run keeps of the radio's alignment, and the file the restore reads.
struct KeepOptions {
  std::string archiveDir;    // the folder of the archive and the record; empty: the state folder
  bool noArchive = false;    // take no archive (and the restore reads nothing before writing)
  bool noRecord = false;     // keep no record
  std::string label;         // goes into the files' names and headers; empty for none
  std::string defaultsFile;  // the restore's file; empty: INI2150Q.DAT of the working directory
};

// What the automatic alignment aims at and what its report holds.
struct AlignmentOptions {
  std::string targets;       // --targets FILE; empty: the trainer's own, or the user's targets.ini
  std::string report;        // --report FILE.json: redraw its text, HTML and CSV forms, no run
  bool automatic = false;    // --auto: items 2 to 8 one after the other, each band by itself
  std::string operatorName;  // --operator NAME for the report; empty: the login name
  std::string calibrationDue;  // --calibration-due YYYY-MM-DD of the instruments, for the report
  std::string shop;  // --shop "NAME|LINE|...": the shop's name and address lines, for the report
  std::string customer;   // --customer NAME, for the report
  std::string workOrder;  // --work-order TEXT, for the report
  // --verify: measure items 2 to 7 at the values the radio holds and change nothing; with --auto,
  // once the alignment is done
  bool verify = false;
};

// What the folders' files tell together, instead of a run: the history of the runs and the
// shop's web page.
struct ShopOptions {
  bool history = false;      // --history [LABEL]: list the runs, and for LABEL its band table
  std::string historyLabel;  // empty: every run
  bool shopPage = false;     // --shop-page [DIR]: write the shop's site
  std::string siteDir;       // empty: reports/site in the folder
};

// The bench file, which gives the options of a bench (instruments, targets, calibration,
// operator, folder) to every run; the command line's own values come first.
struct BenchOptions {
  std::string file;   // --bench-file FILE; empty: the user's bench file, when there is one
  bool show = false;  // --show-bench: tell the settings in force and where each came from, exit
};

// Everything the command line sets for one run. Plain values, passed down by reference; an option
// is added here and registered in Arguments.cpp, in the group of the executables that have it.
struct ProgramOptions {
  std::string programName = "rv2150qz";   // the name the program was called by, for its messages
  bool listPorts = false;                 // rv2150qz: list the serial devices instead of a run
  std::string port;                       // rv2150qz: the device to use; empty: ask COM1 or COM2
  std::string trace;                      // the file to write the line trace to; empty: none
  ProgramKind kind = ProgramKind::radio;  // which executable runs
  KeepOptions keep;
  InstrumentOptions instruments;
  TrainerOptions trainer;
  AlignmentOptions alignment;
  ShopOptions shop;
  BenchOptions bench;
  // Not an option: the targets a run aligns to when --targets names no file (the trainer's own).
  std::string_view builtInTargets;
};

// What the command line asks for.
enum class ArgumentAction { run, help, version, usageError };

struct CommandLine {
  ArgumentAction action = ArgumentAction::run;
  ProgramOptions options;
  std::string problem;  // on usageError: what was wrong, as one phrase
};

// GNU long options, with -h and -V for --help and --version, which are understood only alone.
// Anything unknown, an operand, a value missing or given to a flag, an option taken once given
// twice, or a value an option's check refuses is a usage error; `problem` then says what is wrong
// in the words of the command line ("unknown option '--x'", "--seed: 'a' is not a whole number
// ..."). An option's check (CLI11 check() or ValidationError) gives one lower-case phrase, shown
// after "--option: ".
CommandLine parseArguments(int argc, const char* const* argv, ProgramKind kind);

// The usage text with one line per option of `kind`, ending in a line end.
std::string usageText(std::string_view programName, ProgramKind kind);
// "<program> 1.20", ending in a line end.
std::string versionLine(std::string_view programName);

}  // namespace rv
