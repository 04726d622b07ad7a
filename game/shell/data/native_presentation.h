// Presentation data and the unit and terrain tables.
//
// port_native_presentation_data_load loads presentation.bin (195 fixed-size tables of the handheld game, copied
// into the named tables of native_presentation_tables.h), binds the handheld pointers inside the unit and terrain
// records and loads survival.bin. It is the first step of the load chain (load_chain.h), which then runs the other
// prepared-data loaders.
#pragma once

#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation_tables.h"

#include <cstdint>

// presentation.bin: fixed-payload form, magic "KEP2", kPresentationPayloadSize payload bytes.
inline constexpr char kPresentationMagic[5] = "KEP2";
// survival.bin: fixed-payload form, magic "KEV1", 168 payload bytes.
inline constexpr char kSurvivalMagic[5] = "KEV1";
inline constexpr uint32_t kSurvivalPayloadSize = 168;

// The handheld memory areas that two records of presentation.bin stand for. Pointers inside the unit and
// terrain records are handheld addresses into them.
inline constexpr uint32_t kTerrainPictureArea = 0x022CAF24; // terrain_picture_bytes, 63,184 bytes
inline constexpr uint32_t kUnitTerrainArea = 0x022F4538; // unit_terrain_bytes, 5,772 bytes
// Offsets inside unit_terrain_bytes of the handheld terrain records (24 bytes each) and unit records (108 bytes).
inline constexpr uint32_t kHandheldTerrainRecordsOffset = 1920;
inline constexpr uint32_t kHandheldTerrainRecordSize = 24;
inline constexpr uint32_t kHandheldUnitRecordsOffset = 2688;
inline constexpr uint32_t kHandheldUnitRecordSize = 108;
// Handheld addresses of the three 32-byte program tables a unit record may point at.
inline constexpr uint32_t kUnitListTable0 = 0x02350340;
inline constexpr uint32_t kUnitListTable1 = 0x02350360;
inline constexpr uint32_t kUnitListTable2 = 0x02350380;
// Bytes a reader takes from a unit type's lists: the cargo rule list (capacity kind, then one byte per unit type)
// and the repair list (one byte per terrain kind).
inline constexpr uint32_t kCargoRuleListSize = 1 + kUnitTypeCount;
inline constexpr uint32_t kRepairListSize = kTerrainKindCount;

// One unit type: the handheld unit record with its three 32-bit handheld pointers widened to native pointers, all
// other bytes unchanged and in the same order.
struct UnitTypeStats {
    uint32_t name_text_id; // 0x00: text id of the unit's name
    uint32_t weapon_text_ids[2]; // 0x04: text ids of the two weapons' names
    uint16_t cost_div10; // 0x0C: unit cost / 10
    uint16_t rearm_cost_per_hp; // 0x0E: cost per displayed HP of a paid rearm
    uint8_t movement; // 0x10: movement points
    uint8_t max_ammo; // 0x11: maximum ammunition (low 4 bits); 0 = no ammunition
    uint8_t vision; // 0x12
    uint8_t charge_per_hp; // 0x13: power charge per displayed HP of damage
    uint8_t attack_kind; // 0x14: 0 no attack, 1 direct, above 1 indirect (the minimum range)
    uint8_t max_range; // 0x15
    uint8_t max_fuel; // 0x16: maximum fuel (7 bits)
    uint8_t direct_without_ammo; // 0x17: 1 = may attack directly without ammunition
    const uint8_t* cargo_rules; // 0x18: capacity kind (1 or 2), then one byte per unit type; null = carries nothing
    uint8_t unit_class; // 0x20: 0 = foot units
    uint8_t destroy_effect; // 0x21: tile effect kind shown when the unit is destroyed
    uint8_t move_type; // 0x22: row of the movement-cost tables
    UnitDomain kind_flags; // 0x23: domain flags: bits 0-2 ground kinds, 0x10 air, 0x20 naval
    uint8_t ai_category; // 0x24: category read by the computer player
    uint8_t unk_25[2]; // 0x25
    uint8_t damage[2][32]; // 0x27: base damage against the 32 target kinds, weapon 1 then weapon 2
    uint8_t pad_67; // 0x67
    const uint8_t* repair_list; // 0x68: 32 bytes by terrain kind, non-zero = repaired on that property
    const uint8_t* second_list; // 0x70: a further list read by the battle rules
};
static_assert(sizeof(UnitTypeStats) == 120);

