/*
 * Draws the CO information screens: a lower screen with four pages (biography, skills, powers,
 * unit modifiers) and an upper screen with name, tag partners, rank and body picture. Both read
 * slot, page and epoch from the shared battle menu; a player has two slots, so slot 5 is player
 * 3's second CO. The data comes from the running battle, or from a preview that
 * port_menu_co_preview_draw sets up for a single draw, and a nonzero preview.co is what the
 * helpers test to choose between them. Art is decoded from 4-bit tiles in which value 0 is
 * transparent.
 */
#include "game/battle_view/co_info.h"

#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/co_text.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/unit_icons.h"
#include "game/battle_view/view_common.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/co_select.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using view_common::hooks;
using view_common::put_pixel;
using view_common::read_u16;
using view_common::text_of;

// Art sizes.
constexpr uint32_t kNamePlateBytes = 384;
constexpr uint32_t kFaceBytes = 384;
constexpr uint32_t kBodyFileChars = 48;
constexpr uint32_t kBodyBytes = 16384;
constexpr uint32_t kPaletteBytes = 32;
// Each CO owns eight consecutive palettes, and the last of them, number 7, is the one used for a
// CO byte with the fixed bit.
constexpr uint32_t kMoodVariants = 8;
constexpr uint32_t kSkillTileBytes = 128;
constexpr uint32_t kUnitRows = 30;
constexpr uint32_t kMapEntries = 32 * 32;
constexpr uint32_t kLowerMapBytes = 1536;
constexpr uint32_t kUpperMapBytes = 1024;
constexpr uint32_t kUpperFrameBytes = 28;
constexpr uint32_t kFixedPaletteVariant = 7;
// With this bit set a CO byte ignores the saved palette and picture choices and counts as having
// no experience. The low seven bits still hold the CO number: 0x83 is CO 3.
constexpr uint8_t kCoFixedBit = 0x80;
constexpr uint8_t kCoIdMask = 0x7F;
// Highest CO number the art and record tables are indexed with here; 0 marks an empty slot.
constexpr uint32_t kCoLast = 27;
// Icons of the pages.
constexpr int32_t kIconRank = 139;
constexpr int32_t kIconRankTop = 213;
// Both digit bases are added to a character code, not to the digit's value: 92 + '0' (48) is icon
// 140, and 102 + '0' is icon 150.
constexpr int32_t kIconRankDigits = 92;
constexpr int32_t kIconSmallDigits = 102;
constexpr int32_t kIconExperienceLeft = 160;
constexpr int32_t kIconExperienceRight = 161;
constexpr int32_t kIconPageSlash = 162;
constexpr int32_t kIconStar = 197;
constexpr int32_t kIconSkills = 66;
constexpr int32_t kIconPower = 19;
constexpr int32_t kIconSuper = 20;
constexpr int32_t kIconTabArmy = 79;
constexpr int32_t kIconMoveLabel = 174;
constexpr int32_t kIconRangeLabel = 175;
constexpr int32_t kIconFirepowerZero = 245;
constexpr int32_t kFirepowerStepLimit = 20;
// The CO whose power page shows only its super power.
constexpr uint32_t kSuperOnlyCo = 11;
// Skill ids tested, and the most listed.
constexpr uint32_t kSkillIds = 128;
constexpr uint32_t kSkillsListed = 4;
constexpr uint32_t kTextSkillsTitle = 0x80000038;
// The unit category that takes no CO modifiers, and the combat classes the skills name.
constexpr uint32_t kCategoryNoModifiers = 6;
constexpr int32_t kClassDirect = 7;
constexpr int32_t kClassIndirect = 8;
constexpr int32_t kClassNoAttack = 9;
// Combat classes without a firepower icon.
constexpr int32_t kNoFirepowerClassA = 9;
// Class 9 is also kClassNoAttack, so those units can show a movement bonus while their firepower
// icon is left out.
constexpr int32_t kNoFirepowerClassB = 10;
// The skills a preview counts on the modifier page, and the firepower they add.
constexpr uint32_t kSkillFirepower5 = 8;
constexpr uint32_t kSkillFirepower8 = 9;
constexpr uint32_t kSkillDirectFirepower5 = 32;
constexpr uint32_t kSkillDirectFirepower8 = 33;
constexpr uint32_t kSkillIndirectFirepower5 = 34;
constexpr uint32_t kSkillIndirectFirepower8 = 35;
constexpr uint32_t kSkillTransportMove = 36;
constexpr int32_t kSkillStep5 = 5;
constexpr int32_t kSkillStep8 = 8;
// Bytes of the back button tiles and the arrows.
constexpr uint32_t kBackTilesAt = 512;
constexpr uint32_t kBackTileBytes = 512;
constexpr uint32_t kArrowUpAt = 0x600;
constexpr uint32_t kArrowDownAt = 0x680;
constexpr uint32_t kArrowBytes = 128;
// The lower background runs this many steps ahead of the upper one.
constexpr uint32_t kLowerPhaseLead = 384;

// The fixed descriptions of the back button (one 32 x 32 cell) and an arrow (one 16 x 16 cell), tile 0.
constexpr uint8_t kBackPiece[8] = { 1, 0, 0, 0, 0, 0x80, 0, 0 };
constexpr uint8_t kArrowPiece[8] = { 1, 0, 0, 0, 0, 0x40, 0, 0 };

