// Runs whole alignments on the simulated radio paced by the real clock, as the trainer does, and
// prints the time each took beside the physical floor of the line: every character on the wire
// (both directions) at 9600 baud 8N2, plus the fixed pause before each request and the radio's
// turnaround. The ratio, and the time above the floor per exchange, say how much our own work adds
// to what the line costs anyway. Each run is made twice, the second time with a line trace written
// to a file. Then each runs again behind a simulated USB serial adapter holding received bytes for
// its latency timer: 16 ms (the common default) and 1 ms (what low latency gives).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "adjust/BandAlignments.h"
#include "adjust/Session.h"
#include "link/LineTrace.h"
#include "link/RadioLink.h"
#include "platform/serial/SteadyClock.h"
#include "platform/serial/TraceFile.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace {

using namespace rv;

// The technician's keys, all typed ahead.
class TypedAhead : public Keyboard {
 public:
  explicit TypedAhead(std::vector<std::string> keys) : keys_(keys.begin(), keys.end()) {}
  std::string pollKey() override {
    if (keys_.empty()) return keys::escape;  // never strand the procedure
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void waitForKey() override {}

 private:
  std::deque<std::string> keys_;
};

// Counts the characters that cross the line in both directions.
class CountingPort : public SerialPort {
 public:
  explicit CountingPort(SerialPort& port) : port_(port) {}
  IoStatus write(std::string_view bytes) override {
    characters += bytes.size();
    return port_.write(bytes);
  }
  IoStatus waiting(std::size_t& count) override { return port_.waiting(count); }
  IoStatus read(std::span<char> buffer, std::size_t& got) override {
    IoStatus status = port_.read(buffer, got);
    characters += got;
    return status;
  }
  void waitReadable(Instant deadline) override { port_.waitReadable(deadline); }
  std::size_t characters = 0;

 private:
  SerialPort& port_;
};

// A USB serial adapter's latency timer: a byte received while the adapter holds none starts the
// timer, and when it runs out every byte held is passed on at once. (An adapter also passes its
// buffer on when it is full, some 60 bytes, which no answer of the radio reaches.)
class LatentPort : public SerialPort {
 public:
  LatentPort(SerialPort& port, Clock& clock, Duration latency)
      : port_(port), clock_(clock), latency_(latency) {}
  IoStatus write(std::string_view bytes) override { return port_.write(bytes); }
  IoStatus waiting(std::size_t& count) override {
    const IoStatus status = take();
    count = passed_.size();
    return status;
  }
  IoStatus read(std::span<char> buffer, std::size_t& got) override {
    const IoStatus status = take();
    got = std::min(buffer.size(), passed_.size());
    std::copy_n(passed_.begin(), got, buffer.begin());
    passed_.erase(0, got);
    return status;
  }
  void waitReadable(Instant deadline) override {
    if (take() != IoStatus::ok || !passed_.empty()) return;
    if (held_.empty()) {
      port_.waitReadable(deadline);
      if (take() != IoStatus::ok || !passed_.empty() || held_.empty()) return;
    }
    clock_.sleepUntil(std::min(deadline, timerEnd_));
    (void)take();
  }

 private:
  // Moves what the line has brought into the adapter, and what the timer lets go to the host.
  IoStatus take() {
    char buffer[256];
    std::size_t got = 0;
    const IoStatus status = port_.read(buffer, got);
    if (got > 0 && held_.empty()) timerEnd_ = clock_.now() + latency_;
    held_.append(buffer, got);
    if (!held_.empty() && clock_.now() >= timerEnd_) {
      passed_ += held_;
      held_.clear();
    }
    return status;
  }

  SerialPort& port_;
  Clock& clock_;
  Duration latency_;
  std::string held_;
  std::string passed_;
  Instant timerEnd_{};
};

class PassOver : public ErrorPolicy {
 public:
  FailureOutcome onFailure(IoStatus, Instant) override { return FailureOutcome::passOver; }
};

struct Alignment {
  const char* name;
  int menuItem;
  void (*procedure)(Session&);
  int bands;
};

std::vector<std::string> keysFor(int bands) {
  std::vector<std::string> keys;
  for (int band = 0; band < bands; ++band) {
    keys.insert(keys.end(), {keys::right, keys::right, keys::left, keys::enter});
  }
  return keys;
}

// `traceFile` empty: no line trace; otherwise the run writes its trace there, as --trace does.
// `latency` given: the line runs through a USB adapter with that latency timer.
void run(const Alignment& alignment, const std::string& traceFile,
         std::optional<Duration> latency = std::nullopt) {
  SteadyClock clock;
  SimulatedRadio radio(clock);
  SimulatedPort simulated(radio, clock);
  std::optional<LatentPort> adapter;
  if (latency) adapter.emplace(simulated, clock, *latency);
  CountingPort port(adapter ? static_cast<SerialPort&>(*adapter) : simulated);
  PassOver policy;
  RadioLink link(port, clock, policy);
  ConsoleScreen screen;
  TypedAhead keyboard(keysFor(alignment.bands));
  Session session(screen, keyboard, link, policy);
  session.colors = colorSchemeFor('C');
  session.menuSelection = alignment.menuItem;
  std::string problem;
  std::unique_ptr<TraceFile> file =
      traceFile.empty() ? nullptr : TraceFile::open(traceFile, problem);
  std::optional<LineTrace> trace;
  if (file != nullptr) {
    trace.emplace(*file, clock);
    link.setTrace(&*trace);
  }

  const auto start = std::chrono::steady_clock::now();
  alignment.procedure(session);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;

  const std::size_t exchanges = radio.requests().size();
  const auto perExchange = RadioLink::requestPause + SimulatedRadio::turnaround;
  const std::chrono::duration<double, std::milli> floor =
      SimulatedRadio::characterTime * static_cast<long>(port.characters) +
      perExchange * static_cast<long>(exchanges);
  const double abovePerExchange = (took - floor).count() / static_cast<double>(exchanges);
  const std::string line =
      latency
          ? "adapter " +
                std::to_string(std::chrono::round<std::chrono::milliseconds>(*latency).count()) +
                " ms"
      : file != nullptr ? "traced"
                        : "untraced";
  std::printf(
      "%-18s %-13s %4zu exchanges %6zu chars  measured %8.1f ms  floor %8.1f ms  ratio %.3f  "
      "%.3f ms above the floor per exchange\n",
      alignment.name, line.c_str(), exchanges, port.characters, took.count(), floor.count(),
      took.count() / floor.count(), abovePerExchange);
}

}  // namespace

int main() {
  const Alignment alignments[] = {
      {"transmit power", 2, adjustTransmitPower, 3},
      {"modulation level", 4, adjustModulationLevel, 4},
      {"tone deviation", 6, adjustToneDeviation, 4},
  };
  // Each alignment without and with a line trace (in a file of the temporary folder), so the two
  // ratios can be compared: the trace must not change the run's timing.
  const std::string traceFile = (std::filesystem::temp_directory_path() /
                                 ("rv2150qz-bench-trace-" + std::to_string(::getpid())))
                                    .string();
  for (const Alignment& alignment : alignments) {
    run(alignment, {});
    run(alignment, traceFile);
  }
  using namespace std::chrono_literals;
  for (const Alignment& alignment : alignments) {
    run(alignment, {}, 16ms);
    run(alignment, {}, 1ms);
  }
  std::filesystem::remove(traceFile);
  return 0;
}
