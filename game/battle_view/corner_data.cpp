#include "game/battle_view/corner_data.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/native_data.h"

#include <cstring>
#include <iterator>
#include <numeric>
#include <vector>

uint8_t corner_common[2400];
uint8_t corner_unit_labels[6656];
uint8_t corner_terrain_labels[6444];
uint8_t corner_small_font[2048];
uint16_t corner_label_palette[16];
uint16_t corner_digit_palette[16];
uint8_t corner_terrain_tiles[kTerrainKindCount][kCornerLabelBytes];
uint16_t corner_terrain_palettes[16][16];
uint8_t corner_army_tiles[10][kCornerLabelBytes];
uint8_t corner_terrain_indices[kTerrainKindCount][2];
uint16_t corner_unit_indices[kUnitTypeSlots];
uint8_t corner_icons_file[208];
uint8_t gInfoPanelHiddenCargoMark[384];
int16_t data_0216635c[6];
uint16_t data_02166308[3];
InfoPanelRestPos gInfoPanelRestPos;
int16_t gInfoPanelWindowLeft[2][3];
uint8_t data_021663f4[14][2];
uint16_t data_02166310[4];
uint16_t data_02166318[4];
uint16_t data_02166320[4];
uint16_t data_02166338[4];
uint16_t data_02166368[8];
uint16_t data_02166348[4];
uint16_t data_02166330[4];
uint16_t gInfoPanelUnitPictureShape[4];
uint16_t data_027c0010[4];
uint16_t data_027c0038[4];
uint16_t data_027c0028[4];
uint16_t data_027c0048[4];
uint32_t corner_language_size;
uint8_t corner_language[kCornerLanguageMax];
uint32_t corner_damage_size;
uint8_t corner_damage_tiles[kCornerDamageMax];
int16_t data_0216635e[6];
int16_t data_02166360[6];

const uint16_t* const data_021663c8[5] = { data_02166338, data_02166318, data_02166338, data_02166318, data_02166318 };
const uint16_t* const data_021663b4[5] = { data_02166368, data_02166318, data_02166368, data_02166318, data_02166318 };

static_assert(sizeof(InfoPanelRestPos) == 8);

namespace {

// One table of the payload, in file order, with the bytes per element to decode.
struct CornerTable {
    void* table;
    uint32_t bytes;
    uint32_t element;
};

// The payload's tables in file order; they fill it exactly.
constexpr CornerTable kCornerTables[] = {
    { corner_common, sizeof(corner_common), 1 },
    { corner_unit_labels, sizeof(corner_unit_labels), 1 },
    { corner_terrain_labels, sizeof(corner_terrain_labels), 1 },
    { corner_small_font, sizeof(corner_small_font), 1 },
    { corner_label_palette, sizeof(corner_label_palette), 2 },
    { corner_digit_palette, sizeof(corner_digit_palette), 2 },
    { corner_terrain_tiles, sizeof(corner_terrain_tiles), 1 },
    { corner_terrain_palettes, sizeof(corner_terrain_palettes), 2 },
    { corner_army_tiles, sizeof(corner_army_tiles), 1 },
    { corner_terrain_indices, sizeof(corner_terrain_indices), 1 },
    { corner_unit_indices, sizeof(corner_unit_indices), 2 },
    { corner_icons_file, sizeof(corner_icons_file), 1 },
    { gInfoPanelHiddenCargoMark, sizeof(gInfoPanelHiddenCargoMark), 1 },
    { data_0216635c, sizeof(data_0216635c), 2 },
    { data_02166308, sizeof(data_02166308), 2 },
    { &gInfoPanelRestPos, sizeof(gInfoPanelRestPos), 2 },
    { gInfoPanelWindowLeft, sizeof(gInfoPanelWindowLeft), 2 },
    { data_021663f4, sizeof(data_021663f4), 1 },
    { data_02166310, sizeof(data_02166310), 2 },
    { data_02166318, sizeof(data_02166318), 2 },
    { data_02166320, sizeof(data_02166320), 2 },
    { data_02166338, sizeof(data_02166338), 2 },
    { data_02166368, sizeof(data_02166368), 2 },
    { data_02166348, sizeof(data_02166348), 2 },
    { data_02166330, sizeof(data_02166330), 2 },
    { gInfoPanelUnitPictureShape, sizeof(gInfoPanelUnitPictureShape), 2 },
    { data_027c0010, sizeof(data_027c0010), 2 },
    { data_027c0038, sizeof(data_027c0038), 2 },
    { data_027c0028, sizeof(data_027c0028), 2 },
    { data_027c0048, sizeof(data_027c0048), 2 },
    { &corner_language_size, sizeof(corner_language_size), 4 },
    { corner_language, sizeof(corner_language), 1 },
    { &corner_damage_size, sizeof(corner_damage_size), 4 },
    { corner_damage_tiles, sizeof(corner_damage_tiles), 1 },
};

// Offsets of the two size fields in the payload.
constexpr uint64_t kCornerLanguageSizeOffset = 29758;
constexpr uint64_t kCornerDamageSizeOffset = 31906;

// Set once corner.bin has been loaded.
bool cornerLoaded = false;

} // namespace

