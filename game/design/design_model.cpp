/*
 * Edits the Design Room's map at its cursor and draws new drafts, all on the one shared
 * design_room. design_use_tool chooses the path by tool and map kind: the own map keeps brush and
 * unit bytes in two arrays, the record kinds keep 16-bit tile codes and unit bytes in one record.
 * Codes become terrain bytes through design_room.design_tile_codes, so that table must be filled
 * before a record is painted or counted. A record paint is checked in design_retail_paint, then
 * retail_commit refits the codes and rolls back if the painted terrain did not survive.
 */
#include "game/design/design_model.h"

#include "game/design/design_connect.h"
#include "game/design/design_generator.h"
#include "game/design/design_hooks.h"
#include "game/design/design_refit.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/map_load.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"

#include <cstring>

// NOLINTNEXTLINE(readability-identifier-naming)
const uint8_t design_terrain[kDesignBrushCount] = { 1, 5, 4, 3, 7, 6, 40, 72, 46, 78, 42, 74, 43, 75, 38, 70, 54, 86 };
// NOLINTNEXTLINE(readability-identifier-naming)
const DesignRetailBrush design_retail_brushes[kDesignBrushCount] = {
    { 1, 0 },
    { 5, 0 },
    { 4, 0 },
    { 3, 0 },
    { 15, 0 },
    { 16, 0 },
    { 2, 0 },
    { 7, 0 },
    { 13, 0 },
    { 19, 0 },
    { 12, 0 },
    { 17, 0 },
    { 8, 1 },
    { 6, 1 },
    { 14, 1 },
    { 10, 1 },
    { 11, 1 },
    { 22, 1 },
};
// NOLINTNEXTLINE(readability-identifier-naming)
const uint8_t design_fill_terrain[5] = { 7, 1, 3, 4, 0 };
// NOLINTNEXTLINE(readability-identifier-naming)
const char* const design_fill_labels[5] = { "Sea", "Plain", "Mtn", "Wood", "Random" };
// NOLINTNEXTLINE(readability-identifier-naming)
const uint8_t design_legacy_units[7] = { 0, 1, 2, 6, 5, 10, 19 };

DesignRoomState design_room;

namespace {

// Unit bytes: the type in bits 0-5, the army or player slot in bits 6-7.
constexpr uint8_t kUnitTypeMask = 63;
// Type 5 in slot 1 is stored as 5 | 1 << 6 = 69; masking with 63 gives the type back and shifting
// right by 6 the slot.
constexpr uint32_t kUnitArmyShift = 6;
// Limits of a map.
constexpr uint32_t kUnitsPerArmy = 50;
// Both limits are tested before the new item is written, as "count > limit - 1", so the 60th
// property is accepted and the 61st refused.
constexpr uint32_t kPropertiesPerMap = 60;
// The unit palette: with kFlagSpecialTypeUnlocked the first unit list and 26 entries, else the second and 25.
constexpr uint32_t kUnitEntriesAll = 26;
constexpr uint32_t kUnitEntriesBase = 25;
// A movement cost of 255: the unit cannot enter.
constexpr uint8_t kCannotEnter = 255;
constexpr uint32_t kMoveCostRow = 32;
// The plain brush and terrain byte, the HQ kind.
constexpr uint8_t kBrushPlain = 0;
// The answer for a code outside the code table. Its top three bits read as owner 7, so it has to
// be sorted out before a terrain byte is used as an owner index.
constexpr uint8_t kNoTerrain = 0xFF;
// Site bytes: terrain bytes above this are not counted; owners 0..5.
constexpr uint8_t kSiteTerrainMax = 191;
// Follows from the limit above: 191 >> 5 is 5, so a terrain byte that passes the limit indexes one
// of six counters.
constexpr uint32_t kSiteOwners = 6;
// The generated draft: 30 x 20, the cursor at (7, 4).
constexpr uint32_t kGeneratedWidth = 30;
constexpr uint32_t kGeneratedHeight = 20;
constexpr int32_t kGeneratedCursorX = 7;
constexpr int32_t kGeneratedCursorY = 4;
// The owner count of a record kind's brush without a draft.
constexpr uint32_t kDefaultPlayers = 2;

// The scratch map the generator paints into.
struct ModelScratchState {
    // The battle's map pointers are aimed at these two members during a generation and put back
    // afterwards, so the battle's own map is not drawn over.
    MapHeader header;
    MapGrid grid;
};
ModelScratchState model_scratch;

uint32_t record_width(const uint8_t* record)
{
    return record[kDesignRecordWidth];
}
uint32_t record_height(const uint8_t* record)
{
    return record[kDesignRecordHeight];
}
uint16_t record_code(const uint8_t* record, uint32_t cell)
{
    return design_record_code(record, cell);
}
void record_set_code(uint8_t* record, uint32_t cell, uint32_t code)
{
    design_record_set_code(record, cell, code);
}
// Returns a reference into the record, so assigning to the result edits the draft itself.
uint8_t& record_unit(uint8_t* record, uint32_t cell)
{
    return record[kDesignRecordUnits + cell];
}

// Call this only after something really changed: the edit functions return early on a repeated
// stroke so that an unchanged map is not marked as unsaved.
void model_changed()
{
    design_room.design_dirty = 1;
    design_room.design_status = kDesignUnsaved;
}

// Keeps the pointer, not a copy, so the text must outlive the status. The unsaved mark stays as it
// was, since a refused edit alters nothing.
void model_refuse(const char* text)
{
    design_room.design_status = text;
}

// Whether the current tool works on units (the place and erase tools, or the key mode while the tool follows it).
bool model_unit_mode()
{
    // The place and erase tools decide by themselves; design_unit_mode counts only while the tool
    // follows the mode.
    const int32_t tool = design_room.design_pointer_tool;
    if (tool == kToolPlaceUnit || tool == kToolEraseUnit)
        return true;
    return tool == kToolFollowMode && design_room.design_unit_mode == 1;
}

// The own map's cursor cell, or false outside it.
bool own_cursor(uint32_t* cell)
{
    // The signed comparison comes before the cast, because a negative coordinate turned unsigned
    // would become a huge index. The cell is written only on success.
    const int32_t x = design_room.design_x;
    const int32_t y = design_room.design_y;
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(kDesignOwnWidth) || y >= static_cast<int32_t>(kDesignOwnHeight))
        return false;
    *cell = static_cast<uint32_t>(y) * kDesignOwnWidth + static_cast<uint32_t>(x);
    return true;
}

