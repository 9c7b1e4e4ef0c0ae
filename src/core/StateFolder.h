#pragma once

#include <string>
#include <string_view>

namespace rv {

// The program's state folder, $XDG_STATE_HOME/rv2150qz (~/.local/state/rv2150qz when
// XDG_STATE_HOME is unset, empty or not an absolute path); empty when there is no home folder.
std::string programStateFolder(const char* xdgStateHome, const char* home);

// The highest N of numberedName: more runs in one second than any bench makes.
constexpr int mostSuffixes = 999;

// FOLDER/STEM ENDING for the first of a run's files, FOLDER/STEM_N ENDING for the Nth (N > 1).
std::string numberedName(const std::string& folder, const std::string& stem, int suffix,
                         std::string_view ending);

// The label made fit for a file name: letters, digits, '.', '_' and '-' stay, every other
// character becomes '_', and so does a '.' or '-' in front (a hidden name, or one read as an
// option); at most 40 characters are kept.
std::string safeLabel(std::string_view label);
// The label as typed, for the record and the archive's header: printable ASCII as it stands,
// every other byte (and the backslash) as \xNN, so that it cannot break a line or the terminal.
std::string shownLabel(std::string_view label);
// The label as typed again from its shown form: each \xNN back to its byte.
std::string labelFromShown(std::string_view shown);

// True for "<stem>.<ending>.XXXXXX" (ending dat, log, json, txt, html or csv; XXXXXX six letters
// or digits): the temporary of a file of the program's folders, being written here or by another
// bench that shares the folder, or left by a run that was killed.
bool isTemporaryName(std::string_view name);

}  // namespace rv
