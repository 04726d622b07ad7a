/*
 * Supplies invented map-object rules data to the game's global tables and its settings. bind()
 * serialises the constants, copies them over the tables and pins the pattern text; clear() zeroes
 * the same tables and removes the pin. Both change global state, so a test that binds must also
 * clear, or later tests see the data.
 */
#include "tools/fixture_kit/object_data.h"

#include "game/rules/map_objects.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/pinned_values.h"
#include "tools/fixture_kit/bytes.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kit {

namespace {

// Copies bytes into a game table of `capacity` bytes, the rest zero.
void write_table(uint8_t* table, size_t capacity, const Bytes& bytes)
{
    // Checked before the table is touched, so data that is too long leaves it unchanged.
    if (bytes.size() > capacity)
        throw std::length_error("ObjectData: table too small");
    std::memset(table, 0, capacity);
    std::memcpy(table, bytes.data(), bytes.size());
}

} // namespace

// The lists are function-local statics, so the returned references stay valid for later calls.
const std::vector<TileOffset>& tile_pattern(uint32_t pattern)
{
    static const std::vector<TileOffset> kNone;
    static const std::vector<TileOffset> kCross = { { 0, 0 }, { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } };
    // The cells within distance 3 (|dx| + |dy| <= 3), in row order.
    static const std::vector<TileOffset> kWithinThree = [] {
        std::vector<TileOffset> cells;
        for (int16_t dy = -3; dy <= 3; ++dy)
            for (int16_t dx = -3; dx <= 3; ++dx)
                if (std::abs(dx) + std::abs(dy) <= 3)
                    cells.push_back({ dx, dy });
        return cells;
    }();
    static const std::vector<TileOffset> kFar = { { 0, 0 }, { 2, 0 }, { 0, 2 }, { -2, 0 }, { 0, -2 } };
    switch (pattern) {
    case 1:
    case 2: return kCross;
    case 3: return kWithinThree;
    case 4: return kFar;
    default: return kNone;
    }
}

std::string tile_patterns_text()
{
    std::string text;
    // Pattern 2 is left out because it shares pattern 1's list. The text begins "0,0 0,-1 -1,0"
    // and the next list follows a '|'.
    for (uint32_t pattern : { 1u, 3u, 4u }) {
        if (!text.empty())
            text += '|';
        bool first = true;
        for (const TileOffset& offset : tile_pattern(pattern)) {
            text += (first ? "" : " ") + std::to_string(offset.dx) + "," + std::to_string(offset.dy);
            first = false;
        }
    }
    return text;
}

void ObjectData::bind()
{
    ByteWriter black;
    for (const int32_t(&origin)[2] : kBlackCannonOrigins)
        black.i32(origin[0]).i32(origin[1]);
    write_table(gBlackCannonShotOrigins, sizeof(gBlackCannonShotOrigins), black.take());
    ByteWriter mini;
    for (const int32_t(&origin)[2] : kMinicannonOrigins)
        mini.i32(origin[0]).i32(origin[1]);
    write_table(gMinicannonShotOrigins, sizeof(gMinicannonShotOrigins), mini.take());
    // One byte per terrain kind, indexed by the kind's number: 1 marks a kind as listed, 0 leaves
    // it out.
    Bytes kinds(sizeof(data_ov000_022f4578), 0);
    for (uint8_t kind : kTerrainListKinds)
        kinds[kind] = 1;
    write_table(data_ov000_022f4578, sizeof(data_ov000_022f4578), kinds);
    // The pin comes last, so when this throws the three tables are already filled and clear() is
    // still needed.
    if (!port_pin_set(kTilePatternsKey, tile_patterns_text()))
        throw std::logic_error("ObjectData: the settings table has no tile pattern key");
}

void ObjectData::clear()
{
    std::memset(gBlackCannonShotOrigins, 0, sizeof(gBlackCannonShotOrigins));
    std::memset(gMinicannonShotOrigins, 0, sizeof(gMinicannonShotOrigins));
    std::memset(data_ov000_022f4578, 0, sizeof(data_ov000_022f4578));
    port_pin_clear(kTilePatternsKey);
}

} // namespace kit
