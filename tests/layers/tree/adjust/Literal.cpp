#include "link/AdjustmentMemory.h"

// A procedure that spells an address itself instead of asking the memory map.
const char* const powerAddress = "001A";
const int powerOffset = 0xA;
