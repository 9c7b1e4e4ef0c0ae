// The test set's costs. First, one measurement's round trip through the real TCP, VXI-11 and
// HiSLIP transports to the trainer's simulated test set on 127.0.0.1: wall time, and the processor
// time of the program's own thread (the server answers on a thread of its own). Then the band's
// key-to-wire time, the time from a key press to its live command leaving for the radio, without
// and with the live reading refreshed twice a second; the keys come at moments the program cannot
// foresee, so some of them land on a measurement in flight.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "adjust/BandAlignments.h"
#include "adjust/Session.h"
#include "instrument/InstrumentDriver.h"
#include "instrument/TestSet.h"
#include "link/RadioLink.h"
#include "platform/instrument/HislipServer.h"
#include "platform/instrument/HislipTransport.h"
#include "platform/instrument/ScpiServer.h"
#include "platform/instrument/TcpTransport.h"
#include "platform/instrument/Vxi11Server.h"
#include "platform/instrument/Vxi11Transport.h"
#include "platform/serial/SteadyClock.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "sim/SimulatedTestSet.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace {

using namespace rv;
using namespace std::chrono_literals;

constexpr std::string_view drivers =
    "[generic]\nmeasure_power = MEAS:RFR:POW?\nmeasure_deviation = MEAS:AFR:FM?\n";

// The trainer's simulated test set behind its server, with the transmitter keyed. The server
// answers on its own thread; the test set is only read there.
struct ServedTestSet {
  // `measuring`: how long the instrument takes for each measurement.
  explicit ServedTestSet(Duration measuring = Duration{0}) : measuring_(measuring) {
    testSet.show({true, 24.62, 1.48});
    std::string problem;
    server.start(0, answer(), problem);
    std::string error;
    table.parse(drivers, error);
  }
  // The test set's answer to one line, for a server of any protocol.
  ScpiServer::Answer answer() {
    return [this](std::string_view line) {
      if (line.rfind("MEAS", 0) == 0) std::this_thread::sleep_for(measuring_);
      return testSet.answer(line);
    };
  }
  Duration measuring_;
  SimulatedTestSet testSet;
  ScpiServer server;
  InstrumentDrivers table;
};