// The draft's cursor cell, or false without a draft or outside it.
bool draft_cursor(uint32_t* cell)
{
    const uint8_t* draft = design_room.design_retail_map;
    if (draft == nullptr)
        return false;
    // The bounds and the row stride come from the record's own size bytes, not from the own map's
    // constants. In a draft 30 wide, the cursor (7, 4) is cell 4 * 30 + 7 = 127.
    const int32_t x = design_room.design_x;
    const int32_t y = design_room.design_y;
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(record_width(draft))
        || y >= static_cast<int32_t>(record_height(draft)))
        return false;
    *cell = static_cast<uint32_t>(y) * record_width(draft) + static_cast<uint32_t>(x);
    // Width and height are separate bytes whose product can exceed the record's cell arrays, so
    // the index is checked too. The output may already be written when this answers false.
    return *cell < kDesignRecordMaxCells;
}

// A byte with type 0 counts as empty even if its army bits are set.
uint32_t count_units(const uint8_t* units, uint32_t cells, uint32_t army)
{
    uint32_t count = 0;
    for (uint32_t cell = 0; cell < cells; ++cell)
        if ((units[cell] & kUnitTypeMask) != 0 && (units[cell] >> kUnitArmyShift) == army)
            ++count;
    return count;
}

// Own map, units: place, replace or erase at the cursor.
void own_units(uint32_t cell)
{
    uint8_t& unit = design_room.design_roster[cell];
    if (design_room.design_pointer_tool == kToolEraseUnit) {
        if (unit != 0) {
            unit = 0;
            model_changed();
        }
        return;
    }
    const uint32_t type = design_unit_type(design_room.design_unit);
    // Palette entry 0, or one outside the palette, gives type 0, and placing it clears the cell
    // just as the erase tool does.
    if (type == 0) {
        if (unit != 0) {
            unit = 0;
            model_changed();
        }
        return;
    }
    // The own map has two armies, so only the lowest bit of the chosen army counts; a choice of 3
    // left from a record kind places for army 1.
    const uint32_t army = design_room.design_army & 1u;
    const uint8_t placed = static_cast<uint8_t>(type | army << kUnitArmyShift);
    if (placed == unit)
        return;
    // The own map stores brush numbers, so the brush goes through design_terrain to a terrain byte
    // and from there to a kind before the movement test.
    if (!design_unit_can_stand(
            UnitType { type }, rules::attribute_kind(design_terrain[design_room.design_tiles[cell]]))) {
        model_refuse(kDesignCannotStand);
        return;
    }
    // Only a placement that adds a unit to this army is counted: on an empty cell or over another
    // army's unit. Swapping one of its own units for another type still works at 50.
    if ((unit == 0 || (unit >> kUnitArmyShift) != army)
        && count_units(design_room.design_roster, kDesignOwnCells, army) > kUnitsPerArmy - 1) {
        model_refuse(kDesignUnitLimit);
        return;
    }
    unit = placed;
    model_changed();
}