// The preview: the CO shown (0 = none), players, their CO bytes and armies, the shown slot's army, the skills.
struct Preview {
    // Doubles as the switch between preview and battle. Setting it back to 0 ends the preview; the
    // other fields then keep old values that are not read.
    uint32_t co;
    uint32_t count;
    // Indexed by slot, two bytes per player, which is why a preview takes at most four players.
    uint8_t cos[8];
    uint8_t armies[4];
    uint8_t army;
    // A zero byte is an empty place and is not listed as skill 0.
    uint8_t skills[4];
};
// The module's state (port_co_info_reset clears it).
struct CoInfoState {
    Preview preview {};
    // The body picture cache: the unpacked body of the last CO shown.
    uint8_t co_body[kBodyBytes] {};
    // What the cache holds: CO x 2 + picture variant + 1, 0 = nothing.
    uint32_t co_body_key = 0;
    // Bytes of the cached body (0: the file could not be unpacked).
    uint32_t co_body_size = 0;
};
// Shared by both screens. The preview part is live only during port_menu_co_preview_draw, while
// the body cache lasts across frames.
CoInfoState co_info_state;

// Assembles the value byte by byte, low byte first, so neither the alignment of the table nor the
// byte order of the host matters.
uint32_t read_u32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
        | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The 4-bit pixel (x, y) of a 1-D run of 8 x 8 tiles `tilesWide` tiles wide starting at tile `first`; -1 past
// the data.
int32_t tile_pixel(const uint8_t* tiles, uint32_t tileBytes, uint32_t first, uint32_t tilesWide, uint32_t x, uint32_t y)
{
    // With first 0, four tiles per row and pixel (13, 9) this gives tile 4 + 1 = 5; the byte is
    // then 5 * 32 + 1 * 4 + 5 / 2 = 166. A byte holds two pixels, and x decides which half is
    // taken.
    const uint32_t tile = first + (y / 8) * tilesWide + x / 8;
    const uint32_t at = tile * 32 + (y % 8) * 4 + (x % 8) / 2;
    // Callers draw values above 0 only, so pixels past the data are skipped just like transparent
    // ones.
    if (at >= tileBytes)
        return -1;
    return nibble_pixel(tiles[at], x);
}

// The CO byte of a slot of the battle or of the preview.
uint8_t slot_co(uint32_t slot)
{
    // Answers 0, meaning no CO, for a slot of a player beyond the preview's count, as the battle
    // branch does for an invalid player or a missing battle.
    if (co_info_state.preview.co != 0)
        return slot / 2 < co_info_state.preview.count ? co_info_state.preview.cos[slot] : 0;
    const BattleState* battle = port_current_battle();
    const uint32_t player = slot / 2 + 1;
    if (battle == nullptr || !rules::is_player(player))
        return 0;
    return static_cast<uint8_t>(battle->players_ptr[player].co_slot[slot % 2] & 0xFF);
}

// Answers 0 with neither preview nor battle; co_info_select relies on this to leave before it
// divides by the slot count.
uint32_t player_count()
{
    if (co_info_state.preview.co != 0)
        return co_info_state.preview.count;
    const BattleState* battle = port_current_battle();
    return battle != nullptr ? battle->map_header_ptr->player_count : 0;
}

// The army of a slot's player, 1 outside 1..5.
uint32_t slot_army(uint32_t slot)
{
    uint32_t army = 0;
    if (co_info_state.preview.co != 0) {
        // A preview holds the army of the shown slot alone, so the slot argument has no effect
        // here.
        army = co_info_state.preview.army;
    } else {
        const BattleState* battle = port_current_battle();
        const uint32_t player = slot / 2 + 1;
        if (battle != nullptr && rules::is_player(player))
            army = battle->players_ptr[player].army;
    }
    // The result becomes army - 1 as a frame index and palette number in draw_upper_frame, so a
    // value outside 1..5 must not get through.
    return army >= 1 && army <= 5 ? army : 1;
}

// In a preview the answer is the previewed CO whatever the slot, even if the player's CO bytes
// name another; the tabs go by those bytes.
uint32_t shown_co(uint32_t slot)
{
    return co_info_state.preview.co != 0 ? co_info_state.preview.co : slot_co(slot) & kCoIdMask;
}

// Gives 0..7 in all cases: a saved value beyond the eight palettes falls back to 0, since a larger
// one would make mood_palette reach into the next CO's colours.
uint32_t palette_variant(uint8_t coByte)
{
    if ((coByte & kCoFixedBit) != 0)
        return kFixedPaletteVariant;
    const uint32_t variant = Co_GetSavedPaletteVariant(coByte & kCoIdMask);
    return variant >= kMoodVariants ? 0 : variant;
}

// Gives 0 or 1, because faces and body files come in pairs per CO; any saved value other than 1
// counts as 0.
uint32_t picture_variant(uint8_t coByte)
{
    if ((coByte & kCoFixedBit) != 0)
        return 0;
    return Co_GetSavedPictureVariant(coByte & kCoIdMask) == 1 ? 1 : 0;
}

// A palette is sixteen 2-byte colours. CO 3 with variant 2 starts at (3 * 8 + 2) * 32 = 832 bytes.
const uint8_t* mood_palette(uint32_t co, uint32_t variant)
{
    return port_co_mood_palettes + (co * kMoodVariants + variant) * kPaletteBytes;
}

void icon(uint32_t* pixels, int32_t n, int32_t x, int32_t y)
{
    port_front_icon(pixels, n, x, y);
}

// Renders a 32 x 32 map of 16-bit entries into a buffer with port_text_bg; 0 or -1.
int render_layer(const uint8_t* tiles, uint32_t tileBytes, const uint8_t* map, const uint8_t* palette,
    uint32_t paletteBytes, uint32_t* out)
{
    // Cleared first, so that pixels no tile covers are 0, the value the callers treat as
    // transparent when they lay the result over the background.
    std::fill(out, out + kScreenPixelCount, 0u);
    return port_text_bg(tiles, tileBytes, map, kMapEntries * 2, palette, paletteBytes, 4, 32, 32, 0, 0, out);
}

// --- Lower page -----------------------------------------------------------------------------------------------

