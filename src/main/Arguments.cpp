/*
 * Turns the command line into a CommandLine, and writes the help from the same option set.
 * addOptions declares the options for one program kind and binds each to a field, so that parsing
 * writes the values straight into ProgramOptions; parseArguments then checks the combinations that
 * no single option can judge. usageText builds the set a second time over throwaway variables and
 * only reads the names and descriptions, which keeps the help in step with what is accepted. The
 * order in which options are added is the order of the help.
 */
#include "main/Arguments.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "instrument/InstrumentAddress.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

// Kept apart from ProgramOptions because the two flags only decide the action inside
// parseArguments and do not leave it.
struct Flags {
  bool help = false;
  bool version = false;
};

// Refuses an empty value, saying "<what> is empty".
auto nonEmpty(std::string what) {
  // CLI11 takes an empty string from a check as acceptance and any other text as the error
  // message, hence the reversed look of the result. The message is put together once and moved
  // into the lambda, which outlives this call inside the option.
  return [what = std::move(what) + " is empty"](const std::string& value) {
    return value.empty() ? what : std::string();
  };
}

// What the run keeps of the radio's alignment, and the file the restore reads.
void addKeepOptions(CLI::App& app, KeepOptions& keep) {
  app.add_option("--archive-dir", keep.archiveDir, "keep the archive and the record in DIR")
      ->type_name("DIR")
      ->check(nonEmpty("the value"));
  // Without disable_flag_override CLI11 would also take "--no-archive=false"; with it a flag is
  // given bare or not at all. The other flags follow the same rule.
  app.add_flag("--no-archive", keep.noArchive, "take no archive of the radio's memory")
      ->disable_flag_override();
  app.add_flag("--no-record", keep.noRecord, "keep no record of the values written")
      ->disable_flag_override();
  app.add_option("--label", keep.label, "name the run's files after the radio, e.g. its serial")
      ->type_name("TEXT")
      ->check(nonEmpty("the value"));
  // The file's existence is tested during parsing, so a wrong path ends as a usage error before
  // the run begins.
  app.add_option("--defaults", keep.defaultsFile, "item 1 restores FILE, not INI2150Q.DAT")
      ->type_name("FILE")
      ->check(CLI::Validator(CLI::ExistingFile).description(""));  // --help shows FILE alone
}

