/*
 * Decides whether the map being edited can be played and builds a battle from it. Record drafts
 * bring their own size, player count and armies, while own maps have a fixed size and two armies,
 * so each kind has its own check and its own build path. The check runs before the battle is
 * touched. After that the settings map is prepared, its terrain replaced, the controllers set, the
 * players initialised and the units created last. The map is read from the shared design_room,
 * where only the status text is written.
 */
#include "game/design/design_battle.h"

#include "game/design/design_model.h"
#include "game/design/design_refit.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/map_load.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/saves/retail_image.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"

#include <cstring>

namespace {

// Unit bytes: the type in bits 0-5, the army (own map) or player slot - 1 (records) in bits 6-7.
constexpr uint8_t kBattleUnitTypeMask = 63;
constexpr uint32_t kBattleUnitPlayerShift = 6;
// Limits of a playable map.
constexpr uint32_t kBattleSitesMost = 91;
constexpr uint32_t kBattlePropertiesMost = 60;
constexpr uint32_t kBattleUnitsMost = 50;
// The test battle's settings come from catalog map 1.
constexpr uint32_t kBattleSettingsMap = 1;
// Owners of a record cell: 0 neutral, players 1..4; of an own map: armies 1 and 2.
constexpr uint32_t kBattleOwners = 8;

bool battle_production_kind(uint32_t kind)
{
    return kind == kKindAirport || kind == kKindPort || kind == kKindBase;
}

// Tallies units, headquarters and production per owner in one pass over the cells, then judges
// each player. A bad cell ends the pass at once, so the earliest one decides the text.
const char* retail_play_error()
{
    const uint8_t* draft = design_room.design_retail_map;
    if (draft == nullptr)
        return kDesignLoadRetailFirst;
    // Must pass before the header's size and player count are used to steer the loops.
    if (port_retail_design_record_valid(draft) == 0)
        return kDesignInvalidDimensions;
    const uint32_t players = draft[kDesignRecordPlayers];
    const uint32_t cells = uint32_t { draft[kDesignRecordWidth] } * draft[kDesignRecordHeight];
    uint32_t units[kBattleOwners] = {};
    uint32_t hqs[kBattleOwners] = {};
    uint32_t production[kBattleOwners] = {};
    uint32_t sites = 0;
    for (uint32_t cell = 0; cell < cells; ++cell) {
        const uint8_t terrain = design_code_terrain(design_record_code(draft, cell));
        const uint32_t kind = attribute_kind(terrain);
        // The top three bits of a terrain byte hold the owner, so the value is 0..7 and fits the
        // tallies: 0x45 >> 5 = 2.
        const uint32_t owner = terrain >> 5u;
        if (owner > players)
            return kDesignInactiveOwner;
        // The increment sits behind the && and counts only matching cells. The 91st site still
        // passes and the 92nd is refused.
        if ((Ov000_gUrbanTerrain[kind] != 0 || kind == kKindSeam || kind == kKindSilo) && ++sites > kBattleSitesMost)
            return kDesignTooManySites;
        const uint8_t unit = draft[kDesignRecordUnits + cell];
        if ((unit & kBattleUnitTypeMask) != 0) {
            if (!design_unit_can_stand(UnitType(unit & kBattleUnitTypeMask), TerrainKind { kind }))
                return kDesignUnitsOffTerrain;
            // Bits 6-7 give 0..3, so the index is 1..4: byte 0x83 is type 3 of player 3.
            ++units[(unit >> kBattleUnitPlayerShift) + 1];
        }
        if (kind == kKindHq)
            ++hqs[owner];
        else if (battle_production_kind(kind))
            ++production[owner];
    }
    // A second headquarters always fails. Otherwise one unit is enough, and a player without units
    // needs both a headquarters and a production site.
    for (uint32_t player = 1; player <= players; ++player)
        if (hqs[player] > 1 || (units[player] == 0 && (hqs[player] == 0 || production[player] == 0)))
            return kDesignEachArmyNeeds;
    return nullptr;
}

const char* own_play_error()
{
    // An own map already marked invalid keeps the status text it has.
    if (design_room.design_invalid != 0)
        return design_room.design_status;
    uint32_t properties = 0;
    // Tiles are brush numbers and become terrain bytes only through design_terrain. Sixty
    // properties pass, 61 do not.
    for (uint8_t brush : design_room.design_tiles)
        if (Ov006_GetPropertyKind(design_terrain[brush]) != 0)
            ++properties;
    if (properties > kBattlePropertiesMost)
        return kDesignPropertyLimit;
    uint32_t units[3] = {};
    uint32_t hqs[kBattleOwners] = {};
    uint32_t production[kBattleOwners] = {};
    for (uint32_t cell = 0; cell < kDesignOwnCells; ++cell) {
        const uint8_t terrain = design_terrain[design_room.design_tiles[cell]];
        const uint32_t kind = attribute_kind(terrain);
        const uint8_t unit = design_room.design_roster[cell];
        if ((unit & kBattleUnitTypeMask) != 0) {
            if (!design_unit_can_stand(UnitType(unit & kBattleUnitTypeMask), TerrainKind { kind }))
                return kDesignUnitsOffTerrain;
            // Keeping one bit holds the index to 1 or 2, inside the three-entry array.
            ++units[((unit >> kBattleUnitPlayerShift) & 1u) + 1];
        }
        if (kind == kKindHq)
            ++hqs[terrain >> 5u];
        else if (battle_production_kind(kind))
            ++production[terrain >> 5u];
    }
    const bool supplied1 = units[1] != 0 || production[1] != 0;
    const bool supplied2 = units[2] != 0 || production[2] != 0;
    // Headquarters come in pairs or not at all. With them, each army needs exactly one, plus a
    // unit or a production site. Without them, both armies need a unit, and a production site does
    // not replace it.
    if (hqs[1] != 0) {
        if (hqs[1] != 1 || hqs[2] != 1 || !supplied1 || !supplied2)
            return kDesignBothArmiesNeed;
    } else if (hqs[2] != 0) {
        return kDesignBothArmiesNeed;
    } else if (units[1] == 0 || units[2] == 0) {
        return kDesignPlaceUnits;
    }
    for (uint32_t army = 1; army <= 2; ++army)
        if (units[army] > kBattleUnitsMost)
            return kDesignUnitLimit;
    return nullptr;
}

// Creates the units of a map's unit bytes (row by row, player = byte / 64 + 1), then makes player 1 current; false
// when a unit cannot be created.
bool battle_place_units(const uint8_t* bytes, uint32_t width, uint32_t height)
{
    BattleState& state = *port_current_battle();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t unit = bytes[y * width + x];
            if ((unit & kBattleUnitTypeMask) == 0)
                continue;
            const uint32_t player = (unit >> kBattleUnitPlayerShift) + 1u;
            // Unit_Create is passed no owner, so the current player and its first slot are set
            // before each call. Byte 0x42 makes a unit of type 2 for player 2, whose slots start
            // at kUnitSlotsPerPlayer.
            state.current_player = static_cast<uint16_t>(player);
            state.current_first_slot = static_cast<uint16_t>((player - 1) * kUnitSlotsPerPlayer);
            if (Unit_Create(x, y, unit & kBattleUnitTypeMask) == nullptr)
                return false;
        }
    // Reached only when every unit was created; a failure returns earlier with the failing unit's
    // owner still current.
    state.current_player = 1;
    state.current_first_slot = 0;
    Map_RebuildUnitTiles();
    return true;
}

} // namespace

