/*
 * Picks the colour scheme from the monitor answer and passes colour pairs on to the screen.
 */
#include "ui/ColorScheme.h"

#include "ui/ConsoleScreen.h"

namespace rv {

ColorScheme colorSchemeFor(char answer) {
  if (answer == 'C' || answer == 'c') return ColorScheme{7, 1, 3};
  return ColorScheme{7, 0, 15};
}

void setColors(ConsoleScreen& screen, ColorPair pair) {
  screen.setColors(pair.text, pair.background);
}

}  // namespace rv
