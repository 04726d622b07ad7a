// Art and layout tables of the corner info panel: the checksummed prepared file corner.bin ("KEC1", a payload of
// exactly 53,798 bytes of fixed tables, read in one piece). The panel's drawing lives elsewhere; this module
// loads the tables once and answers two of the three art look-ups shared with the Design Room.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

inline constexpr char kCornerMagic[5] = "KEC1";
inline constexpr uint64_t kCornerPayloadSize = 53798;
inline constexpr uint32_t kCornerLabelBytes = 256; // one name plate or picture: 8 tiles of 32 bytes
inline constexpr uint32_t kCornerLanguageMax = 2144;
inline constexpr uint32_t kCornerDamageMax = 21888;

// The rest positions of the panel.
struct InfoPanelRestPos {
    uint16_t side_threshold; // panel x above it (as s16) lays the panel out on side 1
    int16_t y0; // panel y on side 0
    uint16_t reserved;
    int16_t y1; // panel y on side 1
};

// The module's state: the tables of corner.bin, in file order (sprite lists are a s16 count and three u16 attributes
// per cell), and whether the file has been loaded. port_corner_art_reset clears it all.
struct CornerDataState {
    uint8_t corner_common[2400] {};
    uint8_t corner_unit_labels[6656] {};
    uint8_t corner_terrain_labels[6444] {};
    uint8_t corner_small_font[2048] {};
    uint16_t corner_label_palette[16] {};
    uint16_t corner_digit_palette[16] {};
    uint8_t corner_terrain_tiles[kTerrainKindCount][kCornerLabelBytes] {};
    uint16_t corner_terrain_palettes[16][16] {};
    uint8_t corner_army_tiles[10][kCornerLabelBytes] {};
    uint8_t corner_terrain_indices[kTerrainKindCount][2] {}; // name-plate index, palette index
    uint16_t corner_unit_indices[kUnitTypeSlots] {}; // name-plate index
    uint8_t corner_icons_file[208] {};
    uint8_t gInfoPanelHiddenCargoMark[384] {};
    int16_t data_0216635c[6] {}; // column x-offsets: side 0 (terrain, unit, cargo), side 1 (...)
    uint16_t data_02166308[3] {}; // panel widths for 0, 1 and 2 unit boxes
    InfoPanelRestPos gInfoPanelRestPos {};
    int16_t gInfoPanelWindowLeft[2][3] {};
    uint8_t data_021663f4[14][2] {}; // placement offsets {dx, dy} of the panel items
    uint16_t data_02166310[4] {};
    uint16_t data_02166318[4] {};
    uint16_t data_02166320[4] {};
    uint16_t data_02166338[4] {};
    uint16_t data_02166368[8] {};
    uint16_t data_02166348[4] {};
    uint16_t data_02166330[4] {};
    uint16_t gInfoPanelUnitPictureShape[4] {};
    uint16_t data_027c0010[4] {};
    uint16_t data_027c0038[4] {};
    uint16_t data_027c0028[4] {};
    uint16_t data_027c0048[4] {};
    uint32_t corner_language_size = 0; // 1..2144
    uint8_t corner_language[kCornerLanguageMax] {};
    uint32_t corner_damage_size = 0; // 1..21888
    uint8_t corner_damage_tiles[kCornerDamageMax] {};
    // `data_0216635c` shifted by one and by two elements (zero-filled), made after a load.
    int16_t data_0216635e[6] {};
    int16_t data_02166360[6] {};
    // Set once corner.bin has been loaded.
    bool cornerLoaded = false;
};
extern CornerDataState corner_data_state;

// Sprite lists of a unit icon by owner 1..5 (index owner - 1): without badge and with badge.
extern const uint16_t* const data_021663c8[5];
extern const uint16_t* const data_021663b4[5];

// Loads corner.bin once; 1 on success (later calls answer 1 at once). A missing or damaged container answers 0
// after the reader's message; a language size outside 1..2144 or a forecast-tile size outside 1..21888 answers 0
// without one. A failure leaves every table as it was.
[[nodiscard]] int port_corner_art_load();

// Forgets the loaded art and clears the tables (start of each test).
void port_corner_art_reset();

// The 256-byte terrain name plate of a terrain kind; null for a kind above 31 or a plate index past the table.
const uint8_t* NativeCorner_Terrain_GetIconTiles(uint32_t kind);
// The 256-byte unit name plate of a unit type; null for a type above 27 or a plate index past the table.
const uint8_t* NativeCorner_UnitType_GetPictureTiles(uint32_t type);
// The third, NativeCorner_Terrain_GetPalette, also reads the urban terrain flags of field_v3.bin and lives with the
// battle art (game/shell/data/native_battle_art.h).
