/*
 * Checks how the bench file is found, parsed and merged with the command line. benchFilePath gives
 * the default path, loadBenchFile reads the file, and parseBenchFile turns text into values that
 * remember their line. mergeBench then fills the gaps in the program options and returns the
 * settings with their sources, which benchShowText prints. MemoryFiles takes the place of the
 * disk, so a path has to be added before it can be found. A faulty file gives no bench at all,
 * only a problem text.
 */
#include "setup/BenchSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BenchFile.h"
#include "defaults/DefaultsDoubles.h"

namespace rv::test {
namespace {

// The radio program's default path when home is /home/t and no XDG folder is given, so
// loadBenchFile looks here without being told a name.
const std::string benchPath = "/home/t/.config/rv2150qz/bench.ini";

TEST(BenchFile, ReadsEveryKeyAndPlacesRelativePathsBesideTheFile) {
  MemoryFiles files;
  files.add(benchPath,
            "; the bench by the window\n"
            "instrument = TCPIP0::10.0.0.5::5025::SOCKET\r\n"
            "generator=gpib:///dev/ttyACM0?addr=7\n"
            "  instrument drivers = drivers.ini\n"
            "targets = /etc/rv2150qz/targets.ini\n"
            "# the monitor went to the lab in March\n"
            "calibration due = 2027-03-01\n"
            "operator = Dana Smith   ; the usual one\n"
            "archive dir = ../shop/rv2150qz");
  // The drivers file has to exist or readBenchFile refuses the bench file. The archive folder is
  // not added and is accepted all the same.
  files.add("/home/t/.config/rv2150qz/drivers.ini", "");
  files.add("/etc/rv2150qz/targets.ini", "");
  const BenchFileRead read = readBenchFile(files, benchPath);
  ASSERT_TRUE(read.bench) << read.problem;
  const BenchFile& bench = *read.bench;
  EXPECT_EQ(bench.path, benchPath);
  struct Expected {
    const BenchValue& got;
    std::string value;
    int line;
  } expected[] = {
      {bench.instrument, "TCPIP0::10.0.0.5::5025::SOCKET", 2},
      {bench.generator, "gpib:///dev/ttyACM0?addr=7", 3},
      {bench.instrumentDrivers, "/home/t/.config/rv2150qz/drivers.ini", 4},
      {bench.targets, "/etc/rv2150qz/targets.ini", 5},
      {bench.calibrationDue, "2027-03-01", 7},
      {bench.operatorName, "Dana Smith", 8},
      {bench.archiveDir, "/home/t/.config/rv2150qz/../shop/rv2150qz", 9},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(e.got.value, e.value);
    EXPECT_EQ(e.got.line, e.line) << e.value;
  }
  // A file named without a folder stays as it is: beside a bench file of the working directory.
  const BenchFileRead here = parseBenchFile("archive dir = shop\n", "bench.ini");
  ASSERT_TRUE(here.bench);
  EXPECT_EQ(here.bench->archiveDir.value, "shop");
}

TEST(BenchFile, RefusesTheWholeFileNamingTheLine) {
  struct Case {
    std::string text;
    std::string problem;  // the whole problem, or its start when it ends in "..."
  } cases[] = {
      {"instrument = tcp://127.0.0.1:5025\ninstrumnet = tcp://127.0.0.1:5025\n",
       "line 2: no key \"instrumnet\" is known; the keys are instrument, generator, instrument "
       "drivers, targets, calibration due, operator, archive dir, shop, customer, work order"},
      {"operator = Dana\n\noperator = Kim\n",
       "line 3: \"operator\" is given twice (first on line 1)"},
      {"\n\ninstrument = http://10.0.0.5\n", "line 3: \"instrument\": ..."},
      {"generator = serial://ttyUSB1\n", "line 1: \"generator\": ..."},
      {"calibration due = 2027-13-01\n",
       "line 1: \"calibration due\": '2027-13-01' is not a date of the calendar (YYYY-MM-DD)"},
      {"calibration due = 2027-02-30\n",
       "line 1: \"calibration due\": '2027-02-30' is not a date of the calendar (YYYY-MM-DD)"},
      {"calibration due = 1.3.2027\n",
       "line 1: \"calibration due\": '1.3.2027' is not a date of the calendar (YYYY-MM-DD)"},
      {"operator =\n", "line 1: \"operator\" has no value"},
      {"operator = Dana\narchive dir = /srv/" + std::string(200, 'a') + "\n",
       "line 2: the line is longer than 198 characters"},
      {"archive dir = ~/radios\n",
       "line 1: \"archive dir\": ~ is not a folder here; give the whole path"},
      {"[bench]\ninstrument = tcp://127.0.0.1:5025\n",
       "line 1: the bench file has no sections; give \"key = value\" lines only"},
      {"operator = Dana\ntargets /etc/targets.ini\n", "line 2: not a \"key = value\" line"},
      {"in\x1b[2Jstrument = x\n", "line 1: no key \"in?[2Jstrument\" is known; ..."},
  };
  for (const Case& c : cases) {
    const BenchFileRead read = parseBenchFile(c.text, benchPath);
    EXPECT_FALSE(read.bench) << c.text;
    if (c.problem.ends_with("...")) {
      // If the problem is shorter than expected, substr stops at its end and the comparison fails
      // without throwing.
      EXPECT_EQ(read.problem.substr(0, c.problem.size() - 3),
                c.problem.substr(0, c.problem.size() - 3));
    } else {
      EXPECT_EQ(read.problem, c.problem) << c.text;
    }
  }
  // The files it names must be there, as on the command line.
  MemoryFiles files;
  // parseBenchFile gets only text, so the check that a named file exists is tested through
  // readBenchFile. When the bench file itself is absent, the problem has no line to name.
  files.add(benchPath, "operator = Dana\ninstrument drivers = /srv/missing.ini\n");
  EXPECT_EQ(readBenchFile(files, benchPath).problem, "line 2: no such file: /srv/missing.ini");
  EXPECT_EQ(readBenchFile(files, "/nowhere.ini").problem, "no such file");
}

// An absolute XDG folder wins over home. A relative one, such as cfg, is ignored in favour of
// .config under home, and with neither usable the path is empty.
TEST(BenchSettings, EachProgramHasABenchFileOfItsOwnInTheConfigurationFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    ProgramKind kind;
    std::string path;
  } cases[] = {
      {"/x/cfg", "/home/t", ProgramKind::radio, "/x/cfg/rv2150qz/bench.ini"},
      {"/x/cfg", "/home/t", ProgramKind::trainer, "/x/cfg/rv2150qz/trainer-bench.ini"},
      {nullptr, "/home/t", ProgramKind::radio, "/home/t/.config/rv2150qz/bench.ini"},
      {"cfg", "/home/t", ProgramKind::trainer, "/home/t/.config/rv2150qz/trainer-bench.ini"},
      {"", nullptr, ProgramKind::radio, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(benchFilePath(c.xdg, c.home, c.kind), c.path);

  // The trainer never reads the bench's own file; --bench-file names any.
  MemoryFiles files;
  files.add(benchPath, "operator = Dana\n");
  ProgramOptions trainer;
  trainer.kind = ProgramKind::trainer;
  // Only the radio program's file exists, so the trainer finds nothing. An absent default file is
  // no error: bench and problem stay empty, while path still tells where it looked.
  BenchLoad load = loadBenchFile(trainer, files, nullptr, "/home/t");
  EXPECT_EQ(load.path, "/home/t/.config/rv2150qz/trainer-bench.ini");
  EXPECT_FALSE(load.bench);
  EXPECT_EQ(load.problem, "");
  trainer.bench.file = benchPath;
  load = loadBenchFile(trainer, files, nullptr, "/home/t");
  ASSERT_TRUE(load.bench);
  EXPECT_EQ(load.bench->operatorName.value, "Dana");

  files.add("/b.ini", "operator = Dana\noperator = Kim\n");
  trainer.bench.file = "/b.ini";
  EXPECT_EQ(loadBenchFile(trainer, files, nullptr, "/home/t").problem,
            "the bench file /b.ini, line 2: \"operator\" is given twice (first on line 1)");
}

TEST(BenchSettings, TheCommandLineOverridesTheFileAndShowBenchTellsEachSource) {
  MemoryFiles files;
  files.add(benchPath,
            "instrument = tcp://127.0.0.1:5025\n"
            "operator = Dana\n"
            "archive dir = /srv/shop/rv2150qz\n");
  const char* argv[] = {"rv2150qz", "--operator", "Kim", "--calibration-due", "2027-05-31"};
  CommandLine line = parseArguments(5, argv, ProgramKind::radio);
  ASSERT_EQ(line.action, ArgumentAction::run) << line.problem;
  const BenchLoad load = loadBenchFile(line.options, files, nullptr, "/home/t");
  ASSERT_TRUE(load.bench) << load.problem;
  // mergeBench changes line.options in place as well as returning the sources, so it must run
  // after parsing and loading and before the options are checked below.
  const std::vector<BenchSetting> settings = mergeBench(line.options, &*load.bench);

  EXPECT_EQ(line.options.instruments.instrument, "tcp://127.0.0.1:5025");
  EXPECT_EQ(line.options.alignment.operatorName, "Kim");
  EXPECT_EQ(line.options.alignment.calibrationDue, "2027-05-31");
  EXPECT_EQ(line.options.keep.archiveDir, "/srv/shop/rv2150qz");
  EXPECT_EQ(line.options.instruments.generator, "");

  EXPECT_EQ(benchShowText(load, settings, line.options, "bench-3", nullptr, nullptr, "/home/t"),
            "bench file: " + benchPath +
                "\n"
                "instrument         = tcp://127.0.0.1:5025   [" +
                benchPath +
                ":1]\n"
                "generator          = (the instrument's own)   [default]\n"
                "instrument drivers = (the drivers shipped inside)   [default]\n"
                "targets            = (/home/t/.config/rv2150qz/targets.ini when it is there)   "
                "[default]\n"
                "calibration due    = 2027-05-31   [command line]\n"
                "operator           = Kim   [command line]\n"
                "archive dir        = /srv/shop/rv2150qz   [" +
                benchPath +
                ":3]\n"
                "shop               = (not given)   [default]\n"
                "customer           = (not given)   [default]\n"
                "work order         = (not given)   [default]\n"
                "reports go to /srv/shop/rv2150qz/reports\n"
                "this bench is bench-3 in the headers of its files\n");

  // Without a bench file every value is the command line's or the default, the folder named.
  ProgramOptions plain;
  plain.kind = ProgramKind::trainer;
  const BenchLoad none = loadBenchFile(plain, files, nullptr, "/home/t");
  // With no file loaded, mergeBench takes a null bench. The trainer's defaults differ from the
  // radio program's: the simulated test set as instrument, and an archive folder of its own.
  const std::string text = benchShowText(none, mergeBench(plain, nullptr), plain, "bench-3",
                                         nullptr, nullptr, "/home/t");
  EXPECT_NE(text.find("trainer-bench.ini (not there: defaults and the command line only)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("instrument         = (the simulated test set)   [default]\n"),
            std::string::npos);
  EXPECT_NE(text.find("archive dir        = (/home/t/.local/state/rv2150qz/trainer)   [default]\n"),
            std::string::npos);
}

}  // namespace
}  // namespace rv::test
