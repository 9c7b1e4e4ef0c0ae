#pragma once

// The memory map may name its addresses.
const char* const lastBlock = "0030";
