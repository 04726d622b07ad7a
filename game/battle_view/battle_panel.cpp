#include "game/battle_view/battle_panel.h"

#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_targeting.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/co_info.h"
#include "game/battle_view/co_text.h"
#include "game/battle_view/corner_panel.h"
#include "game/battle_view/menu_buttons.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/ui_text.h"
#include "game/battle_view/unit_card.h"
#include "game/battle_view/view_common.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/funds.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using view_common::battle_or_null;
using view_common::frame_count;
using view_common::put_pixel;
using view_common::read_u16;
using view_common::text_of;

// Colours of the panel.
constexpr uint32_t kNoBackground = 0xFFF8F4DA;
constexpr uint32_t kPanelArea = 0xFFF8FBFA;
constexpr uint32_t kText = 0xFF141B16;
constexpr uint32_t kAreaTopLine = 0xFFED3039;
constexpr uint32_t kAreaBottomLine = 0xFF424EE9;
constexpr uint32_t kSeparator = 0xFFE8F1F0;

// Ui texts and icons of the terrain section.
constexpr uint32_t kDefenceText = 0xC00000A6;
constexpr uint32_t kNoIncomeText = 0xC00000AF;
constexpr uint32_t kStarIcon = 61;
constexpr uint32_t kMaxStars = 4;
constexpr uint32_t kIncomeIcon = 223;
constexpr uint32_t kRepairLabelIcon = 224;
// The unit types whose repair lists pick the repair class, and the class icons.
constexpr uint32_t kRepairTypes[3] = { 1, 16, 21 };
constexpr uint32_t kRepairIcons[3] = { 48, 49, 50 };
// The icon of each entry of art_Ov000_gTerrainPanelMoveTypes_int.
constexpr uint32_t kMoveIcons[9] = { 30, 31, 29, 28, 33, 32, 34, 35, 36 };
// Movement-cost tables: a row of 32 signed bytes per movement type; type 8 is listed after progress flag 59 only.
constexpr uint32_t kMoveCostModes = 4;
constexpr uint32_t kPowerStates = 3;
constexpr int32_t kGatedMoveType = 8;

// The terrain picture: its decode buffer, its size and place, and the least a decoded picture must hold.
constexpr uint32_t kPictureBufferBytes = 4096;
constexpr uint32_t kPictureMinBytes = 1536;
constexpr int32_t kPanelPictureX = 6;
constexpr int32_t kPanelPictureY = 8;
constexpr uint32_t kPictureWidth = 48;
constexpr uint32_t kPictureHeight = 64;

// The day counter's glyph file, the units digit's x, the digit spacing and the two label glyphs.
constexpr char kDayGlyphFile[] = "/national/000";
constexpr uint32_t kDayGlyphBytes = 3584;
constexpr uint32_t kDayGlyphCount = 14;
constexpr uint32_t kDayGlyphSize = 256;
constexpr int32_t kDayUnitsX = 238;
constexpr int32_t kDayDigitStep = 15;
constexpr uint32_t kDayLabelFirst = 11;
constexpr int32_t kDayLabelFirstOffset = 22;
constexpr uint32_t kDayLabelSecond = 12;
constexpr int32_t kDayLabelSecondOffset = 6;

// The army panels: the area's columns, the separator's, and the property kinds they count.
constexpr int32_t kAreaLeft = 112;
constexpr int32_t kAreaRight = 175;
constexpr int32_t kSeparatorLeft = 116;
constexpr int32_t kSeparatorRight = 171;
constexpr uint32_t kPropertyKinds[7] = { 6, 8, 10, 11, 14, 20, 22 };
// The Survival budget box and its text buffer.
constexpr uint32_t kBudgetText = 40;
constexpr uint32_t kSurvivalTime = 0;
constexpr uint32_t kSurvivalTurns = 2;
// The terrain frame's cell map: popup frame tiles 0..53.
constexpr uint32_t kFrameTiles = 54;
// The right half the factory panel takes from the moving background.
constexpr int32_t kFactoryPanelLeft = 112;