// The tab frame and one army tab per CO of each player.
void draw_tabs(uint32_t* pixels)
{
    // The frame is four 8-pixel rows high and spans x 16 to 239; the first and last rows and
    // columns take edge cells, the rest the fill.
    for (int32_t row = 0; row < 4; ++row) {
        const uint32_t first = row == 0 ? kFrameTopLeft : row == 3 ? kFrameBottomLeft : kFrameLeft;
        const uint32_t fill = row == 0 ? kFrameTop : row == 3 ? kFrameBottom : kFrameFillOdd;
        const uint32_t last = row == 0 ? kFrameTopRight : row == 3 ? kFrameBottomRight : kFrameRight;
        popup_frame_cell(pixels, first, 16, 8 * row);
        for (int32_t x = 24; x < 232; x += 8)
            popup_frame_cell(pixels, fill, x, 8 * row);
        popup_frame_cell(pixels, last, 232, 8 * row);
    }
    const uint32_t players = player_count();
    for (uint32_t player = 1; player <= players && player <= 4; ++player) {
        const uint32_t army = co_info_state.preview.co != 0 ? co_info_state.preview.armies[player - 1] : [&] {
            const BattleState* battle = port_current_battle();
            return battle != nullptr ? static_cast<uint32_t>(battle->players_ptr[player].army) : 0u;
        }();
        // An army of 0, as given when there is no battle, or any other unknown army leaves the
        // player's place blank without shifting the players after it.
        if (army < 1 || army > 5)
            continue;
        // Player 1's tabs stand at x 24 and 40, player 4's at 144 and 160. The CO number is tested
        // without the fixed bit, so a byte of 0x80 counts as empty.
        const int32_t x = 40 * static_cast<int32_t>(player);
        if ((slot_co(2 * (player - 1)) & kCoIdMask) != 0)
            icon(pixels, kIconTabArmy + static_cast<int32_t>(army), x - 16, 8);
        if ((slot_co(2 * (player - 1) + 1) & kCoIdMask) != 0)
            icon(pixels, kIconTabArmy + static_cast<int32_t>(army), x, 8);
    }
}

// The tab cursor over the shown slot: every second control cell from 8.
void draw_tab_cursor(uint32_t* pixels, uint32_t slot)
{
    // The cursor starts 4 pixels left of and above the tab: slot 3, player 2's second CO, gives 20
    // + 40 + 16 = 76 for a tab at 80.
    const int32_t b = 20 + 40 * static_cast<int32_t>(slot / 2) + 16 * static_cast<int32_t>(slot % 2);
    popup_control_cell(pixels, 8, b, 4);
    popup_control_cell(pixels, 10, b + 16, 4);
    popup_control_cell(pixels, 12, b, 20);
    popup_control_cell(pixels, 14, b + 16, 20);
}

// A description cell's x: bits 0..7 in its third byte and bit 8 in bit 0 of its fourth, a signed 9-bit value, so
// that a stored 504 is -8.
int32_t cell_x(const uint8_t* entry)
{
    const int32_t x = entry[2] | (entry[3] & 1) << 8;
    return x >= 256 ? x - 512 : x;
}

// The CO's face, mirrored, beside the tabs.
void draw_face(uint32_t* pixels, uint32_t co, uint8_t coByte)
{
    const uint8_t* face = co_info_faces + (co * 2 + picture_variant(coByte)) * kFaceBytes;
    const uint8_t* palette = mood_palette(co, palette_variant(coByte));
    const uint32_t count = read_u16(co_info_face_oam);
    // Stops at the stored cell count or at the end of the table, whichever comes first.
    for (uint32_t cell = 0; cell < count && 2 + 6 * (cell + 1) <= sizeof(co_info_face_oam); ++cell) {
        const uint8_t* entry = co_info_face_oam + 2 + 6 * cell;
        const int32_t cy = static_cast<int8_t>(entry[0]);
        const uint32_t shape = entry[1] >> 6;
        const int32_t cx = cell_x(entry);
        const uint32_t size = entry[3] >> 6;
        const uint32_t tile = read_u16(entry + 4) & 0x3FF;
        // Shape 3 is no valid shape in the handheld's sprite format and has no size, so it must be
        // skipped before the size lookup.
        if (shape == 3)
            continue;
        const int32_t w = kSpriteSizes[shape][size][0];
        const int32_t h = kSpriteSizes[shape][size][1];
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // The mirroring has two halves: the source column runs backwards within the cell,
                // and the cell's place is reflected about x = 208. A 32-pixel cell at cx 0 covers
                // x 176 to 207, with source column 31 at the left.
                const int32_t value = tile_pixel(face, kFaceBytes, tile, static_cast<uint32_t>(w / 8),
                    static_cast<uint32_t>(w - 1 - x), static_cast<uint32_t>(y));
                if (value > 0)
                    put_pixel(pixels, 208 - cx - w + x, cy + 8 + y, menu_colour(read_u16(palette + 2 * value)));
            }
    }
}

void draw_page_number(uint32_t* pixels, uint32_t page)
{
    // Pages count from 0 and are shown from 1: page 0 gives 102 + '1' = icon 151.
    icon(pixels, kIconSmallDigits + '1' + static_cast<int32_t>(page), 208, 32);
    icon(pixels, kIconPageSlash, 216, 32);
    icon(pixels, kIconSmallDigits + '4', 224, 32);
}

