/*
 * Tries the caller's text first, then the terminal driver, then a fixed width.
 */
#include "platform/terminal/TerminalWidth.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

namespace rv {

int outputColumns(const char* columnsVariable) {
  if (columnsVariable != nullptr) {
    const std::string_view text = columnsVariable;
    int columns = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), columns);
    // The whole text must be a positive number: "120" counts, while "120x", "0" and "" go on to
    // the terminal.
    if (error == std::errc{} && end == text.data() + text.size() && columns > 0) return columns;
  }
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

bool outputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace rv