// The module's state (port_battle_panel_reset clears it).
struct BattlePanelState {
    // The day glyphs: 14 glyphs of 2 x 4 tiles.
    uint8_t day_glyph_tiles[kDayGlyphBytes] {};
    // 1 once the day glyphs are loaded.
    int day_glyphs_ready = 0;
    // 1 when the day glyph file was found missing, while port_file_clear_count() still gives day_glyphs_missing_at.
    int day_glyphs_missing = 0;
    // port_file_clear_count() when the day glyph file was found missing.
    uint32_t day_glyphs_missing_at = 0;
    // The terrain picture, decoded anew on every draw.
    uint8_t terrain_picture[kPictureBufferBytes] {};
};
// The factory panel's copy of the moving background, which the front end's background service fills for each draw;
// port_battle_panel_reset leaves it.
struct BattlePanelFactoryState {
    uint32_t factory_background[kScreenWidth * kScreenHeight] {};
};
BattlePanelState battle_panel_state;
BattlePanelFactoryState battle_panel_factory;

// Fills the rectangle x0..x1, y0..y1 (both inclusive), clipped to the screen.
void fill(uint32_t* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, kScreenHeight - 1); ++y)
        for (int32_t x = std::max(x0, 0); x <= std::min(x1, kScreenWidth - 1); ++x)
            pixels[y * kScreenWidth + x] = colour;
}

const PlayerRecord* current_player(const BattleState& state)
{
    return rules::is_player(state.current_player) ? &state.players_ptr[state.current_player] : nullptr;
}

// The terrain kind's name and description text ids: the first and second of its four values.
uint32_t terrain_name_id(uint32_t kind)
{
    return kind < kTerrainKindCount ? presentation_tables.Ov000_gTerrainStats[kind].unk_10 : 0;
}
uint32_t terrain_description_id(uint32_t kind)
{
    return kind < kTerrainKindCount ? presentation_tables.Ov000_gTerrainStats[kind].unk_14 : 0;
}

// The whole screen from the moving background, or the flat colour when it cannot be drawn.
void draw_background(uint32_t* pixels)
{
    if (battle_view_hooks().port_front_battle_background(pixels, frame_count()) != 0)
        std::fill(pixels, pixels + kScreenWidth * kScreenHeight, kNoBackground);
}

// The 48 x 64 terrain picture at (6, 8), every pixel opaque.
void draw_terrain_picture(uint32_t* pixels, uint32_t kind, uint32_t owner)
{
    const BattleState* state = battle_or_null();
    // The owned pictures are those of colour slots 1..5; a slot of 6 shows the kind's own picture.
    const uint32_t slot = owner != 0 && state != nullptr ? state->players_ptr[owner].colour_slot : 0;
    uint32_t size = 0;
    const uint8_t* palette = nullptr;
    const uint8_t* picture = port_terrain_photo(kind, slot, &size, &palette);
    if (picture == nullptr || palette == nullptr)
        return;
    // Fixed: a palette closer than 32 bytes to the end of the picture area is not read past it.
    const uint8_t* areaEnd = terrain_picture_bytes + sizeof(terrain_picture_bytes);
    if (palette < terrain_picture_bytes || areaEnd - palette < 32)
        return;
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(picture, size, battle_panel_state.terrain_picture, sizeof(battle_panel_state.terrain_picture),
            &written, &consumed)
            != 0
        || written < kPictureMinBytes)
        return;
    uint32_t colours[16];
    for (uint32_t index = 0; index < 16; ++index)
        colours[index] = menu_colour(read_u16(palette + 2 * index));
    for (uint32_t row = 0; row < kPictureHeight; ++row)
        for (uint32_t column = 0; column < kPictureWidth; ++column) {
            // Columns 0-31: a block of 4 x 8 tiles (0-31); columns 32-47: a block of 2 x 8 tiles (32-47).
            const uint32_t tile = column < 32 ? (row / 8) * 4 + column / 8 : 32 + (row / 8) * 2 + (column - 32) / 8;
            const uint8_t value
                = cell4_pixel(battle_panel_state.terrain_picture + tile * kTileBytes, column % 8, row % 8);
            put_pixel(pixels, kPanelPictureX + static_cast<int32_t>(column), kPanelPictureY + static_cast<int32_t>(row),
                colours[value]);
        }
}

