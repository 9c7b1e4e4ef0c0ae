#pragma once

#include <string_view>

#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv {

inline constexpr std::string_view missingFileMessage =
    "ERROR!   NOT FOUND  FILE  INI2150Q.DAT        ";
inline constexpr std::string_view returnPrompt = "(RETURN)";

// Tells the technician that the defaults file is missing: the message and "(RETURN)" at the
// cursor in the current pair, then one echoed line that ENTER ends. The line is not ended.
void reportMissingFile(ConsoleScreen& screen, Keyboard& keyboard);

}  // namespace rv
