// Commander rules data: the prepared file commander_rules.bin.
//
// A fixed-payload file: "KRX1", then exactly 22,616 payload bytes (28 handheld CO records of 544 bytes, then the
// 135 data blocks of `targets`, 7,384 bytes), then end of file; the payload's FNV-1a-64 digest is checked through
// the settings table key "commander_rules.bin". Loading places the blocks into their program tables and converts
// the CO records into `gCoTable`, binding each handheld data pointer to a table and each power-function address
// to a program function through `callback`.
#pragma once

#include <cstddef>
#include <cstdint>

struct UnitRecord;

// A CO power callback: power functions take the CO id, unit filters and unit apply callbacks the unit record,
// extra callbacks neither. The answer is the callback's result (a filter's non-zero selects the unit).
using CoCallback = int32_t (*)(uint32_t co, UnitRecord* unit);

// Sizes of commander_rules.bin.
inline constexpr char kCommanderRulesMagic[5] = "KRX1";
inline constexpr uint32_t kCoCount = 28;
inline constexpr uint32_t kCoHandheldRecordSize = 544;
inline constexpr uint32_t kCoBlockCount = 135;
inline constexpr uint32_t kCoBlocksOffset = kCoCount * kCoHandheldRecordSize; // 15,232
inline constexpr uint32_t kCoBlocksSize = 7384;
inline constexpr uint32_t kCommanderRulesPayloadSize = kCoBlocksOffset + kCoBlocksSize; // 22,616
// Handheld addresses bound without a block.
inline constexpr uint32_t kCoNoBoostAddress = 0x02350320;
inline constexpr uint32_t kCo0216e03cAddress = 0x0216E03C;

// One power level of a CO (level 0 no power, 1 CO power, 2 super power).
struct CoPowerBlock {
    uint32_t name_text; // text id of the level's power name
    CoCallback power; // the level's power function
    uint8_t skills[16]; // skill set of the level
    int16_t vision; // vision change
    int16_t repair_bonus; // repair bonus
    int16_t good_luck; // good luck
    int16_t bad_luck; // bad luck
    int16_t counter_bonus; // counter-attack bonus
    int16_t cost_percent; // unit cost percent change
    int16_t capture_bonus; // capture percent = 100 + it
    int16_t com_tower_firepower; // firepower per com tower
    int16_t com_tower_defence; // defence per com tower
    uint8_t enemy_terrain_star_cut; // tens of terrain stars taken from every other-team player
    uint8_t unk_2B; // handheld offset 43, copied and read by nothing
    const uint8_t* terrain_firepower; // one signed byte per terrain kind
    // Where the field effects' values lie. The block's fields that the power presentation reads come in this order:
    // the power name's text id (offset 0), the power function (4), the field-effect graphics file index, the
    // field-effect palette index, the unit filter, the unit apply callback and the extra callback (the three
    // callbacks at 52, 56 and 60), then the two field sound ids. So the two indexes lie between 4 and 52, where the
    // only values read by the presentation are the two u16 at 48 and 50 (byte 43 is copied but read by nothing),
    // and the two sound ids lie after the extra callback, in the u32 at 64 (its low half first). Each index is
    // read as its whole u16 (0..8 names one of the nine effect files or palettes; anything above fails the field
    // stage). The places of the two sound ids, in a u32 that nothing else reads, are the project's own reading.
    uint16_t effect_file; // handheld offset 48: index into power_effect_files
    uint16_t effect_palette; // handheld offset 50: index into power_effect_palettes
    CoCallback callbacks[3]; // 52, 56, 60: the unit filter, the unit apply callback, the extra callback
    uint16_t field_sounds[2]; // handheld offset 64, 66: sound of a cell effect started at an even, an odd count
    const uint8_t* tables[4]; // the first is the level's movement-cost table (rows of 32 bytes)
    const uint8_t* class_modifiers[11]; // the class modifier records
};
static_assert(sizeof(CoPowerBlock) == 224);

// One tag partner of a CO.
struct CoTagEntry {
    uint16_t partner; // partner CO id
    uint16_t stars; // tag stars of the pair
    const uint8_t* record; // the pair's tag record
};
static_assert(sizeof(CoTagEntry) == 16);

// A row of `gCoTable`: the handheld CO record with native pointers in place of handheld addresses.
struct CoRecord {
    uint32_t name_text; // 0: the CO's name
    uint32_t biography_text[2]; // 4, 8
    uint32_t power_text; // 12: text of the CO power
    uint32_t super_text; // 16: text of the super power
    uint16_t theme_song; // 20
    uint8_t unk_16[6]; // 22
    uint32_t power_cost; // 28: stars of the CO power (0: no CO power)
    uint32_t super_cost; // 32: stars of the super power
    uint8_t unk_24; // 36
    uint8_t colour; // 37
    uint8_t army; // 38
    uint8_t unk_27; // 39
    uint32_t win_quotes[3]; // 40, 44, 48
    // The two swap quotes' text ids. The record gives them after the army byte (38) and before the data pointers
    // (88); the three win quotes take 40..51, and the game reads the swap quotes from the next two u32, 52 and 56
    // (this place is the project's own reading).
    uint32_t swap_quotes[2]; // 52, 56
    uint8_t unk_3C[28]; // 60..87
    const uint8_t* data[5]; // handheld offset 88: five data pointers
    CoTagEntry tags[3]; // handheld offset 108
    uint8_t tag_firepower[kCoCount]; // handheld offset 132: firepower with each partner id
    CoPowerBlock levels[3]; // handheld offset 160
};
static_assert(sizeof(CoRecord) == 880);
static_assert(offsetof(CoRecord, levels) == 208);