// Counts by brush, so the cell about to be painted is included with its old terrain. own_terrain
// therefore asks for the count only when that cell is not yet a property.
uint32_t own_properties()
{
    uint32_t count = 0;
    for (uint8_t brush : design_room.design_tiles)
        if (Ov006_GetPropertyKind(design_terrain[brush]) != 0)
            ++count;
    return count;
}

// Own map, terrain: paints the brush at the cursor; an HQ moves from its old cell.
void own_terrain(uint32_t cell)
{
    // The remainder keeps the brush inside the 18-entry tables whatever value the state holds.
    const uint8_t brush = static_cast<uint8_t>(design_room.design_brush % kDesignBrushCount);
    const uint8_t terrain = design_terrain[brush];
    uint8_t& unit = design_room.design_roster[cell];
    const bool unitStands
        = unit == 0 || design_unit_can_stand(UnitType(unit & kUnitTypeMask), rules::attribute_kind(terrain));
    // The same brush is a repeat only if the unit on the cell can stand there. Otherwise the
    // stroke goes on, so that the unit is removed below.
    if (unitStands && design_room.design_tiles[cell] == brush)
        return;
    // Replacing one property by another leaves the total unchanged and is allowed at the limit;
    // only turning other ground into a property is counted.
    if (Ov006_GetPropertyKind(terrain) != 0
        && Ov006_GetPropertyKind(design_terrain[design_room.design_tiles[cell]]) == 0
        && own_properties() > kPropertiesPerMap - 1) {
        model_refuse(kDesignPropertyLimit);
        return;
    }
    // Terrain wins over units: an unfit unit is removed rather than the paint refused. This waits
    // until the property limit has passed, so a refusal leaves the unit in place.
    if (!unitStands)
        unit = 0;
    design_room.design_tiles[cell] = brush;
    // Each army's HQ has its own brush, so comparing brushes finds this army's old HQ and leaves
    // the other's alone. The new cell is already painted and must be skipped. The search stops at
    // the first match, which relies on each stroke keeping at most one HQ per brush.
    if (attribute_kind(terrain) == kKindHq) {
        for (uint32_t other = 0; other < kDesignOwnCells; ++other)
            if (other != cell && design_room.design_tiles[other] == brush) {
                design_room.design_tiles[other] = kBrushPlain;
                break;
            }
    }
    model_changed();
}

// Record kinds, units.
void retail_units()
{
    // Works like own_units, but on the draft: the terrain comes from the cell's tile code and the
    // army may be any of four slots. The erase tool and an empty palette entry share the clearing
    // code at the end.
    uint32_t cell = 0;
    if (!draft_cursor(&cell))
        return;
    uint8_t* draft = design_room.design_retail_map;
    uint8_t& unit = record_unit(draft, cell);
    const uint32_t type = design_unit_type(design_room.design_unit);
    if (design_room.design_pointer_tool != kToolEraseUnit && type != 0) {
        const uint32_t army = design_room.design_army & 3u;
        const uint8_t placed = static_cast<uint8_t>(type | army << kUnitArmyShift);
        if (placed == unit)
            return;
        if (!design_unit_can_stand(
                UnitType { type }, rules::attribute_kind(design_code_terrain(record_code(draft, cell))))) {
            model_refuse(kDesignCannotStand);
            return;
        }
        const uint32_t cells = record_width(draft) * record_height(draft);
        // As on the own map, replacing a unit of the same army skips the count. Only the draft's
        // own cells are counted, not the rest of the unit array.
        if ((unit == 0 || (unit >> kUnitArmyShift) != army)
            && count_units(draft + kDesignRecordUnits, cells, army) > kUnitsPerArmy - 1) {
            model_refuse(kDesignUnitLimit);
            return;
        }
        unit = placed;
        model_changed();
        return;
    }
    if (unit != 0) {
        unit = 0;
        model_changed();
    }
}

// The code a retail brush paints where the cell's terrain byte differs: the fixed codes of road, sea and wood,
// else the lowest code of the byte.
uint32_t brush_code(uint8_t terrain)
{
    // The cases compare a whole terrain byte with bare kinds, which works because these kinds
    // carry no owner bits. The default may give kDesignTileCodeCount when no code has the byte;
    // design_retail_paint rejects that afterwards.
    switch (terrain) {
    case kKindRoad: return kCodeRoad;
    case kKindSea: return kCodeSea;
    case kKindForest: return kCodeWood;
    default: return design_lowest_code(terrain);
    }
}

