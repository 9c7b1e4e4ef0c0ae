#include "main/Arguments.h"

#include "ui/ScreenKit.h"

namespace rv {

ArgumentAction parseArguments(int argc, const char* const* argv) {
  if (argc <= 1) return ArgumentAction::run;
  if (argc > 2) return ArgumentAction::usageError;
  const std::string_view argument = argv[1];
  if (argument == "--help") return ArgumentAction::help;
  if (argument == "--version") return ArgumentAction::version;
  return ArgumentAction::usageError;
}

std::string usageText(std::string_view programName) {
  std::string text = "Usage: ";
  text += programName;
  text +=
      " [--help | --version]\n"
      "Aligns the RV2150QZ radio over a serial cable. Run it without arguments in a terminal of\n"
      "at least 80 x 24; it asks for the monitor type and the port (COM1 or COM2) itself.\n"
      "Item 1 of the menu reads INI2150Q.DAT from the current directory.\n";
  return text;
}

std::string versionLine(std::string_view programName) {
  std::string text(programName);
  text += ' ';
  text += versionText;
  text += '\n';
  return text;
}

}  // namespace rv