static_assert(std::accumulate(std::begin(kCornerTables), std::end(kCornerTables), uint64_t { 0 },
                  [](uint64_t total, const CornerTable& table) { return total + table.bytes; })
    == kCornerPayloadSize);

int port_corner_art_load()
{
    if (cornerLoaded)
        return 1;
    std::vector<uint8_t> payload(kCornerPayloadSize);
    if (port_battle_art_read("corner.bin", kCornerMagic, payload.data(), payload.size()) == 0)
        return 0;
    // The sizes are checked before any table changes, so that a refused file leaves the tables as they were.
    uint32_t languageSize = byte_cursor::load_u32le(payload.data() + kCornerLanguageSizeOffset);
    uint32_t damageSize = byte_cursor::load_u32le(payload.data() + kCornerDamageSizeOffset);
    if (languageSize < 1 || languageSize > kCornerLanguageMax || damageSize < 1 || damageSize > kCornerDamageMax)
        return 0;
    uint64_t offset = 0;
    for (const CornerTable& table : kCornerTables) {
        byte_cursor::copy_le_elements(table.table, payload.data() + offset, table.bytes, table.element);
        offset += table.bytes;
    }
    for (uint32_t index = 0; index < 6; ++index) {
        data_0216635e[index] = index + 1 < 6 ? data_0216635c[index + 1] : int16_t { 0 };
        data_02166360[index] = index + 2 < 6 ? data_0216635c[index + 2] : int16_t { 0 };
    }
    cornerLoaded = true;
    return 1;
}

void port_corner_art_reset()
{
    cornerLoaded = false;
    for (const CornerTable& table : kCornerTables)
        std::memset(table.table, 0, table.bytes);
    std::memset(data_0216635e, 0, sizeof(data_0216635e));
    std::memset(data_02166360, 0, sizeof(data_02166360));
}
KEST_MODULE_RESET(Data, port_corner_art_reset)

const uint8_t* NativeCorner_Terrain_GetIconTiles(uint32_t kind)
{
    if (kind >= kTerrainKindCount)
        return nullptr;
    uint64_t start = uint64_t { corner_terrain_indices[kind][0] } * kCornerLabelBytes;
    // Fixed: a plate index past the table gives no plate instead of reading beyond it.
    if (start + kCornerLabelBytes > sizeof(corner_terrain_labels))
        return nullptr;
    return corner_terrain_labels + start;
}

const uint8_t* NativeCorner_UnitType_GetPictureTiles(uint32_t type)
{
    if (type >= kUnitTypeSlots)
        return nullptr;
    uint64_t start = uint64_t { corner_unit_indices[type] } * kCornerLabelBytes;
    // Fixed: a plate index past the table gives no plate instead of reading beyond it.
    if (start + kCornerLabelBytes > sizeof(corner_unit_labels))
        return nullptr;
    return corner_unit_labels + start;
}