// Kinds whose tile shape depends on their neighbours. For them the lowest code is not enough and
// port_design_connected_cell chooses the code.
bool is_connected_kind(uint32_t kind)
{
    return kind == kKindRiver || kind == kKindBridge || kind == kKindPipe || kind == kKindSeam;
}

// The terrain byte the chosen retail brush paints.
uint8_t retail_brush_terrain()
{
    const DesignRetailBrush& brush = design_retail_brushes[design_room.design_retail_brush % kDesignBrushCount];
    // The kind sits in the low five bits and the owner in the top three: kind 8 for owner 2 is 8 |
    // 2 << 5 = 72. Brushes without an owner leave those bits zero.
    return static_cast<uint8_t>(brush.kind | (brush.owned != 0 ? (design_room.design_terrain_owner & 7u) << 5 : 0));
}

// Removes a unit of a record cell that cannot stand on the cell's terrain.
void drop_unfit_unit(uint8_t* record, uint32_t cell)
{
    // Reads the terrain from the record, so the cell's new code must be written before this is
    // called.
    uint8_t& unit = record_unit(record, cell);
    if (unit != 0
        && !design_unit_can_stand(
            UnitType(unit & kUnitTypeMask), rules::attribute_kind(design_code_terrain(record_code(record, cell)))))
        unit = 0;
}

// The paint of a record kind once the code is chosen: the old HQ moved, connections and the draft refitted, the
// neighbourhood kept (kind 1), and the whole record put back when the refit could not keep the painted terrain.
void retail_commit(uint8_t* draft, uint32_t cell, uint32_t code, uint8_t terrain, int32_t oldHq)
{
    const uint32_t width = record_width(draft);
    const uint32_t height = record_height(draft);
    const uint32_t cells = width * height;
    // A copy of the whole record, because one stroke can change the old HQ's cell, many codes and
    // several units, and a failed shape must undo all of them together.
    uint8_t saved[kDesignRecordSize];
    std::memcpy(saved, draft, kDesignRecordSize);
    if (oldHq >= 0) {
        const uint32_t plain = design_lowest_code(static_cast<uint8_t>(kKindPlain));
        // Nothing has been written yet at this point, so leaving here needs no rollback.
        if (plain >= kDesignTileCodeCount)
            return;
        record_set_code(draft, static_cast<uint32_t>(oldHq), plain);
        drop_unfit_unit(draft, static_cast<uint32_t>(oldHq));
    }
    // The connection refit below needs the new code in place, and it must also see the old HQ's
    // cell as plain, so both are written first.
    record_set_code(draft, cell, code);
    uint16_t codes[kDesignRecordMaxCells];
    for (uint32_t at = 0; at < cells; ++at)
        codes[at] = record_code(draft, at);
    port_design_refit_connections(
        codes, design_room.design_tile_codes, width, height, design_room.design_x, design_room.design_y);
    // Keeps the codes as they stand after the connection pass alone; cells outside the
    // neighbourhood fall back to these when the full refit is confined.
    uint16_t connected[kDesignRecordMaxCells];
    std::memcpy(connected, codes, sizeof(uint16_t) * cells);
    // The codes go back into the record before design_draft_terrain, which reads the record and
    // not the local array. Without this the second refit would work from outdated terrain.
    for (uint32_t at = 0; at < cells; ++at)
        record_set_code(draft, at, codes[at]);
    uint8_t terrainArray[kDesignRecordMaxCells];
    design_draft_terrain(draft, terrainArray);
    port_design_refit_draft(codes, terrainArray, width, height);
    for (uint32_t at = 0; at < cells; ++at) {
        const int32_t x = static_cast<int32_t>(at % width);
        const int32_t y = static_cast<int32_t>(at / width);
        // The cursor's cell and its eight neighbours: with the cursor at (7, 4), columns 6 to 8
        // and rows 3 to 5.
        const bool nearCursor = x >= design_room.design_x - 1 && x <= design_room.design_x + 1
            && y >= design_room.design_y - 1 && y <= design_room.design_y + 1;
        // In kind kDesignKindRetail the full refit is kept only near the cursor and at the old HQ,
        // so distant tiles keep their chosen look. The other record kinds take the refit for the
        // whole map.
        const bool keep
            = design_room.design_retail != kDesignKindRetail || nearCursor || static_cast<int32_t>(at) == oldHq;
        record_set_code(draft, at, keep ? codes[at] : connected[at]);
    }
    // Either refit may have replaced the painted code with one of another terrain. The copy then
    // brings back the old HQ and any removed unit as well.
    if (design_code_terrain(record_code(draft, cell)) != terrain) {
        std::memcpy(draft, saved, kDesignRecordSize);
        model_refuse(kDesignNoShape);
        return;
    }
    // Units are tested only where the code differs from the saved one, so a unit elsewhere is left
    // alone. This follows the rollback test because only an accepted paint may cost units.
    for (uint32_t at = 0; at < cells; ++at)
        if (record_code(draft, at) != record_code(saved, at))
            drop_unfit_unit(draft, at);
    // The record stores its site counts, so they must be renewed after every accepted change of
    // terrain.
    design_count_sites(draft);
    model_changed();
}

