#pragma once

#include <string>

#include "ui/Panel.h"

namespace rv {

// What an executable shows beside the run: the trainer's test bench.
class RunWatcher {
 public:
  virtual ~RunWatcher() = default;
  // Called whenever the screen is about to be shown: `item` is the menu item whose procedure
  // runs (0 on the menu), `step` the adjustment step it is at.
  virtual void update(int item, int step) = 0;
  // The rows shown below the screen when the terminal has room for them.
  virtual const Panel& panel() const = 0;
  // Printed on standard output once the terminal is restored. `leftFromMenu` is true after ESC
  // on the menu; `panelShown` tells whether the terminal ever had room for the panel.
  virtual std::string closingText(bool leftFromMenu, bool panelShown) const = 0;
  // Called once as the run ends, a signal's end included, once the terminal is restored: keeps
  // what must outlast the run. Returns the lines for standard output; empty for none.
  virtual std::string runEnded() { return {}; }
};

}  // namespace rv
