#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/BenchFile.h"
#include "core/FileSource.h"
#include "options/Arguments.h"

namespace rv {

// The user's bench file of `kind`: $XDG_CONFIG_HOME/rv2150qz/bench.ini, or trainer-bench.ini for
// the trainer, so that a simulated radio never reaches the shop's folder nor a real instrument
// through the bench's own file (~/.config when XDG_CONFIG_HOME is unset, empty or not absolute).
// Empty without a home folder.
std::string benchFilePath(const char* xdgConfigHome, const char* home, ProgramKind kind);

struct BenchLoad {
  std::string path;                // the bench file looked for
  std::optional<BenchFile> bench;  // none when there is no file (or it was refused)
  std::string problem;             // the message that ends the program at start
};

// The bench file of a run: the one --bench-file names, else the user's one when it is there.
BenchLoad loadBenchFile(const ProgramOptions& options, FileSource& files, const char* xdgConfigHome,
                        const char* home);

// One setting of the bench and where its value came from.
struct BenchSetting {
  std::string key;     // the bench file's key
  std::string value;   // the value in force; empty when the program's default is
  std::string source;  // "FILE:LINE", "command line" or "default"
};

// Puts the bench file's values under the command line's: each option the command line left out
// takes the file's value. Returns each setting, in the order of benchKeys.
std::vector<BenchSetting> mergeBench(ProgramOptions& options, const BenchFile* bench);

// What --show-bench prints: the bench file, then one line per setting with its value (or what
// the default is) and its source, where the reports go and `host`, the bench's name in the
// headers of its files.
std::string benchShowText(const BenchLoad& load, const std::vector<BenchSetting>& settings,
                          const ProgramOptions& options, const std::string& host,
                          const char* xdgConfigHome, const char* xdgStateHome, const char* home);

// Reads the bench file and merges it into `options`, before anything else of the run. Returns
// the exit status when the program ends here: 1 after a refused bench file (told on standard
// error with its line), 0 after --show-bench, 2 for --identify without an instrument.
std::optional<int> applyBenchFile(ProgramOptions& options);

}  // namespace rv
