// Day banner data: the prepared file day.bin.
//
// A checksummed container (magic "KRX1") with a payload of at most 1 MiB: three u32 tile byte counts A, B and C
// (each non-zero), the allied and army-5 background maps (64 x 32 u16 entries each), five 16-colour palettes
// (one per army 1..5), one sprite cell record (u16 count, three u16 OBJ attributes), then A bytes of allied
// background tiles, B bytes of army-5 background tiles and C bytes of OBJ tiles (the first is tile number 404),
// which must end exactly at the end of the payload. The payload stays in memory for the whole run.
#pragma once

#include <cstdint>

inline constexpr char kDayMagic[5] = "KRX1";
inline constexpr uint64_t kDayMaximumPayload = 1024 * 1024;
inline constexpr uint32_t kDayMapBytes = 4096;
inline constexpr uint32_t kDayPaletteBytes = 160;
inline constexpr uint32_t kDayCellRecordBytes = 8;
// Payload offsets of the fixed part.
inline constexpr uint32_t kDayAlliedMapOffset = 12;
inline constexpr uint32_t kDayArmy5MapOffset = kDayAlliedMapOffset + kDayMapBytes; // 4108
inline constexpr uint32_t kDayPalettesOffset = kDayArmy5MapOffset + kDayMapBytes; // 8204
inline constexpr uint32_t kDayCellRecordOffset = kDayPalettesOffset + kDayPaletteBytes; // 8364
inline constexpr uint32_t kDayTilesOffset = kDayCellRecordOffset + kDayCellRecordBytes; // 8372

// Views into the kept payload of day.bin.
struct DayBannerData {
    const uint8_t* allied_map; // kDayMapBytes
    const uint8_t* army5_map; // kDayMapBytes
    const uint8_t* palettes; // kDayPaletteBytes: army a's 32 bytes at (a - 1) * 32
    const uint8_t* cell_record; // kDayCellRecordBytes
    const uint8_t* allied_tiles; // allied_tile_bytes
    const uint8_t* army5_tiles; // army5_tile_bytes
    const uint8_t* obj_tiles; // obj_tile_bytes
    uint32_t allied_tile_bytes; // A
    uint32_t army5_tile_bytes; // B
    uint32_t obj_tile_bytes; // C
};

// Checks the sizes of a day.bin payload and fills *out with views into it; false (and *out untouched) when the
// payload is shorter than the fixed part, a count is 0, or C is not exactly what follows A and B. Prints nothing.
[[nodiscard]] bool port_day_parse(const uint8_t* payload, uint64_t size, DayBannerData* out);

// Loads day.bin once and keeps it; 1 on success or when already loaded. 0 when the container reader refused the
// file (it has reported) or, with no message of its own, on any size mismatch.
[[nodiscard]] int port_native_day_load();

// The loaded day.bin, or null before a successful load.
const DayBannerData* port_day_data();

// Frees the kept payload and clears the loaded state (start of each test).
void port_native_day_reset();
