/*
 * Finds the user's bench file, lays its values under the command line's and can print the outcome.
 * applyBenchFile() drives it: loadBenchFile() yields a path with a parsed file or a problem,
 * mergeBench() writes into the options passed in and records where each setting came from, and
 * benchShowText() prints from that record and the merged options. Merging has to come before the
 * printing and before the --identify test, because both look at values the file may have supplied.
 */
#include "setup/BenchSettings.h"

#include <cstdio>
#include <cstdlib>

#include "app/RunFiles.h"
#include "core/PrintableText.h"
#include "platform/files/BenchHost.h"
#include "platform/files/LocalFiles.h"
#include "platform/serial/SteadyClock.h"
#include "report/ReportFiles.h"
#include "setup/RunTargets.h"

namespace rv {

namespace {

// The option each key of the bench file stands for.
std::string& optionOf(ProgramOptions& options, BenchValue BenchFile::*field) {
  if (field == &BenchFile::instrument) return options.instruments.instrument;
  if (field == &BenchFile::generator) return options.instruments.generator;
  if (field == &BenchFile::instrumentDrivers) return options.instruments.drivers;
  if (field == &BenchFile::targets) return options.alignment.targets;
  if (field == &BenchFile::calibrationDue) return options.alignment.calibrationDue;
  if (field == &BenchFile::operatorName) return options.alignment.operatorName;
  if (field == &BenchFile::shop) return options.alignment.shop;
  if (field == &BenchFile::customer) return options.alignment.customer;
  if (field == &BenchFile::workOrder) return options.alignment.workOrder;
  // A field not matched above ends up here, so a key added to the bench file needs its own line
  // before this one, or its value would land in the archive folder option.
  return options.keep.archiveDir;
}

// What a setting is when neither the command line nor the file gives it.
std::string defaultText(const std::string& key, const ProgramOptions& options,
                        const char* xdgConfigHome, const char* xdgStateHome, const char* home) {
  const bool trainer = options.kind == ProgramKind::trainer;
  if (key == "instrument") return trainer ? "the simulated test set" : "none";
  if (key == "generator") return "the instrument's own";
  if (key == "instrument drivers") return "the drivers shipped inside";
  if (key == "targets") {
    return trainer ? "the trainer's own"
                   : userTargetsPath(xdgConfigHome, home) + " when it is there";
  }
  if (key == "calibration due") return "not given";
  if (key == "operator") return "the login name";
  if (key == "shop" || key == "customer" || key == "work order") return "not given";
  return stateFolder({}, xdgStateHome, home, trainer);
}

void printTo(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

}  // namespace

std::string benchFilePath(const char* xdgConfigHome, const char* home, ProgramKind kind) {
  const std::string name = kind == ProgramKind::trainer ? "trainer-bench.ini" : "bench.ini";
  // An empty variable fails the test on its first character, which is then the terminating zero,
  // and a relative one such as "conf" fails it too; both go on to HOME.
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    return std::string(xdgConfigHome) + "/rv2150qz/" + name;
  }
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/rv2150qz/" + name;
  return {};
}

BenchLoad loadBenchFile(const ProgramOptions& options, FileSource& files, const char* xdgConfigHome,
                        const char* home) {
  BenchLoad load;
  load.path = options.bench.file;
  if (load.path.empty()) {
    load.path = benchFilePath(xdgConfigHome, home, options.kind);
    // A missing file is no problem when its path is only the usual one: the path stays set with no
    // bench and no problem, which benchShowText() prints as not there. A file named in the options
    // skips this test and goes straight to the reader.
    if (load.path.empty() || !files.exists(load.path)) return load;
  }
  BenchFileRead read = readBenchFile(files, load.path);
  load.bench = std::move(read.bench);
  if (!load.bench) load.problem = "the bench file " + load.path + ", " + read.problem;
  return load;
}

std::vector<BenchSetting> mergeBench(ProgramOptions& options, const BenchFile* bench) {
  std::vector<BenchSetting> settings;
  for (const BenchKey& key : benchKeys()) {
    // A reference into the options, so the assignment further down changes the run itself and not
    // just the list that is returned.
    std::string& option = optionOf(options, key.field);
    BenchSetting setting{std::string(key.name), option, "command line"};
    const BenchValue* given = bench != nullptr ? &(bench->*key.field) : nullptr;
    if (!option.empty()) {
      // The command line's value stands.
    } else if (given != nullptr && given->line > 0) {
      option = given->value;
      setting.value = given->value;
      setting.source = bench->path + ":" + std::to_string(given->line);
    } else {
      setting.source = "default";
    }
    settings.push_back(std::move(setting));
  }
  return settings;
}

std::string benchShowText(const BenchLoad& load, const std::vector<BenchSetting>& settings,
                          const ProgramOptions& options, const std::string& host,
                          const char* xdgConfigHome, const char* xdgStateHome, const char* home) {
  std::string text = "bench file: ";
  if (load.path.empty()) {
    text += "none (no home folder)\n";
  } else {
    text += printableText(load.path) +
            (load.bench ? "\n" : " (not there: defaults and the command line only)\n");
  }
  for (const BenchSetting& setting : settings) {
    std::string line = setting.key;
    // Pads the key to 19 columns so that the equals signs line up: "shop" gets 15 spaces and
    // "instrument drivers", 18 long, gets one. resize() also cuts, so a key over 19 characters
    // would lose its end.
    line.resize(19, ' ');
    line += "= " +
            (setting.value.empty()
                 ? "(" + defaultText(setting.key, options, xdgConfigHome, xdgStateHome, home) + ")"
                 : setting.value);
    text += printableText(line + "   [" + setting.source + "]") + "\n";
  }
  text += printableText("reports go to " + reportFolder(options.keep.archiveDir, xdgStateHome, home,
                                                        options.kind == ProgramKind::trainer)) +
          "\n";
  text += printableText("this bench is " + host + " in the headers of its files") + "\n";
  return text;
}

std::optional<int> applyBenchFile(ProgramOptions& options) {
  const std::string& name = options.programName;
  const char* xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  SteadyClock clock;
  LocalFiles files(clock);
  const BenchLoad load = loadBenchFile(options, files, xdgConfigHome, home);
  if (!load.problem.empty()) {
    printTo(stderr, name + ": " + printableText(load.problem) + "\n");
    return 1;
  }
  // The bench pointer is null when no file was found; the merge still runs then, since it also
  // builds the list for --show-bench.
  const std::vector<BenchSetting> settings =
      mergeBench(options, load.bench ? &*load.bench : nullptr);
  // Comes before the --identify test, so both options together print the bench and end with 0.
  if (options.bench.show) {
    printTo(stdout, benchShowText(load, settings, options, benchHostName(), xdgConfigHome,
                                  std::getenv("XDG_STATE_HOME"), home));
    return 0;
  }
  // The trainer identifies its own simulated test set; the radio program needs an instrument.
  const InstrumentOptions& instruments = options.instruments;
  if (options.kind == ProgramKind::radio && instruments.identify &&
      instruments.instrument.empty() && instruments.generator.empty()) {
    printTo(stderr, name +
                        ": --identify needs --instrument URI or --generator URI (or either in "
                        "the bench file)\nTry '" +
                        name + " --help'.\n");
    return 2;
  }
  return std::nullopt;
}

}  // namespace rv
