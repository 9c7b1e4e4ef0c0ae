/*
 * Joins message and prompt into one text and leaves the waiting to showMessageAndWait.
 */
#include "app/MissingFileReport.h"

#include <string>

#include "ui/ScreenKit.h"

namespace rv {

void reportMissingFile(ConsoleScreen& screen, Keyboard& keyboard) {
  showMessageAndWait(screen, keyboard, std::string(missingFileMessage) + std::string(returnPrompt));
}

}  // namespace rv
