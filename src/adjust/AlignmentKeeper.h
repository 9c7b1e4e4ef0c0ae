#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/AdjustmentMemory.h"

namespace rv {

struct Session;

// One "11" write of the adjustment memory and whether the radio took it.
struct MemoryWrite {
  int address = 0;       // 0x00 to 0x3F
  std::string byteText;  // the two digits sent
  bool accepted = false;
};

// The two mode bytes as the start-up read them; empty where the read carried no byte.
struct ModeBytes {
  std::optional<std::uint8_t> mode0004;
  std::optional<std::uint8_t> mode0014;
};

// What the run keeps of the radio's alignment: a copy of the memory before the first write, and
// a record of every write. The procedures and the restore tell it what they read and wrote; the
// program's implementation is app/RadioKeeper. A session without one keeps nothing.
class AlignmentKeeper {
 public:
  virtual ~AlignmentKeeper() = default;
  // Once the radio answered: the port used ("COM1 (/dev/ttyUSB0)") and the mode bytes read.
  virtual void radioConnected(std::string_view port, const ModeBytes& modes) = 0;
  // True while no copy of the memory was taken yet in this run and one is wanted: the restore
  // then reads the four blocks before it writes.
  virtual bool wantsMemory() const = 0;
  // After every complete read of the four blocks, before anything is written from it. False when
  // the technician chose to leave the item: nothing may then be written.
  virtual bool memoryRead(Session& session, const AdjustmentMemory& memory) = 0;
  // After a procedure's write of one byte (menu item `item`).
  virtual void stored(int item, const MemoryWrite& write) = 0;
  // After the restore's writes from `file`.
  virtual void restored(std::string_view file, const std::vector<MemoryWrite>& writes) = 0;
  // When menu item `item` could not read the memory and returned without writing.
  virtual void loadFailed(int item) = 0;
  // What the technician must know now about the run's files: a line for the screen while the
  // archive or the record cannot be written; empty while all is kept.
  virtual std::string trouble() const { return {}; }
};

}  // namespace rv
