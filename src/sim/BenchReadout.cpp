#include "sim/BenchReadout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string_view>

#include "core/NumberText.h"
#include "core/PrintableText.h"
#include "link/AdjustmentMemory.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {

namespace {

constexpr std::uint8_t normal = 7;
constexpr std::uint8_t title = 15;
constexpr std::uint8_t good = 10;  // bright green
constexpr std::uint8_t bad = 12;   // bright red
// These two are single bytes of code page 437, not UTF-8, so a string's size() still equals the
// columns it takes up.
constexpr std::uint8_t plusMinus = 241;
constexpr std::uint8_t line = 196;

// Takes C-style arguments only, so strings go in through c_str(). Output beyond 127 characters is
// cut, which would lose the line end; a full summary line takes 80.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// A string_view cannot be joined to a std::string with + in C++20, hence the copy.
std::string text(std::string_view view) {
  return std::string(view);
}

void showTitle(Panel& panel) {
  constexpr std::string_view name = " TEST BENCH ";
  panel.write(1, 1, std::string(3, static_cast<char>(line)), normal);
  panel.write(1, 4, name, title);
  panel.write(1, 4 + static_cast<int>(name.size()), std::string(80, static_cast<char>(line)),
              normal);
}

// The wattmeter follows the transmitter and not the focused row: when keyed, it reads the power
// row nearest the channel, whatever the step adjusts. The deviation meter needs a focused row in
// kHz, and otherwise keeps its dashes.
void showTransmitter(Panel& panel, const SimulatedRadio& radio, const BenchModel& model,
                     std::optional<std::size_t> row) {
  const double channel = channelOf(radio.live().synthesizerCode);
  const bool keyed = radio.transmitterKeyed();
  std::string channelText = channel > 0 ? decimalText(channel, 4, 8) : "---.----";
  std::string power = "  0.00";
  std::string deviation = "  -.--";
  if (keyed) {
    const std::size_t powerRow = powerRowFor(channel);
    power = decimalText(model.liveReading(powerRow, radio), 2, 6);
    if (row && benchRows()[*row].unit == "kHz") {
      deviation = decimalText(model.liveReading(*row, radio), 2, 6);
    }
  }
  panel.write(2, 1,
              "Synthesizer " + channelText + " MHz  Transmitter " + (keyed ? "ON " : "OFF") +
                  "  Power " + power + " W  Deviation " + deviation + " kHz",
              normal, 0, true);
}

void showGenerator(Panel& panel, const SimulatedRadio& radio, const BenchModel& model,
                   std::optional<std::size_t> row) {
  // The generator runs only for the row that follows the received level, so it shows as off in any
  // other step, including those of the squelch item that have no row.
  if (!row || benchRows()[*row].live != LiveByte::signal) {
    panel.write(3, 1, "Signal generator off", normal, 0, true);
    return;
  }
  panel.write(3, 1,
              "Signal generator " + decimalText(benchRows()[*row].channelMHz, 4, 8) + " MHz " +
                  decimalText(generatorLevel(model), 1, 6) +
                  " dBm, no modulation   Receiver level " + format("%3d", radio.signalLevel()),
              normal, 0, true);
}

void showTarget(Panel& panel, const SimulatedRadio& radio, const BenchModel& model,
                std::optional<std::size_t> row, int item) {
  if (!row) {
    panel.write(4, 1, item == 0 ? "On the menu" : "Nothing to measure for this item", normal, 0,
                true);
    panel.write(5, 1, "", normal, 0, true);
    return;
  }
  const BenchRow& r = benchRows()[*row];
  std::string adjusting = "Adjusting " + text(r.name) + ", " + text(r.place);
  // The curve the reading follows, right of what is adjusted.
  constexpr std::size_t curveColumn = 52;
  const std::string_view curve = r.live == LiveByte::power ? curveName(model.curves().power)
                                 : r.unit == "kHz"         ? curveName(model.curves().deviation)
                                                           : std::string_view();
  if (!curve.empty()) {
    // Pads to 51 characters so that the curve's name starts in column 52. The longest text the
    // table gives, a narrow modulation balance row, has 45; the two spaces of the first argument
    // matter only for text longer than 49.
    adjusting.resize(std::max(adjusting.size() + 2, curveColumn - 1), ' ');
    adjusting += (r.live == LiveByte::power ? "power curve " : "deviation curve ") + text(curve);
  }
  panel.write(4, 1, adjusting, normal, 0, true);
  // The squelch row is a receiver measurement and needs no carrier; every other row reads only
  // while the transmitter is keyed.
  const bool measurable = r.live == LiveByte::signal || radio.transmitterKeyed();
  const double now = model.liveReading(*row, radio);
  const std::string unit = " " + text(r.unit);
  std::string target = "Target " + decimalText(r.target, 2) + unit + " " +
                       static_cast<char>(plusMinus) + " " + decimalText(r.tolerance, 2) + unit +
                       "   Reading ";
  if (!measurable) {
    panel.write(5, 1, target + "-- (transmitter off)", normal, 0, true);
    return;
  }
  target += decimalText(now, 2, 6) + unit + "   ";
  panel.write(5, 1, target, normal);
  const bool inside = model.inside(*row, now);
  // The verdict is written separately to have its own colour. Columns count from 1, so it starts
  // at the size of the text before it plus 1.
  panel.write(5, static_cast<int>(target.size()) + 1, inside ? "INSIDE" : "OUTSIDE",
              inside ? good : bad, 0, true);
}

}  // namespace

