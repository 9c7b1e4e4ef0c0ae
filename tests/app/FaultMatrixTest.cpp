// Every menu item against every line fault: the fault strikes each request of the item's run in
// turn, and once every request. Whatever happens, the technician gets back to the menu, nothing
// unread is written into the radio, and every store that did not get through is reported.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "LineFaultBench.h"
#include "app/MenuItems.h"
#include "sim/AlignedMemory.h"

namespace rv::test {
namespace {

constexpr std::array<RadioFault, 11> lineFaults = {
    RadioFault::echoRequest,   RadioFault::dropAnswer, RadioFault::answerLate,
    RadioFault::wrongChecksum, RadioFault::nak,        RadioFault::answerWithoutData,
    RadioFault::shortData,     RadioFault::nonHexData, RadioFault::otherRequestsFrame,
    RadioFault::answerTwice,   RadioFault::strayBytes,
};

// The bits of each mode byte that the program changes; the others must be written back as read.
int changedBits(std::string_view address) {
  if (address == ModeByte::testMode) {
    return ModeByte::receiveBit | ModeByte::bandSetUpBit | ModeByte::audioTestBit |
           ModeByte::startUpClearBit;
  }
  return ModeByte::adjustmentBit;
}

bool refusesWrite(const std::optional<RadioFault>& fault) {
  return fault == RadioFault::nak || fault == RadioFault::dropAnswer ||
         fault == RadioFault::answerLate;
}

bool keepsReadIntact(const std::optional<RadioFault>& fault) {
  return !fault || fault == RadioFault::echoRequest || fault == RadioFault::answerTwice;
}

// What the item does on a sound line.
struct CleanRun {
  std::map<int, std::set<int>> writes;
  std::array<std::uint8_t, 64> memory{};
  std::size_t requests = 0;
};

CleanRun runClean(int item) {
  LineFaultBench bench(item);
  bench.runMenu();
  return {bench.adjustmentWrites(), bench.radio.memory(), bench.radio.requests().size()};
}

// Each mode-byte write follows an intact read of the same byte and changes only the program's
// bits of the value the radio really held. Empty when so, else what went wrong.
std::string checkModeByteWrites(const SimulatedRadio& radio) {
  std::map<std::string, int> held = {{std::string(ModeByte::testMode), alignedModeByte0014},
                                     {std::string(ModeByte::startUp), alignedModeByte0004}};
  const auto& requests = radio.requests();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const HeardRequest& r = requests[i];
    if (r.command != Command::writeRadioByte) continue;
    const std::string address = r.data.substr(0, 4);
    const int value = hexTextValue(r.data.substr(4));
    const bool afterRead = i > 0 && requests[i - 1].command == Command::readRadioByte &&
                           requests[i - 1].data == address &&
                           keepsReadIntact(radio.faultsApplied()[i - 1]);
    if (!afterRead || ((value ^ held[address]) & ~changedBits(address)) != 0) {
      return "21 " + r.data + " with " + address + " at " + byteText(held[address]);
    }
    if (radio.faultsApplied()[i] != RadioFault::nak) held[address] = value;
  }
  return {};
}

// One run of `item` with `rule` on the line; empty when every promise held.
std::string checkRun(int item, const FaultRule& rule, const CleanRun& clean) {
  LineFaultBench bench(item);
  bench.radio.addFault(rule);
  try {
    bench.runMenu();
  } catch (const std::exception& e) {
    return e.what();
  }
  const Technician& technician = bench.technician;
  if (!technician.menuAfterItem) return "not back at the menu";
  for (const auto& [address, values] : bench.adjustmentWrites()) {
    for (int value : values) {
      if (value != alignedMemory[address] && !clean.writes.contains(address)) {
        return "11 at " + addressText(address) + " never written on a sound line";
      }
      if (value != alignedMemory[address] && !clean.writes.at(address).contains(value)) {
        return "11 " + addressText(address) + byteText(value) + " is no value of the item";
      }
    }
  }
  if (std::string wrong = checkModeByteWrites(bench.radio); !wrong.empty()) return wrong;
  const auto& requests = bench.radio.requests();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (requests[i].command == Command::writeAdjustmentByte &&
        refusesWrite(bench.radio.faultsApplied()[i]) &&
        !technician.sawMessage("ERROR!   VALUE NOT STORED IN THE RADIO")) {
      return "refused 11 " + requests[i].data + " not reported";
    }
  }
  if (bench.radio.memory() != clean.memory && technician.messages.empty()) {
    return "the radio's memory differs from a sound run, and nothing was reported";
  }
  return {};
}

std::string itemName(int item) {
  std::string text(menuItem(menuItems(), item)->menuText);
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(FaultMatrix, EveryItemAgainstEveryLineFault) {
  std::ostringstream table;
  char line[160];
  std::snprintf(line, sizeof line, "%-26s", "item \\ fault (runs passed)");
  table << line;
  for (RadioFault fault : lineFaults) {
    std::snprintf(line, sizeof line, " %11s", std::string(faultName(fault)).c_str());
    table << line;
  }
  table << '\n';
  int failedCells = 0;
  for (int item = 1; item <= menuItemCount; ++item) {
    const CleanRun clean = runClean(item);
    ASSERT_GT(clean.requests, 4u) << itemName(item);
    std::snprintf(line, sizeof line, "%-26s", itemName(item).c_str());
    table << line;
    for (RadioFault fault : lineFaults) {
      int runs = 0;
      int passed = 0;
      std::string firstFailure;
      const auto tryRule = [&](const FaultRule& rule, const std::string& where) {
        ++runs;
        const std::string failure = checkRun(item, rule, clean);
        if (failure.empty()) {
          ++passed;
        } else if (firstFailure.empty()) {
          firstFailure = where + ": " + failure;
        }
      };
      tryRule({"", "", fault, -1}, "every request");
      for (std::size_t k = 0; k < clean.requests; ++k) {
        tryRule({"", "", fault, 1, "", static_cast<int>(k)}, "request " + std::to_string(k + 1));
      }
      EXPECT_EQ(firstFailure, "") << itemName(item) << " / " << faultName(fault);
      if (passed != runs) ++failedCells;
      std::snprintf(line, sizeof line, " %5d/%-5d", passed, runs);
      table << line;
    }
    table << '\n';
  }
  std::cout << table.str() << "cells passed: " << menuItemCount * lineFaults.size() - failedCells
            << " of " << menuItemCount * lineFaults.size() << '\n';
}

}  // namespace
}  // namespace rv::test