void draw_skills(uint32_t* pixels, uint32_t slot)
{
    icon(pixels, kIconSkills, 80, 40);
    co_text(pixels, 96, 40, text_of(kTextSkillsTitle));
    const std::vector<uint32_t> skills = co_info_listed_skills(slot);
    for (uint32_t k = 0; k < skills.size(); ++k) {
        const uint32_t id = skills[k];
        // Despite its name w is the top of the skill's row here: 56, 72, 88 and 104 for the four
        // skills that can be listed.
        const int32_t w = 56 + 16 * static_cast<int32_t>(k);
        // Fixed: the skill tiles hold 96 skills; a higher id draws no tiles instead of reading past them.
        if ((id + 1) * kSkillTileBytes <= sizeof(co_info_skill_tiles)) {
            const uint8_t* tiles = co_info_skill_tiles + id * kSkillTileBytes;
            // The four tiles of a skill picture follow each other left to right, then down. They
            // are placed one by one, which is why tile_pixel is given a width of one tile.
            const int32_t at[4][2] = { { 8, w }, { 16, w }, { 8, w + 8 }, { 16, w + 8 } };
            for (uint32_t t = 0; t < 4; ++t)
                for (uint32_t y = 0; y < 8; ++y)
                    for (uint32_t x = 0; x < 8; ++x) {
                        const int32_t value = tile_pixel(tiles, kSkillTileBytes, t, 1, x, y);
                        if (value > 0)
                            put_pixel(pixels, at[t][0] + static_cast<int32_t>(x), at[t][1] + static_cast<int32_t>(y),
                                menu_colour(read_u16(co_info_skill_palette + 2 * value)));
                    }
        }
        // The table has three 4-byte values per skill, and the first is passed over. For skill 8
        // the name's text number is at byte 4 * 25 = 100 and the description's at 104.
        const uint8_t* entry = Ov000_gForceRankTable + 4 * (3 * id + 1);
        co_text(pixels, 24, w, text_of(read_u32(entry)));
        co_block(pixels, text_of(read_u32(entry + 4)), 96, w, 152, w + 16);
    }
}

// Expects a CO number up to kCoLast, which co_info_lower checks before it gets here. The names
// come from power levels 1 and 2, the descriptions from fields of their own.
void draw_powers(uint32_t* pixels, uint32_t co)
{
    const CoRecord& record = co_tables.gCoTable[co];
    // This CO's super power takes the upper block, where the others show their normal power, and
    // the lower block stays empty.
    if (co == kSuperOnlyCo) {
        icon(pixels, kIconSuper, 80, 40);
        co_text(pixels, 96, 40, text_of(record.levels[2].name_text));
        co_block(pixels, text_of(record.super_text), 8, 56, 240, 112);
        return;
    }
    icon(pixels, kIconPower, 80, 40);
    co_text(pixels, 96, 40, text_of(record.levels[1].name_text));
    co_block(pixels, text_of(record.power_text), 8, 56, 240, 112);
    icon(pixels, kIconSuper, 80, 112);
    co_text(pixels, 96, 112, text_of(record.levels[2].name_text));
    co_block(pixels, text_of(record.super_text), 8, 128, 240, 192);
}

void draw_modifiers(uint32_t* pixels, uint32_t slot)
{
    const uint32_t player = slot / 2 + 1;
    const BattleState* battle = port_current_battle();
    for (uint32_t j = 0; j < kUnitRows; ++j) {
        const uint8_t type = co_info_unit_rows[j];
        // The place in the grid comes from j, so a skipped row leaves a gap and the other units do
        // not move up.
        if (type == 0 || type >= kUnitTypeCount)
            continue;
        if (type == kTypeSpecial && hooks().GameFlag_IsSet(kFlagSpecialTypeUnlocked) == 0)
            continue;
        // Five columns of 48 pixels and rows of 24: entry 13 is in column 3, row 2, so w = 144, n
        // = 48 and the unit icon goes to (152, 88).
        const int32_t w = 48 * static_cast<int32_t>(j % 5);
        const int32_t n = 24 * static_cast<int32_t>(j / 5);
        co_unit_icon(pixels, player, type, w + 8, n + 40);
        CoInfoModifiers values {};
        if (co_info_state.preview.co != 0) {
            values = co_info_preview_modifiers(co_info_state.preview.co, co_info_state.preview.skills, type);
        } else if (battle != nullptr) {
            // A running power is counted for the player's first CO only; the second CO is always
            // asked with power state 0.
            const uint32_t powerState = slot % 2 == 0 ? rules::power_state(battle->players_ptr[player]) : 0;
            values.range = GetCoRangeBonus(player, slot % 2, powerState, type);
            values.move = GetCoMoveBonus(player, slot % 2, powerState, type);
            // The two calls differ because the second CO's firepower has to be asked for by slot,
            // while the other query answers for the player with the power state.
            values.firepower = slot % 2 != 0 ? Player_GetSlotFirepower(player, 1, 0, type, 0)
                                             : Player_GetFirepowerBonus(player, 0, powerState, type);
        }
        for (const CoInfoIcon& item : co_info_bonus_icons(values.range, values.move, w, n))
            icon(pixels, item.icon, item.x, item.y);
        const int32_t combatClass = GetUnitCombatClass(type);
        if (combatClass != kNoFirepowerClassA && combatClass != kNoFirepowerClassB)
            icon(pixels, co_info_firepower_icon(values.firepower), w + 24, n + 40);
    }
}

// --- Upper page -----------------------------------------------------------------------------------------------

