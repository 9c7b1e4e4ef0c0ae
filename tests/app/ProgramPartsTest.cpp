#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "defaults/DefaultsDoubles.h"
#include "options/Arguments.h"
#include "platform/serial/ComPortOpener.h"
#include "platform/serial/PortListing.h"
#include "setup/RunTargets.h"

namespace rv {
namespace {

// The vector carries no terminating null pointer as main's argv does, so the parser has to stop at
// the count it is given. The words are borrowed pointers: literals, or strings the calling test
// keeps alive during the call. The kind defaults to the radio program, so trainer tests must name
// theirs.
CommandLine parsed(std::vector<const char*> argv, ProgramKind kind = ProgramKind::radio) {
  return parseArguments(static_cast<int>(argv.size()), argv.data(), kind);
}

// Help and version count only when they are the sole word after the program name; combined with
// each other, repeated, or given a value, they become usage errors. A bare program name means run.
TEST(Arguments, HelpAndVersionAloneOtherwiseUsageErrors) {
  struct Case {
    std::vector<const char*> argv;
    ArgumentAction action;
  } cases[] = {
      {{"rv2150qz"}, ArgumentAction::run},
      {{"rv2150qz", "--help"}, ArgumentAction::help},
      {{"rv2150qz", "--version"}, ArgumentAction::version},
      {{"rv2150qz", "-h"}, ArgumentAction::help},
      {{"rv2150qz", "-V"}, ArgumentAction::version},
      {{"rv2150qz", "-h", "-V"}, ArgumentAction::usageError},
      {{"rv2150qz", "--verbose"}, ArgumentAction::usageError},
      {{"rv2150qz", "/dev/ttyUSB0"}, ArgumentAction::usageError},
      {{"rv2150qz", "--help", "--version"}, ArgumentAction::usageError},
      {{"rv2150qz", "--help", "--help"}, ArgumentAction::usageError},
      {{"rv2150qz", "--help=1"}, ArgumentAction::usageError},
      {{"rv2150qz", "--", "x"}, ArgumentAction::usageError},
      {{"rv2150qz", ""}, ArgumentAction::usageError},
  };
  for (const Case& c : cases) {
    const CommandLine line = parsed(c.argv);
    EXPECT_EQ(line.action, c.action) << c.argv.back();
    // Ties the two fields together: a problem text is present exactly when the action is
    // usageError, so run, help and version must leave it empty.
    EXPECT_EQ(line.problem.empty(), c.action != ArgumentAction::usageError) << c.argv.back();
  }
}

// Every refusal is one phrase saying what is wrong, in the words of the command line.
TEST(Arguments, EachUsageErrorSaysWhatIsWrong) {
  // The whole message is compared, so any change of wording in the parser has to be made here too.
  // The rows also fix finer rules: an unknown option is quoted without its "=value" part, control
  // bytes are shown as "?" so they cannot reach the terminal, and a missing value is explained in
  // the form the user typed, "--port DEVICE" or "--port=DEVICE". In "--fault=late=2" the first "="
  // ends the option name and the second belongs to the fault.
  struct Case {
    std::vector<const char*> argv;
    // Decides which options exist: "--port" is fine for the radio program but an unknown option
    // for the trainer.
    ProgramKind kind;
    const char* problem;
  } cases[] = {
      {{"rv2150qz", "--verbose"}, ProgramKind::radio, "unknown option '--verbose'"},
      {{"rv2150qz", "--verbose=2"}, ProgramKind::radio, "unknown option '--verbose'"},
      {{"rv2150qz", "--x\x1b[2J\a"}, ProgramKind::radio, "unknown option '--x?[2J?'"},
      {{"rv2150qz", "-x"}, ProgramKind::radio, "unknown option '-x'"},
      {{"rv2150qz", "/dev/ttyUSB0"},
       ProgramKind::radio,
       "unexpected operand '/dev/ttyUSB0' (only options are taken)"},
      {{"rv2150qz", "--", "x"}, ProgramKind::radio, "unexpected operand 'x'"},
      {{"rv2150qz", "--port"}, ProgramKind::radio, "--port needs a value: --port DEVICE"},
      {{"rv2150qz", "--port="}, ProgramKind::radio, "--port needs a value: --port=DEVICE"},
      {{"rv2150qz", "--port", "--no-record"},
       ProgramKind::radio,
       "--port needs a value: --port DEVICE"},
      {{"rv2150qz", "--port", "a", "--port", "b"},
       ProgramKind::radio,
       "--port is given twice; give it once"},
      {{"rv2150qz", "--no-record=yes"}, ProgramKind::radio, "--no-record takes no value"},
      {{"rv2150qz", "--help", "--port", "a"},
       ProgramKind::radio,
       "--help and --version are given alone, without other options"},
      {{"rv2150qz", "--defaults", "/nonexistent/INI2150Q.DAT"},
       ProgramKind::radio,
       "--defaults: cannot read /nonexistent/INI2150Q.DAT: No such file or directory"},
      {{"rv2150qz", "--defaults", "/"},
       ProgramKind::radio,
       "--defaults: cannot read /: Is a directory"},
      {{"trainer", "--targets", "/nonexistent/t.ini"},
       ProgramKind::trainer,
       "--targets: cannot read /nonexistent/t.ini: No such file or directory"},
      {{"rv2150qz", "--bench-file", "/dev/null"},
       ProgramKind::radio,
       "--bench-file: cannot read /dev/null: not a regular file"},
      {{"rv2150qz", "--instrument-drivers", "/nonexistent/d.ini"},
       ProgramKind::radio,
       "--instrument-drivers: cannot read /nonexistent/d.ini: No such file or directory"},
      {{"rv2150qz", "--calibration-due", "2027-02-30"},
       ProgramKind::radio,
       "--calibration-due: '2027-02-30' is not a date of the calendar (YYYY-MM-DD)"},
      {{"rv2150qz", "--label", ""}, ProgramKind::radio, "--label: the value is empty"},
      {{"trainer", "--port", "/dev/ttyUSB0"}, ProgramKind::trainer, "unknown option '--port'"},
      {{"trainer", "--seed", "x1"},
       ProgramKind::trainer,
       "--seed: 'x1' is not a whole number from 0 to 4294967295"},
      {{"trainer", "--fault", "drop=0"},
       ProgramKind::trainer,
       "--fault: drop=0: N must be a whole number from 1 to 86400"},
      {{"trainer", "--fault", "unplug"},
       ProgramKind::trainer,
       "--fault: unplug needs a count: unplug=SECONDS, SECONDS a whole number from 1 to 86400"},
      {{"trainer", "--fault=late=2"},
       ProgramKind::trainer,
       "--fault: late takes no count (--fault late)"},
      {{"trainer", "--fault", "drops=2"},
       ProgramKind::trainer,
       "--fault: no such fault 'drops'; the faults are echo, no-answer, drop=N, nak=N, late, "
       "garbage=N and unplug=SECONDS"},
  };
  for (const Case& c : cases) {
    const CommandLine line = parsed(c.argv, c.kind);
    // The failure label is the first word after the program name, so a row in this table needs at
    // least two words.
    EXPECT_EQ(line.action, ArgumentAction::usageError) << c.argv[1];
    EXPECT_EQ(line.problem, c.problem) << c.argv[1];
  }
}

// Dates are taken only when they are on the calendar; a refusal quotes the value.
TEST(Arguments, ADateIsTakenOnlyWhenItIsOnTheCalendar) {
  // The leap day rows cover both ways to be a leap year: 2028 divides by 4 and not by 100, while
  // 2000 divides by 400.
  for (const char* good : {"2027-01-31", "2027-04-30", "2028-02-29", "2000-02-29", "2027-12-31"}) {
    const CommandLine line = parsed({"rv2150qz", "--calibration-due", good}, ProgramKind::radio);
    EXPECT_EQ(line.action, ArgumentAction::run) << good << ": " << line.problem;
    // The date is kept as the text that was typed, not converted to another form.
    EXPECT_EQ(line.options.alignment.calibrationDue, good);
  }
  // Covers two kinds of refusal. Some values have the right shape but no such day, such as
  // 1900-02-29, since 1900 divides by 100 but not by 400. Others have the wrong shape:
  // "+027-01-01" has the right ten characters but a sign in place of a digit, and "2027-01-011"
  // has one digit too many.
  for (const char* bad : {"2027-02-30", "2027-02-29", "1900-02-29", "2027-04-31", "2027-13-01",
                          "2027-00-10", "2027-01-00", "2027-1-01", "2027/01/01", "2027-01-0a",
                          "+027-01-01", "27-01-01", "2027-01-011"}) {
    const CommandLine line = parsed({"rv2150qz", "--calibration-due", bad}, ProgramKind::radio);
    EXPECT_EQ(line.action, ArgumentAction::usageError) << bad;
    EXPECT_EQ(line.problem, "--calibration-due: '" + std::string(bad) +
                                "' is not a date of the calendar (YYYY-MM-DD)");
  }
}

TEST(Arguments, TheTrainerTakesASeedAndRepeatedFaults) {
  // Mixes the "--fault X" and "--fault=X" forms on purpose; both must add to the same list. Unlike
  // --seed, --fault may be repeated.
  const CommandLine line = parsed({"rv2150qz-trainer", "--seed", "77", "--fault", "drop=3",
                                   "--fault=late", "--fault", "unplug=3"},
                                  ProgramKind::trainer);
  ASSERT_EQ(line.action, ArgumentAction::run) << line.problem;
  EXPECT_EQ(line.options.trainer.seed, 77u);
  // Vector comparison makes the order count, so faults must be kept as given on the command line.
  // The entry for late names no count and so expects the default one.
  const std::vector<FaultOption> faults = {
      {LineFault::drop, 3}, {LineFault::late}, {LineFault::unplug, 3}};
  EXPECT_EQ(line.options.trainer.faults, faults);
  // Without --seed the field tests false.
  EXPECT_FALSE(parsed({"rv2150qz-trainer"}, ProgramKind::trainer).options.trainer.seed);

  // Each --fault takes one value, so "late" after "echo" is a stray operand rather than a second
  // fault. 4294967296 is 2 to the power 32, one above the largest seed accepted.
  const std::vector<std::vector<const char*>> refused = {
      {"rv2150qz-trainer", "--fault", "bad"},
      {"rv2150qz-trainer", "--fault", "echo", "late"},
      {"rv2150qz-trainer", "--fault"},
      {"rv2150qz-trainer", "--seed", "-1"},
      {"rv2150qz-trainer", "--seed", "4294967296"},
      {"rv2150qz-trainer", "--seed", "1", "--seed", "2"},
  };
  for (const auto& argv : refused) {
    const CommandLine bad = parsed(argv, ProgramKind::trainer);
    EXPECT_EQ(bad.action, ArgumentAction::usageError) << argv.back();
    EXPECT_FALSE(bad.problem.empty()) << argv.back();
  }
  // The technician's program has no simulated radio to seed or spoil.
  EXPECT_EQ(parsed({"rv2150qz", "--seed", "1"}).action, ArgumentAction::usageError);
  EXPECT_EQ(parsed({"rv2150qz", "--fault", "echo"}).action, ArgumentAction::usageError);
}

TEST(Arguments, BothProgramsTakeWhatTheRunKeeps) {
  // This must be a real, readable file: --defaults is checked while parsing, and a missing one
  // would turn the run into a usage error. The string is a named variable because the word list
  // below holds only a pointer into it.
  const std::string existing = std::string(RV_SOURCE_DIR) + "/data/INI2150Q.DAT";
  for (ProgramKind kind : {ProgramKind::radio, ProgramKind::trainer}) {
    // "--label=SN 4711" is a single word here, as a shell passes it after quoting, so the space
    // belongs to the label.
    const CommandLine line =
        parsed({"rv2150qz", "--archive-dir", "/mnt/usb", "--no-archive", "--no-record",
                "--label=SN 4711", "--defaults", existing.c_str()},
               kind);
    ASSERT_EQ(line.action, ArgumentAction::run) << line.problem;
    // The program name is the same in both rounds, so the kind must come from the argument and not
    // from the name.
    EXPECT_EQ(line.options.kind, kind);
    EXPECT_EQ(line.options.keep.archiveDir, "/mnt/usb");
    EXPECT_TRUE(line.options.keep.noArchive);
    EXPECT_TRUE(line.options.keep.noRecord);
    EXPECT_EQ(line.options.keep.label, "SN 4711");
    EXPECT_EQ(line.options.keep.defaultsFile, existing);
  }
  const KeepOptions plain = parsed({"rv2150qz"}).options.keep;
  EXPECT_FALSE(plain.noArchive || plain.noRecord);
  EXPECT_EQ(plain.archiveDir + plain.label + plain.defaultsFile, "");
  // The vector type is spelled out for each element because the loop cannot deduce a type from
  // bare nested braces.
  for (std::vector<const char*> argv : {
           std::vector<const char*>{"rv2150qz", "--defaults", "/nonexistent/INI2150Q.DAT"},
           std::vector<const char*>{"rv2150qz", "--label", ""},
           std::vector<const char*>{"rv2150qz", "--archive-dir"},
       }) {
    EXPECT_EQ(parsed(argv).action, ArgumentAction::usageError) << argv.back();
  }
}

TEST(Arguments, BothProgramsTakeTheInstrumentsAndTheTrainerItsScpiPort) {
  // As with the defaults file, parsing checks that the drivers file can be read, so the test
  // points at the one in the source tree.
  const std::string drivers = std::string(RV_SOURCE_DIR) + "/data/instruments.ini";
  for (ProgramKind kind : {ProgramKind::radio, ProgramKind::trainer}) {
    const CommandLine line = parsed(
        {"rv2150qz", "--instrument", "TCPIP0::10.0.0.5::5025::SOCKET", "--generator",
         "gpib:///dev/ttyACM0?addr=7", "--instrument-drivers", drivers.c_str(), "--identify"},
        kind);
    ASSERT_EQ(line.action, ArgumentAction::run) << line.problem;
    // Both addresses are kept exactly as typed. The parser checks their form, as the refused rows
    // further down show, but does not rewrite them.
    EXPECT_EQ(line.options.instruments.instrument, "TCPIP0::10.0.0.5::5025::SOCKET");
    EXPECT_EQ(line.options.instruments.generator, "gpib:///dev/ttyACM0?addr=7");
    EXPECT_EQ(line.options.instruments.drivers, drivers);
    EXPECT_TRUE(line.options.instruments.identify);
  }
  const InstrumentOptions plain = parsed({"rv2150qz"}).options.instruments;
  EXPECT_EQ(plain.instrument + plain.generator + plain.drivers, "");
  EXPECT_FALSE(plain.identify);
  EXPECT_EQ(parsed({"rv2150qz-trainer", "--scpi-port", "5025"}, ProgramKind::trainer)
                .options.trainer.scpiPort,
            5025);
  // Zero stands for "no SCPI port asked for".
  EXPECT_EQ(parsed({"rv2150qz-trainer"}, ProgramKind::trainer).options.trainer.scpiPort, 0);
  // std::pair deduces const char* for the names although the literals differ in length, which
  // gives the elements the one common type the list needs.
  for (const auto& [how, service] :
       {std::pair{"vxi11", TestSetService::vxi11}, std::pair{"hislip", TestSetService::hislip},
        std::pair{"socket", TestSetService::socket}}) {
    EXPECT_EQ(parsed({"rv2150qz-trainer", "--serve-test-set", how}, ProgramKind::trainer)
                  .options.trainer.service,
              service);
  }
  EXPECT_EQ(parsed({"rv2150qz-trainer"}, ProgramKind::trainer).options.trainer.service,
            TestSetService::socket);
  // Whether --identify has an instrument is known only with the bench file (BenchSettings).
  EXPECT_EQ(parsed({"rv2150qz", "--identify"}).action, ArgumentAction::run);
  // Here the message is searched for a part, so its remaining wording may change freely. 65536 is
  // one above the highest TCP port number. A vxi11 address with a port after the host is refused
  // with the same phrase as an http address.
  struct Refused {
    std::vector<const char*> argv;
    ProgramKind kind;
    std::string problem;  // a part of it
  } refused[] = {
      {{"rv2150qz", "--instrument", "http://10.0.0.5"},
       ProgramKind::radio,
       "no instrument address"},
      {{"rv2150qz", "--generator", "serial://ttyUSB1"},
       ProgramKind::radio,
       "no instrument address"},
      {{"rv2150qz", "--instrument", ""}, ProgramKind::radio, "URI is empty"},
      {{"rv2150qz", "--instrument-drivers", "/nonexistent.ini"}, ProgramKind::radio, ""},
      {{"rv2150qz", "--scpi-port", "5025"}, ProgramKind::radio, ""},
      {{"rv2150qz-trainer", "--scpi-port", "65536"}, ProgramKind::trainer, ""},
      {{"rv2150qz-trainer", "--scpi-port", "-1"}, ProgramKind::trainer, ""},
      {{"rv2150qz-trainer", "--serve-test-set", "gpib"},
       ProgramKind::trainer,
       "none of socket, vxi11 and hislip"},
      {{"rv2150qz", "--serve-test-set", "vxi11"}, ProgramKind::radio, ""},
      {{"rv2150qz", "--instrument", "vxi11://10.0.0.5:111"},
       ProgramKind::radio,
       "no instrument address"},
  };
  for (const Refused& r : refused) {
    const CommandLine bad = parsed(r.argv, r.kind);
    EXPECT_EQ(bad.action, ArgumentAction::usageError) << r.argv.back();
    EXPECT_NE(bad.problem.find(r.problem), std::string::npos) << bad.problem;
  }
}

TEST(Arguments, TheRadioProgramTakesAPortAndAListRequest) {
  // The port is kept as typed and need not be a path: "usb-Cable-if00" is accepted at this stage,
  // and whether such a device exists is not asked. In "--port a b" the option takes "a", which
  // leaves "b" as a stray operand.
  struct Case {
    std::vector<const char*> argv;
    ProgramKind kind;
    ArgumentAction action;
    std::string port;
    bool listPorts;
  } cases[] = {
      {{"rv2150qz", "--port", "/dev/ttyUSB1"},
       ProgramKind::radio,
       ArgumentAction::run,
       "/dev/ttyUSB1",
       false},
      {{"rv2150qz", "--port=usb-Cable-if00"},
       ProgramKind::radio,
       ArgumentAction::run,
       "usb-Cable-if00",
       false},
      {{"rv2150qz", "--list-ports"}, ProgramKind::radio, ArgumentAction::run, "", true},
      {{"rv2150qz", "--port"}, ProgramKind::radio, ArgumentAction::usageError, "", false},
      {{"rv2150qz", "--port="}, ProgramKind::radio, ArgumentAction::usageError, "", false},
      {{"rv2150qz", "--port", "a", "b"},
       ProgramKind::radio,
       ArgumentAction::usageError,
       "a",
       false},
      {{"rv2150qz", "--help", "--port", "a"},
       ProgramKind::radio,
       ArgumentAction::usageError,
       "a",
       false},
      {{"rv2150qz", "--list-ports=yes"}, ProgramKind::radio, ArgumentAction::usageError, "", false},
      {{"trainer", "--port", "/dev/ttyUSB1"},
       ProgramKind::trainer,
       ArgumentAction::usageError,
       "",
       false},
      {{"trainer", "--list-ports"}, ProgramKind::trainer, ArgumentAction::usageError, "", false},
  };
  for (const Case& c : cases) {
    const CommandLine line = parsed(c.argv, c.kind);
    EXPECT_EQ(line.action, c.action) << c.argv[1];
    // Options are compared only for an accepted command line; what a refused one leaves in them is
    // not part of the contract tested here.
    if (c.action == ArgumentAction::run) {
      EXPECT_EQ(line.options.port, c.port) << c.argv[1];
      EXPECT_EQ(line.options.listPorts, c.listPorts) << c.argv[1];
    }
  }
}

TEST(Arguments, BothProgramsTakeATraceFile) {
  struct Case {
    std::vector<const char*> argv;
    ArgumentAction action;
    std::string trace;
  } cases[] = {
      {{"rv2150qz", "--trace", "/tmp/line.txt"}, ArgumentAction::run, "/tmp/line.txt"},
      {{"rv2150qz", "--trace=line.txt", "--port", "x"}, ArgumentAction::run, "line.txt"},
      {{"rv2150qz", "--trace"}, ArgumentAction::usageError, ""},
      {{"rv2150qz", "--trace="}, ArgumentAction::usageError, ""},
  };
  for (const ProgramKind kind : {ProgramKind::radio, ProgramKind::trainer}) {
    for (const Case& c : cases) {
      // A copy, because the table row is const and the trainer round may need to shorten it.
      std::vector<const char*> argv = c.argv;
      // The trainer refuses --port, so the four-word row is cut to its first two words, the
      // program name and "--trace=line.txt". The three-word row keeps its separate value, since
      // the limit is above three.
      if (kind == ProgramKind::trainer && argv.size() > 3) argv.resize(2);
      const CommandLine line = parsed(argv, kind);
      EXPECT_EQ(line.action, c.action) << argv[1];
      // Checked for refused rows as well, so a --trace without a value must leave the field
      // untouched.
      EXPECT_EQ(line.options.trace, c.trace) << argv[1];
    }
  }
}

// --history and --shop-page take their value when one is given: "=VALUE", or the next word when
// it is no option.
TEST(Arguments, HistoryAndShopPageTakeAValueOnlyWhenOneIsGiven) {
  // The "=" form lets a label start with a dash, as "--history=-odd" shows. As a separate word,
  // anything that looks like an option is left for the parser, so "--history --archive-dir /x"
  // asks for the history without a label.
  struct Case {
    std::vector<const char*> argv;
    bool history;
    std::string label;
    bool shopPage;
    std::string site;
  } cases[] = {
      {{"rv2150qz", "--history"}, true, "", false, ""},
      {{"rv2150qz", "--history", "SN 4711"}, true, "SN 4711", false, ""},
      {{"rv2150qz", "--history=-odd"}, true, "-odd", false, ""},
      {{"rv2150qz", "--history", "--archive-dir", "/x"}, true, "", false, ""},
      {{"rv2150qz", "--archive-dir", "/x", "--shop-page"}, false, "", true, ""},
      {{"rv2150qz-trainer", "--shop-page", "/srv/www"}, false, "", true, "/srv/www"},
      {{"rv2150qz"}, false, "", false, ""},
  };
  for (const Case& c : cases) {
    // The whole table is parsed as the trainer, whichever program name a row carries; the checks
    // after the loop use the radio kind, so both programs are covered.
    const CommandLine line = parsed(c.argv, ProgramKind::trainer);
    ASSERT_EQ(line.action, ArgumentAction::run) << line.problem;
    EXPECT_EQ(line.options.shop.history, c.history) << c.argv.back();
    EXPECT_EQ(line.options.shop.historyLabel, c.label);
    EXPECT_EQ(line.options.shop.shopPage, c.shopPage) << c.argv.back();
    EXPECT_EQ(line.options.shop.siteDir, c.site);
  }
  // The optional value takes at most one word: "a" becomes the label and "b" is left over as an
  // operand.
  EXPECT_EQ(parsed({"rv2150qz", "--history", "a", "b"}).problem,
            "unexpected operand 'b' (only options are taken)");
  EXPECT_EQ(parsed({"rv2150qz", "--history", "--shop-page"}).problem,
            "--history and --shop-page are given one at a time");
  EXPECT_EQ(parsed({"rv2150qz", "--history", "a", "--history"}).problem,
            "--history is given twice; give it once");
  // The square brackets in the usage text mark the value as optional, unlike "--defaults FILE".
  EXPECT_NE(usageText("rv2150qz", ProgramKind::radio).find("\n  --history [LABEL] "),
            std::string::npos);
}

TEST(Arguments, ProgramNameIsTheCalledNameWithoutItsFolder) {
  // Only the part after the last slash is kept.
  EXPECT_EQ(parsed({"/usr/bin/rv2150qz-trainer"}).options.programName, "rv2150qz-trainer");
  // The version number is written out here, so raising the program's version means changing this
  // line too.
  EXPECT_EQ(versionLine("rv2150qz"), "rv2150qz 1.20\n");
}

// Every option line names the option and its value as the parser takes it, and every
// description starts in the same column.
TEST(Arguments, UsageOptionLinesShowPlainValueNamesAndOneDescriptionColumn) {
  for (const ProgramKind kind : {ProgramKind::radio, ProgramKind::trainer}) {
    const std::string text = usageText("rv2150qz", kind);
    EXPECT_NE(text.find("\n  --defaults FILE "), std::string::npos);
    std::set<std::size_t> columns;
    std::size_t start = 0;
    // Matches lines that begin with a long option. Lines such as "  -h, --help" have a short
    // option after the indent and are passed over.
    while ((start = text.find("\n  --", start)) != std::string::npos) {
      // Skipping three characters steps over the line break and the two-space indent, so the next
      // double space is the gap after the option and its value. An option must therefore be
      // followed by at least two spaces.
      const std::size_t gap = text.find("  ", start + 3);
      // Measures the description's offset from the line break. For "  --trace FILE" followed by
      // four spaces, the gap begins at offset 15 and the description at 19, so 19 goes into the
      // set.
      columns.insert(text.find_first_not_of(' ', gap) - start);
      // Moves past the line break just found; otherwise the next search would find the same line
      // again and the loop would not end.
      ++start;
    }
    // A set drops duplicates, so a size of one means that every measured line gave the same offset
    // and that at least one line was found.
    EXPECT_EQ(columns.size(), 1u) << text;
  }
}

TEST(Arguments, UsageStartsWithTheUsageLineAndListsEveryOptionOnALine) {
  for (const ProgramKind kind : {ProgramKind::radio, ProgramKind::trainer}) {
    const std::string text = usageText("rv2150qz", kind);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "starts with" test.
    EXPECT_EQ(text.rfind("Usage: rv2150qz [OPTION]...\n", 0), 0u);
    for (const char* option : {"\n  -h, --help ", "\n  -V, --version ", "\n  --trace FILE "}) {
      EXPECT_NE(text.find(option), std::string::npos) << option;
    }
    // Compares two truth values, so one line demands the port options in the radio program's text
    // and their absence from the trainer's.
    for (const char* option : {"\n  --list-ports ", "\n  --port DEVICE "}) {
      EXPECT_EQ(text.find(option) != std::string::npos, kind == ProgramKind::radio) << option;
    }
    EXPECT_EQ(text.back(), '\n');
  }
}

// A host whose USB adapters are known by path.
class FakeDeviceFacts final : public SerialDeviceFacts {
 public:
  // Public so that a test can fill it directly. The key is the full device path and must match the
  // path passed to the listing exactly.
  std::map<std::string, UsbAdapterFacts> adapters;
  // An unknown path yields nullopt, meaning the device is not a USB adapter. An entry with blank
  // fields is still an adapter, one about which nothing is known.
  std::optional<UsbAdapterFacts> usbAdapter(const std::string& device) override {
    const auto found = adapters.find(device);
    if (found == adapters.end()) return std::nullopt;
    return found->second;
  }
};

TEST(PortListing, OneLinePerDeviceInComOrderWithWhatEachAdapterIs) {
  FakeDeviceFacts facts;
  facts.adapters["/dev/ttyUSB0"] = {
      "Maker", "USB Serial", "A1B2", "/dev/serial/by-id/usb-Maker_USB_Serial_A1B2-if00-port0", {}};
  facts.adapters["/dev/ttyUSB1"] = {"", "Cable", "", "", {}};
  // Known to be USB but with no details, so its line ends after the word "USB".
  facts.adapters["/dev/ttyACM0"] = {};
  // The escape byte in the vendor name must come out as "?". The 16 ms latency timer is the case
  // that draws advice after the line; the 1 ms timer of the next adapter draws none.
  facts.adapters["/dev/ttyUSB2"] = {
      "Odd\x1b[2J", "", "", "", {"ftdi_sio", 16, "/sys/x/latency_timer"}};
  facts.adapters["/dev/ttyUSB3"] = {"", "", "", "", {"cp210x", 1, "/sys/y/latency_timer"}};
  // Position decides the COM number: the first device is COM1, the second COM2, and the later ones
  // show a dash. /dev/ttyS0 has no adapter entry, so its line stops after the number. The advice
  // is taken from latencyAdvice itself, so this test fixes its place, directly after the device's
  // line, but not its wording.
  EXPECT_EQ(portListing({"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0",
                         "/dev/ttyUSB2", "/dev/ttyUSB3"},
                        facts),
            "/dev/ttyS0  COM1\n"
            "/dev/ttyUSB0  COM2  USB vendor Maker, model USB Serial, serial A1B2, "
            "/dev/serial/by-id/usb-Maker_USB_Serial_A1B2-if00-port0\n"
            "/dev/ttyUSB1  -  USB model Cable\n"
            "/dev/ttyACM0  -  USB\n"
            "/dev/ttyUSB2  -  USB vendor Odd?[2J, driver ftdi_sio, latency timer 16 ms\n" +
                latencyAdvice(facts.adapters["/dev/ttyUSB2"].latency) +
                "/dev/ttyUSB3  -  USB driver cp210x, latency timer 1 ms\n");
  EXPECT_EQ(portListing({}, facts), "");
}

TEST(OpenProblemText, TellsTheTechnicianWhatToDo) {
  // The group name from the result must appear twice over, in the explanation and in the command
  // that the user can run.
  PortOpenResult denied;
  denied.failure = OpenFailure::permissionDenied;
  denied.group = "dialout";
  EXPECT_NE(openProblemText(denied).find("group dialout"), std::string::npos);
  EXPECT_NE(openProblemText(denied).find("usermod -aG dialout"), std::string::npos);

  PortOpenResult locked;
  locked.failure = OpenFailure::locked;
  EXPECT_NE(openProblemText(locked).find("another program holds"), std::string::npos);

  // For a failure without advice of its own, the system's reason has to reach the user.
  PortOpenResult other;
  other.failure = OpenFailure::other;
  other.reason = "Input/output error";
  EXPECT_NE(openProblemText(other).find("Input/output error"), std::string::npos);
}

TEST(MissingPortText, SaysWhereItLookedAndWhatItFound) {
  EXPECT_EQ(missingPortText(1, {}),
            "no such port: looked for /dev/ttyS* (ports that exist), /dev/ttyUSB* and "
            "/dev/ttyACM*, found none");
  // Port 2 is asked for while a single device exists, so the text names that device and gives the
  // one answer that would work.
  EXPECT_NE(missingPortText(2, {"/dev/ttyUSB0"}).find("found /dev/ttyUSB0 only: answer 1"),
            std::string::npos);
}

}  // namespace
}  // namespace rv