void model_reset_scratch()
{
    model_scratch = ModelScratchState {};
}

} // namespace

// The flag is asked again on each call, so the palette can grow while the room is open;
// design_unit_type tests the same flag to keep the list and its length matched.
uint32_t design_unit_entries()
{
    return design_hooks().GameFlag_IsSet(kFlagSpecialTypeUnlocked) != 0 ? kUnitEntriesAll : kUnitEntriesBase;
}

uint32_t design_unit_type(uint32_t entry)
{
    // Entries count from 1, with 0 meaning no unit, so entry 1 reads list[0]. The range test must
    // come before the lookup.
    if (entry < 1 || entry > design_unit_entries())
        return 0;
    const int8_t* list = design_hooks().GameFlag_IsSet(kFlagSpecialTypeUnlocked) != 0 ? art_data_ov006_0236a7b4_s8
                                                                                      : art_data_ov006_0236a7d0_s8;
    const int32_t type = list[entry - 1];
    // A list value outside the known unit types also becomes 0, so callers need to handle just one
    // "no unit" answer.
    return type >= static_cast<int32_t>(kTypeFirst) && type <= static_cast<int32_t>(kTypeLast)
        ? static_cast<uint32_t>(type)
        : 0;
}

bool design_unit_can_stand(UnitType type, TerrainKind kind)
{
    // Looks up the movement cost in the first table of the first CO entry. Without that table the
    // answer is false for each unit, so placements are refused and painting clears units from the
    // cells it changes.
    const uint8_t* table = co_tables.gCoTable[0].levels[0].tables[0];
    if (type >= kUnitTypeCount || kind >= kTerrainKindCount || table == nullptr)
        return false;
    const uint32_t moveType = presentation_tables.Ov000_gUnitStats[type].move_type;
    // The table has one row of 32 costs per movement type. Type 2 on kind 7 reads index 2 * 32 + 7
    // = 71 and needs a table of at least 96 entries, so the whole row is checked before the read.
    if (moveType >= kMoveTypeCount || Co_BoundTableLength(table) < (moveType + 1) * kMoveCostRow)
        return false;
    return table[moveType * kMoveCostRow + kind] != kCannotEnter;
}

uint16_t design_record_code(const uint8_t* record, uint32_t cell)
{
    return byte_cursor::load_u16le(record + kDesignRecordCells + 2 * cell);
}

// Stores the low 16 bits, low byte first, to match design_record_code; code 300 is written as 44,
// then 1. The cell index is not checked here.
void design_record_set_code(uint8_t* record, uint32_t cell, uint32_t code)
{
    record[kDesignRecordCells + 2 * cell] = static_cast<uint8_t>(code);
    record[kDesignRecordCells + 2 * cell + 1] = static_cast<uint8_t>(code >> 8);
}

// The bounds check lets callers pass unchecked record codes, or the "not found" answer of
// design_lowest_code, and get 0xFF.
uint8_t design_code_terrain(uint32_t code)
{
    return code < kDesignTileCodeCount ? design_room.design_tile_codes[code] : kNoTerrain;
}

// Answers kDesignTileCodeCount when no code has this terrain. That is no valid code, so a caller
// must test it before writing it to a record.
uint32_t design_lowest_code(uint8_t terrain)
{
    for (uint32_t code = 0; code < kDesignTileCodeCount; ++code)
        if (design_room.design_tile_codes[code] == terrain)
            return code;
    return kDesignTileCodeCount;
}

void design_draft_terrain(const uint8_t* record, uint8_t* terrain)
{
    design_draft_terrain_as(record, terrain, design_room.design_retail);
}