// The commanders' tables, cleared by port_native_commanders_reset.
struct CoTablesState {
    // The 28 COs, ids 0..27.
    CoRecord gCoTable[kCoCount] = {};
    // Program tables bound without a block.
    uint8_t Ov000_gNoBoost[32] = {};
    uint8_t data_0216e03c[32] = {};
};
extern CoTablesState co_tables;

// The program tables of the 135 data blocks, named after their handheld addresses.
#define KEST_CO_BLOCK(table, address, bytes) extern uint8_t table[bytes];
#include "game/shell/data/native_commander_blocks.inc"
#undef KEST_CO_BLOCK

// Loads commander_rules.bin once; 1 when the data is loaded (later calls answer 1 at once), else 0. A damaged
// file writes "Native data: commander_rules.bin invalid (format=%d, checksum=%016llx, expected <digest>)." and
// changes no table.
[[nodiscard]] int port_native_commanders_load();

// The tag stars of a CO pair: row = co's low 7 bits; the first of the three tag entries naming `partner`, else 0.
uint32_t Co_GetTagStars(uint32_t co, uint32_t partner);

// The target of every CO callback address without a program function: faults "CO power callback not integrated".
int32_t port_co_unavailable(uint32_t co, UnitRecord* unit);

// The 32 handheld power-function addresses that name a program function: X(name, address). The functions live in
// the map effects, above this layer, so the program hands them over at start-up (port_co_power_functions_install),
// before commander_rules.bin is loaded.
#define KEST_CO_POWER_FUNCTIONS(X)                                                                                     \
    X(TobbeFlash, 0x020E1C6C)                                                                                          \
    X(GoldRush, 0x020E1C8C)                                                                                            \
    X(FerrelFlash, 0x020E1CEC)                                                                                         \
    X(WarBonds, 0x020E1D0C)                                                                                            \
    X(MarketCrash, 0x020E1D2C)                                                                                         \
    X(UrbanMultiplier, 0x020E2264)                                                                                     \
    X(MoneyMultiplier, 0x020E2364)                                                                                     \
    X(PowerDefaultBonus, 0x020E23D8)                                                                                   \
    X(UnitNoBonus, 0x020E244C)                                                                                         \
    X(UnitResupply, 0x020E2450)                                                                                        \
    X(UnitNonInfantryMove, 0x020E2474)                                                                                 \
    X(UnitRepair5HP, 0x020E2484)                                                                                       \
    X(UnitRepair2HP, 0x020E2498)                                                                                       \
    X(UnitHighlightNonFootUnits, 0x020E24AC)                                                                           \
    X(UnitHighlightAirUnits, 0x020E24F0)                                                                               \
    X(UnitHighlightFootUnits, 0x020E2530)                                                                              \
    X(UnitHighlightIndirectCombat, 0x020E2568)                                                                         \
    X(UnitHighlightDirectCombat, 0x020E25A8)                                                                           \
    X(UnitHighlightAllButZadide2, 0x020E25E8)                                                                          \
    X(UnitHighlightAllButZadide, 0x020E2610)                                                                           \
    X(Blizzard, 0x020E2638)                                                                                            \
    X(CoNoPower, 0x020E2658)                                                                                           \
    X(UrbanBlight, 0x020E3EB0)                                                                                         \
    X(BlackStorm, 0x020E3F9C)                                                                                          \
    X(BlackWave, 0x020E4014)                                                                                           \
    X(Typhoon, 0x020E408C)                                                                                             \
    X(Tsunami, 0x020E4108)                                                                                             \
    X(WinterFury, 0x020E4184)                                                                                          \
    X(AirborneAssault, 0x020E444C)                                                                                     \
    X(CopterCommand, 0x020E4478)                                                                                       \
    X(CoveringFire, 0x020E4614)                                                                                        \
    X(ExMachina, 0x020E4F38)

// The program functions of the 32 addresses, one slot per function; a null slot binds its address to
// port_co_unavailable.
struct CoPowerFunctions {
#define KEST_CO_POWER_FUNCTION_SLOT(name, address) CoCallback name;
    KEST_CO_POWER_FUNCTIONS(KEST_CO_POWER_FUNCTION_SLOT)
#undef KEST_CO_POWER_FUNCTION_SLOT
};
// Hands the functions over (the program at start-up, tests); nullptr makes every slot null again. Only loads after
// the call bind to them.
void port_co_power_functions_install(const CoPowerFunctions* functions);

// Forgets the loaded data and clears `gCoTable` and every block table (start of each test).
void port_native_commanders_reset();

namespace native_commanders {

// One data block of the file: its handheld address, its program table and its length.
struct CoBlockTarget {
    uint32_t address;
    uint8_t* table;
    uint64_t length;
};

// The 135 blocks, in file order.
extern const CoBlockTarget targets[kCoBlockCount];

// The program function of a handheld power-function address: 0 gives null, the 32 known addresses the functions
// installed for them (port_co_unavailable while a slot is not installed), any other address port_co_unavailable.
CoCallback callback(uint32_t address);

// The program table of a handheld data pointer: the two tables bound without a block, else the table of the
// first target with exactly this address; null for anything else (0, or a pointer into a block's middle).
const uint8_t* bind_data(uint32_t address);

// Checks the payload of commander_rules.bin (without its digest) and converts it: places the blocks into their
// tables and fills `table` (28 rows). Answers 1; 0 when `length` is not the payload size. Prints nothing.
[[nodiscard]] int bind_payload(const uint8_t* payload, uint64_t length, CoRecord* table);

} // namespace native_commanders
