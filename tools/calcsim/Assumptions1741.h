#pragma once
// What the simulated calculators of type 1 and correctors of type 741 do where the protocol leaves the
// device's behaviour open. Everything the simulator assumes about these two devices is here.
#include <cstdint>

namespace calcsim::assume {

// ---- both devices
// The clock stands still between the test's steps: it shows the time the test set, moved on only by
// SetClock and AdvanceClock, so that archive distances are exact.
// A request the device does not understand, or a frame with a bad CRC or sum, gets no reply.

// ---- type 1
// The hourly value at distance d (hours back) belongs to the hour that began d hours before the
// current hour began; distance 0 is the running hour.
// The daily value at distance d belongs to the archive day d days before the current archive day; an
// archive day begins at the contract hour (device parameter 28, byte 3 in BCD).
// Bytes that do not start a frame with the device's address (the 8 zero bytes before a current-value
// request) are dropped one by one until a frame with a good CRC starts.
inline constexpr std::uint8_t kType1DefaultAddress = 254;

// ---- type 741
// A run of at least this many 0xFF bytes wakes the device; while asleep it ignores everything else.
inline constexpr int k741WakeRun = 10;
// The device falls asleep after this long without a received byte.
inline constexpr int k741AwakeMs = 60000;
// 'E' blocks are one linear memory of 2048 x 64 bytes: block n holds the bytes 64n .. 64n + 63, so
// the interval archives at 0x3894 and 0x3BB4 start inside blocks 226 and 238.
inline constexpr int k741Blocks = 2048;
// 'R' reads a separate 64 KiB memory (clock, current values, totals); a read past its end is refused.
inline constexpr int k741MemorySize = 65536;
// Refusal codes (the data byte of '!'): 3 no such archive record, 1 anything else refused.
inline constexpr std::uint8_t k741RefuseNoRecord = 3;
inline constexpr std::uint8_t k741RefuseOther = 1;
// Parameter values are device floats, the encoding of every other value of the device; settings such
// as the measurement scheme and the contract hour are whole numbers in that encoding.
inline constexpr std::uint8_t k741DefaultAddress = 255;
inline constexpr std::uint8_t k741DefaultVersion = 0x14;

}  // namespace calcsim::assume