// The generator level moves with this radio's right squelch byte, by 0.25 dB for each value away
// from the factory byte. A right byte of 68 against 64 gives -118 + 0.25 * 4 = -117.0 dBm; the
// spread of 12 keeps the result between -121 and -115 dBm.
double generatorLevel(const BenchModel& model) {
  const std::optional<std::size_t> row = squelchRow();
  if (!row) return 0;
  return -118.0 + 0.25 * (model.rightByte(*row) - benchRows()[*row].factoryByte);
}

void showBench(Panel& panel, const SimulatedRadio& radio, const BenchModel& model,
               BenchFocus focus) {
  const std::optional<std::size_t> row = rowFor(focus.item, focus.step);
  showTitle(panel);
  showTransmitter(panel, radio, model, row);
  showGenerator(panel, radio, model, row);
  showTarget(panel, radio, model, row, focus.item);
}

// heard_ moves past every request, matching or not, so each is judged once, by the item passed in
// that call. Call this before the running item changes, or stores still waiting are credited to
// the wrong item. It also relies on the radio's request list only growing.
void AdjustedSettings::note(const SimulatedRadio& radio, int item) {
  const std::span<const BenchRow> rows = benchRows();
  for (; heard_ < radio.requests().size(); ++heard_) {
    const HeardRequest& request = radio.requests()[heard_];
    if (request.command != Command::writeAdjustmentByte) continue;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Both conditions are needed: a store to band 2's tone deviation counts under item 6, but
      // not under item 7, whose LTR rows merely use that byte as their base. Marks are never
      // cleared.
      if (rows[i].item == item && request.data.starts_with(MemoryMap::text(rows[i].address))) {
        rows_[i] = true;
      }
    }
  }
}

std::string radioAgainText(std::string_view label, std::uint32_t seed) {
  // Tested first because all_of is true for an empty range, which would give "--label " with no
  // value.
  if (label.empty()) return "--seed " + std::to_string(seed);
  const bool plain = std::all_of(label.begin(), label.end(), [](char c) {
    // The cast is required: isalnum() is undefined for negative values, which a plain char above
    // 127 can have.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
  if (plain) return "--label " + std::string(label);
  // Quoted for the shell, as the technician would type it.
  std::string quoted = "'";
  for (const char c : printableText(label))
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return "--label " + quoted + "'";
}

// Rows come in table order, not in the order they were adjusted, and show the memory as it stands
// at this call, so a setting stored twice appears once. The value column holds the decoded value,
// not the raw offset.
std::string benchSummary(const SimulatedRadio& radio, const BenchModel& model,
                         const AdjustedSettings& adjusted, std::string_view label) {
  constexpr const char* columns = " %-18s %-15s %5s  %-10s %-12s %s\n";
  std::string lines;
  const std::span<const BenchRow> rows = benchRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!adjusted.adjusted(i)) continue;
    const double reading = model.storedReading(i, radio.memory());
    const std::string unit = text(rows[i].unit);
    // The c_str() pointers belong to temporaries that live until the end of this whole statement,
    // so format() must copy the text, as it does.
    lines += format(
        columns, text(rows[i].name).c_str(), text(rows[i].place).c_str(),
        std::to_string(storedValue(i, radio.memory())).c_str(),
        (decimalText(reading, 2, 6) + " " + unit).c_str(),
        (decimalText(rows[i].target, 2, 5) + "+/-" + decimalText(rows[i].tolerance, 2, 4)).c_str(),
        model.inside(i, reading) ? "in tolerance" : "OUTSIDE");
  }
  const std::string name = label.empty() ? std::string() : printableText(label) + " ";
  const std::string head = "Test bench, radio " + name + "of seed " + std::to_string(model.seed());
  if (lines.empty()) return head + ": nothing was stored.\n";
  return head + " (" + radioAgainText(label, model.seed()) + " gives this radio again):\n" +
         format(columns, "setting", "channel", "value", "reads", "target", "verdict") + lines;
}

}  // namespace rv
