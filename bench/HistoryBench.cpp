// --history and --shop-page over a shop's folder of many runs: from one real run's files (its
// report's JSON form, its record and its archive; the forms the history does not read are left
// out), folders of 1 000 and 10 000 runs (or of the sizes given, such as 100 000, too many for
// CI) over a fifth as many radios are made in a temporary folder, and the program is timed on each:
// --history,
// --history LABEL, a first --shop-page, and a --shop-page after one more run. Each line gives the
// wall time and the peak memory (the child's maximum resident set).
// The --shop-page after one more run is timed three times (a run added before each), since one
// time on a busy machine says little.
// Usage: bench_history PROGRAM RUN_DIR [RUNS...]
//   RUN_DIR holds one run's NAME.json, NAME.log and NAME.dat (bench/history-run has a trainer's).
//   With BENCH_HISTORY_KEEP set in the environment the folders are kept, and their names told.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// One run's files: the label and the start time of the model run, to be replaced.
struct ModelRun {
  std::string label;
  std::string stemTime;  // 20270103-153921
  std::string json, log, dat;
};

ModelRun modelIn(const fs::path& folder) {
  ModelRun model;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ending = entry.path().extension().string();
    const std::string stem = entry.path().stem().string();
    if (ending == ".json") model.json = readFile(entry.path());
    if (ending == ".log") model.log = readFile(entry.path());
    if (ending == ".dat") model.dat = readFile(entry.path());
    model.label = stem.substr(0, stem.size() - 16);
    model.stemTime = stem.substr(stem.size() - 15);
  }
  return model;
}

std::string dashed(const std::string& t, char between) {  // 2027-01-03T15:39:21
  return t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) + between + t.substr(9, 2) +
         ":" + t.substr(11, 2) + ":" + t.substr(13, 2);
}

// The run `at` of `radios`: radio at % radios, a minute after the run before.
void writeRun(const ModelRun& model, const fs::path& folder, long at, long radios) {
  const std::string label = "SN-" + std::to_string(10000 + at % radios);
  const long minutes = at;
  const long day = minutes / (24 * 60);
  char stemTime[32];
  std::snprintf(stemTime, sizeof stemTime, "%04ld%02ld%02ld-%02ld%02ld00", 2020 + day / 336,
                1 + day / 28 % 12, 1 + day % 28, minutes / 60 % 24, minutes % 60);
  const auto rewritten = [&](std::string text) {
    replaceAll(text, model.label + "_" + model.stemTime, label + "_" + stemTime);
    replaceAll(text, dashed(model.stemTime, 'T'), dashed(stemTime, 'T'));
    replaceAll(text, dashed(model.stemTime, ' '), dashed(stemTime, ' '));
    replaceAll(text, model.label, label);
    return text;
  };
  const std::string stem = label + "_" + stemTime;
  std::ofstream(folder / "reports" / (stem + ".json"), std::ios::binary) << rewritten(model.json);
  std::ofstream(folder / (stem + ".log"), std::ios::binary) << rewritten(model.log);
  std::ofstream(folder / (stem + ".dat"), std::ios::binary) << rewritten(model.dat);
}

struct Measure {
  double seconds;
  long peakKiB;
  int status;
};

Measure timed(const std::vector<std::string>& words) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {took.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_history PROGRAM RUN_DIR [RUNS...]\n");
    return 2;
  }
  const std::string program = argv[1];
  const ModelRun model = modelIn(argv[2]);
  if (model.json.empty() || model.log.empty() || model.dat.empty()) {
    std::fprintf(stderr, "bench_history: %s holds no NAME.json, NAME.log and NAME.dat\n", argv[2]);
    return 2;
  }
  std::vector<long> sizes;
  for (int at = 3; at < argc; ++at) sizes.push_back(std::atol(argv[at]));
  if (sizes.empty()) sizes = {1000, 10000};
  std::printf("%8s  %-28s %9s %9s\n", "runs", "command", "seconds", "peak MB");
  for (const long runs : sizes) {
    const fs::path folder =
        fs::temp_directory_path() /
        ("bench_history_" + std::to_string(::getpid()) + "_" + std::to_string(runs));
    fs::create_directories(folder / "reports");
    for (long at = 0; at < runs; ++at) writeRun(model, folder, at, runs / 5);
    const std::string dir = folder.string();
    const auto report = [runs](const char* what, const Measure& m) {
      std::printf("%8ld  %-28s %9.3f %9.1f%s\n", runs, what, m.seconds, m.peakKiB / 1024.0,
                  m.status == 0 ? "" : "  (exit status not 0)");
      std::fflush(stdout);
    };
    report("--history", timed({program, "--history", "--archive-dir", dir}));
    report("--history SN-10007", timed({program, "--history", "SN-10007", "--archive-dir", dir}));
    report("--shop-page (first)", timed({program, "--shop-page", "--archive-dir", dir}));
    for (long more = 0; more < 3; ++more) {
      writeRun(model, folder, runs + more, runs / 5);
      report("--shop-page (one run more)", timed({program, "--shop-page", "--archive-dir", dir}));
    }
    if (std::getenv("BENCH_HISTORY_KEEP") != nullptr)
      std::printf("kept %s\n", dir.c_str());
    else
      fs::remove_all(folder);
  }
  return 0;
}
