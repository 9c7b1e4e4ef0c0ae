// Runs whole alignments on the simulated radio paced by the real clock, as the trainer does, and
// prints the time each took beside the physical floor of the line: every character on the wire
// (both directions) at 9600 baud 8N2, plus the fixed pause before each request and the radio's
// turnaround. The ratio says how much our own work adds to what the line costs anyway.
#include <chrono>
#include <cstdio>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "adjust/BandAlignments.h"
#include "adjust/Session.h"
#include "link/RadioLink.h"
#include "platform/SteadyClock.h"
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

void run(const Alignment& alignment) {
  SteadyClock clock;
  SimulatedRadio radio(clock);
  SimulatedPort simulated(radio, clock);
  CountingPort port(simulated);
  PassOver policy;
  RadioLink link(port, clock, policy);
  ConsoleScreen screen;
  TypedAhead keyboard(keysFor(alignment.bands));
  Session session(screen, keyboard, link, policy);
  session.colors = colorSchemeFor('C');
  session.menuSelection = alignment.menuItem;

  const auto start = std::chrono::steady_clock::now();
  alignment.procedure(session);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;

  const std::size_t exchanges = radio.requests().size();
  const auto perExchange = RadioLink::requestPause + SimulatedRadio::turnaround;
  const std::chrono::duration<double, std::milli> floor =
      SimulatedRadio::characterTime * static_cast<long>(port.characters) +
      perExchange * static_cast<long>(exchanges);
  std::printf("%-18s %4zu exchanges %6zu chars  measured %8.1f ms  floor %8.1f ms  ratio %.3f\n",
              alignment.name, exchanges, port.characters, took.count(), floor.count(),
              took.count() / floor.count());
}

}  // namespace

int main() {
  const Alignment alignments[] = {
      {"transmit power", 2, adjustTransmitPower, 3},
      {"modulation level", 4, adjustModulationLevel, 4},
      {"tone deviation", 6, adjustToneDeviation, 4},
  };
  for (const Alignment& alignment : alignments) run(alignment);
  return 0;
}