// The terrain section of a cell: frame, name, picture, defence, income, repair class, movement costs, description.
void draw_terrain(uint32_t* pixels, const BattlePanelCell& cell)
{
    const BattleViewHooks& hooks = battle_view_hooks();
    port_battle_draw_terrain_frame(pixels);
    const uint32_t nameId = terrain_name_id(cell.kind);
    const char* name = nameId == 0 ? "Unknown" : text_of(nameId);
    const int32_t nameX = 84 - Text_GetPrintWidth(name) / 2;
    port_ui_text(pixels, nameX - nameX % 8, 8, name, kText);

    draw_terrain_picture(pixels, cell.kind, cell.owner);

    port_ui_text(pixels, 56, 24, text_of(kDefenceText), kText);
    const uint32_t stars = battle_panel_stars(cell.kind);
    for (uint32_t star = 0; star < stars; ++star)
        port_front_icon(pixels, static_cast<int32_t>(kStarIcon), 72 + 8 * static_cast<int32_t>(star), 24);

    port_front_icon(pixels, static_cast<int32_t>(kIncomeIcon), 56, 40);
    const int32_t income = IncreaseFunds(cell.owner, cell.kind);
    if (income > 0)
        hooks.port_power_draw_upper_number(pixels, static_cast<uint32_t>(income), 96, 40);
    else
        port_ui_text(pixels, 80, 40, text_of(kNoIncomeText), kText);

    const uint32_t repair = battle_panel_repair_icon(cell.kind);
    if (repair != 0) {
        port_front_terrain_repair_icon(pixels, kRepairLabelIcon, 56, 56);
        port_front_icon(pixels, static_cast<int32_t>(repair), 80, 56);
    }

    BattlePanelMove moves[kBattlePanelMoveSlots];
    const uint32_t count = battle_panel_moves(cell.kind, moves);
    for (uint32_t index = 0; index < count; ++index) {
        port_front_icon(pixels, static_cast<int32_t>(moves[index].icon), moves[index].icon_x, moves[index].icon_y);
        hooks.port_power_draw_upper_number(
            pixels, static_cast<uint32_t>(moves[index].cost), moves[index].cost_x, moves[index].cost_y);
    }

    const uint32_t descriptionId = terrain_description_id(cell.kind);
    if (descriptionId != 0)
        port_battle_draw_terrain_description(pixels, Text_Get(descriptionId));
}

// One small panel per army in play, with the area they stand in.
void draw_army_panels(uint32_t* pixels, const BattleState& state)
{
    const BattleViewHooks& hooks = battle_view_hooks();
    const uint32_t players = state.map_header_ptr->player_count;
    // Fixed: a player count outside 1..4 would index past the row table; no army panel is drawn then.
    if (players < 1 || players > kPlayerCount)
        return;
    const auto& rows = art_data_ov000_0234eb84_s32_5[players];
    const int32_t top = 8 * rows[1] + 4;
    const int32_t bottom = 8 * rows[players] + 43;
    fill(pixels, kAreaLeft, top, kAreaRight, bottom, kPanelArea);
    fill(pixels, kAreaLeft, top, kAreaRight, top + 1, kAreaTopLine);
    fill(pixels, kAreaLeft, bottom - 1, kAreaRight, bottom, kAreaBottomLine);
    const bool fog = Map_IsFoggy() != 0;
    for (uint32_t player = 1; player <= players; ++player) {
        const PlayerRecord& record = state.players_ptr[player];
        if (record.controller == 0 || record.defeat_day != 0)
            continue;
        const int32_t f = 8 * rows[player];
        const bool hidden = fog && (record.vision_mask & 2u) == 0;
        hooks.port_power_draw_army_icon(pixels, player, 0, 120, f + 8);
        hooks.port_power_draw_army_icon(pixels, player, 2, 120, f + 24);
        hooks.port_power_draw_army_icon(pixels, player, 1, 152, f + 16);
        hooks.port_power_draw_upper_number(pixels, battle_panel_unit_count(player), 144, f + 8);
        if (hidden && state.rules.property_goal == 0)
            port_ui_text(pixels, 144, f + 24, "?", kText);
        else
            hooks.port_power_draw_upper_number(pixels, battle_panel_property_count(player), 144, f + 24);
        fill(pixels, kSeparatorLeft, f + 40, kSeparatorRight, f + 41, kSeparator);
        hooks.port_power_draw_upper_hud(pixels, player, 192, f + 4, hidden ? 1 : 0);
    }
}

