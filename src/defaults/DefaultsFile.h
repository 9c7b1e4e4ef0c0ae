#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ErrorPolicy.h"
#include "core/FileSource.h"

namespace rv {

// The factory defaults file, read from the current working directory.
inline constexpr const char* defaultsFileName = "INI2150Q.DAT";

// Where the defaults file is looked for, in order: the working directory, then rv2150qz/ in the
// user's data folder ($XDG_DATA_HOME, ~/.local/share when unset), then rv2150qz/ in each folder of
// $XDG_DATA_DIRS (/usr/local/share and /usr/share when unset), where a package installs it. A
// folder that is not an absolute path is passed over, as the base directory rules ask.
std::vector<std::string> defaultsPlaces(const char* dataHome, const char* home,
                                        const char* dataDirs);
// The item that ends the file's contents; it takes the last slot of a valid file.
inline constexpr std::string_view endMarker = "*";

// The texts of the defaults file's items, one slot per item that is not a comment.
class DefaultsTable {
 public:
  static constexpr int slotCount = 48;

  // Slot `number`, 1 to 48.
  const std::string& slot(int number) const { return slots_[number - 1]; }
  void store(int number, std::string text) { slots_[number - 1] = std::move(text); }
  // Empties every slot, as before a new read.
  void clear() { slots_.fill(std::string()); }

 private:
  std::array<std::string, slotCount> slots_{};
};

// Reads the items of a defaults file's bytes into `table` and returns the slot count: every item
// that is not a comment, the end marker included, also those beyond slot 48, which are counted
// but not stored. Reading stops after the end marker or at the end of the text. Slots that no
// item reached are left as they were.
int readDefaultsItems(std::string_view text, DefaultsTable& table);

// Empties `table`, reads the defaults file from `files` into it and returns the slot count. A
// failed read is reported to `policy` (which shows the not-found message for a missing file and
// may ask for a device error to be retried); when the read does not succeed, no slot is filled
// and the count is 0.
// `name` is the file to read, the working directory's defaults file unless given.
int readDefaultsFile(FileSource& files, ErrorPolicy& policy, DefaultsTable& table,
                     const std::string& name = defaultsFileName);

}  // namespace rv
