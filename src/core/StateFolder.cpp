/*
 * Builds the folder, file and label texts the program uses for what it keeps, by string work
 * alone: nothing here touches the disk. A label takes two separate forms: safeLabel loses
 * information to suit a file name, while shownLabel escapes bytes so that labelFromShown can bring
 * them back.
 */
#include "core/StateFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/HexText.h"

namespace rv {

namespace {

constexpr std::size_t longestLabel = 40;

bool isNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

}  // namespace

std::string programStateFolder(const char* xdgStateHome, const char* home) {
  // A relative, empty or unset value falls through to the home folder.
  if (xdgStateHome != nullptr && xdgStateHome[0] == '/')
    return std::string(xdgStateHome) + "/rv2150qz";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/rv2150qz";
  return {};
}

std::string numberedName(const std::string& folder, const std::string& stem, int suffix,
                         std::string_view ending) {
  std::string path = folder + "/" + stem;
  // Suffix 1 adds nothing; suffix 2 turns STEM into STEM_2.
  if (suffix > 1) path += "_" + std::to_string(suffix);
  return path + std::string(ending);
}

std::string safeLabel(std::string_view label) {
  // The cut counts bytes, and each byte of a multi-byte character becomes its own '_'.
  std::string safe(label.substr(0, longestLabel));
  for (char& c : safe) {
    if (!isNameCharacter(c)) c = '_';
  }
  // A name starting with '.' is hidden, and one starting with '-' is read as an option.
  if (!safe.empty() && (safe[0] == '.' || safe[0] == '-')) safe[0] = '_';
  return safe;
}

std::string shownLabel(std::string_view label) {
  std::string shown;
  for (const char c : label) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too; otherwise a typed "\x41" would come back from labelFromShown
    // as "A".
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      shown.push_back(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

std::string labelFromShown(std::string_view shown) {
  std::string label;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    // Four characters must remain for an escape; a shorter or malformed one is copied as it
    // stands.
    const bool escaped = at + 4 <= shown.size() && shown.substr(at, 2) == "\\x" &&
                         isUpperHexText(shown.substr(at + 2, 2));
    if (escaped) {
      label.push_back(static_cast<char>(hexTextValue(shown.substr(at + 2, 2))));
      // The loop's own step makes the fourth, so "\x5C" is consumed whole and its digits are not
      // read again.
      at += 3;
    } else {
      label.push_back(shown[at]);
    }
  }
  return label;
}

bool isTemporaryName(std::string_view name) {
  constexpr std::string_view endings[] = {"dat", "log", "json", "txt", "html", "csv"};
  constexpr std::size_t markLength = 6;  // the XXXXXX of mkostemp
  if (name.size() < markLength + 2) return false;
  const std::string_view mark = name.substr(name.size() - markLength);
  name.remove_suffix(markLength);
  if (!name.ends_with('.')) return false;
  name.remove_suffix(1);
  const std::size_t dot = name.rfind('.');
  // There must be a stem before the ending: "a.log.Ab12Cd" passes, ".log.Ab12Cd" does not.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ending = name.substr(dot + 1);
  return std::find(std::begin(endings), std::end(endings), ending) != std::end(endings) &&
         std::all_of(mark.begin(), mark.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace rv
