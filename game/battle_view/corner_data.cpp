/*
 * Holds the panel's fixed art and layout tables in one global state object and fills them from a
 * single prepared payload. A constant list gives the order, size and element width of the tables,
 * and the loader walks it to cut the payload into pieces. The loader validates the payload before
 * it copies, then derives two shifted offset tables and sets the loaded flag. The two look-ups
 * turn a terrain kind or unit type into a pointer inside those tables, so their results follow
 * whatever a load or reset last put there.
 */
#include "game/battle_view/corner_data.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/native_data.h"

#include <iterator>
#include <numeric>
#include <vector>

CornerDataState corner_data_state;

const uint16_t* const data_021663c8[5] = { corner_data_state.data_02166338, corner_data_state.data_02166318,
    corner_data_state.data_02166338, corner_data_state.data_02166318, corner_data_state.data_02166318 };
// Owners 1 and 3 get the eight-word list data_02166368, the others a four-word one.
// NativeCorner_InfoPanel_DrawUnit compares the chosen pointer with data_02166368 to decide the
// word count, so another long list here would also need a change there.
const uint16_t* const data_021663b4[5] = { corner_data_state.data_02166368, corner_data_state.data_02166318,
    corner_data_state.data_02166368, corner_data_state.data_02166318, corner_data_state.data_02166318 };

// The loader copies this struct as four consecutive 2-byte elements, so padding would shift its
// fields against the payload.
static_assert(sizeof(InfoPanelRestPos) == 8);

namespace {

// One table of the payload, in file order, with the bytes per element to decode.
struct CornerTable {
    void* table;
    // Serves both as the copy length and as the step to the next table in the payload.
    uint32_t bytes;
    uint32_t element;
};

// The payload's tables in file order; they fill it exactly.
constexpr CornerTable kCornerTables[] = {
    { corner_data_state.corner_common, sizeof(corner_data_state.corner_common), 1 },
    { corner_data_state.corner_unit_labels, sizeof(corner_data_state.corner_unit_labels), 1 },
    { corner_data_state.corner_terrain_labels, sizeof(corner_data_state.corner_terrain_labels), 1 },
    { corner_data_state.corner_small_font, sizeof(corner_data_state.corner_small_font), 1 },
    { corner_data_state.corner_label_palette, sizeof(corner_data_state.corner_label_palette), 2 },
    { corner_data_state.corner_digit_palette, sizeof(corner_data_state.corner_digit_palette), 2 },
    { corner_data_state.corner_terrain_tiles, sizeof(corner_data_state.corner_terrain_tiles), 1 },
    { corner_data_state.corner_terrain_palettes, sizeof(corner_data_state.corner_terrain_palettes), 2 },
    { corner_data_state.corner_army_tiles, sizeof(corner_data_state.corner_army_tiles), 1 },
    { corner_data_state.corner_terrain_indices, sizeof(corner_data_state.corner_terrain_indices), 1 },
    { corner_data_state.corner_unit_indices, sizeof(corner_data_state.corner_unit_indices), 2 },
    { corner_data_state.corner_icons_file, sizeof(corner_data_state.corner_icons_file), 1 },
    { corner_data_state.gInfoPanelHiddenCargoMark, sizeof(corner_data_state.gInfoPanelHiddenCargoMark), 1 },
    { corner_data_state.data_0216635c, sizeof(corner_data_state.data_0216635c), 2 },
    { corner_data_state.data_02166308, sizeof(corner_data_state.data_02166308), 2 },
    { &corner_data_state.gInfoPanelRestPos, sizeof(corner_data_state.gInfoPanelRestPos), 2 },
    { corner_data_state.gInfoPanelWindowLeft, sizeof(corner_data_state.gInfoPanelWindowLeft), 2 },
    { corner_data_state.data_021663f4, sizeof(corner_data_state.data_021663f4), 1 },
    { corner_data_state.data_02166310, sizeof(corner_data_state.data_02166310), 2 },
    { corner_data_state.data_02166318, sizeof(corner_data_state.data_02166318), 2 },
    { corner_data_state.data_02166320, sizeof(corner_data_state.data_02166320), 2 },
    { corner_data_state.data_02166338, sizeof(corner_data_state.data_02166338), 2 },
    { corner_data_state.data_02166368, sizeof(corner_data_state.data_02166368), 2 },
    { corner_data_state.data_02166348, sizeof(corner_data_state.data_02166348), 2 },
    { corner_data_state.data_02166330, sizeof(corner_data_state.data_02166330), 2 },
    { corner_data_state.gInfoPanelUnitPictureShape, sizeof(corner_data_state.gInfoPanelUnitPictureShape), 2 },
    { corner_data_state.data_027c0010, sizeof(corner_data_state.data_027c0010), 2 },
    { corner_data_state.data_027c0038, sizeof(corner_data_state.data_027c0038), 2 },
    { corner_data_state.data_027c0028, sizeof(corner_data_state.data_027c0028), 2 },
    { corner_data_state.data_027c0048, sizeof(corner_data_state.data_027c0048), 2 },
    { &corner_data_state.corner_language_size, sizeof(corner_data_state.corner_language_size), 4 },
    { corner_data_state.corner_language, sizeof(corner_data_state.corner_language), 1 },
    { &corner_data_state.corner_damage_size, sizeof(corner_data_state.corner_damage_size), 4 },
    { corner_data_state.corner_damage_tiles, sizeof(corner_data_state.corner_damage_tiles), 1 },
};

// Offsets of the two size fields in the payload.
constexpr uint64_t kCornerLanguageSizeOffset = 29758;
// Follows from the table order: 29758 + 4 size bytes + 2144 language bytes = 31906, and 31906 + 4
// + 21888 = 53798, the payload's end. Resizing or moving an earlier table means updating both
// offsets by hand.
constexpr uint64_t kCornerDamageSizeOffset = 31906;

} // namespace