// One 16 x 32 day glyph at (x, 0), colour 0 transparent.
void draw_day_glyph(uint32_t* pixels, uint32_t glyph, int32_t x)
{
    if (glyph >= kDayGlyphCount)
        return;
    uint32_t colours[16];
    for (uint32_t index = 0; index < 16; ++index)
        colours[index] = menu_colour(read_u16(art_data_02138c68_u8 + 2 * index));
    const uint8_t* tiles = battle_panel_state.day_glyph_tiles + glyph * kDayGlyphSize;
    // Two tiles across, four down.
    for (uint32_t tile = 0; tile < 8; ++tile)
        draw_cell_in(pixels, tiles + tile * kTileBytes, colours, x + 8 * static_cast<int32_t>(tile % 2),
            8 * static_cast<int32_t>(tile / 2), false, false);
}

// Loads the day glyphs once; true when they are ready.
bool load_day_glyphs()
{
    if (battle_panel_state.day_glyphs_ready != 0)
        return true;
    // A missing glyph file leaves the counter out; the file layer would latch a fault for it, so the file's presence
    // is looked at first. Its absence is remembered until the file layer forgets its destinations (the next
    // battle's preparation, a reset), so a missing file is opened once a battle rather than on every frame.
    if (battle_panel_state.day_glyphs_missing != 0
        && battle_panel_state.day_glyphs_missing_at == port_file_clear_count())
        return false;
    std::FILE* probe = platform::open_file(port_files_root() + kDayGlyphFile, "rb");
    if (probe == nullptr) {
        battle_panel_state.day_glyphs_missing = 1;
        battle_panel_state.day_glyphs_missing_at = port_file_clear_count();
        return false;
    }
    battle_panel_state.day_glyphs_missing = 0;
    std::fclose(probe);
    port_file_register(battle_panel_state.day_glyph_tiles, kDayGlyphBytes);
    if (File_UnpackTo(battle_panel_state.day_glyph_tiles, kDayGlyphFile) != kDayGlyphBytes)
        return false;
    battle_panel_state.day_glyphs_ready = 1;
    return true;
}

} // namespace

void port_battle_panel_reset()
{
    battle_panel_state = BattlePanelState {};
}

KEST_MODULE_RESET(Subsystem, port_battle_panel_reset)

bool battle_panel_cell(BattlePanelCell* out)
{
    const BattleState* state = battle_or_null();
    uint32_t index = 0;
    if (out == nullptr || state == nullptr || !rules::cell_index(*state, state->cursor_x, state->cursor_y, &index))
        return false;
    const MapGrid& grid = *state->map_grid_ptr;
    const uint8_t attribute = grid.terrain[index];
    const uint32_t slot = grid.all_units[index];
    const bool visible = grid.vision[1][index] != 0;
    out->kind = rules::attribute_kind(attribute);
    out->owner = rules::attribute_owner(attribute);
    out->unit_slot = 0;
    if (visible && slot != 0) {
        out->unit_slot = UnitSlot_IsVisible(slot) != 0 ? slot : 0;
    } else if (Map_IsFoggy() != 0 && !visible && out->kind != kKindHq) {
        // A fogged cell the viewer cannot see shows its terrain as unowned.
        out->owner = 0;
    }
    // Fixed: an owner value above 4 (bits 5-7 hold up to 7) counts as unowned instead of reading past the players.
    if (out->owner > kPlayerCount)
        out->owner = 0;
    return true;
}

