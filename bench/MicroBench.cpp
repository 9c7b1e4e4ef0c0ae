// Costs on the processor, with the line taken out: how much of an exchange is our own work, and
// how much it costs to redraw an adjustment screen and work out what the terminal must be sent.
#include <benchmark/benchmark.h>

#include <string>

#include "adjust/AdjustmentScreen.h"
#include "adjust/BandAlignments.h"
#include "adjust/Squelch.h"
#include "core/ErrorPolicy.h"
#include "link/RadioLink.h"
#include "link/TextForms.h"
#include "platform/terminal/CellLook.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"

namespace {

using namespace rv;

// Simulated time that moves only when slept, so the line and the pauses cost nothing.
class InstantClock : public Clock {
 public:
  Instant now() override { return now_; }
  void sleepUntil(Instant until) override {
    if (until > now_) now_ = until;
  }

 private:
  Instant now_{0};
};

class PassOver : public ErrorPolicy {
 public:
  FailureOutcome onFailure(IoStatus, Instant) override { return FailureOutcome::passOver; }
};

void checksumOfARequest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(checksumText("22", "0014"));
}
BENCHMARK(checksumOfARequest);

// One block read: the longest answer (38 characters), received one character per pass.
void blockReadExchange(benchmark::State& state) {
  InstantClock clock;
  SimulatedRadio radio(clock);
  SimulatedPort port(radio, clock);
  PassOver policy;
  RadioLink link(port, clock, policy);
  for (auto _ : state) {
    benchmark::DoNotOptimize(link.readAdjustmentBlock("0010"));
    radio.clearRequests();
  }
}
BENCHMARK(blockReadExchange);

// A full redraw of the adjustment screen with a bar, as the squelch meter makes per reading.
void adjustmentScreenRedraw(benchmark::State& state) {
  ConsoleScreen screen;
  ColorScheme colors = colorSchemeFor('C');
  AdjustmentScreen adjustment(screen, colors);
  adjustment.adjustmentStep = 5;
  int level = 0;
  for (auto _ : state) {
    adjustment.resetBar();
    adjustment.hidePercentBox = true;
    adjustment.drawAdjustmentScreen(meterLines);
    adjustment.hidePercentBox = false;
    adjustment.updateBar(level, 137);
    level = (level + 7) % 160;
    benchmark::DoNotOptimize(screen.revision());
  }
}
BENCHMARK(adjustmentScreenRedraw);

// What the terminal is sent for a whole screen: each cell compared with its shadow and, when it
// changed, turned into the character and attributes to draw.
void screenToTerminalCells(benchmark::State& state) {
  ConsoleScreen screen;
  ColorScheme colors = colorSchemeFor('C');
  AdjustmentScreen adjustment(screen, colors);
  setColors(screen, colors.normal());
  screen.clearScreen();
  adjustment.adjustmentStep = 1;
  adjustment.drawAdjustmentScreen(screenLinesOf(transmitPower));
  adjustment.updateBar(100, 127);
  ConsoleScreen shadow;
  for (auto _ : state) {
    int changed = 0;
    for (int row = 1; row <= ConsoleScreen::rows; ++row) {
      for (int column = 1; column <= ConsoleScreen::columns; ++column) {
        const Cell& cell = screen.cell(row, column);
        if (cell == shadow.cell(row, column)) continue;
        benchmark::DoNotOptimize(lookOf(cell, ColorDepth::sixteen, true));
        ++changed;
      }
    }
    benchmark::DoNotOptimize(changed);
  }
}
BENCHMARK(screenToTerminalCells);

}  // namespace
