// Writer of day.bin's payload (container magic "KRX1"): three tile byte counts, the allied and army-5 background
// maps, five army palettes, one sprite cell record and the three tile blocks. By default the kit's drawable banner
// art (day_picture.h), so that a banner can run on it.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <cstdint>
#include <optional>

namespace kit {

inline constexpr char kDayFileMagic[5] = "KRX1";

struct DayWriter {
    DayWriter();

    Bytes allied_map; // 4096 bytes
    Bytes army5_map; // 4096 bytes
    Bytes palettes; // 160 bytes
    Bytes cell_record; // 8 bytes: count 1 and one OBJ entry
    Bytes allied_tiles; // A bytes
    Bytes army5_tiles; // B bytes
    Bytes obj_tiles; // C bytes
    // Counts written instead of the tile blocks' real sizes (to damage the header).
    std::optional<uint32_t> count_a, count_b, count_c;

    Bytes payload() const;
    // Writes build/native/day.bin as a checksummed container.
    bool write(const PreparedFolder& folder) const;
};

} // namespace kit