uint32_t battle_panel_stars(uint32_t kind)
{
    const BattleState* state = battle_or_null();
    if (state == nullptr)
        return 0;
    const int32_t tenths = DoubleTerrainStars(state->current_player, 0, kind);
    return tenths > 0 ? std::min(static_cast<uint32_t>(tenths / 10), kMaxStars) : 0;
}

uint32_t battle_panel_repair_icon(uint32_t kind)
{
    if (kind >= kTerrainKindCount)
        return 0;
    for (uint32_t index = 0; index < 3; ++index) {
        const uint8_t* list = presentation_tables.Ov000_gUnitStats[kRepairTypes[index]].repair_list;
        if (list != nullptr && list[kind] != 0)
            return kRepairIcons[index];
    }
    return 0;
}

uint32_t battle_panel_moves(uint32_t kind, BattlePanelMove out[kBattlePanelMoveSlots])
{
    const BattleState* state = battle_or_null();
    const PlayerRecord* player = state != nullptr ? current_player(*state) : nullptr;
    if (player == nullptr || kind >= kTerrainKindCount)
        return 0;
    const uint32_t co = state->rules.co_effects_on != 0 ? rules::co_id(player->co_slot[0]) : 0;
    const uint32_t level = rules::power_state(*player);
    const uint32_t mode = player->move_cost_selector;
    if (co >= kCoCount || level >= kPowerStates || mode >= kMoveCostModes)
        return 0;
    const uint8_t* table = co_tables.gCoTable[co].levels[level].tables[mode];
    if (table == nullptr)
        return 0;
    // Fixed: a table shorter than the nine rows lists only the rows it holds.
    const uint64_t length = Co_BoundTableLength(table);
    uint32_t slot = 0;
    for (uint32_t entry = 0; entry < kMoveTypeCount && slot < kBattlePanelMoveSlots; ++entry) {
        const int32_t type = art_Ov000_gTerrainPanelMoveTypes_int[entry];
        // Fixed: a movement type outside 0..8 is skipped rather than read outside the table.
        if (type < 0 || type >= static_cast<int32_t>(kMoveTypeCount)
            || static_cast<uint64_t>(type) * kTerrainKindCount + kind >= length)
            continue;
        const int32_t cost = static_cast<int8_t>(table[static_cast<uint32_t>(type) * kTerrainKindCount + kind]);
        if (cost < 0)
            continue;
        if (type == kGatedMoveType && rules_hooks().GameFlag_IsSet(kFlagMoveType8Shown) == 0)
            continue;
        out[slot] = BattlePanelMove { kMoveIcons[entry], cost, art_Ov000_gTerrainPanelIconPos_int_2[slot][0] * 8,
            art_Ov000_gTerrainPanelIconPos_int_2[slot][1] * 8, art_Ov000_gTerrainPanelCostPos_int[2 * slot] * 8,
            art_Ov000_gTerrainPanelCostPos_int[2 * slot + 1] * 8 };
        ++slot;
    }
    return slot;
}

uint32_t battle_panel_unit_count(uint32_t player)
{
    const BattleState* state = battle_or_null();
    if (state == nullptr || !rules::is_player(player))
        return 0;
    const uint32_t first = (player - 1) * kUnitSlotsPerPlayer + 1;
    uint32_t count = 0;
    for (uint32_t slot = first; slot < first + kUnitSlotsUsedPerPlayer; ++slot)
        count += state->units_ptr[slot].type != 0 ? 1 : 0;
    return count;
}

