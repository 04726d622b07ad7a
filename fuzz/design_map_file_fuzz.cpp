// Fuzzes the readers of the Design Room's map files: any bytes are accepted or refused whole. A refused file leaves
// the map in memory as it was; an accepted own map holds only brushes and units the editor knows and is written
// back so that it reads the same; an accepted record-kind file is exactly one valid record, copied unchanged.
#include "fuzz/fuzz_require.h"
#include "game/design/design_files.h"
#include "game/design/design_model.h"
#include "game/saves/retail_image.h"
#include "game/shell/base/shared_ids.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr uint8_t kUntouched = 0xA5;
    std::memset(design_room.design_tiles, kUntouched, kDesignOwnCells);
    std::memset(design_room.design_roster, kUntouched, kDesignOwnCells);
    if (design_own_map_parse(data, size)) {
        fuzz_require(size == kDesignOwnFileSize
            || size == kDesignOwnFileSize - kDesignOwnCells); // version 4, or 1 without units
        for (uint32_t cell = 0; cell < kDesignOwnCells; ++cell) {
            const uint8_t unit = design_room.design_roster[cell];
            fuzz_require(design_room.design_tiles[cell] < kDesignBrushCount);
            fuzz_require(unit == 0 || ((unit & 0x80u) == 0 && (unit & 63u) >= kTypeFirst && (unit & 63u) <= kTypeLast));
        }
        uint8_t tiles[kDesignOwnCells];
        uint8_t roster[kDesignOwnCells];
        std::memcpy(tiles, design_room.design_tiles, kDesignOwnCells);
        std::memcpy(roster, design_room.design_roster, kDesignOwnCells);
        uint8_t written[kDesignOwnFileSize];
        fuzz_require(design_own_map_write(written) == kDesignOwnFileSize);
        fuzz_require(data[6] != '4' || std::memcmp(written, data, kDesignOwnFileSize) == 0);
        fuzz_require(design_own_map_parse(written, kDesignOwnFileSize));
        fuzz_require(std::memcmp(tiles, design_room.design_tiles, kDesignOwnCells) == 0);
        fuzz_require(std::memcmp(roster, design_room.design_roster, kDesignOwnCells) == 0);
    } else {
        for (uint32_t cell = 0; cell < kDesignOwnCells; ++cell)
            fuzz_require(design_room.design_tiles[cell] == kUntouched && design_room.design_roster[cell] == kUntouched);
    }
    uint8_t record[kDesignRecordSize];
    std::memset(record, kUntouched, kDesignRecordSize);
    if (design_record_parse(data, size, record)) {
        fuzz_require(size == kDesignRecordSize && std::memcmp(record, data, kDesignRecordSize) == 0);
        fuzz_require(port_retail_design_record_valid(record) == 1);
    } else {
        for (uint8_t byte : record)
            fuzz_require(byte == kUntouched);
    }
    return 0;
}
