/*
 * Holds the table that ties each menu text to its heading, heading column and procedure, and looks
 * entries up by menu number. Procedures that take just the session are wrapped by sessionOnly to
 * fit the table's two-argument signature.
 */
#include "app/MenuItems.h"

#include "adjust/BandAlignments.h"
#include "adjust/MicSensitivity.h"
#include "adjust/Squelch.h"
#include "defaults/RestoreDefaults.h"

namespace rv {

namespace {

// The order sets the item numbers: moving an entry changes the number its procedure runs under.
constexpr MenuTable items{{
    {"  RESTORE DEFAULT SETTING  ", "RESTORE DEFAULT SETTING", 22, restoreDefaults},
    {"  TX POWER                 ", "ADJUST THE TRANSMIT POWER", 27,
     sessionOnly<adjustTransmitPower>},
    {"  MIC. SENSITIVITY         ", "ADJUST THE MIC. SENSITIVITY", 26,
     sessionOnly<adjustMicSensitivity>},
    {"  TX LIMITING              ", "ADJUST THE MODULATION LEVEL", 26,
     sessionOnly<adjustModulationLevel>},
    {"  MODULATION BALANCE       ", "ADJUST THE MODULATION BALANCE", 25,
     sessionOnly<adjustModulationBalance>},
    {"  TONE DEVIATION           ", "ADJUST THE TONE DEVIATION", 25,
     sessionOnly<adjustToneDeviation>},
    {"  LTR DEVIATION            ", "ADJUST THE LTR DEVIATION", 25,
     sessionOnly<adjustLtrDeviation>},
    {"  SQUELCH                  ", "SQUELCH SENSITIVITY", 30, sessionOnly<adjustSquelch>, true},
}};

}  // namespace

const MenuTable& menuItems() {
  return items;
}

const MenuItem* menuItem(const MenuTable& table, int number) {
  // Number 8 gives index 7; the 0 that stands for leaving the menu gives null.
  if (number < 1 || number > menuItemCount) return nullptr;
  return &table[number - 1];
}

}  // namespace rv
