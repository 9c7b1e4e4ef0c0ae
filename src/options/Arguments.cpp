/*
 * Turns the words of a command line into a CommandLine (an action, the settings and, for a usage
 * error, one line saying what is wrong) and writes the help and version texts. addOptions builds
 * one CLI11 option set per program kind, which serves both parsing and --help, so an option added
 * there shows up in both. parseArguments lets wordProblem walk the words first, for clearer
 * messages, and only then has CLI11 parse them, which fills the settings through references. Rules
 * between options that the parser is not told of are settled after that.
 */
#include "options/Arguments.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>

#include "core/CalendarDate.h"
#include "core/PrintableText.h"
#include "instrument/InstrumentAddress.h"
#include "ui/ScreenKit.h"

namespace rv {

namespace {

// Kept apart from ProgramOptions because these two only choose the action at the end of
// parseArguments; the run itself has no use for them.
struct Flags {
  bool help = false;
  bool version = false;
};

// Refuses an empty value, saying "<what> is empty".
auto nonEmpty(std::string what) {
  // The contract of a CLI11 check: an empty result accepts the value, any other text is the reason
  // for refusing it. The message is completed once, when the option is declared, and the check
  // carries its own copy.
  return [what = std::move(what) + " is empty"](const std::string& value) {
    return value.empty() ? what : std::string();
  };
}

// Refuses a file that cannot be read, with the reason: "cannot read NAME: No such file or
// directory", "... Is a directory", "... Permission denied", or "not a regular file" for a FIFO
// or a device, which is never opened, so that nothing can block on it.
std::string readableFile(const std::string& name) {
  std::error_code error;
  const auto status = std::filesystem::status(name, error);
  std::string why;
  if (!std::filesystem::exists(status)) {
    why = std::make_error_code(std::errc::no_such_file_or_directory).message();
  } else if (std::filesystem::is_directory(status)) {
    // Told apart before the fopen below, since opening a directory for reading can succeed on
    // Linux and fail only at the first read.
    why = std::make_error_code(std::errc::is_a_directory).message();
  } else if (!std::filesystem::is_regular_file(status)) {
    why = "not a regular file";
  } else if (std::FILE* file = std::fopen(name.c_str(), "rb"); file != nullptr) {
    // Opened only to learn whether it can be; the name, not the handle, is what the option keeps,
    // so the file is opened again when it is used.
    std::fclose(file);
    return {};
  } else {
    // errno still holds the reason of the fopen in the condition above; a call put between the two
    // could overwrite it.
    why = std::generic_category().message(errno);
  }
  return "cannot read " + name + ": " + why;
}

// What the run keeps of the radio's alignment, and the file the restore reads.
void addKeepOptions(CLI::App& app, KeepOptions& keep) {
  // CLI11 writes the value straight into the field given here, so `keep` has to stay where it is
  // until the parse is over. The same holds for the other add functions.
  app.add_option("--archive-dir", keep.archiveDir, "keep the archive and the record in DIR")
      ->type_name("DIR")
      ->check(nonEmpty("the value"));
  // Without disable_flag_override CLI11 would also take --no-archive=false, a second way to say
  // the same thing; a flag here is either given or not.
  app.add_flag("--no-archive", keep.noArchive, "take no archive of the radio's memory")
      ->disable_flag_override();
  app.add_flag("--no-record", keep.noRecord, "keep no record of the values written")
      ->disable_flag_override();
  app.add_option("--label", keep.label, "name the run's files after the radio, e.g. its serial")
      ->type_name("TEXT")
      ->check(nonEmpty("the value"));
  app.add_option("--defaults", keep.defaultsFile, "item 1 restores FILE, not INI2150Q.DAT")
      ->type_name("FILE")
      ->check(readableFile);
}

// Refuses a value that is no YYYY-MM-DD date of the calendar, quoting it.
std::string calendarDate(const std::string& value) {
  return calendarDateProblem(value);
}

// The automatic alignment's targets and its report.
void addAlignmentOptions(CLI::App& app, AlignmentOptions& alignment) {
  // Checks run in the order they are added, so an empty value is told as "FILE is empty" before
  // readableFile looks at the disk.
  app.add_option("--targets", alignment.targets, "align to the targets in FILE")
      ->type_name("FILE")
      ->check(nonEmpty("FILE"))
      ->check(readableFile);
  // Only an empty name is refused at this point; unlike --targets, the file is not tried here, so
  // a missing one passes the parse and has to be dealt with by the code that reads it.
  app.add_option("--report", alignment.report,
                 "redraw a JSON report's text, HTML and CSV forms beside it")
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
  app.add_option("--shop", alignment.shop,
                 "the shop's name and address lines for the report, split by |")
      ->type_name("TEXT")
      ->check(nonEmpty("TEXT"));
  app.add_option("--customer", alignment.customer, "name NAME as the customer in the report")
      ->type_name("NAME")
      ->check(nonEmpty("NAME"));
  app.add_option("--work-order", alignment.workOrder, "the shop's work order TEXT, for the report")
      ->type_name("TEXT")
      ->check(nonEmpty("TEXT"));
}

// The history and the shop's page, read from the folders instead of a run. Each takes an optional
// value: the next word unless it starts with '-', or "=VALUE".
void addShopOptions(CLI::App& app, ShopOptions& shop) {
  // expected(0, 1) makes the value optional. A bare --history therefore cannot be told from its
  // absence by the label alone, which is why parseArguments asks for the option's count.
  app.add_option("--history", shop.historyLabel,
                 "list the runs kept; with LABEL, that radio's and its bands")
      ->type_name("[LABEL]")
      ->expected(0, 1);
  app.add_option("--shop-page", shop.siteDir, "write the shop's web page to DIR (reports/site)")
      ->type_name("[DIR]")
      ->expected(0, 1);
}

// The check that changes nothing.
void addVerifyOption(CLI::App& app, AlignmentOptions& alignment) {
  app.add_flag("--verify", alignment.verify, "check items 2 to 7 to the targets, changing nothing")
      ->disable_flag_override();
}

// Refuses a value that is no instrument address, saying why.
std::string checkAddress(const std::string& value) {
  // Parsed only for the verdict: the address is dropped and the option keeps the text as it was
  // typed, so whoever uses it parses it again.
  InstrumentAddress address;
  std::string error;
  return parseInstrumentAddress(value, address, error) ? std::string() : error;
}

// The bench's instruments.
void addInstrumentOptions(CLI::App& app, InstrumentOptions& instruments) {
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
      ->check(readableFile);
  // The option is kept in a variable so that --ask-serial can name it in needs() below. CLI11 then
  // refuses --ask-serial without --list-instruments, whichever of them comes first on the line.
  CLI::Option* list = app.add_flag("--list-instruments", instruments.list,
                                   "list the instruments found and their drivers, exit")
                          ->disable_flag_override();
  app.add_flag("--ask-serial", instruments.askSerial,
               "with --list-instruments, ask serial lines too")
      ->disable_flag_override()
      ->needs(list);
}

// The bench file.
void addBenchOptions(CLI::App& app, BenchOptions& bench) {
  app.add_option("--bench-file", bench.file, "read the bench's settings from FILE")
      ->type_name("FILE")
      ->check(readableFile);
  app.add_flag("--show-bench", bench.show, "tell each bench setting and its source, then exit")
      ->disable_flag_override();
}

// Options of both executables.
void addSharedOptions(CLI::App& app, Flags& flags, ProgramOptions& options) {
  app.add_flag("-h,--help", flags.help, "show this text and exit")->disable_flag_override();
  app.add_flag("-V,--version", flags.version, "show the version and exit")->disable_flag_override();
  addKeepOptions(app, options.keep);
  app.add_option("--trace", options.trace, "write every request and answer on the line to FILE")
      ->type_name("FILE")
      ->check(nonEmpty("FILE"));
  addAlignmentOptions(app, options.alignment);
  addVerifyOption(app, options.alignment);
  addInstrumentOptions(app, options.instruments);
  addShopOptions(app, options.shop);
  addBenchOptions(app, options.bench);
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
  app.add_option_function<std::string>(
         "--seed",
         [&trainer](const std::string& text) {
           // The whole text must be the number. from_chars skips no blanks and takes no sign for
           // an unsigned type, so "-1" fails at once; "12x" yields 12 but stops at the x, short of
           // the end; 4294967296 is reported as out of range. The seed is stored only after these
           // tests.
           std::uint32_t seed = 0;
           const char* end = text.data() + text.size();
           const auto [stop, error] = std::from_chars(text.data(), end, seed);
           if (error != std::errc{} || stop != end) {
             // Thrown inside the parse and caught in parseArguments as a CLI::ParseError, where it
             // becomes the usage error "--seed: '12x' is not a whole number ...".
             throw CLI::ValidationError(
                 "--seed", "'" + text + "' is not a whole number from 0 to 4294967295");
           }
           trainer.seed = seed;
         },
         "simulate radio number N (0 to 4294967295)")
      ->type_name("N");
  app.add_flag("--fresh-radio", trainer.freshRadio, "start from a new radio, not the kept one")
      ->disable_flag_override();
  // A vector option would by itself swallow several words after one --fault.
  // allow_extra_args(false) limits each --fault to one word, and TakeAll gathers the repeated
  // ones, so the callback sees them all in one list, in the order given. wordProblem reads the
  // same TakeAll policy to know that repeating is allowed.
  app.add_option_function<std::vector<std::string>>(
         "--fault",
         [&trainer](const std::vector<std::string>& kinds) {
           for (const std::string& kind : kinds) {
             const std::optional<FaultOption> fault = parseFault(kind);
             if (!fault) throw CLI::ValidationError("--fault", faultProblem(kind));
             trainer.faults.push_back(*fault);
           }
         },
         "make the simulated line fail after contact; repeatable")
      ->type_name("KIND")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option_function<std::string>(
         "--scpi-port",
         [&trainer](const std::string& text) {
           // A signed int, so that "-1" is read as a number and then refused by the range test, as
           // 65536 is; both get the same message as text that is no number. 0 is allowed and asks
           // for a free port.
           int port = 0;
           const char* end = text.data() + text.size();
           const auto [stop, error] = std::from_chars(text.data(), end, port);
           if (error != std::errc{} || stop != end || port < 0 || port > 65535) {
             throw CLI::ValidationError(
                 "--scpi-port",
                 "'" + text + "' is not a port number from 0 to 65535 (0: a free one)");
           }
           trainer.scpiPort = port;
         },
         "serve the simulated test set on port N")
      ->type_name("N");
  app.add_option_function<std::string>(
         "--serve-test-set",
         [&trainer](const std::string& text) {
           const std::map<std::string, TestSetService> services{{"socket", TestSetService::socket},
                                                                {"vxi11", TestSetService::vxi11},
                                                                {"hislip", TestSetService::hislip}};
           // The match is exact, so "HiSLIP" is refused. A new service needs its entry in this
           // map, its name in the message below and its line in usageText.
           const auto found = services.find(text);
           if (found == services.end()) {
             throw CLI::ValidationError("--serve-test-set",
                                        "'" + text + "' is none of socket, vxi11 and hislip");
           }
           trainer.service = found->second;
         },
         "serve the simulated test set so (see below)")
      ->type_name("HOW");
}

// The trainer's simulated test set: realistic by default, perfect or otherwise on request.
void addTestSetOption(CLI::App& app, TrainerOptions& trainer) {
  app.add_option_function<std::string>(
         "--test-set",
         [&trainer](const std::string& text) {
           // The parser of the settings words its own refusal; it is passed on behind the option's
           // name, and trainer.testSet keeps its former value then.
           std::string problem;
           const std::optional<TestSetSettings> settings = parseTestSetSettings(text, problem);
           if (!settings) throw CLI::ValidationError("--test-set", problem);
           trainer.testSet = *settings;
         },
         "make the simulated test set behave so (see below)")
      ->type_name("SETTINGS");
}

// The whole option set of `kind`, bound to `flags` and `options`, in the order --help lists it.
void addOptions(CLI::App& app, ProgramKind kind, Flags& flags, ProgramOptions& options) {
  // Removes the help flag every CLI::App starts with. It has to go before addSharedOptions
  // declares -h and --help, or CLI11 would refuse the names as already taken; it would also end
  // the parse with an exception, where this program wants a plain flag to examine afterwards.
  app.set_help_flag();
  app.allow_extras(false);
  addSharedOptions(app, flags, options);
  // Each kind gets only its own options besides the shared ones, so --seed given to rv2150qz, or
  // --port to the trainer, is an unknown option.
  if (kind == ProgramKind::radio) {
    addRadioOptions(app, options);
  } else {
    addTrainerOptions(app, options.trainer);
    addTestSetOption(app, options.trainer);
  }
}

// The part after the last slash: "/usr/bin/rv2150qz" has it at index 8, so the name starts at 9. A
// null path gives "rv2150qz". The result points into `path`, so a caller that keeps it must copy
// it, as parseArguments does.
std::string_view baseName(const char* path) {
  std::string_view name = path != nullptr ? path : "rv2150qz";
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The option of `app` called `name` ("--port" or "-h"); null for none.
const CLI::Option* optionCalled(const CLI::App& app, std::string_view name) {
  // CLI11 stores names without their dashes, so these are put back before comparing. The match is
  // on the full name: "--vers" does not find --version, and "-hV" finds neither of its letters.
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& known : option->get_lnames()) {
      if (name == "--" + known) return option;
    }
    for (const std::string& known : option->get_snames()) {
      if (name == "-" + known) return option;
    }
  }
  return nullptr;
}

// The option name of a word: "--port" of "--port=x"; the word itself when it has no '='.
std::string_view nameIn(std::string_view word) {
  // Only long options are cut at '='. A word such as "-h=1" stays whole and so is found to be no
  // option at all.
  return word.starts_with("--") ? word.substr(0, word.find('=')) : word;
}

bool takesValue(const CLI::Option& option) {
  // With mayTakeValue this sorts the options into three kinds by the least and the most values
  // expected: a flag has 0 and 0, --history 0 and 1, --port 1 and 1. Neither function is true for
  // a flag.
  return option.get_items_expected_min() > 0;
}

// An option whose value may be left out (--history [LABEL]).
bool mayTakeValue(const CLI::Option& option) {
  return option.get_items_expected_min() == 0 && option.get_items_expected_max() > 0;
}

// The first thing wrong with the words of the command line that the parser would tell only
// vaguely: an unknown option, an operand, a value given to a flag or missing for an option, or an
// option given twice that is taken once. Empty when there is none of these.
std::string wordProblem(const CLI::App& app, int argc, const char* const* argv) {
  // Options met so far, compared by address, so that "--port a --port=b" counts as the same option
  // twice.
  std::vector<const CLI::Option*> seen;
  // One step per option: a value standing in a word of its own is skipped by the extra ++at below,
  // so it is never taken for an operand or an option.
  for (int at = 1; at < argc; ++at) {
    const std::string_view word = argv[at];
    // A closing "--" with nothing behind it is harmless; otherwise the word after it is an
    // operand, and the programs take none.
    if (word == "--" && at + 1 == argc) break;
    if (word == "--") return "unexpected operand '" + std::string(argv[at + 1]) + "'";
    if (word.size() < 2 || word[0] != '-') {
      return "unexpected operand '" + std::string(word) + "' (only options are taken)";
    }
    const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string_view::npos;
    const std::string_view name = nameIn(word);
    const CLI::Option* option = optionCalled(app, name);
    if (option == nullptr) return "unknown option '" + std::string(name) + "'";
    const std::string shown(name);
    if (mayTakeValue(*option)) {
      // Skips the optional value by the rule told at addShopOptions: in "--history --auto" the
      // second word stays an option of its own. A label that starts with '-' has to be given as
      // --history=-x.
      if (equals == std::string_view::npos && at + 1 < argc && argv[at + 1][0] != '-') ++at;
    } else if (!takesValue(*option)) {
      if (equals != std::string_view::npos) return shown + " takes no value";
    } else if (equals == std::string_view::npos) {
      // The value is missing at the end of the line or when the next word is one of this program's
      // options: "--port --verify" is refused, rather than taking --verify as the device. Other
      // words with a dash pass as values, so "--seed -1" gets as far as the seed's own check. A
      // value that looks like an option can be given after '='.
      if (at + 1 == argc || optionCalled(app, nameIn(argv[at + 1])) != nullptr) {
        return shown + " needs a value: " + shown + " " + option->get_type_name();
      }
      ++at;
    } else if (equals + 1 == word.size()) {
      // "--port=" has its '=' at index 6 and is 7 long, so nothing follows it. The message repeats
      // the form with '=' that was used.
      return shown + " needs a value: " + shown + "=" + option->get_type_name();
    }
    const bool repeatable = option->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll;
    // Flags are left out, since giving one twice changes nothing; so is an option with the TakeAll
    // policy, such as --fault.
    if ((takesValue(*option) || mayTakeValue(*option)) && !repeatable &&
        std::find(seen.begin(), seen.end(), option) != seen.end()) {
      return shown + " is given twice; give it once";
    }
    seen.push_back(option);
  }
  return {};
}

// What the parser refused, as "--option: what is wrong" without its own wording around it.
std::string parseProblem(const CLI::ParseError& error) {
  std::string text = error.what();
  // Lowers an ASCII capital at the start ('R', 82, becomes 'r', 114), so CLI11's sentences read
  // like this program's own. Messages that start with an option's name are left as they are.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

// "  -h, --help" or "  --port DEVICE", padded to the description column.
std::string optionLine(const CLI::Option& option) {
  std::string line = "  ";
  for (const std::string& name : option.get_snames()) line += "-" + name + ", ";
  // No separator between long names, as each option here has just one; a second would run into the
  // first.
  for (const std::string& name : option.get_lnames()) line += "--" + name;
  if ((takesValue(option) || mayTakeValue(option)) && !option.get_type_name().empty()) {
    line += " " + option.get_type_name();
  }
  constexpr std::size_t column = 29;
  // At least two blanks part the name from its description. "  --port DEVICE" is 15 long and is
  // padded to 29; "  --instrument-drivers FILE" is 27 and just reaches 29. A longer name would
  // push its own description to the right, so the column should grow with it.
  line.resize(std::max(line.size() + 2, column), ' ');
  return line + option.get_description() + "\n";
}

}  // namespace

// Steps in a fixed order: bind the options, look for problems in the words, parse, then judge the
// options together. The first two kinds of error return at once, so the later steps see only a
// line CLI11 has accepted.
CommandLine parseArguments(int argc, const char* const* argv, ProgramKind kind) {
  CommandLine line;
  line.options.programName = std::string(baseName(argc > 0 ? argv[0] : nullptr));
  line.options.kind = kind;
  CLI::App app;
  Flags flags;
  addOptions(app, kind, flags, line.options);
  if (std::string problem = wordProblem(app, argc, argv); !problem.empty()) {
    line.action = ArgumentAction::usageError;
    // The problem quotes words from the command line, which may hold any bytes, so it passes
    // through printableText before it is shown. The same goes for the parser's message below.
    line.problem = printableText(std::move(problem));
    return line;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    line.action = ArgumentAction::usageError;
    line.problem = printableText(parseProblem(error));
    return line;
  }
  if (flags.help || flags.version) {
    // argc counts the program's name, so 2 means a single word. "--help --auto" makes it 3 and is
    // a usage error.
    const bool alone = argc == 2 && !(flags.help && flags.version);
    line.action = !alone       ? ArgumentAction::usageError
                  : flags.help ? ArgumentAction::help
                               : ArgumentAction::version;
    if (!alone) line.problem = "--help and --version are given alone, without other options";
  }
  ShopOptions& shop = line.options.shop;
  // The count tells that the option was given, with or without a value; both options are looked up
  // by name, so these names must match those in addShopOptions.
  shop.history = app.get_option("--history")->count() > 0;
  shop.shopPage = app.get_option("--shop-page")->count() > 0;
  // Tested only while no other action has been chosen, so a message set above for --help or
  // --version is not overwritten.
  if (line.action == ArgumentAction::run && shop.history && shop.shopPage) {
    line.action = ArgumentAction::usageError;
    line.problem = "--history and --shop-page are given one at a time";
  }
  return line;
}

std::string usageText(std::string_view programName, ProgramKind kind) {
  std::string text = "Usage: ";
  text += programName;
  text += " [OPTION]...\n";
  if (kind == ProgramKind::radio) {
    text +=
        "Aligns the RV2150QZ radio over a serial cable. Run it in a terminal of at least 80 x 24;\n"
        "it asks for the monitor type and, unless --port names the device, for COM1 or COM2.\n";
  } else {
    text +=
        "Runs the RV2150QZ alignment program against a radio simulated inside it: no cable and\n"
        "no hardware, for learning the program, training and demonstrations. Run it in a\n"
        "terminal of at least 80 x 24 (30 rows show the bench's instruments below the screen);\n"
        "it asks the program's questions, and COM1 and COM2 both lead to the simulated radio.\n";
  }
  text +=
      "Item 1 of the menu reads INI2150Q.DAT from the current directory, else from rv2150qz/\n"
      "in $XDG_DATA_HOME (~/.local/share) or in each of $XDG_DATA_DIRS (/usr/local/share,\n"
      "/usr/share). Before its first write the radio's memory is archived, and every value\n"
      "written is recorded, in $XDG_STATE_HOME/rv2150qz/";
  // The words put in here and below name the folder and the bench file of this kind of program;
  // they have to agree with the places the programs really use.
  text += kind == ProgramKind::trainer ? "trainer" : "archive";
  text += " (~/.local/state/... when unset).\n";
  text +=
      "The bench's own options (instruments, targets, operator, folder ...) can stand\n"
      "in $XDG_CONFIG_HOME/rv2150qz/";
  text += kind == ProgramKind::trainer ? "trainer-bench.ini" : "bench.ini";
  text += " (~/.config/... when unset);\n--show-bench tells what is in force.\n";
  if (kind == ProgramKind::trainer) {
    text +=
        "Its simulated test set answers SCPI on 127.0.0.1 (--scpi-port), and the band screens\n"
        "show its reading unless --instrument names another.\n"
        "Each simulated radio lasts: its memory is kept in $XDG_STATE_HOME/rv2150qz/trainer/\n"
        "radios under its --label (else seed-N for its seed), and a later run with the same\n"
        "label or seed starts from it; --fresh-radio starts that radio over.\n";
  }
  text +=
      "Exit status: 0 when the run ended as it should (--auto and --verify: every band\n"
      "measured and passed), 1 when the radio or an instrument could not be reached, 2 for\n"
      "a usage error or a file named by an option that cannot be read, 3 when --auto or\n"
      "--verify left a band FAIL, NOT DONE or ABORTED, or stopped for want of an archive,\n"
      "128 + N after signal N.\n";
  text += "\nOptions:\n";
  // Nothing is parsed here. The options are bound to throwaway variables just to list their names
  // and descriptions, in the order addOptions declared them.
  CLI::App app;
  Flags flags;
  ProgramOptions options;
  addOptions(app, kind, flags, options);
  for (const CLI::Option* option : app.get_options()) text += optionLine(*option);
  text +=
      "\nURI is tcp://HOST[:PORT] or TCPIP::HOST::PORT::SOCKET (a raw SCPI socket, port 5025\n"
      "unless named), vxi11://HOST[/DEVICE] or TCPIP::HOST[::DEVICE]::INSTR (VXI-11, device\n"
      "inst0 unless named), hislip://HOST[:PORT][/NAME] or TCPIP::HOST::hislip0[,PORT]::INSTR\n"
      "(HiSLIP, port 4880), usbtmc:///dev/usbtmcN, serial:///dev/DEVICE?baud=N or\n"
      "gpib://ADAPTER?addr=N.\n";
  // Explains the values of options that only the trainer has: HOW of --serve-test-set, then the
  // kinds of --fault and the settings of --test-set, whose texts come from the code that knows
  // them.
  if (kind == ProgramKind::trainer) {
    text +=
        "\nHOW is socket (the default: SCPI lines on --scpi-port), vxi11 (a VXI-11 instrument,\n"
        "inst0, registered with the machine's portmapper, rpcbind, which must run) or hislip\n"
        "(a HiSLIP instrument, hislip0, on --scpi-port). The trainer reads it there itself.\n";
    text += "\n" + faultHelpText();
    text += "\n" + testSetHelpText();
  }
  return text;
}

// The text ends with its own line break, so it is printed as it stands. The name comes from the
// caller, so each executable can report under the name it was started by.
std::string versionLine(std::string_view programName) {
  std::string text(programName);
  text += ' ';
  text += versionText;
  text += '\n';
  return text;
}

}  // namespace rv