uint32_t battle_panel_property_count(uint32_t player)
{
    const BattleState* state = battle_or_null();
    if (state == nullptr || !rules::is_player(player))
        return 0;
    const MapHeader& header = *state->map_header_ptr;
    uint32_t count = 0;
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x) {
            uint32_t index = 0;
            if (!rules::cell_index(*state, x, y, &index))
                continue;
            const uint8_t attribute = state->map_grid_ptr->terrain[index];
            const uint32_t kind = rules::attribute_kind(attribute);
            if (rules::attribute_owner(attribute) == player
                && std::find(std::begin(kPropertyKinds), std::end(kPropertyKinds), kind) != std::end(kPropertyKinds))
                ++count;
        }
    return count;
}

uint32_t battle_panel_day_glyphs(uint32_t day, BattlePanelGlyph out[kBattlePanelDayGlyphs])
{
    uint32_t value = day == 0 ? 1 : day;
    uint32_t count = 0;
    int32_t x = kDayUnitsX;
    int32_t first = x;
    do {
        out[count++] = BattlePanelGlyph { value % 10, x };
        first = x;
        x -= kDayDigitStep;
        value /= 10;
    } while (value != 0 && count < kBattlePanelDayGlyphs - 2);
    out[count++] = BattlePanelGlyph { kDayLabelFirst, first - kDayLabelFirstOffset };
    out[count++] = BattlePanelGlyph { kDayLabelSecond, first - kDayLabelSecondOffset };
    return count;
}

void port_battle_draw_day_counter(uint32_t* pixels)
{
    const BattleState* state = battle_or_null();
    if (pixels == nullptr || state == nullptr || !load_day_glyphs())
        return;
    BattlePanelGlyph glyphs[kBattlePanelDayGlyphs];
    const uint32_t count = battle_panel_day_glyphs(state->day, glyphs);
    for (uint32_t index = 0; index < count; ++index)
        draw_day_glyph(pixels, glyphs[index].glyph, glyphs[index].x);
}

void survival_budget_draw(uint32_t* pixels)
{
    const BattleState* state = battle_or_null();
    const BattleViewHooks& hooks = battle_view_hooks();
    if (pixels == nullptr || state == nullptr || state->rules.game_kind != GAME_SURVIVAL
        || hooks.port_survival_active() == 0)
        return;
    const uint32_t mode = hooks.port_survival_course_mode() % 3;
    const uint32_t remaining = hooks.port_survival_remaining();
    char text[kBudgetText];
    if (mode == kSurvivalTime)
        std::snprintf(text, sizeof(text), "Time %u:%02u", remaining / 3600, (remaining / 60) % 60);
    else if (mode == kSurvivalTurns)
        std::snprintf(text, sizeof(text), "Turns %u", remaining);
    else
        return;
    fill(pixels, 112, 176, 255, 191, kPanelArea);
    port_ui_text(pixels, 116, 178, text, kText);
}

void port_battle_draw_terrain_frame(uint32_t* pixels)
{
    if (pixels == nullptr || popup_load() == 0)
        return;
    const uint32_t lastColumn = art_data_ov000_022da5f4_u8[0];
    const uint32_t lastRow = art_data_ov000_022da5f4_u8[1];
    const uint32_t columns = lastColumn + 1;
    // Fixed: a cell map whose entries would run past the table draws only the cells it holds.
    const uint32_t held = (sizeof(art_data_ov000_022da5f4_u8) - 2) / 2;
    uint32_t colours[16];
    popup_colours(colours);
    for (uint32_t stored = 0; stored <= lastRow; ++stored)
        for (uint32_t column = 0; column < columns; ++column) {
            const uint32_t index = stored * columns + column;
            if (index >= held)
                return;
            const uint16_t cell = read_u16(art_data_ov000_022da5f4_u8 + 2 + 2 * index);
            if ((cell & 0x3FFu) < kFrameTiles)
                popup_sprite_cell_map(pixels, cell, 8 * static_cast<int32_t>(column),
                    8 * static_cast<int32_t>(lastRow - stored), colours);
        }
}

void port_battle_draw_terrain_description(uint32_t* pixels, const char* text)
{
    if (popup_load() != 0)
        co_block(pixels, text, 8, 136, 96, 184);
}

