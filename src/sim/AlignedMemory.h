#pragma once

#include <array>
#include <cstdint>

namespace rv {

// The adjustment memory of a radio that has been aligned: every setting in its range, band 4 and
// the LTR deviations stored as small sign-magnitude offsets from band 2. The trainer starts from
// it, and the sample defaults file is kept consistent with it, so these bytes stay as they are.
inline constexpr std::array<std::uint8_t, 64> alignedMemory = {
    // Band 1, 455.0250 MHz narrow (0x00-0x0F)
    0x00, 0x00, 0x00,  // 0x00-0x02 not used by the program
    0x08,              // 0x03 microphone sensitivity 8
    0x03,              // 0x04 setting 4: 3
    0x12,              // 0x05 modulation level 18
    0x10,              // 0x06 modulation balance 16
    0x04,              // 0x07 setting 7: 4
    0x00,              // 0x08 not used
    0x03,              // 0x09 tone deviation 3
    0x64,              // 0x0A transmit power 100
    0x00, 0x00, 0x00,  // 0x0B-0x0D not used
    0x75,              // 0x0E high digit 7; low digit 5 is the setting shared by all bands
    0x40,              // 0x0F squelch level as measured
    // Band 2, 465.0250 MHz narrow (0x10-0x1F): the base of band 4 and the LTR deviations
    0x00, 0x00, 0x00,  // 0x10-0x12 not used
    0x09,              // 0x13 microphone sensitivity 9
    0x03,              // 0x14 setting 4: 3
    0x14,              // 0x15 modulation level 20
    0x0F,              // 0x16 modulation balance 15
    0x04,              // 0x17 setting 7: 4
    0x00,              // 0x18 not used
    0x03,              // 0x19 tone deviation 3
    0x60,              // 0x1A transmit power 96
    0x00, 0x00, 0x00,  // 0x1B-0x1D not used
    0x70,              // 0x1E high digit 7
    0x00,              // 0x1F not used
    // Band 3, 475.0250 MHz narrow (0x20-0x2F)
    0x00, 0x00, 0x00,  // 0x20-0x22 not used
    0x08,              // 0x23 microphone sensitivity 8
    0x03,              // 0x24 setting 4: 3
    0x16,              // 0x25 modulation level 22
    0x0E,              // 0x26 modulation balance 14
    0x04,              // 0x27 setting 7: 4
    0x00,              // 0x28 not used
    0x04,              // 0x29 tone deviation 4
    0x5A,              // 0x2A transmit power 90
    0x00, 0x00, 0x00,  // 0x2B-0x2D not used
    0x80,              // 0x2E high digit 8
    0x00,              // 0x2F not used
    // Band 4, 465.0250 MHz wide (0x30-0x3F): offsets from band 2
    0x00, 0x00, 0x00,  // 0x30-0x32 not used
    0x81,              // 0x33 microphone sensitivity 9 - 1 = 8
    0x00,              // 0x34 setting 4: 3 + 0 = 3
    0x02,              // 0x35 modulation level 20 + 2 = 22
    0x01,              // 0x36 modulation balance 15 + 1 = 16
    0x00,              // 0x37 setting 7: 4 + 0 = 4
    0x00,              // 0x38 not used
    0x01,              // 0x39 tone deviation 3 + 1 = 4
    0x60,              // 0x3A read but not used: band 4 transmits with band 2's power
    0x81,              // 0x3B LTR deviation, narrow pass: 3 - 1 = 2
    0x01,              // 0x3C LTR deviation, wide pass: 3 + 1 = 4
    0x00,              // 0x3D not used
    0x70,              // 0x3E high digit 7
    0x00,              // 0x3F not used
};

// The two mode bytes of the second byte space as an idle radio in adjustment mode holds them.
inline constexpr std::uint8_t alignedModeByte0004 = 0x00;  // bit 1 is set by start-up
inline constexpr std::uint8_t alignedModeByte0014 = 0x22;  // bit 1 set (mode "B"), bit 5 set

}  // namespace rv