void design_draft_terrain_as(const uint8_t* record, uint8_t* terrain, uint32_t kind)
{
    // The size bytes can promise more cells than the arrays hold, hence the second bound in the
    // loop; the output needs room for kDesignRecordMaxCells bytes.
    const uint32_t cells = record_width(record) * record_height(record);
    for (uint32_t cell = 0; cell < cells && cell < kDesignRecordMaxCells; ++cell) {
        const uint16_t code = record_code(record, cell);
        // River mouths are tested first and in each kind, because the code table may list them as
        // sea while the refit must treat them as river.
        if (port_design_is_river_mouth(code) != 0)
            terrain[cell] = static_cast<uint8_t>(kKindRiver);
        else if (kind == kDesignKindNew && code == kCodeShoal)
            terrain[cell] = static_cast<uint8_t>(kKindShoal);
        else if (kind == kDesignKindNew && (code == kCodePlainUnderMountain || code == kCodePlainUnderMountainB))
            terrain[cell] = static_cast<uint8_t>(kKindPlain);
        else
            terrain[cell] = design_code_terrain(code);
    }
}

// Stores the number of sites and, in a second byte, one more than the largest count of a single
// owner. With 4 sites of owner 0, 7 of owner 1 and 6 of owner 2, the bytes become 17 and 8. Owner
// 0 takes part in the maximum like the others.
void design_count_sites(uint8_t* record)
{
    uint32_t perOwner[kSiteOwners] = {};
    uint32_t total = 0;
    const uint32_t cells = record_width(record) * record_height(record);
    for (uint32_t cell = 0; cell < cells && cell < kDesignRecordMaxCells; ++cell) {
        const uint8_t terrain = design_code_terrain(record_code(record, cell));
        // The limit also drops 0xFF from unknown codes, and must stand first because it protects
        // the index into perOwner below.
        if (terrain > kSiteTerrainMax || Ov000_gUrbanTerrain[attribute_kind(terrain)] == 0)
            continue;
        ++total;
        ++perOwner[terrain >> 5];
    }
    uint32_t most = 0;
    for (uint32_t count : perOwner)
        most = count > most ? count : most;
    record[kDesignRecordSites] = static_cast<uint8_t>(total);
    record[kDesignRecordSitesMost] = static_cast<uint8_t>(1 + most);
}

void design_use_tool()
{
    const int32_t tool = design_room.design_pointer_tool;
    if (tool == kToolNone)
        return;
    // Picking comes before the split by map kind, as design_pick_cursor handles both layouts
    // itself.
    if (tool == kToolPickUnit || tool == kToolPickTerrain) {
        design_pick_cursor(tool == kToolPickUnit ? 1 : 0);
        return;
    }
    if (design_room.design_retail != kDesignKindOwn) {
        if (design_room.design_retail_tool == kRetailToolUnits)
            retail_units();
        else if (design_room.design_retail_tool == kRetailToolTerrain)
            design_retail_paint();
        return;
    }
    uint32_t cell = 0;
    // design_invalid blocks edits of the own map only; the record kinds have already returned
    // above.
    if (design_room.design_invalid != 0 || !own_cursor(&cell))
        return;
    if (model_unit_mode())
        own_units(cell);
    else
        own_terrain(cell);
}

void design_retail_paint()
{
    uint32_t cell = 0;
    if (!draft_cursor(&cell))
        return;
    uint8_t* draft = design_room.design_retail_map;
    const uint8_t terrain = retail_brush_terrain();
    const uint32_t kind = attribute_kind(terrain);
    const uint32_t oldCode = record_code(draft, cell);
    const uint8_t old = design_code_terrain(oldCode);
    uint32_t code = 0;
    // Set when the code is final already, so that the reef and connection steps are skipped.
    bool fitted = false;
    if (kind == kKindHq) {
        // An HQ without an owner is refused here; the palette applies the same rule in
        // design_palette_selectable.
        if ((terrain >> 5) == 0) {
            model_refuse(kDesignHqNeedsArmy);
            return;
        }
        if (terrain == old)
            return;
        code = design_lowest_code(terrain);
    } else if (terrain != old) {
        // A first choice only: for river, bridge, pipe and seam the connection step below replaces
        // it.
        code = brush_code(terrain);
    } else if (kind == kKindSea && port_design_is_river_mouth(oldCode) != 0) {
        // A river mouth whose byte is already sea would look like a repeated stroke. It is painted
        // all the same, so the sea brush can turn the mouth into open sea.
        code = kCodeSea;
        fitted = true;
    } else {
        return;
    }
    if (!fitted) {
        // A reef may replace sea only, judged by the terrain the cell had before this stroke.
        if (kind == kKindReef && old != kKindSea) {
            model_refuse(kDesignReefNeedsSea);
            return;
        }
        if (is_connected_kind(kind)) {
            uint16_t codes[kDesignRecordMaxCells];
            const uint32_t cells = record_width(draft) * record_height(draft);
            for (uint32_t at = 0; at < cells; ++at)
                codes[at] = record_code(draft, at);
            const int32_t connected = port_design_connected_cell(codes, design_room.design_tile_codes,
                record_width(draft), record_height(draft), design_room.design_x, design_room.design_y, kind);
            // A negative answer means that no shape of this kind fits the neighbours; the draft is
            // still untouched, as only a local copy of the codes was passed.
            if (connected < 0) {
                model_refuse(kDesignNoShape);
                return;
            }
            code = static_cast<uint32_t>(connected);
        }
    }
    // The last check before anything is written. It also catches a failed design_lowest_code,
    // whose answer reads as 0xFF and so differs from the wanted terrain.
    if (code > kCodeMax || design_code_terrain(code) != terrain) {
        model_refuse(kDesignNoCode);
        return;
    }
    uint32_t properties = 0;
    int32_t oldHq = -1;
    const uint32_t cells = record_width(draft) * record_height(draft);
    // One pass serves both needs: the property total for the limit and the place of this army's
    // old HQ. The whole byte is compared, owner included, so another army's HQ is not moved.
    for (uint32_t at = 0; at < cells; ++at) {
        const uint8_t cellTerrain = design_code_terrain(record_code(draft, at));
        if (cellTerrain != kNoTerrain && Ov006_GetPropertyKind(cellTerrain) != 0)
            ++properties;
        if (kind == kKindHq && cellTerrain == terrain)
            oldHq = static_cast<int32_t>(at);
    }
    // 0xFF counts as no property and is tested first, so it is not passed to
    // Ov006_GetPropertyKind.
    if ((old == kNoTerrain || Ov006_GetPropertyKind(old) == 0) && Ov006_GetPropertyKind(terrain) != 0
        && properties > kPropertiesPerMap - 1) {
        model_refuse(kDesignPropertyLimit);
        return;
    }
    retail_commit(draft, cell, code, terrain, oldHq);
}