// One terrain kind: the handheld terrain record with its picture and palette addresses widened to pointers.
struct TerrainStats {
    const uint8_t* picture; // inside terrain_picture_bytes, or null
    const uint8_t* palette; // inside terrain_picture_bytes, or null
    // The first two of the four values are read as the terrain's name and description text ids (the battle's
    // terrain panel): the record gives only the fourth a meaning, so this place is the project's own reading.
    uint32_t unk_10; // name text id
    uint32_t unk_14; // description text id
    uint32_t unk_18;
    uint32_t defence_stars; // read by the combat rules
};
static_assert(sizeof(TerrainStats) == 32);

// survival.bin: one budget per Survival mode, and per mode a list of 12 map ids that ends at its first 0.
inline constexpr uint32_t kSurvivalModeCount = 6;
inline constexpr uint32_t kSurvivalMapSlots = 12;

// The loaded presentation tables, cleared by port_native_presentation_reset.
struct PresentationTablesState {
    // The three program tables of the unit list addresses (zero at start).
    uint8_t data_ov000_02350340[32] = {};
    uint8_t data_ov000_02350360[32] = {};
    uint8_t data_ov000_02350380[32] = {};
    UnitTypeStats Ov000_gUnitStats[kUnitTypeCount] = {};
    TerrainStats Ov000_gTerrainStats[kTerrainKindCount] = {};
    uint32_t gSurvivalModeBudgets[kSurvivalModeCount] = {};
    uint16_t gSurvivalMapsMode0[kSurvivalMapSlots] = {};
    uint16_t gSurvivalMapsMode1[kSurvivalMapSlots] = {};
    uint16_t gSurvivalMapsMode2[kSurvivalMapSlots] = {};
    uint16_t gSurvivalMapsMode3[kSurvivalMapSlots] = {};
    uint16_t gSurvivalMapsMode4[kSurvivalMapSlots] = {};
    uint16_t gSurvivalMapsMode5[kSurvivalMapSlots] = {};
};
extern PresentationTablesState presentation_tables;

// The map list of a Survival mode (0..5), or null for another mode.
const uint16_t* port_survival_maps(uint32_t mode);
// The number of maps of a Survival mode: the ids before the list's first 0 (0 for an unknown mode).
uint32_t port_survival_map_count(uint32_t mode);

// One record of presentation.bin and the table it is copied into.
struct PresentationRecord {
    const char* name;
    uint8_t* table;
    uint32_t size;
};
// The kPresentationRecordCount records in file order.
const PresentationRecord* port_presentation_records();
// The record of a table name, or null.
const PresentationRecord* port_presentation_record(const char* name);

// The sprite lists ({u16 count, then three u16 attributes per sprite}) that the CO power panels, cut-ins, swap view
// and tag transition draw, lower and upper screen. The loader refuses a presentation.bin in which one of them counts
// more sprites than its bytes hold, so that their drawing can take every count as it is.
inline constexpr const char* kPresentationSpriteLists[] = { "power_frame", "power_frame_right", "power_face_right_oam",
    "power_money_oam", "power_face_oam", "power_star_oam", "power_super_oam", "power_active_oam",
    "power_super_active_oam", "power_portrait_oam", "power_tag_oam", "tag_lower_oam", "tag_cap_oam", "tag_bar_oam",
    "tag_digit_oam", "upper_face_oam", "upper_single_oam", "upper_pair_oam", "upper_money_oam", "upper_star_oam",
    "upper_super_oam", "upper_power_oam", "upper_tag_oam", "upper_super_power_oam" };

// Loads presentation.bin, binds the unit and terrain records and loads survival.bin; 1 on success, else 0 after one
// or more "Native data: " lines on standard error and in the log. A damaged presentation.bin (one whose sprite lists
// above count more sprites than they hold among them: "Native data: presentation.bin sprite list NAME counts N
// sprites, its B bytes hold M.") touches no table; a later failure leaves the tables filled. Every call reads the files
// again (the load chain keeps the loaded state).
[[nodiscard]] int port_native_presentation_data_load();

// Binds the handheld pointers of the 27 unit and 32 terrain records held in unit_terrain_bytes into
// Ov000_gUnitStats and Ov000_gTerrainStats; 1, or 0 at the first address that binds to nothing (earlier rows
// stay bound). Called by the loader, which reports the record and address that bind to nothing.
[[nodiscard]] int port_native_bind_unit_terrain();

// The terrain picture of a kind for the battle screens: the picture (a pointer inside terrain_picture_bytes) and
// its byte length in *size, and its palette in *palette (may be null); null with *size 0 when the kind has no
// known picture. `owner` selects the owned HQ and city pictures (rows 0..5).
const uint8_t* port_terrain_photo(uint32_t kind, uint32_t owner, uint32_t* size, const uint8_t** palette);

// Clears every table of this module (start of each test).
void port_native_presentation_reset();
