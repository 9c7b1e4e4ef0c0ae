// --auto on the trainer's bench on simulated time: the simulated radio behind a line paced like
// 9600 baud, the trainer's simulated test set read in process (each reading taking its measuring
// time), the trainer's targets. For each power curve (flattening, square, knee, s) and test-set
// setting (perfect, the default, and noise at 1/3 of the tolerance with 300 ms per reading) it
// aligns one radio per seed and prints one line; then once more with the history of an earlier
// service of each radio (the same radio aligned before, its report's rows given to the run; the
// radio is found as the factory left it again, so the guess owes nothing to a memory kept).
// Each line: the share of bands of items 2 to 7 whose true figure at the value stored (the bench
// model's own, without noise) lies inside tolerance, the values per band (median of the bands
// with a known slope or history, median of those without, maximum), the readings per band, the
// whole run's time, and the power readings that came above the limit: at a value the search
// set, and at the band's start value (the radio as found, keyed as the band opens, before the
// search can do anything). Last, the bands --auto did not store, and those a --verify that
// follows found out of tolerance (its time is not in the run's). The goals follow the table.
// Usage: bench_auto_alignment [SEEDS] (default 200: seeds 1 to SEEDS).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "adjust/AlignmentLog.h"
#include "adjust/Session.h"
#include "app/EarlierService.h"
#include "app/MainMenu.h"
#include "app/ReportKeeper.h"
#include "core/NumberText.h"
#include "instrument/TestSet.h"
#include "setup/ShippedDrivers.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "sim/TrainerBench.h"
#include "sim/TrainerTargets.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace {

using namespace rv;

// Simulated time: a sleep moves the clock on at once.
class SimulatedClock : public Clock {
 public:
  Instant now() override { return now_; }
  void sleepUntil(Instant until) override { now_ = std::max(now_, until); }

 private:
  Instant now_{0};
};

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

// The trainer's test set in process: each line goes to the bench, which answers after the
// measuring time on the simulated clock. Counts the readings and the power readings over `limit`.
class InProcessTransport : public Transport {
 public:
  InProcessTransport(TrainerBench& bench, double limit) : bench_(bench), limit_(limit) {}
  TransportStatus connect(Instant) override { return TransportStatus::ok; }
  void disconnect() override {}
  TransportStatus sendLine(std::string_view line, Instant) override {
    const std::optional<std::string> reply = bench_.answerScpi(line);
    const bool power = line.starts_with("MEAS:RFR:POW?");
    if (power || line.starts_with("MEAS:AFR:FM?")) ++readings;
    if (!reply) return TransportStatus::ok;
    if (power) {
      const std::optional<double> watts = readWholeNumber(*reply);
      if (watts && *watts > limit_ && *watts < 9e37)
        ++(atStart && atStart() ? overAtStart : overLimit);
    }
    replies_.push_back(*reply);
    return TransportStatus::ok;
  }
  TransportStatus readLine(std::string& line, Instant) override {
    if (replies_.empty()) return TransportStatus::timedOut;
    line = replies_.front();
    replies_.pop_front();
    return TransportStatus::ok;
  }
  void clear() override { replies_.clear(); }
  std::string lastError() const override { return {}; }
  std::string address() const override { return "in-process"; }

  int readings = 0;
  int overLimit = 0;    // at a value the search set
  int overAtStart = 0;  // at the band's start value: the radio as found
  std::function<bool()> atStart;

 private:
  TrainerBench& bench_;
  double limit_;
  std::deque<std::string> replies_;
};

// Each band of items 2 to 7 as it closed, with the readings taken while it was open.
class BandCounter : public AlignmentLog {
 public:
  explicit BandCounter(const InProcessTransport& transport) : transport_(transport) {}
  void bandOpened(const BandRecord&) override { openedAt_ = transport_.readings; }
  void bandClosed(const BandRecord& record) override {
    if (record.item < 2 || record.item > 7) return;
    bands.push_back({record, transport_.readings - openedAt_});
  }
  struct Band {
    BandRecord record;
    int readings;
  };
  std::vector<Band> bands;
  int step = -1;   // the power band last read
  int start = -1;  // its start value

 private:
  const InProcessTransport& transport_;
  int openedAt_ = 0;
};

struct RunFigures {
  int bands = 0;
  int inside = 0;  // by the bench model's true figure at the value stored
  std::vector<double> values;
  std::vector<double> valuesKnown;    // bands with a slope from the band before, or a history
  std::vector<double> valuesUnknown;  // the others
  std::vector<double> readings;
  double seconds = 0;
  int overLimit = 0;
  int overAtStart = 0;
  int notStored = 0;                      // bands --auto did not store (not PASS)
  int verifyFailed = 0;                   // bands the --verify after it found out of tolerance
  AlignmentReport report;                 // the rows the alignment closed, as its report has them
  std::array<std::uint8_t, 64> memory{};  // the radio's memory as the run left it
};

