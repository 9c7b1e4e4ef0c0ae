#include "app/MenuItems.h"

// Each procedure's header goes here; its entry replaces the `nullptr` of its row below, e.g.
// `sessionOnly<adjustTransmitPower>` for a procedure that takes the session only.

namespace rv {

namespace {

constexpr MenuTable items{{
    {"  RESTORE DEFAULT SETTING  ", "RESTORE DEFAULT SETTING", 22, nullptr},
    {"  TX POWER                 ", "ADJUST THE TRANSMIT POWER", 27, nullptr},
    {"  MIC. SENSITIVITY         ", "ADJUST THE MIC. SENSITIVITY", 26, nullptr},
    {"  TX LIMITING              ", "ADJUST THE MODULATION LEVEL", 26, nullptr},
    {"  MODULATION BALANCE       ", "ADJUST THE MODULATION BALANCE", 25, nullptr},
    {"  TONE DEVIATION           ", "ADJUST THE TONE DEVIATION", 25, nullptr},
    {"  LTR DEVIATION            ", "ADJUST THE LTR DEVIATION", 25, nullptr},
    {"  SQUELCH                  ", "SQUELCH SENSITIVITY", 30, nullptr},
}};

}  // namespace

const MenuTable& menuItems() {
  return items;
}

const MenuItem* menuItem(const MenuTable& table, int number) {
  if (number < 1 || number > menuItemCount) return nullptr;
  return &table[number - 1];
}

}  // namespace rv
