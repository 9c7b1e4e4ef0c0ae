#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/WallClock.h"
#include "link/AdjustmentMemory.h"

namespace rv {

// What the comment lines at the top of an archive say about where its memory came from.
struct ArchiveHeader {
  LocalTime readAt;                      // when the four blocks were read
  std::string port;                      // the port answer and its device, "COM1 (/dev/ttyUSB0)"
  std::string program;                   // the program's name and version, "rv2150qz 1.20"
  std::string label;                     // the technician's label for the radio; empty for none
  std::string bench;                     // the bench PC's host name; empty: no "bench" line
  std::optional<std::uint8_t> mode0004;  // the mode bytes as read at start-up, when they were
  std::optional<std::uint8_t> mode0014;
};

// "2026-12-22 10:15:02".
std::string dateTimeText(const LocalTime& time);

// `text` fit for a comment item of the defaults file: commas (which would end the comment and
// start a value item), double quotes and control characters become blanks.
std::string commentSafe(std::string_view text);

// The radio's memory as a defaults file that the restore writes back unchanged: comment lines
// with the header and all 64 bytes, then 47 value items and the end marker, lines ended by CR LF.
// Every slot the restore sends holds the byte of its address; every other slot holds "00".
std::string archiveText(const AdjustmentMemory& memory, const ArchiveHeader& header);

}  // namespace rv
