// Writes the README's pictures of the program's screens. Each picture is one run of the real
// program on the simulated radio, with a scripted keyboard and simulated time, as the app tests
// run it; the screen is the one the technician sees when a chosen key is read.
//
// Usage: rv2150qz-screens OUTPUT_DIR
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "adjust/AlignmentTargets.h"
#include "app/AppBench.h"
#include "instrument/ScriptedInstrument.h"
#include "instrument/TestSet.h"
#include "tools/screens/SvgScreen.h"
#include "ui/Keyboard.h"

namespace rv {
namespace {

// One key of a picture's script; `shot` marks the key whose moment is the picture.
struct Key {
  std::string text;
  bool shot = false;
};

struct Picture {
  std::string file;
  std::vector<Key> keys;
  void (*prepare)(SimulatedRadio&) = nullptr;
  // Keys the test set's `measurements`th reading brings, the first of them the shot; none: the
  // bench has no test set.
  int measurements = 0;
  std::vector<std::string> keysThen{};
};

// A test set on the bench whose readings follow the radio: a tenth of a watt per power step.
constexpr std::string_view drivers =
    "[generic]\nmeasure_power = MEAS:RFR:POW?\nmeasure_deviation = MEAS:AFR:FM?\n";
constexpr std::string_view targets = "[transmit power]\nband 1 = 11.0 0.2 W\nlimit = 12.0 W\n";

const std::vector<Key> toTheMenu = {{"C"}, {"1"}, {keys::enter}};

std::vector<Key> then(std::vector<Key> first, const std::vector<Key>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

std::vector<Key> repeated(const std::string& key, int count) {
  return std::vector<Key>(static_cast<std::size_t>(count), Key{key});
}

std::vector<Picture> pictures() {
  return {
      // The menu with the bar on TX POWER.
      {"menu.svg", then(toTheMenu, {{keys::down}, {keys::escape, true}})},
      // Transmit power, band 1, raised by four steps.
      {"transmit-power.svg",
       then(then(toTheMenu, {{keys::down}, {keys::enter}}),
            then(repeated(keys::right, 4),
                 {{keys::escape, true}, {keys::escape}, {keys::escape}, {keys::escape}}))},
      // The squelch meter after a few readings: the meter takes one reading for every key it
      // reads, and ignores keys other than ENTER and ESC.
      {"squelch.svg",
       then(then(toTheMenu, then(repeated(keys::down, 7), {{keys::enter}})),
            then(repeated("x", 5), {{keys::escape, true}, {keys::escape}})),
       [](SimulatedRadio& radio) { radio.setSignalLevel(0x5A); }},
      // Band 1 of transmit power under automatic search, after the A key, with the test set.
      {"auto-search.svg",
       then(toTheMenu, {{keys::down}, {keys::enter}, {"a"}}),
       nullptr,
       8,
       {"x", keys::escape, keys::escape, keys::escape, keys::escape}},
      // The radio refuses the store of band 1 of transmit power.
      {"store-failure.svg",
       then(toTheMenu, {{keys::down},
                        {keys::enter},
                        {keys::enter},
                        {keys::enter, true},
                        {keys::escape},
                        {keys::escape},
                        {keys::escape}}),
       [](SimulatedRadio& radio) { radio.addFault(test::faultOn("11", "", RadioFault::nak, 1)); }},
  };
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// Runs the program through the picture's keys; false when the run did not end normally after
// reading them all.
bool takePicture(const Picture& picture, ConsoleScreen& shot) {
  test::AppBench bench;
  if (picture.prepare != nullptr) picture.prepare(bench.radio);
  test::ScriptedInstrument instrument{bench.clock};
  InstrumentDrivers table;
  std::string error;
  table.parse(drivers, error);
  TestSet testSet{instrument, bench.clock, table};
  const TargetsRead read = parseTargets(targets);
  int readings = 0;
  instrument.respond = [&](const std::string& command) -> std::string {
    if (command == "*IDN?") return "Bench,SM-1,0001,1.0";
    if (command != "MEAS:RFR:POW?") return "";
    if (++readings == picture.measurements) {
      for (const std::string& key : picture.keysThen) bench.keyboard.press(key, bench.clock.now());
    }
    if (!bench.radio.transmitterKeyed()) return "9.91E37";
    return std::to_string(bench.radio.live().powerLevel / 10.0);
  };
  if (picture.measurements > 0) {
    bench.session.instruments.monitor = bench.session.instruments.generator = &testSet;
    bench.session.instruments.clock = &bench.clock;
    bench.session.targets = &*read.targets;
  }
  std::size_t shotIndex = picture.keys.size();
  for (std::size_t i = 0; i < picture.keys.size(); ++i) {
    bench.keyboard.press(picture.keys[i].text);
    if (picture.keys[i].shot) shotIndex = i;
  }
  if (picture.measurements > 0) shotIndex = picture.keys.size();
  const ExitReport report = startUp(bench.program);
  if (report.status != 0 || !bench.keyboard.finished()) return false;
  shot = bench.keyboard.seen.at(shotIndex).screen;
  return true;
}

int tour(const std::string& folder) {
  for (const Picture& picture : pictures()) {
    ConsoleScreen shot;
    if (!takePicture(picture, shot)) {
      std::fprintf(stderr, "%s: the run took another turn than its script\n", picture.file.c_str());
      return 1;
    }
    std::string path = folder;
    path += "/";
    path += picture.file;
    if (!writeFile(path, renderSvg(shot))) {
      std::fprintf(stderr, "%s: could not be written\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}

}  // namespace
}  // namespace rv

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    return rv::tour(argv[1]);
  } catch (const rv::test::KeyScriptExhausted& e) {
    std::fprintf(stderr, "a picture's script ran out of keys: %s\n", e.what());
    return 1;
  }
}
