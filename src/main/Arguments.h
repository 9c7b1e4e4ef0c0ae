#pragma once

#include <string>
#include <string_view>

namespace rv {

// What the command line asks for. The program takes no configuration: only --help and
// --version are understood, and only alone.
enum class ArgumentAction { run, help, version, usageError };

ArgumentAction parseArguments(int argc, const char* const* argv);

// The short usage text, ending in a line end.
std::string usageText(std::string_view programName);
// "<program> 1.20", ending in a line end.
std::string versionLine(std::string_view programName);

}  // namespace rv