void roundTrips(benchmark::State& state, Transport& transport, Clock& clock,
                const InstrumentDrivers& table) {
  TestSet monitor(transport, clock, table);
  if (!monitor.identify().answered) {
    state.SkipWithError("the simulated test set did not answer");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(monitor.measurePower());
}

void measurementRoundTrip(benchmark::State& state) {
  ServedTestSet served;
  SteadyClock clock;
  TcpTransport transport("127.0.0.1", served.server.port(), clock);
  roundTrips(state, transport, clock, served.table);
}
BENCHMARK(measurementRoundTrip)->Unit(benchmark::kMicrosecond);

// The same over VXI-11 (liblxi against the trainer's server; needs rpcbind) and over HiSLIP.
void measurementRoundTripVxi11(benchmark::State& state) {
  ServedTestSet served;
  Vxi11Server server;
  std::string problem;
  if (!server.start(0, served.answer(), problem)) {
    state.SkipWithError(problem.c_str());
    return;
  }
  SteadyClock clock;
  Vxi11Transport transport("127.0.0.1", Vxi11Server::deviceName, clock);
  roundTrips(state, transport, clock, served.table);
}
BENCHMARK(measurementRoundTripVxi11)->Unit(benchmark::kMicrosecond);

void measurementRoundTripHislip(benchmark::State& state) {
  ServedTestSet served;
  HislipServer server;
  std::string problem;
  if (!server.start(0, served.answer(), problem)) {
    state.SkipWithError(problem.c_str());
    return;
  }
  SteadyClock clock;
  HislipTransport transport("127.0.0.1", server.port(), HislipServer::subAddress, clock);
  roundTrips(state, transport, clock, served.table);
}
BENCHMARK(measurementRoundTripHislip)->Unit(benchmark::kMicrosecond);

// Keys that arrive at given moments of the steady clock; waiting for one sleeps at most as long as
// the terminal's idle wait (250 ms), as the real keyboard does.
class TimedKeys : public Keyboard {
 public:
  TimedKeys(SteadyClock& clock, std::vector<std::pair<Instant, std::string>> keys)
      : clock_(clock), keys_(keys.begin(), keys.end()) {}
  std::string pollKey() override {
    if (keys_.empty()) return keys::escape;
    if (clock_.now() < keys_.front().first) return {};
    arrived = keys_.front().first;
    std::string key = keys_.front().second;
    keys_.pop_front();
    return key;
  }
  void waitForKey() override {
    const Instant limit = clock_.now() + 250ms;
    clock_.sleepUntil(keys_.empty() ? clock_.now() : std::min(limit, keys_.front().first));
  }
  Instant arrived{};

 private:
  SteadyClock& clock_;
  std::deque<std::pair<Instant, std::string>> keys_;
};

// Notes when each request after a key leaves: the key-to-wire time of that key.
class TimingPort : public SerialPort {
 public:
  TimingPort(SerialPort& port, SteadyClock& clock, const TimedKeys& keys)
      : port_(port), clock_(clock), keys_(keys) {}
  IoStatus write(std::string_view bytes) override {
    if (keys_.arrived != lastKey_) {
      lastKey_ = keys_.arrived;
      delays.push_back(clock_.now() - lastKey_);
    }
    return port_.write(bytes);
  }
  IoStatus waiting(std::size_t& count) override { return port_.waiting(count); }
  IoStatus read(std::span<char> buffer, std::size_t& got) override {
    return port_.read(buffer, got);
  }
  void waitReadable(Instant deadline) override { port_.waitReadable(deadline); }
  std::vector<Duration> delays;

 private:
  SerialPort& port_;
  SteadyClock& clock_;
  const TimedKeys& keys_;
  Instant lastKey_{};
};

class PassOver : public ErrorPolicy {
 public:
  FailureOutcome onFailure(IoStatus, Instant) override { return FailureOutcome::passOver; }
};

// Band 1 of the transmit power: `count` keys Right and Left in turn, 30 to 70 ms apart, then
// ENTER and ESC on the other two bands. Returns each key's key-to-wire time.
std::vector<Duration> keyToWire(bool withReading, int count, unsigned seed,
                                Duration measuring = Duration{0}, bool overVxi11 = false) {
  ServedTestSet served(measuring);
  Vxi11Server vxi11;
  std::string problem;
  if (overVxi11 && !vxi11.start(0, served.answer(), problem)) return {};
  SteadyClock clock;
  std::mt19937 draw(seed);
  std::uniform_int_distribution<int> gap(30, 70);
  std::vector<std::pair<Instant, std::string>> script;
  Instant at = clock.now() + 300ms;
  for (int i = 0; i < count; ++i) {
    at += std::chrono::milliseconds(gap(draw));
    script.emplace_back(at, i % 2 == 0 ? keys::right : keys::left);
  }
  for (const std::string& key : {keys::enter, keys::escape, keys::escape})
    script.emplace_back(at += 50ms, key);
  TimedKeys keyboard(clock, script);
  SimulatedRadio radio(clock);
  SimulatedPort simulated(radio, clock);
  TimingPort port(simulated, clock, keyboard);
  PassOver policy;
  RadioLink link(port, clock, policy);
  ConsoleScreen screen;
  Session session(screen, keyboard, link, policy);
  session.colors = colorSchemeFor('C');
  session.menuSelection = 2;
  TcpTransport tcp("127.0.0.1", served.server.port(), clock);
  Vxi11Transport overRpc("127.0.0.1", Vxi11Server::deviceName, clock);
  Transport& transport = overVxi11 ? static_cast<Transport&>(overRpc) : tcp;
  TestSet monitor(transport, clock, served.table);
  if (withReading) {
    session.instruments.monitor = &monitor;
    session.instruments.clock = &clock;
  }
  adjustTransmitPower(session);
  std::vector<Duration> delays = port.delays;
  delays.resize(std::min<std::size_t>(delays.size(), static_cast<std::size_t>(count)));
  return delays;
}

double printKeyToWire(const char* label, bool withReading, Duration measuring = Duration{0},
                      bool overVxi11 = false) {
  constexpr int keys = 150;
  std::vector<Duration> delays = keyToWire(withReading, keys, 7, measuring, overVxi11);
  if (delays.empty()) {
    std::printf("key-to-wire, %-40s skipped: no VXI-11 server (is rpcbind running?)\n", label);
    return 0;
  }
  std::sort(delays.begin(), delays.end());
  const auto ms = [](Duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double sum = 0;
  for (Duration d : delays) sum += ms(d);
  const double mean = sum / static_cast<double>(delays.size());
  std::printf("key-to-wire, %-40s %3zu keys  mean %.3f ms  median %.3f ms  max %.3f ms\n", label,
              delays.size(), mean, ms(delays[delays.size() / 2]), ms(delays.back()));
  return mean;
}

void printKeyToWire() {
  const double off = printKeyToWire("live reading off", false);
  const double on = printKeyToWire("live reading on", true);
  const double slow = printKeyToWire("live reading on, 100 ms per measurement", true,
                                     std::chrono::milliseconds(100));
  std::printf(
      "key-to-wire, live reading on minus off: %+.3f ms; with the slow instrument %+.3f ms "
      "(goal: within 1 ms)\n",
      on - off, slow - off);
  // A VXI-11 read is itself the request for the reply, so the live reading waits for it in the
  // key loop, as on USBTMC.
  const double rpc = printKeyToWire("live reading on over VXI-11", true, Duration{0}, true);
  const double rpcSlow = printKeyToWire("live reading on over VXI-11, 100 ms per measurement", true,
                                        std::chrono::milliseconds(100), true);
  std::printf("key-to-wire over VXI-11, live reading on minus off: %+.3f ms; slow %+.3f ms\n",
              rpc - off, rpcSlow - off);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printKeyToWire();
  return 0;
}
