// --auto on the trainer's bench, as the trainer runs it: the simulated radio behind a line paced
// like 9600 baud by the real clock, the simulated test set served on 127.0.0.1 and read through
// the real TCP transport, the trainer's targets and the default settle time. Prints, per band,
// the values measured and the radio requests sent, then the whole run's time and the median of
// the values measured. Usage: bench_auto_alignment [SEED ...] (default: three seeds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "adjust/AlignmentLog.h"
#include "adjust/Session.h"
#include "app/MainMenu.h"
#include "instrument/InstrumentAddress.h"
#include "instrument/TestSet.h"
#include "main/ShippedDrivers.h"
#include "platform/InstrumentTransports.h"
#include "platform/ScpiServer.h"
#include "platform/SteadyClock.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "sim/TrainerBench.h"
#include "sim/TrainerTargets.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace {

using namespace rv;

// No key while the automatic run lasts; ESC once it is back on the menu for good.
class HandsOff : public Keyboard {
 public:
  void watch(const Session& session, std::function<void()> hook) {
    session_ = &session;
    hook_ = std::move(hook);
  }
  // Like the terminal's, each poll first lets the bench follow the radio.
  std::string pollKey() override {
    hook_();
    return !session_->automatic && session_->runningItem == 0 ? keys::escape : std::string();
  }
  void waitForKey() override {}

 private:
  const Session* session_ = nullptr;
  std::function<void()> hook_;
};

class PassOver : public ErrorPolicy {
 public:
  FailureOutcome onFailure(IoStatus, Instant) override { return FailureOutcome::passOver; }
};

class NoFiles : public FileSource {
 public:
  IoStatus readAll(const std::string&, std::string& contents) override {
    contents.clear();
    return IoStatus::fileNotFound;
  }
  Instant now() override { return Instant{0}; }
};

// Each band as it closed, with the radio requests sent while it was open.
class BandCounter : public AlignmentLog {
 public:
  explicit BandCounter(const SimulatedRadio& radio) : radio_(radio) {}
  void bandOpened(const BandRecord&) override { openedAt_ = radio_.requests().size(); }
  void bandClosed(const BandRecord& record) override {
    bands.push_back({record, radio_.requests().size() - openedAt_});
  }
  struct Band {
    BandRecord record;
    std::size_t requests;
  };
  std::vector<Band> bands;

 private:
  const SimulatedRadio& radio_;
  std::size_t openedAt_ = 0;
};

const char* endText(BandRecord::End end) {
  switch (end) {
    case BandRecord::End::stored:
      return "stored";
    case BandRecord::End::kept:
      return "kept";
    case BandRecord::End::aborted:
      return "ABORTED";
    case BandRecord::End::notDone:
      return "NOT DONE";
    case BandRecord::End::open:
      break;
  }
  return "open";
}

int runSeed(std::uint32_t seed) {
  SteadyClock clock;
  SimulatedRadio radio(clock);
  SimulatedPort port(radio, clock);
  TrainerBench trainer(radio, seed, clock);
  ScpiServer server;
  std::string problem;
  if (!server.start(
          0, [&](std::string_view line) { return trainer.answerScpi(line); }, problem)) {
    std::fprintf(stderr, "cannot serve the simulated test set: %s\n", problem.c_str());
    return 1;
  }
  InstrumentAddress address;
  parseInstrumentAddress("tcp://127.0.0.1:" + std::to_string(server.port()), address, problem);
  const std::unique_ptr<Transport> transport = makeTransport(address, clock);
  InstrumentDrivers drivers;
  drivers.parse(shippedDrivers(), problem);
  TestSet testSet(*transport, clock, drivers);
  if (!testSet.identify().answered) {
    std::fprintf(stderr, "the simulated test set did not answer\n");
    return 1;
  }
  const TargetsRead targets = parseTargets(trainerTargetsText());

  PassOver policy;
  RadioLink link(port, clock, policy);
  ConsoleScreen screen;
  HandsOff keyboard;
  Session session(screen, keyboard, link, policy);
  const auto follow = [&] {
    trainer.update(session.runningItem, session.adjustment.adjustmentStep);
  };
  keyboard.watch(session, follow);
  session.colors = colorSchemeFor('C');
  session.menuSelection = 1;
  session.targets = &*targets.targets;
  session.instruments.monitor = session.instruments.generator = &testSet;
  session.instruments.clock = &clock;
  session.instruments.squelchLevelDbm = *targets.targets->squelchLevel;
  session.automatic = true;
  BandCounter counter(radio);
  session.log = &counter;
  link.setWaitHook(follow);
  trainer.update(0, 0);

  NoFiles files;
  const auto start = std::chrono::steady_clock::now();
  MainMenu(session, files).run();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  std::printf(
      "seed %u\n  item band                      measured  requests   end   (requests: sent by the "
      "search)\n",
      seed);
  std::vector<std::size_t> measured;
  for (const BandCounter::Band& band : counter.bands) {
    std::printf("  %4d %-26s %8zu  %8zu   %s\n", band.record.item, band.record.band.c_str(),
                band.record.tried.size(), band.requests, endText(band.record.end));
    if (band.record.item != 8) measured.push_back(band.record.tried.size());
  }
  std::sort(measured.begin(), measured.end());
  const std::size_t most = measured.empty() ? 0 : measured.back();
  const double median =
      measured.empty() ? 0
      : measured.size() % 2 == 1
          ? static_cast<double>(measured[measured.size() / 2])
          : (measured[measured.size() / 2 - 1] + measured[measured.size() / 2]) / 2.0;
  std::printf(
      "  whole run %.1f s, %zu radio requests; measured values per band: median %.1f, "
      "most %zu\n",
      took.count(), radio.requests().size(), median, most);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::uint32_t> seeds;
  for (int i = 1; i < argc; ++i)
    seeds.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  if (seeds.empty()) seeds = {5, 77, 20261222};
  int status = 0;
  for (std::uint32_t seed : seeds) status |= runSeed(seed);
  return status;
}