// One radio aligned; with `earlier`, knowing its earlier service, and with `found`, found holding
// that memory (else as the factory left it).
RunFigures alignOne(std::uint32_t seed, const TestSetSettings& settings,
                    const EarlierService* earlier,
                    const std::array<std::uint8_t, 64>* found = nullptr) {
  SimulatedClock clock;
  SimulatedRadio radio(clock);
  if (found != nullptr) radio.memory() = *found;
  SimulatedPort port(radio, clock);
  TrainerBench trainer(radio, seed, clock, settings);
  const TargetsRead targets = parseTargets(trainerTargetsText());
  InProcessTransport transport(trainer, *targets.targets->powerLimit);
  InstrumentDrivers drivers;
  std::string problem;
  drivers.parse(shippedDrivers(), problem);
  TestSet testSet(transport, clock, drivers);
  testSet.identify();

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
  if (earlier != nullptr) session.earlierService = *earlier;
  BandCounter counter(transport);
  session.log = &counter;
  transport.atStart = [&] {
    // The band's start value is the power it was keyed at as it opened (its first reading comes
    // before the band is reported open).
    if (session.adjustment.adjustmentStep != counter.step) {
      counter.step = session.adjustment.adjustmentStep;
      counter.start = radio.live().powerLevel;
    }
    return session.runningItem == 2 && radio.live().powerLevel == counter.start;
  };
  link.setWaitHook(follow);
  trainer.update(0, 0);

  NoFiles files;
  const Instant began = clock.now();
  MainMenu(session, files).run();
  RunFigures figures;
  figures.seconds = std::chrono::duration<double>(clock.now() - began).count();
  figures.overLimit = transport.overLimit;
  figures.overAtStart = transport.overAtStart;
  const std::size_t aligned = counter.bands.size();
  // The check that follows, as --auto --verify runs it; its rows come after the alignment's.
  session.automatic = session.verify = true;
  MainMenu(session, files).run();
  for (std::size_t i = aligned; i < counter.bands.size(); ++i) {
    const BandRecord& record = counter.bands[i].record;
    figures.verifyFailed +=
        !record.target || record.after.empty() ||
        !withinTolerance(meanOf(record.after) - record.target->value, record.target->tolerance);
  }
  counter.bands.resize(aligned);
  figures.memory = radio.memory();
  const BenchModel& model = trainer.model();
  for (const BandCounter::Band& band : counter.bands) {
    figures.notStored += band.record.end != BandRecord::End::stored;
    const std::optional<std::size_t> row = rowFor(band.record.item, band.record.step);
    if (!row) continue;
    ++figures.bands;
    figures.inside += model.inside(*row, model.storedReading(*row, radio.memory()));
    // The values set: the final measurement of the value chosen is no value of its own.
    std::vector<int> values;
    for (const MeasuredValue& m : band.record.tried) values.push_back(m.value);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    figures.values.push_back(static_cast<double>(values.size()));
    const bool known = earlier != nullptr || band.record.step > 1;
    (known ? figures.valuesKnown : figures.valuesUnknown)
        .push_back(static_cast<double>(values.size()));
    figures.readings.push_back(band.readings);
    figures.report.rows.push_back(reportRowOf(band.record));
  }
  return figures;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double most(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

struct Line {
  RunFigures all;
  std::vector<double> seconds;
};

void add(Line& line, RunFigures one) {
  RunFigures& all = line.all;
  all.bands += one.bands;
  all.inside += one.inside;
  for (auto [to, from] :
       {std::pair{&all.values, &one.values}, std::pair{&all.valuesKnown, &one.valuesKnown},
        std::pair{&all.valuesUnknown, &one.valuesUnknown}, std::pair{&all.readings, &one.readings}})
    to->insert(to->end(), from->begin(), from->end());
  all.overLimit += one.overLimit;
  all.overAtStart += one.overAtStart;
  all.notStored += one.notStored;
  all.verifyFailed += one.verifyFailed;
  line.seconds.push_back(one.seconds);
}

std::string figure(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

double insideShare(const RunFigures& f) {
  return 100.0 * f.inside / std::max(1, f.bands);
}

void printLine(const char* curve, const char* name, const char* history, const Line& line) {
  const RunFigures& all = line.all;
  std::printf(
      "%-10s %-25s %-7s %5d %8.2f %%   %4.0f %4s %4.0f   %6.0f %5.0f   %6.1f %6.1f   %6d %6d   "
      "%6d %6d\n",
      curve, name, history, all.bands, insideShare(all), median(all.valuesKnown),
      all.valuesUnknown.empty() ? "-" : figure("%.0f", median(all.valuesUnknown)).c_str(),
      most(all.values), median(all.readings), most(all.readings), median(line.seconds),
      most(line.seconds), all.overLimit, all.overAtStart, all.notStored, all.verifyFailed);
  std::fflush(stdout);
}

// One goal of the search and whether the runs met it.
void printGoal(const char* goal, const std::string& measured, bool met) {
  std::printf("  %-80s %-10s %s\n", goal, measured.c_str(), met ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 200;
  TestSetSettings third;
  third.noise = 1.0 / 3;
  third.measure = std::chrono::milliseconds(300);
  struct Setting {
    const char* name;
    TestSetSettings settings;
    bool noisy;
  };
  const Setting settings[] = {{"perfect", TestSetSettings::perfect(), false},
                              {"default", TestSetSettings{}, false},
                              {"noise=0.3333,measure=300", third, true}};
  const PowerCurve curves[] = {PowerCurve::flattening, PowerCurve::square, PowerCurve::knee,
                               PowerCurve::s};
  std::printf(
      "--auto on %d simulated radios (seeds 1 to %d) per power curve, test-set setting and "
      "history; bands of items 2 to 7\n",
      seeds, seeds);
  std::printf(
      "history: none; earlier service known, radio found as the factory left it; or found\n"
      "as that service left it\n");
  std::printf("%-10s %-25s %-7s %5s %10s   %14s   %12s   %13s   %13s   %13s\n", "", "", "", "",
              "true", "values", "readings", "whole run s", "power >limit", "not PASS");
  std::printf("%-10s %-25s %-7s %5s %10s   %4s %4s %4s   %6s %5s   %6s %6s   %6s %6s   %6s %6s\n",
              "curve", "test set", "history", "bands", "inside", "knwn", "unkn", "max", "med",
              "max", "med", "max", "search", "start", "auto", "verify");
  int overLimit = 0;
  double exactInside = 100;  // the least share inside on the perfect and default test sets
  double noisyInside = 100;
  double known = 0;
  double unknown = 0;
  double most = 0;
  double defaultSeconds = 0;  // the slowest curve's median on the default test set
  double historySeconds = 0;  // with history, found as the factory left it
  double asLeftSeconds = 0;   // with history, found as that service left it
  for (const PowerCurve curve : curves) {
    for (const Setting& setting : settings) {
      TestSetSettings testSet = setting.settings;
      testSet.curves.power = curve;
      Line lines[3];  // no history; history, found from the factory; history, found as left
      for (int seed = 1; seed <= seeds; ++seed) {
        const auto radio = static_cast<std::uint32_t>(seed);
        RunFigures first = alignOne(radio, testSet, nullptr);
        const EarlierService earlier = earlierServiceOf(first.report);
        const std::array<std::uint8_t, 64> left = first.memory;
        add(lines[0], std::move(first));
        add(lines[1], alignOne(radio, testSet, &earlier));
        add(lines[2], alignOne(radio, testSet, &earlier, &left));
      }
      const std::string name(curveName(curve));
      const char* histories[] = {"none", "factory", "as left"};
      for (int h = 0; h < 3; ++h) {
        const bool withHistory = h > 0;
        const Line& line = lines[h];
        printLine(name.c_str(), setting.name, histories[h], line);
        overLimit += line.all.overLimit;
        double& inside = setting.noisy ? noisyInside : exactInside;
        inside = std::min(inside, insideShare(line.all));
        known = std::max(known, median(line.all.valuesKnown));
        if (!withHistory) unknown = std::max(unknown, median(line.all.valuesUnknown));
        most = std::max(most, ::most(line.all.values));
        if (setting.settings == TestSetSettings{}) {
          double& seconds = h == 0 ? defaultSeconds : h == 1 ? historySeconds : asLeftSeconds;
          seconds = std::max(seconds, median(line.seconds));
        }
      }
    }
  }
  std::printf("goals (the worst line of the table):\n");
  printGoal("power readings above the limit at a value the search set", std::to_string(overLimit),
            overLimit == 0);
  printGoal("bands truly inside tolerance, perfect and default: 100 %",
            figure("%.2f %%", exactInside), exactInside >= 100);
  printGoal("bands truly inside tolerance, noise=0.3333,measure=300: >= 99.5 %",
            figure("%.2f %%", noisyInside), noisyInside >= 99.5);
  printGoal("median values per band with a known slope or history: <= 2", figure("%.0f", known),
            known <= 2);
  printGoal("median values per band without: <= 3", figure("%.0f", unknown), unknown <= 3);
  printGoal("values per band at the most: <= 12", figure("%.0f", most), most <= 12);
  printGoal("whole radio median on the default test set: <= 40 s", figure("%.1f s", defaultSeconds),
            defaultSeconds <= 40);
  printGoal("whole radio median, default test set, history, found from the factory: <= 30 s",
            figure("%.1f s", historySeconds), historySeconds <= 30);
  printGoal("whole radio median, default test set, history, found as left: <= 30 s",
            figure("%.1f s", asLeftSeconds), asLeftSeconds <= 30);
  return 0;
}