void draw_upper_frame(uint32_t* pixels, uint32_t army)
{
    uint8_t map[kMapEntries * 2] = {};
    // Works on a copy because the frame and the army's palette number are written into it. The
    // stored map fills the upper half, and the remaining entries stay 0.
    std::memcpy(map, co_info_upper_map, kUpperMapBytes);
    const uint8_t* frame = co_info_upper_frames + (army - 1) * kUpperFrameBytes;
    const uint32_t lastColumn = frame[0];
    const uint32_t lastRow = frame[1];
    uint32_t entry = 0;
    // A frame block stores its last column and last row, then its entries from the bottom row
    // upwards, left to right. They are placed from map column 4 on.
    for (int32_t row = static_cast<int32_t>(lastRow); row >= 0; --row)
        for (uint32_t column = 0; column <= lastColumn; ++column) {
            // A 28-byte block has room for (28 - 2) / 2 = 13 entries. Once they are used up the
            // test holds for the remaining rows too, so they add nothing.
            if (2 + 2 * (entry + 1) > kUpperFrameBytes || row >= 32 || 4 + column >= 32)
                break;
            const uint32_t at = (static_cast<uint32_t>(row) * 32 + 4 + column) * 2;
            map[at] = frame[2 + 2 * entry];
            map[at + 1] = frame[3 + 2 * entry];
            ++entry;
        }
    // The top four bits of a map entry choose the palette and become army - 1, so army 3 uses
    // palette 2. The kept low half of the byte holds the flip bits and the top of the tile number.
    for (uint32_t index = 0; index < kMapEntries; ++index)
        map[2 * index + 1] = static_cast<uint8_t>((map[2 * index + 1] & 0x0F) | (army - 1) << 4);
    // The rendered layer (scratch space kept between frames: a whole screen is too large for the stack).
    static uint32_t layer[kScreenPixelCount];
    render_layer(co_info_upper_tiles, sizeof(co_info_upper_tiles), map, co_info_upper_palette,
        sizeof(co_info_upper_palette), layer);
    // A layer pixel of 0 is transparent and lets the animated background show.
    for (uint32_t index = 0; index < kScreenPixelCount; ++index)
        if (layer[index] != 0)
            pixels[index] = layer[index];
}

void draw_body(uint32_t* pixels, uint32_t co, uint8_t coByte, int32_t x)
{
    const uint32_t variant = picture_variant(coByte);
    const char* name = reinterpret_cast<const char*>(co_info_body_files + (co * 2 + variant) * kBodyFileChars);
    char file[kBodyFileChars + 1] = {};
    // The name field has a fixed width and need not end in a zero; the copy is one byte longer and
    // zero-filled, so a name of the full 48 characters is still terminated.
    std::memcpy(file, name, kBodyFileChars);
    if (file[0] == '\0')
        return;
    // CO 5 with picture 1 gives 12. The + 1 keeps each real key apart from 0, the mark of an empty
    // cache.
    const uint32_t key = co * 2 + variant + 1;
    if (co_info_state.co_body_key != key) {
        char path[kBodyFileChars + 16];
        std::snprintf(path, sizeof(path), "/syogun/%s", file);
        port_file_register(co_info_state.co_body, kBodyBytes);
        co_info_state.co_body_size = File_UnpackTo(co_info_state.co_body, path);
        // The key is stored even when unpacking gave 0 bytes, so a file that fails is not tried
        // again on every frame, only after another body was shown or the module was reset.
        co_info_state.co_body_key = key;
    }
    if (co_info_state.co_body_size == 0)
        return;
    co_piece(pixels, co_info_state.co_body, co_info_state.co_body_size, mood_palette(co, palette_variant(coByte)),
        co_info_body_oam, sizeof(co_info_body_oam), x, 128);
}

} // namespace