void port_battle_unit_intel(uint32_t* pixels, const UnitRecord* unit, uint32_t owner)
{
    if (unit != nullptr && popup_load() != 0)
        unit_card(pixels, unit->type, owner, unit);
}

void port_battle_draw_top(uint32_t* pixels)
{
    BattleState* state = battle_or_null();
    if (pixels == nullptr || state == nullptr)
        return;
    draw_background(pixels);

    const uint32_t selected = static_cast<uint32_t>(port_battle_selected_unit_slot());
    if (selected != 0 && selected < kUnitSlotCount) {
        const UnitRecord& unit = state->units_ptr[selected];
        port_battle_unit_intel(pixels, &unit, rules::slot_owner(selected));
        char text[16];
        std::snprintf(text, sizeof(text), "HP %u/10", (rules::unit_hp(unit) + 9) / 10);
        port_ui_text(pixels, 8, 8, text, kText);
        port_battle_draw_day_counter(pixels);
        survival_budget_draw(pixels);
        return;
    }

    BattlePanelCell cell {};
    if (!battle_panel_cell(&cell))
        return;
    draw_terrain(pixels, cell);
    if (cell.unit_slot != 0)
        port_battle_unit_intel(pixels, &state->units_ptr[cell.unit_slot], rules::slot_owner(cell.unit_slot));
    else
        draw_army_panels(pixels, *state);
    port_battle_draw_day_counter(pixels);
    survival_budget_draw(pixels);
}

int port_menu_draw_upper(uint32_t* pixels)
{
    // A CO preview draws its upper page at once inside port_menu_co_preview_draw, so none is ever left waiting here.
    const BattleMenu& menu = port_battle_menu();
    if (menu.active == 0)
        return 0;
    switch (menu.battle) {
    case MENU_FACTORY: {
        const uint32_t row = gMenuCursor->selected_id;
        // Fixed: the build list's count is kept to its capacity before its entry is read.
        if (row >= funds_state.gBuildMenuCount || row >= kBuildMenuCapacity)
            return 0;
        const uint32_t type = funds_state.gBuildMenuEntries[row].type;
        port_battle_draw_top(pixels);
        if (battle_view_hooks().port_front_battle_background(battle_panel_factory.factory_background, frame_count())
            == 0)
            for (int32_t y = 0; y < kScreenHeight; ++y)
                std::copy(battle_panel_factory.factory_background + y * kScreenWidth + kFactoryPanelLeft,
                    battle_panel_factory.factory_background + (y + 1) * kScreenWidth,
                    pixels + y * kScreenWidth + kFactoryPanelLeft);
        const BattleState* state = battle_or_null();
        if (popup_load() != 0 && state != nullptr)
            unit_card(pixels, type, state->current_player, nullptr);
        port_battle_draw_day_counter(pixels);
        return 1;
    }
    case MENU_RULES:
        if (battle_view_hooks().port_front_battle_rules(pixels, 1, menu.rules_row) != 0)
            port_task_fault(kFaultRules);
        return 1;
    case MENU_CO_INFO: co_info_upper(pixels); return 1;
    default: return 0;
    }
}

void port_battle_draw_field_hud(uint32_t* pixels, int forecast)
{
    const BattleMenu& menu = port_battle_menu();
    const BattleViewHooks& hooks = battle_view_hooks();
    if (forecast != 0 && port_battle_selected_unit_slot() != 0 && port_battle_targeting_active() == 0) {
        if (menu.active != 0 && menu.battle == MENU_ATTACK) {
            hooks.port_power_draw_hud(pixels);
            port_corner_panel_draw(pixels);
            return;
        }
        CombatForecast outcome {};
        if (port_battle_forecast(&outcome) == 0)
            return;
    }
    if (menu.active == 0 || (menu.battle != MENU_FIELD && menu.battle <= MENU_ATTACK))
        hooks.port_power_draw_hud(pixels);
    port_corner_panel_draw(pixels);
}