void design_pick_cursor(int units)
{
    const bool record = design_room.design_retail != kDesignKindOwn;
    uint8_t* draft = design_room.design_retail_map;
    // The cell is the draft's, else the own map's: in the record kinds without a draft (which no key, tap or stroke
    // picks in) the own map's cell is read, by the record kinds' rules, with two players.
    const bool ownCells = !record || draft == nullptr;
    uint32_t cell = 0;
    if (ownCells ? !own_cursor(&cell) : !draft_cursor(&cell))
        return;
    if (units != 0) {
        const uint8_t unit = ownCells ? design_room.design_roster[cell] : record_unit(draft, cell);
        // In the record kinds an empty cell leaves the current choice alone, whereas on the own
        // map it selects entry 0, which then clears cells.
        if (record && unit == 0)
            return;
        uint32_t entry = 0;
        // Searches the palette backwards from type to entry. A unit missing from the current
        // palette, for instance while the special type is locked, ends as entry 0.
        if ((unit & kUnitTypeMask) != 0)
            for (uint32_t candidate = 1; candidate <= design_unit_entries(); ++candidate)
                if (design_unit_type(candidate) == (unit & kUnitTypeMask)) {
                    entry = candidate;
                    break;
                }
        const uint32_t army = unit >> kUnitArmyShift;
        // On the own map a pick changes the choice but not the tool, and plays no sound. An empty
        // cell keeps the army.
        if (!record) {
            design_room.design_unit = entry;
            if (unit != 0)
                design_room.design_army = army & 1u;
            return;
        }
        // Picking what is already chosen does nothing, not even a change of tool or a sound.
        if (entry == design_room.design_unit && army == design_room.design_army)
            return;
        design_room.design_unit = entry;
        design_room.design_army = army;
        // The tool, the unit mode and the record tool change together, because design_use_tool and
        // model_unit_mode read different ones of them.
        design_room.design_pointer_tool = kToolPlaceUnit;
        design_room.design_unit_mode = 1;
        design_room.design_retail_tool = kRetailToolUnits;
        design_hooks().port_unit_audio_effect(kDesignPickSound);
        return;
    }
    if (!record) {
        design_room.design_brush = design_room.design_tiles[cell];
        return;
    }
    const uint8_t terrain = ownCells ? design_terrain[design_room.design_tiles[cell] % kDesignBrushCount]
                                     : design_code_terrain(record_code(draft, cell));
    if (terrain == retail_brush_terrain())
        return;
    uint32_t brush = 0;
    // Brushes are compared by kind without the owner, which is picked up separately below.
    // Reaching kDesignBrushCount means that no brush paints this kind.
    while (brush < kDesignBrushCount && design_retail_brushes[brush].kind != attribute_kind(terrain))
        ++brush;
    if (brush == kDesignBrushCount) {
        model_refuse(kDesignBrushUnavailable);
        return;
    }
    design_room.design_retail_brush = brush;
    const uint32_t players = draft != nullptr ? draft[kDesignRecordPlayers] : kDefaultPlayers;
    // An owner beyond the draft's player count is not taken over: with two players, a property of
    // owner 3 selects its brush but keeps the former owner.
    if (design_retail_brushes[brush].owned != 0 && (terrain >> 5) <= players)
        design_room.design_terrain_owner = terrain >> 5;
    design_room.design_pointer_tool = kToolPaintTerrain;
    design_room.design_unit_mode = 0;
    design_room.design_retail_tool = kRetailToolTerrain;
    design_hooks().port_unit_audio_effect(kDesignPickSound);
}

