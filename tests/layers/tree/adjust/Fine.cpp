#include "adjust/Fine.h"

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "link/RadioLink.h"
#include "support/FakeClock.h"
#include "ui/ScreenKit.h"

// Neither this comment's "001A" nor 0x1A counts, nor the texts and numbers below.
const char* const code = "08E32";  // a five-digit synthesizer code
const char* const byte = "1A";
const char* const quoted = "// \"0010\"";
const int mask = 0x80;
const char bound = '"';