const char* design_play_error()
{
    return design_room.design_retail == kDesignKindOwn ? own_play_error() : retail_play_error();
}

int design_prepare_retail_battle()
{
    // The draft must be present and have passed the check: it is read without a null test, and
    // width times height must fit the two kDesignRecordMaxCells arrays.
    const uint8_t* draft = design_room.design_retail_map;
    const uint32_t width = draft[kDesignRecordWidth];
    const uint32_t height = draft[kDesignRecordHeight];
    uint16_t codes[kDesignRecordMaxCells];
    uint8_t terrain[kDesignRecordMaxCells];
    for (uint32_t cell = 0; cell < width * height; ++cell) {
        codes[cell] = design_record_code(draft, cell);
        terrain[cell] = design_code_terrain(codes[cell]);
    }
    // Here 0 means refusal, whereas this function answers 0 for success.
    if (port_battle_apply_design_cells(codes, terrain, width, height) == 0)
        return -1;
    BattleState& state = *port_current_battle();
    const uint32_t players = draft[kDesignRecordPlayers];
    state.map_header_ptr->player_count = static_cast<uint8_t>(players);
    // The rule block's players: port_battle_no_co_init hands them to the player records.
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        const bool used = player <= players;
        state.rules.team[player] = static_cast<uint8_t>(player);
        // Players beyond the draft's count still get a value: with two players, player 3 gets army
        // 3 and the absent controller. Each player is its own team, so none are allied.
        state.rules.army[player] = used ? draft[kDesignRecordArmies + player - 1] : static_cast<uint8_t>(player);
        state.rules.controller[player] = used ? kControllerHuman : kControllerAbsent;
    }
    // Has to come before battle_place_units, whose units it would erase.
    std::memset(state.units_ptr, 0, sizeof(UnitRecord) * kUnitSlotCount);
    port_battle_no_co_init();
    return battle_place_units(draft + kDesignRecordUnits, width, height) ? 0 : -1;
}

int port_front_prepare_design_battle()
{
    // Checking first means a refused map leaves the current battle as it was. The later failures
    // also answer -1 but set no status text here.
    const char* problem = design_play_error();
    if (problem != nullptr) {
        design_room.design_status = problem;
        return -1;
    }
    if (port_battle_prepare(kBattleSettingsMap) != 0 || port_current_battle() == nullptr)
        return -1;
    BattleState& state = *port_current_battle();
    // Set before the paths split, so both map kinds get it.
    state.rules.game_kind = kGameKindFreeBattle;
    if (design_room.design_retail != kDesignKindOwn)
        return design_prepare_retail_battle();
    if (port_battle_apply_design_terrain(
            design_room.design_tiles, design_terrain, kDesignBrushCount, kDesignOwnWidth, kDesignOwnHeight)
        == 0)
        return -1;
    // Both controllers must be set before port_battle_no_co_init, which passes the rule block on
    // to the player records.
    state.rules.controller[1] = kControllerHuman;
    state.rules.controller[2] = kControllerHuman;
    port_battle_no_co_init();
    return battle_place_units(design_room.design_roster, kDesignOwnWidth, kDesignOwnHeight) ? 0 : -1;
}
