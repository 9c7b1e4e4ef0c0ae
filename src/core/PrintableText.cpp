/*
 * Replacement is byte for byte: the length stays and bytes from 0x80 up pass unchanged.
 */
#include "core/PrintableText.h"

namespace rv {

std::string printableText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

}  // namespace rv