// Checks the total only; two swapped entries would still pass, so the order has to be kept by
// hand.
static_assert(std::accumulate(std::begin(kCornerTables), std::end(kCornerTables), uint64_t { 0 },
                  [](uint64_t total, const CornerTable& table) { return total + table.bytes; })
    == kCornerPayloadSize);

int port_corner_art_load()
{
    if (corner_data_state.cornerLoaded)
        return 1;
    std::vector<uint8_t> payload(kCornerPayloadSize);
    if (port_battle_art_read("corner.bin", kCornerMagic, payload.data(), payload.size()) == 0)
        return 0;
    // The sizes are checked before any table changes, so that a refused file leaves the tables as they were.
    uint32_t languageSize = byte_cursor::load_u32le(payload.data() + kCornerLanguageSizeOffset);
    uint32_t damageSize = byte_cursor::load_u32le(payload.data() + kCornerDamageSizeOffset);
    // Zero is refused as well as a size above the capacity. The payload reserves the full capacity
    // in either case; the size only tells how many of those bytes count.
    if (languageSize < 1 || languageSize > kCornerLanguageMax || damageSize < 1 || damageSize > kCornerDamageMax)
        return 0;
    uint64_t offset = 0;
    for (const CornerTable& table : kCornerTables) {
        // Multi-byte elements are stored little-endian, so the element width must match the
        // table's type.
        byte_cursor::copy_le_elements(table.table, payload.data() + offset, table.bytes, table.element);
        offset += table.bytes;
    }
    // Must follow the copy, since it reads the loaded offsets. Entry 3 of the two tables becomes
    // source entries 4 and 5, which is how panel_place finds side 1's unit and cargo columns with
    // the same index, side * 3.
    for (uint32_t index = 0; index < 6; ++index) {
        corner_data_state.data_0216635e[index]
            = index + 1 < 6 ? corner_data_state.data_0216635c[index + 1] : int16_t { 0 };
        corner_data_state.data_02166360[index]
            = index + 2 < 6 ? corner_data_state.data_0216635c[index + 2] : int16_t { 0 };
    }
    // Set last, so a load that failed earlier is tried again on the next call.
    corner_data_state.cornerLoaded = true;
    return 1;
}

void port_corner_art_reset()
{
    // Assigning in place keeps the object's address, so the pointers in kCornerTables and the
    // sprite-list tables stay valid.
    corner_data_state = CornerDataState {};
}
KEST_MODULE_RESET(Data, port_corner_art_reset)

const uint8_t* NativeCorner_Terrain_GetIconTiles(uint32_t kind)
{
    if (kind >= kTerrainKindCount)
        return nullptr;
    // Column 0 holds the plate index. The table's 6444 bytes hold 25 whole plates: index 24 ends
    // at 6400 and passes, index 25 would end at 6656 and gives null.
    uint64_t start = uint64_t { corner_data_state.corner_terrain_indices[kind][0] } * kCornerLabelBytes;
    // Fixed: a plate index past the table gives no plate instead of reading beyond it.
    if (start + kCornerLabelBytes > sizeof(corner_data_state.corner_terrain_labels))
        return nullptr;
    return corner_data_state.corner_terrain_labels + start;
}

// Before a load the tables are zero, so a valid type yields a pointer to a blank plate 0, not
// null.
const uint8_t* NativeCorner_UnitType_GetPictureTiles(uint32_t type)
{
    if (type >= kUnitTypeSlots)
        return nullptr;
    // Here 6656 bytes are exactly 26 plates, so index 25 is the last one accepted.
    uint64_t start = uint64_t { corner_data_state.corner_unit_indices[type] } * kCornerLabelBytes;
    // Fixed: a plate index past the table gives no plate instead of reading beyond it.
    if (start + kCornerLabelBytes > sizeof(corner_data_state.corner_unit_labels))
        return nullptr;
    return corner_data_state.corner_unit_labels + start;
}