namespace rv::test {
namespace {

// The first argument is the configuration folder and the second the home folder. An absolute
// configuration folder wins; otherwise the path is built from ".config" under home.
TEST(RunTargets, TheUsersFileLivesInTheConfigurationFolder) {
  EXPECT_EQ(userTargetsPath("/x/cfg", "/home/t"), "/x/cfg/rv2150qz/targets.ini");
  EXPECT_EQ(userTargetsPath(nullptr, "/home/t"), "/home/t/.config/rv2150qz/targets.ini");
  EXPECT_EQ(userTargetsPath("", "/home/t"), "/home/t/.config/rv2150qz/targets.ini");
  // A relative folder is treated as if none were given, so the result does not depend on the
  // directory the program is started from.
  EXPECT_EQ(userTargetsPath("cfg", "/home/t"), "/home/t/.config/rv2150qz/targets.ini");
  // With neither folder known there is no path to build, and the caller gets an empty one.
  EXPECT_EQ(userTargetsPath(nullptr, nullptr), "");
}

// The first source present in this order decides alone. A faulty named file is reported even when
// good built-in targets exist, and a faulty user's file goes unnoticed when a source before it is
// used.
TEST(RunTargets, TheNamedFileThenTheBuiltInOnesThenTheUsersFile) {
  // Must equal what userTargetsPath gives for the folders passed to loadRunTargets below, or the
  // user's file would not be found.
  const std::string user = "/home/t/.config/rv2150qz/targets.ini";
  const std::string good = "[transmit power]\nband 1 = 25 0.5 W\n";
  const std::string bad = "[transmit power]\nband 9 = 25 0.5 W\n";
  struct Case {
    std::string chosen;
    // A view into a string declared above, which outlives the table.
    std::string_view builtIn;
    std::map<std::string, std::string> files;
    bool targets;
    std::string problem;
  };
  // A missing file is treated by who asked for it: without a user's file the run simply has no
  // targets and no problem, while a missing file named in the options is an error.
  const Case cases[] = {
      {"", "", {}, false, ""},
      {"", "", {{user, good}}, true, ""},
      {"",
       "",
       {{user, bad}},
       false,
       "the targets file " + user + ", line 2: [transmit power] has no key \"band 9\""},
      {"", good, {{user, bad}}, true, ""},
      {"/t.ini",
       good,
       {{"/t.ini", bad}},
       false,
       "the targets file /t.ini, line 2: [transmit power] has no key \"band 9\""},
      {"/t.ini", "", {}, false, "the targets file /t.ini, no such file"},
      {"/t.ini", "", {{"/t.ini", good}, {user, bad}}, true, ""},
  };
  for (const Case& c : cases) {
    ProgramOptions options;
    options.alignment.targets = c.chosen;
    options.builtInTargets = c.builtIn;
    // Built afresh for each row, so files from one case cannot leak into the next.
    MemoryFiles files;
    for (const auto& [name, text] : c.files) files.add(name, text);
    const RunTargets run = loadRunTargets(options, files, nullptr, "/home/t");
    // Targets and a problem exclude each other in the table, but both may be absent, as in its
    // first row; callers must not take missing targets for an error.
    EXPECT_EQ(run.targets.has_value(), c.targets) << c.chosen << "|" << c.builtIn;
    EXPECT_EQ(run.problem, c.problem) << c.chosen << "|" << c.builtIn;
  }
}

}  // namespace
}  // namespace rv::test