// Draws a sprite described by a 16-bit cell count and six-byte cells, with (x, y) as the origin
// the signed cell offsets are added to.
void co_piece(uint32_t* pixels, const uint8_t* tiles, uint32_t tileBytes, const uint8_t* colours,
    const uint8_t* description, uint32_t descriptionBytes, int32_t x, int32_t y)
{
    if (descriptionBytes < 2)
        return;
    // The stored count is limited to the cells the given bytes can hold.
    const uint32_t count = std::min<uint32_t>(read_u16(description), (descriptionBytes - 2) / 6);
    // Goes from the last cell to the first, so that where cells overlap the earlier one ends on
    // top, as with the handheld's sprites.
    for (uint32_t cell = count; cell-- > 0;) {
        const uint8_t* entry = description + 2 + 6 * cell;
        const uint32_t shape = entry[1] >> 6;
        if (shape == 3)
            continue;
        const int32_t cy = static_cast<int8_t>(entry[0]);
        const int32_t cx = cell_x(entry);
        const bool flipX = (entry[3] & 0x10) != 0;
        const bool flipY = (entry[3] & 0x20) != 0;
        const uint32_t size = entry[3] >> 6;
        const uint32_t tile = read_u16(entry + 4) & 0x3FF;
        const int32_t w = kSpriteSizes[shape][size][0];
        const int32_t h = kSpriteSizes[shape][size][1];
        for (int32_t py = 0; py < h; ++py)
            for (int32_t px = 0; px < w; ++px) {
                // Flips turn the pixels inside the cell; the cell's own position stays the same.
                const int32_t sx = flipX ? w - 1 - px : px;
                const int32_t sy = flipY ? h - 1 - py : py;
                const int32_t value = tile_pixel(tiles, tileBytes, tile, static_cast<uint32_t>(w / 8),
                    static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
                if (value > 0)
                    put_pixel(pixels, x + cx + px, y + cy + py, menu_colour(read_u16(colours + 2 * value)));
            }
    }
}

void co_unit_icon(uint32_t* pixels, uint32_t player, uint32_t type, int32_t x, int32_t y)
{
    uint32_t army = 0;
    uint32_t first = 0;
    if (co_info_state.preview.co != 0) {
        army = co_info_state.preview.army;
        if (army < kArmyFirst || army > kArmyLast || type > kTypeLast)
            return;
        // A preview has no player record and so no colour slot; the army picks the row of the icon
        // table directly. The entry counts whole icons, and a 16 x 16 icon is 4 tiles.
        first = read_u16(data_ov000_022f5d88, (army - 1) * kUnitTypeCount + type) * 4u;
    } else {
        const BattleState* battle = port_current_battle();
        if (battle == nullptr || !rules::is_player(player) || type >= kUnitTypeCount)
            return;
        const PlayerRecord& record = battle->players_ptr[player];
        army = record.army;
        if (army < 1 || army > 5 || record.colour_slot < 1)
            return;
        // Fixed: through the icon tile of the player's colour slot, which keeps a slot above 6 inside the index
        // table (icon 0) instead of reading past it; a slot of 6 reads the table's sixth row.
        first = Player_GetUnitIconTile(player, type);
    }
    // Players 1 and 3 get their icons facing the other way. Only the source column changes, so the
    // place on the screen does not.
    const bool mirrored = player == 1 || player == 3;
    const uint8_t* armyColours = gArmyPalettes + (army - 1) * kPaletteBytes;
    for (uint32_t py = 0; py < 16; ++py)
        for (uint32_t px = 0; px < 16; ++px) {
            const uint32_t sx = mirrored ? 15 - px : px;
            const int32_t value = tile_pixel(data_021406f8, sizeof(data_021406f8), first, 2, sx, py);
            if (value > 0)
                put_pixel(pixels, x + static_cast<int32_t>(px), y + static_cast<int32_t>(py),
                    menu_colour(read_u16(armyColours + 2 * value)));
        }
}

// Moves the menu to the next slot that holds a CO, forwards for direction 1 and backwards for any
// other value.
void co_info_select(int32_t direction)
{
    const int32_t slots = 2 * static_cast<int32_t>(player_count());
    if (slots == 0)
        return;
    BattleMenu& menu = port_battle_menu();
    // Going back is done by adding slots - 1, which keeps the remainder from turning negative:
    // with 4 slots, slot 0 goes to (0 + 3) % 4 = 3.
    const int32_t step = direction == 1 ? 1 : slots - 1;
    int32_t slot = menu.info_co_slot;
    // The last try is the starting slot itself, so with a single CO the slot stays and the sound
    // still plays; with none, nothing changes.
    for (int32_t tried = 0; tried < slots; ++tried) {
        slot = (slot + step) % slots;
        if (co_info_state.preview.co != 0 || (slot_co(static_cast<uint32_t>(slot)) & kCoIdMask) != 0) {
            menu.info_co_slot = slot;
            hooks().port_unit_audio_effect(kMenuSoundCursor);
            return;
        }
    }
}

std::vector<CoInfoIcon> co_info_rank_icons(uint32_t experience)
{
    std::vector<CoInfoIcon> icons;
    icons.push_back({ kIconRank, 56, 16 });
    const int32_t rank = ExperienceToRank(static_cast<int32_t>(experience));
    // From rank 100 on one icon replaces the digits.
    if (rank >= 100) {
        icons.push_back({ kIconRankTop, 88, 16 });
    } else {
        const std::string digits = std::to_string(rank);
        // Digits are right-aligned to end at x 96: one digit stands at 96, two at 88 and 96.
        int32_t x = digits.size() == 1 ? 96 : 88;
        for (char digit : digits) {
            icons.push_back({ kIconRankDigits + digit, x, 16 });
            x += 8;
        }
    }
    icons.push_back({ kIconExperienceLeft, 64, 32 });
    // Shows the experience below a full thousand, right-aligned and without leading zeros: 2045
    // gives "45" at x 80 and 88.
    const std::string rest = std::to_string(experience % 1000);
    int32_t x = rest.size() == 3 ? 72 : rest.size() == 2 ? 80 : 88;
    for (char digit : rest) {
        icons.push_back({ kIconSmallDigits + digit, x, 32 });
        x += 8;
    }
    icons.push_back({ kIconExperienceRight, 96, 32 });
    return icons;
}

int32_t co_info_firepower_icon(int32_t firepower)
{
    // Rounds away from zero in steps of 5, so even a small modifier is visible: 1 to 5 give step
    // 1, 6 gives 2, and -1 gives -1. A firepower of 8 is step 2, icon 247.
    int32_t step = firepower >= 0 ? (firepower + 4) / 5 : -((4 - firepower) / 5);
    // The limit keeps the icon within 225 to 265.
    step = std::clamp(step, -kFirepowerStepLimit, kFirepowerStepLimit);
    return kIconFirepowerZero + step;
}

std::vector<CoInfoIcon> co_info_bonus_icons(int32_t rangeBonus, int32_t moveBonus, int32_t w, int32_t n)
{
    std::vector<CoInfoIcon> icons;
    int32_t value = 0;
    // There is room for one bonus per unit; range wins, and a movement bonus is shown only when
    // the range bonus is 0.
    if (rangeBonus != 0) {
        icons.push_back({ kIconRangeLabel, w + 24, n + 48 });
        value = rangeBonus;
    } else if (moveBonus != 0) {
        icons.push_back({ kIconMoveLabel, w + 24, n + 48 });
        value = moveBonus;
    } else {
        return icons;
    }
    // Any other value, +4 for example, gets its label without a number.
    if (value >= -2 && value <= 3)
        icons.push_back({ value > 0 ? 177 + value : 176 + value, w + 32, n + 48 });
    return icons;
}

// Works out what a CO and its four skill bytes would give a unit type without a battle. An unknown
// type or the category without modifiers gets zeros.
CoInfoModifiers co_info_preview_modifiers(uint32_t co, const uint8_t* skills, uint32_t type)
{
    CoInfoModifiers values {};
    if (type >= kUnitTypeCount)
        return values;
    const uint32_t category = presentation_tables.Ov000_gUnitStats[type].unit_class;
    if (category == kCategoryNoModifiers)
        return values;
    const int32_t combatClass = GetUnitCombatClass(type);
    // The CO's own class records (no power running): the category's, and the combat class's unless category 0.
    auto record_sum = [&](CoClassField field) {
        int32_t sum = Co_GetClassModifier(co, 0, category, field);
        if (category != 0)
            sum += Co_GetClassModifier(co, 0, static_cast<uint32_t>(combatClass), field);
        return sum;
    };
    values.firepower = record_sum(kCoClassFirepower);
    values.range = record_sum(kCoClassRange);
    values.move = record_sum(kCoClassMovement);
    // A skill counts once however many of the set's bytes hold it.
    auto has = [&](uint32_t id) { return std::find(skills, skills + kSkillsListed, id) != skills + kSkillsListed; };
    // Different skills add up: skills 8 and 32 together give a direct unit 5 + 5 = 10 on top of
    // the CO's own value, while an indirect unit gets 5.
    if (has(kSkillFirepower5))
        values.firepower += kSkillStep5;
    if (has(kSkillFirepower8))
        values.firepower += kSkillStep8;
    if (combatClass == kClassDirect) {
        if (has(kSkillDirectFirepower5))
            values.firepower += kSkillStep5;
        if (has(kSkillDirectFirepower8))
            values.firepower += kSkillStep8;
    } else if (combatClass == kClassIndirect) {
        if (has(kSkillIndirectFirepower5))
            values.firepower += kSkillStep5;
        if (has(kSkillIndirectFirepower8))
            values.firepower += kSkillStep8;
    } else if (combatClass == kClassNoAttack && has(kSkillTransportMove)) {
        values.move += 1;
    }
    return values;
}

std::vector<uint32_t> co_info_listed_skills(uint32_t slot)
{
    std::vector<uint32_t> listed;
    // This check covers slots 0 and 1, player 1's, and is left out in a preview.
    if (co_info_state.preview.co == 0 && slot < 2 && Skills_AreDisabled() != 0)
        return listed;
    const BattleState* battle = port_current_battle();
    const uint32_t player = slot / 2 + 1;
    // Going through the ids in rising order sorts the list and names a skill once even if two
    // preview bytes hold it. The loop ends at the fourth skill found.
    for (uint32_t id = 0; id < kSkillIds && listed.size() < kSkillsListed; ++id) {
        bool equipped = false;
        if (co_info_state.preview.co != 0) {
            for (uint8_t skill : co_info_state.preview.skills)
                equipped = equipped || (skill != 0 && skill == id);
        } else if (battle != nullptr && rules::is_player(player)) {
            equipped = CheckSkillsEquipped(battle->players_ptr[player].skills[slot % 2], id) != 0;
        }
        if (equipped)
            listed.push_back(id);
    }
    return listed;
}

// Draws the lower screen back to front: background, page layer, tabs, face, cursor, page content,
// buttons. Returns 0, or -1 when the popup art, the background or the layer is not available.
int co_info_lower(uint32_t* pixels)
{
    if (popup_load() == 0)
        return -1;
    const BattleMenu& menu = port_battle_menu();
    // Counting from the menu's epoch makes the background's motion start at the same point for
    // each epoch set, not wherever the frame counter stands.
    const uint32_t phase = hooks().MainLoop_GetFrameCount() - menu.co_info_epoch + kLowerPhaseLead;
    if (hooks().port_front_battle_background(pixels, phase) != 0)
        return -1;
    uint8_t map[kMapEntries * 2] = {};
    std::memcpy(map, co_info_lower_map, kLowerMapBytes);
    // Clears the palette number of every entry, so the whole map uses palette 0.
    for (uint32_t index = 0; index < kMapEntries; ++index)
        map[2 * index + 1] &= 0x0F;
    // The rendered layer (scratch space kept between frames: a whole screen is too large for the stack).
    static uint32_t layer[kScreenPixelCount];
    if (render_layer(co_info_lower_tiles, sizeof(co_info_lower_tiles), map, co_info_lower_palette,
            sizeof(co_info_lower_palette), layer)
        != 0)
        return -1;
    for (uint32_t index = 0; index < kScreenPixelCount; ++index) {
        if (layer[index] == 0)
            continue;
        // Mixes three parts of the page layer with one part of the background and makes the result
        // opaque: 200 over 100 gives (600 + 100) / 4 = 175.
        uint32_t mixed = 0xFF000000u;
        for (uint32_t shift : { 0u, 8u, 16u }) {
            const uint32_t top = (layer[index] >> shift) & 0xFF;
            const uint32_t below = (pixels[index] >> shift) & 0xFF;
            mixed |= ((3 * top + below) / 4) << shift;
        }
        pixels[index] = mixed;
    }
    const uint32_t slot = static_cast<uint32_t>(menu.info_co_slot);
    const uint32_t co = shown_co(slot);
    draw_tabs(pixels);
    if (co >= 1 && co <= kCoLast)
        draw_face(pixels, co, co_info_state.preview.co != 0 ? static_cast<uint8_t>(co) : slot_co(slot));
    // The cursor goes over the face where they meet.
    draw_tab_cursor(pixels, slot);
    const uint32_t page = static_cast<uint32_t>(std::clamp(menu.info_page, 0, 3));
    draw_page_number(pixels, page);
    // CO 0 passes this test although it gets no face, so an empty slot shows the texts of record
    // 0.
    if (co <= kCoLast) {
        const CoRecord& record = co_tables.gCoTable[co];
        switch (page) {
        case 0:
            co_block(pixels, text_of(record.biography_text[0]), 8, 40, 240, 128);
            co_block(pixels, text_of(record.biography_text[1]), 8, 128, 240, 192);
            break;
        case 1: draw_skills(pixels, slot); break;
        case 2: draw_powers(pixels, co); break;
        default: draw_modifiers(pixels, slot); break;
        }
    }
    co_piece(pixels, popup_control_cells() + kBackTilesAt, kBackTileBytes, art_data_02138c68_u8, kBackPiece,
        sizeof(kBackPiece), 224, 160);
    // The down arrow is missing on the last page and the up arrow on the first, matching the page
    // range 0 to 3.
    if (page <= 2)
        co_piece(pixels, co_info_arrows + kArrowDownAt, kArrowBytes, art_data_02138c68_u8, kArrowPiece,
            sizeof(kArrowPiece), 120, 176);
    if (page >= 1)
        co_piece(pixels, co_info_arrows + kArrowUpAt, kArrowBytes, art_data_02138c68_u8, kArrowPiece,
            sizeof(kArrowPiece), 120, 24);
    return 0;
}

// Draws the upper screen and returns 1, or 0 when the background fails, unlike co_info_lower,
// which returns 0 for success.
int co_info_upper(uint32_t* pixels)
{
    const BattleMenu& menu = port_battle_menu();
    if (hooks().port_front_battle_background(pixels, hooks().MainLoop_GetFrameCount() - menu.co_info_epoch) != 0)
        return 0;
    const uint32_t slot = static_cast<uint32_t>(menu.info_co_slot);
    const uint32_t co = shown_co(slot);
    const uint8_t coByte = co_info_state.preview.co != 0 ? static_cast<uint8_t>(co) : slot_co(slot);
    draw_upper_frame(pixels, slot_army(slot));
    if (co > kCoLast)
        return 1;
    co_piece(pixels, co_info_names + co * kNamePlateBytes, kNamePlateBytes, co_info_name_palette, co_info_name_oam,
        sizeof(co_info_name_oam), 8, 17);
    uint32_t row = 0;
    // Lists the first three partners with tag stars in order of CO number, not of stars. Rows are
    // 16 pixels apart, and partners without stars take no row.
    for (uint32_t partner = 1; partner <= kCoLast && row < 3; ++partner) {
        const uint32_t stars = Co_GetTagStars(co, partner);
        if (stars == 0)
            continue;
        co_piece(pixels, co_info_names + partner * kNamePlateBytes, kNamePlateBytes, co_info_name_palette,
            co_info_name_oam, sizeof(co_info_name_oam), 8, 65 + 16 * static_cast<int32_t>(row));
        for (uint32_t k = 0; k < stars; ++k)
            icon(pixels, kIconStar, 56 + 16 * static_cast<int32_t>(k), 64 + 16 * static_cast<int32_t>(row));
        ++row;
    }
    const uint32_t experience = (coByte & kCoFixedBit) != 0 ? 0 : hooks().Co_GetExperience(coByte);
    for (const CoInfoIcon& item : co_info_rank_icons(experience))
        icon(pixels, item.icon, item.x, item.y);
    // Outside a preview the body is the one of the slot the slide shows.
    if (co_info_state.preview.co != 0) {
        draw_body(pixels, co, coByte, 184);
    } else {
        // During a slide the slot shown can differ from the selected one, so its CO is looked up
        // again; the offset moves the picture sideways from its resting place at x 184.
        const uint8_t shownByte = slot_co(menu.co_slide.shown);
        const uint32_t shownCo = shownByte & kCoIdMask;
        if (shownCo >= 1 && shownCo <= kCoLast)
            draw_body(pixels, shownCo, shownByte, 184 + menu.co_slide.offset);
    }
    return 1;
}

// Draws one screen for a CO outside a battle by filling the preview and lending the menu's page,
// slot and epoch to the normal drawing code, then putting them back.
int port_menu_co_preview_draw(uint32_t* pixels, int upper, uint32_t co, uint32_t page, uint32_t slot, uint32_t players,
    const uint8_t* coPairs, const uint8_t* armies)
{
    // At most 4 players keeps the 2 * players bytes copied below within the eight CO bytes, and
    // the slot limit keeps armies[slot / 2] inside the caller's array.
    if (co < 1 || co > kCoLast || players < 1 || players > 4 || slot >= 2 * players || coPairs == nullptr
        || armies == nullptr)
        return -1;
    BattleMenu& menu = port_battle_menu();
    const int32_t savedPage = menu.info_page;
    const int32_t savedSlot = menu.info_co_slot;
    const uint32_t savedEpoch = menu.co_info_epoch;
    co_info_state.preview = Preview {};
    co_info_state.preview.co = co;
    co_info_state.preview.count = players;
    std::memcpy(co_info_state.preview.cos, coPairs, 2 * players);
    std::memcpy(co_info_state.preview.armies, armies, players);
    co_info_state.preview.army = armies[slot / 2];
    hooks().port_skill_read_for(co, 4, co_info_state.preview.skills);
    // With epoch 0 the background phase is the plain frame count, independent of when the battle
    // menu was opened.
    menu.co_info_epoch = 0;
    menu.info_co_slot = static_cast<int32_t>(slot);
    menu.info_page = static_cast<int32_t>(std::min<uint32_t>(page, 3));
    int result = 0;
    if (upper != 0)
        result = co_info_upper(pixels) != 0 ? 0 : -1;
    else
        co_info_lower(pixels);
    // Must be cleared after drawing, or the battle's own information screen would go on showing
    // the preview's data.
    co_info_state.preview.co = 0;
    menu.info_page = savedPage;
    menu.info_co_slot = savedSlot;
    menu.co_info_epoch = savedEpoch;
    return result;
}

// Takes a plain CO number without the fixed bit and points into the static art, so nothing is to
// be freed. CO 4 with picture 1 is face 9, at byte 3456; a number above 27 gives null.
const uint8_t* port_co_small_face(uint32_t co)
{
    if (co > kCoLast)
        return nullptr;
    return co_info_faces + (2 * co + (Co_GetSavedPictureVariant(co) == 1 ? 1 : 0)) * kFaceBytes;
}

// Also forgets the unpacked body, so the next upper screen reads its file again.
void port_co_info_reset()
{
    co_info_state = CoInfoState {};
}

KEST_MODULE_RESET(Subsystem, port_co_info_reset)