// Refuses a value that is no YYYY-MM-DD date.
std::string calendarDate(const std::string& value) {
  int year = 0;
  int month = 0;
  int day = 0;
  char end = 0;
  // The scan alone would take "2025-1-1", so the length of 10 and the two dash positions enforce
  // the zero-padded form. `end` catches trailing characters: a full match returns 3, and a fourth
  // item read means that something followed the day, as in "2025-1-1xx", which is also 10 long.
  if (value.size() != 10 ||
      std::sscanf(value.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 ||
      value[4] != '-' || value[7] != '-' || month < 1 || month > 12 || day < 1 || day > 31) {
    return "DATE is YYYY-MM-DD";
  }
  return {};
}

// The automatic alignment's targets and its report.
void addAlignmentOptions(CLI::App& app, AlignmentOptions& alignment) {
  app.add_option("--targets", alignment.targets, "align to the targets in FILE")
      ->type_name("FILE")
      ->check(nonEmpty("FILE"));
  app.add_option("--report", alignment.report, "redraw the text and HTML forms of a JSON report")
      ->type_name("FILE")
      ->check(nonEmpty("FILE"));
  app.add_flag("--auto", alignment.automatic, "align items 2 to 8 to the targets by themselves")
      ->disable_flag_override();
  app.add_option("--operator", alignment.operatorName, "name NAME as the operator in the report")
      ->type_name("NAME")
      ->check(nonEmpty("NAME"));
  app.add_option("--calibration-due", alignment.calibrationDue,
                 "the instruments' calibration is due on DATE (YYYY-MM-DD)")
      ->type_name("DATE")
      ->check(calendarDate);
}

// Refuses a value that is no instrument address, saying why.
std::string checkAddress(const std::string& value) {
  // The parsed address is thrown away; only the verdict and its reason matter here.
  // BenchInstruments::open parses the text again when it connects.
  InstrumentAddress address;
  std::string error;
  return parseInstrumentAddress(value, address, error) ? std::string() : error;
}

// The bench's instruments.
void addInstrumentOptions(CLI::App& app, InstrumentOptions& instruments) {
  // The empty check stands before the address check, so that an empty value is reported as empty
  // and not as a malformed address.
  app.add_option("--instrument", instruments.instrument, "read power and deviation from URI")
      ->type_name("URI")
      ->check(nonEmpty("URI"))
      ->check(checkAddress);
  app.add_option("--generator", instruments.generator, "use the RF generator at URI")
      ->type_name("URI")
      ->check(nonEmpty("URI"))
      ->check(checkAddress);
  app.add_flag("--identify", instruments.identify, "show what each instrument is, then exit")
      ->disable_flag_override();
  app.add_option("--instrument-drivers", instruments.drivers, "read the drivers from FILE")
      ->type_name("FILE")
      ->check(CLI::Validator(CLI::ExistingFile).description(""));
}

// Options of both executables.
void addSharedOptions(CLI::App& app, Flags& flags, ProgramOptions& options) {
  // Plain flags, not CLI11's own help and version handling: parsing goes on after them, and
  // parseArguments decides what they mean.
  app.add_flag("--help", flags.help, "show this text and exit")->disable_flag_override();
  app.add_flag("--version", flags.version, "show the version and exit")->disable_flag_override();
  addKeepOptions(app, options.keep);
  app.add_option("--trace", options.trace, "write every request and answer on the line to FILE")
      ->type_name("FILE")
      ->check(nonEmpty("FILE"));
  addAlignmentOptions(app, options.alignment);
  addInstrumentOptions(app, options.instruments);
}

// Options of rv2150qz alone: the host's serial line.
void addRadioOptions(CLI::App& app, ProgramOptions& options) {
  app.add_flag("--list-ports", options.listPorts, "list the serial devices in COM order, then exit")
      ->disable_flag_override();
  app.add_option("--port", options.port, "use DEVICE (a path or a by-id name), do not ask")
      ->type_name("DEVICE")
      ->check(nonEmpty("DEVICE"));
}

// Options of the trainer alone: its simulated radio.
void addTrainerOptions(CLI::App& app, TrainerOptions& trainer) {
  // The callback runs only when --seed is given, so trainer.seed otherwise keeps its initial
  // value. The 32-bit type makes CLI11 refuse a number outside the range the help names.
  app.add_option_function<std::uint32_t>(
         "--seed", [&trainer](const std::uint32_t& seed) { trainer.seed = seed; },
         "simulate radio number N (0 to 4294967295)")
      ->type_name("N");
  // Each --fault takes exactly one value, since allow_extra_args(false) stops a vector option from
  // swallowing the words after it, and TakeAll gathers the repeated ones. "--fault echo --fault
  // drop=3" calls the function with both kinds, in that order.
  app.add_option_function<std::vector<std::string>>(
         "--fault",
         [&trainer](const std::vector<std::string>& kinds) {
           for (const std::string& kind : kinds) {
             const std::optional<FaultOption> fault = parseFault(kind);
             // ValidationError is a ParseError, so throwing here ends in parseArguments as an
             // ordinary usage error with this text.
             if (!fault) throw CLI::ValidationError("--fault", "no such fault: " + kind);
             trainer.faults.push_back(*fault);
           }
         },
         "make the simulated line fail; repeatable (see below)")
      ->type_name("KIND")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // The emptied description keeps the range out of the help, which shows N alone.
  app.add_option("--scpi-port", trainer.scpiPort, "serve the simulated test set on port N")
      ->type_name("N")
      ->check(CLI::Range(0, 65535).description(""));
}

// The whole option set of `kind`, bound to `flags` and `options`, in the order --help lists it.
void addOptions(CLI::App& app, ProgramKind kind, Flags& flags, ProgramOptions& options) {
  // Takes away the help option that CLI11 adds by itself. It has to go before addSharedOptions,
  // because a second "--help" would be refused as a duplicate.
  app.set_help_flag();
  app.allow_extras(false);
  addSharedOptions(app, flags, options);
  // An option of the other program is not declared at all, so giving --port to the trainer, or
  // --seed to the radio program, fails as an unknown option.
  if (kind == ProgramKind::radio) {
    addRadioOptions(app, options);
  } else {
    addTrainerOptions(app, options.trainer);
  }
}

// The result is a view into `path` or into the literal, so the caller copies it if it must last.
// "/usr/bin/rv2150qz" gives "rv2150qz"; a null path gives the same name.
std::string_view baseName(const char* path) {
  std::string_view name = path != nullptr ? path : "rv2150qz";
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// "  --port DEVICE" padded to the description column.
std::string optionLine(const CLI::Option& option) {
  std::string line = "  " + option.get_name();
  if (option.get_type_size() > 0 && !option.get_type_name().empty()) {
    line += " " + option.get_type_name();
  }
  constexpr std::size_t column = 29;
  // At least two blanks separate name and description. "  --port DEVICE" is 15 characters and is
  // padded to 29; "  --instrument-drivers FILE" is 27 and just reaches the column. A longer one
  // would push its own description to the right.
  line.resize(std::max(line.size() + 2, column), ' ');
  return line + option.get_description() + "\n";
}

}  // namespace

CommandLine parseArguments(int argc, const char* const* argv, ProgramKind kind) {
  CommandLine line;
  line.options.programName = std::string(baseName(argc > 0 ? argv[0] : nullptr));
  line.options.kind = kind;
  CLI::App app;
  Flags flags;
  // The options hold references to `flags` and `line.options`, so both must stay where they are
  // until parsing is done.
  addOptions(app, kind, flags, line.options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    line.action = ArgumentAction::usageError;
    line.problem = error.what();
    return line;
  }
  if (flags.help || flags.version) {
    // argc counts the program name, so 2 means a single word: "--help --no-record" has argc 3 and
    // is refused.
    const bool alone = argc == 2 && !(flags.help && flags.version);
    line.action = !alone       ? ArgumentAction::usageError
                  : flags.help ? ArgumentAction::help
                               : ArgumentAction::version;
    if (!alone) line.problem = "--help and --version are given alone";
  }
  const InstrumentOptions& instruments = line.options.instruments;
  // Asked only while the action is still run, so that an earlier problem is not overwritten. The
  // trainer passes without a URI, as it has a simulated test set of its own.
  if (line.action == ArgumentAction::run && kind == ProgramKind::radio && instruments.identify &&
      instruments.instrument.empty() && instruments.generator.empty()) {
    line.action = ArgumentAction::usageError;
    line.problem = "--identify needs --instrument URI or --generator URI";
  }
  return line;
}

std::string usageText(std::string_view programName, ProgramKind kind) {
  std::string text = "Usage: ";
  text += programName;
  text +=
      " [OPTION]...\n"
      "Aligns the RV2150QZ radio over a serial cable. Run it in a terminal of at least 80 x 24;\n";
  if (kind == ProgramKind::radio) {
    text += "it asks for the monitor type and, unless --port names the device, for COM1 or COM2.\n";
  } else {
    text += "it asks for the monitor type and the port (COM1 or COM2) itself.\n";
  }
  text += "Item 1 of the menu reads INI2150Q.DAT from the current directory.\n";
  text +=
      "Before its first write the radio's memory is archived, and every value written is "
      "recorded,\n"
      "in $XDG_STATE_HOME/rv2150qz/";
  text += kind == ProgramKind::trainer ? "trainer" : "archive";
  text += " (~/.local/state/rv2150qz/... when unset).\n";
  if (kind == ProgramKind::trainer) {
    text += "This trainer talks to a simulated radio inside the program; no cable is used.\n";
    text +=
        "Its simulated test set answers SCPI on 127.0.0.1 (--scpi-port), and the band screens\n"
        "show its reading unless --instrument names another.\n";
  }
  text += "\nOptions:\n";
  // Nothing is parsed here: `flags` and `options` only give the bindings something to point at.
  CLI::App app;
  Flags flags;
  ProgramOptions options;
  addOptions(app, kind, flags, options);
  for (const CLI::Option* option : app.get_options()) text += optionLine(*option);
  if (kind == ProgramKind::trainer) {
    text +=
        "\nKIND is echo, no-answer, drop=N, nak=N, late, garbage=N (every Nth answer) or\n"
        "unplug=SECONDS (the line dies after that long and comes back 5 s later).\n";
  }
  return text;
}

std::string versionLine(std::string_view programName) {
  std::string text(programName);
  text += ' ';
  text += versionText;
  text += '\n';
  return text;
}

}  // namespace rv