// Only the record kinds limit the palette: the empty unit entry cannot be chosen there, nor an HQ
// while the chosen owner is 0, which painting would refuse.
int design_palette_selectable(uint32_t entry)
{
    if (design_room.design_retail == kDesignKindOwn)
        return 1;
    if (design_room.design_panel == kDesignPanelUnits)
        return entry != 0 ? 1 : 0;
    if (design_room.design_panel == kDesignPanelTerrain && entry < kDesignBrushCount)
        return design_retail_brushes[entry].kind == kKindHq && design_room.design_terrain_owner == 0 ? 0 : 1;
    return 1;
}

// Compares the characters, so equal texts at different addresses match; a null on either side
// gives false.
bool design_status_is(const char* text)
{
    const char* status = design_room.design_status;
    return status != nullptr && text != nullptr && std::strcmp(status, text) == 0;
}

const char* design_generate_map()
{
    uint8_t* draft = design_room.design_retail_draft;
    // Clearing the whole record first leaves the new draft without units and without remains of
    // the former one.
    std::memset(draft, 0, kDesignRecordSize);
    draft[kDesignRecordWidth] = kGeneratedWidth;
    draft[kDesignRecordHeight] = kGeneratedHeight;
    draft[kDesignRecordPlayers] = 2;
    draft[kDesignRecordArmies] = 1;
    draft[kDesignRecordArmies + 1] = 2;
    BattleState* state = port_current_battle();
    if (state != nullptr) {
        // The generator draws from the battle's random numbers. The frame count is added so that
        // maps made at different frames can differ, and the saved state is put back so that later
        // battle draws are unaffected.
        const uint32_t savedRng = hw_rng.gRngState;
        Rng_SetState(savedRng + design_hooks().port_front_frame());
        MapHeader* savedHeader = state->map_header_ptr;
        MapGrid* savedGrid = state->map_grid_ptr;
        model_scratch.header.width = kGeneratedWidth;
        model_scratch.header.height = kGeneratedHeight;
        state->map_header_ptr = &model_scratch.header;
        state->map_grid_ptr = &model_scratch.grid;
        // The scratch size and both pointers must be set before this call, since the row starts
        // are built for the current map and the generator runs on it next.
        Map_BuildRowStarts();
        Ov006_GenerateRandomMap();
        // The refit works on the current map as well, so it has to run before the battle's
        // pointers are restored.
        port_design_refit_map();
        state->map_header_ptr = savedHeader;
        state->map_grid_ptr = savedGrid;
        Rng_SetState(savedRng);
        // Copies the 30 * 20 = 600 tile codes only; the generated draft takes nothing else from
        // the scratch map.
        for (uint32_t cell = 0; cell < kGeneratedWidth * kGeneratedHeight; ++cell)
            record_set_code(draft, cell, model_scratch.grid.tile_codes[cell]);
    } else {
        // Fixed: the generator and the refit draw through the current front's map pointers, which the start-up's
        // contexts always provide; a caller that runs without a screen context (a tool, or a check before the
        // start-up) has no front to point at the scratch map, so the new draft is all plain instead of being drawn
        // through a null front. Its size, players and armies are those of a generated draft.
        for (uint32_t cell = 0; cell < kGeneratedWidth * kGeneratedHeight; ++cell)
            record_set_code(draft, cell, kCodePlain);
    }
    design_room.design_retail_tool = kRetailToolTerrain;
    design_room.design_x = kGeneratedCursorX;
    design_room.design_y = kGeneratedCursorY;
    design_room.design_status = kDesignUnsaved;
    return kDesignUnsaved;
}

// Zeroing also clears the draft pointer, so the record tools do nothing until a draft is attached.
// The owner starts at 1 because an HQ brush with owner 0 would be refused.
void design_model_reset()
{
    std::memset(&design_room, 0, sizeof(design_room));
    design_room.design_pointer_tool = kToolFollowMode;
    design_room.design_terrain_owner = 1;
    design_room.design_status = "";
    model_reset_scratch();
}

KEST_MODULE_RESET(Subsystem, design_model_reset)
