#pragma once

#include <string>
#include <string_view>

namespace rv {

// `text` with every control character (and DEL) shown as '?': a word of the command line, a file
// or an instrument's answer printed on the terminal cannot send it a sequence of its own.
std::string printableText(std::string_view text);

}  // namespace rv
