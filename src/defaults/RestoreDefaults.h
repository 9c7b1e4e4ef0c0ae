#pragma once

#include <array>
#include <string_view>

#include "adjust/Session.h"
#include "core/FileSource.h"

namespace rv {

// One byte of the restore: the adjustment-memory address and the defaults slot it gets.
struct DefaultsWrite {
  std::string_view address;
  int slot;
};

// The 30 writes of the restore, in the order sent: block 1, then blocks 2, 3 and 4.
inline constexpr std::array<DefaultsWrite, 30> defaultsWrites{{
    {"0003", 5},  {"000A", 19}, {"0005", 22}, {"0006", 25}, {"0004", 28}, {"0009", 31},
    {"000F", 34}, {"0007", 35}, {"0013", 6},  {"001A", 20}, {"0015", 23}, {"0016", 26},
    {"0014", 29}, {"0019", 32}, {"0017", 36}, {"0023", 7},  {"002A", 21}, {"0025", 24},
    {"0026", 27}, {"0024", 30}, {"0029", 33}, {"0027", 37}, {"0033", 40}, {"0034", 41},
    {"0035", 42}, {"0036", 43}, {"0037", 44}, {"0039", 45}, {"003B", 46}, {"003C", 47},
}};

// Menu item 1: asks for confirmation and, on Y, writes the factory defaults from the defaults
// file into the radio's adjustment memory. The file must be whole (48 slots, the end marker in
// slot 48, every slot that is sent two upper-case hexadecimal digits), or nothing is sent and the
// file error is shown; the store error is shown when the radio did not take every value.
void restoreDefaults(Session& session, FileSource& files);

}  // namespace rv
