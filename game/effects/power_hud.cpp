/*
 * Draws the players' CO panels into a caller's pixel buffer: frames, faces, funds, star meters and
 * badges of a running power, plus army icons and large numbers. The field HUD first moves a slide
 * position kept in the battle state by one step, away from the cursor, and then draws the panel
 * there, so each call is one step of the slide. The lower panel and the upper-screen panel each
 * build one palette per call in a shared buffer and use it for all their parts except the faces,
 * which have palettes of their own. Charge, costs and active powers are read afresh from the
 * battle state and the CO table on each call; nothing here changes them.
 */
#include "game/effects/power_hud.h"

#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/map_animation.h"
#include "game/effects/power_draw.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation_tables.h"

#include <cstring>

using namespace rules;

namespace {

using effects_common::kPaletteBytes;

// Armies with a panel palette.
constexpr uint32_t kArmies = 5;
// The cycling colour of the panel palette.
constexpr uint32_t kCyclingColour = 15;
constexpr uint32_t kCycleColours = 16;
// With 16 colours of 4 frames each, the cycle repeats every 64 frames.
constexpr uint32_t kFramesPerColour = 4;
// Tile bases in power_tiles.
constexpr uint32_t kTileFrame = 0;
constexpr uint32_t kTileMoney = 20;
constexpr uint32_t kTileDigits = 22;
constexpr uint32_t kTilePowerBadge = 32;
constexpr uint32_t kTileSuperBadge = 42;
constexpr uint32_t kTileTagBadge = 56;
// Partly filled small stars follow the empty one tile by tile: 8, 9 and 10 for 0, 1 and 2
// quarters, then 11 when full.
constexpr uint32_t kTileSmallEmpty = 8;
constexpr uint32_t kTileSmallFull = 11;
// Large stars advance two tiles per quarter: 12, 14 and 16, then 18 when full.
constexpr uint32_t kTileLargeEmpty = 12;
constexpr uint32_t kTileLargeFull = 18;
// Used as the base in upper_hud_frames, not in power_tiles; the equal value of the power badge is
// a tile of another sheet.
constexpr uint32_t kTileUpperPair = 32;
// Face tiles: 256 bytes per CO, CO 1 first.
constexpr uint32_t kFaceBytes = 256;
// Layout.
constexpr int32_t kRowStep = 20;
constexpr int32_t kStarStep = 6;
constexpr int32_t kStarRow = 6;
// One less than the 8-pixel tile, so neighbouring digits share a column; colour 0 is skipped, so a
// digit's empty pixels do not wipe out the one beside it.
constexpr int32_t kHudDigitStep = 7;
constexpr int32_t kFundsRow = 14;
// The largest partial star shows this many quarters.
constexpr uint32_t kMaxQuarters = 2;
// Fog weather.
constexpr uint8_t kWeatherFog = 2;
// The player's vision byte bit that shows hidden funds.
constexpr uint8_t kVisionSeesAll = 1u << 1;
// The tag states: a tag power handed to the partner.
constexpr uint8_t kTagHandedOver = 2;
// Field HUD: the cursor row below which the panel keeps its side, the screen middle, the right layout from x 120.
constexpr int32_t kKeepSideRow = 80;
constexpr int32_t kScreenMiddle = 127;
constexpr int32_t kRightLayoutFrom = 120;
// Slide positions.
constexpr int32_t kLeftEnd = 191;
constexpr int32_t kRightEnd = 192;
// The two far positions are where a slide changes edges: a panel that reaches one of them
// continues from the other.
constexpr int32_t kFarRight = 266;
constexpr int32_t kFarLeft = -87;
// The text colour of hidden funds.
constexpr uint32_t kHiddenFundsColour = 0xFFFFFFFFu;
// The emblem: 2 x 2 tiles of army_row_tiles, 32 tiles per row, 11 tiles in.
constexpr uint32_t kEmblemFirstTile = 11;
constexpr uint32_t kEmblemRowTiles = 32;
// Upper-screen digits: 8 x 16, 64 bytes each.
constexpr int32_t kUpperDigitWidth = 8;
constexpr int32_t kUpperDigitHeight = 16;
constexpr uint32_t kUpperDigitBytes = 64;

// The frame being drawn (one record, written before every read, so the module needs no reset).
struct PowerHudFrameState {
    // The panel palette of this frame.
    uint8_t panelPalette[kPaletteBytes];
};
PowerHudFrameState hud_frame;

// Gives a palette index of 0 to 4. A record without an army uses the player number, and the modulo
// keeps larger values in the table: army 1 gives 0, army 5 gives 4, army 6 gives 0 again.
uint32_t army_index(const PlayerRecord& record, uint32_t player)
{
    const uint32_t army = record.army != 0 ? record.army : player;
    return (army + kArmies - 1) % kArmies;
}

// Copies the army palette and sets its cycling colour.
const uint8_t* make_palette(uint32_t player, bool ready)
{
    const PlayerRecord& record = battle().players_ptr[player];
    std::memcpy(hud_frame.panelPalette, power_palettes + army_index(record, player) * kPaletteBytes, kPaletteBytes);
    // Frame 70, for example, gives 70 / 4 = 17 and 17 % 16 = 1, the second colour of the cycle.
    const uint32_t step = (MainLoop_GetFrameCount() / kFramesPerColour) % kCycleColours;
    const uint8_t* colours = ready ? power_ready_colours : power_idle_colours;
    // A colour takes two bytes, so only bytes 30 and 31 of the copy change; the source palette
    // stays as it is.
    std::memcpy(hud_frame.panelPalette + 2 * kCyclingColour, colours + 2 * step, 2);
    // The pointer leads to the shared buffer, so it holds this player's colours only until the
    // next call.
    return hud_frame.panelPalette;
}

void power_piece(uint32_t* screen, const uint8_t* palette, const uint8_t* cells, uint32_t base, int32_t x, int32_t y)
{
    piece(screen, power_tiles, sizeof(power_tiles), palette, cells, base, x, y);
}

// One 8 x 8 tile of power_tiles at (x, y).
void power_tile(uint32_t* screen, const uint8_t* palette, uint32_t tile, int32_t x, int32_t y)
{
    // A tile that would reach past the end of the table is left out whole.
    if (tile * kTileBytes + kTileBytes > sizeof(power_tiles))
        return;
    const uint8_t* at = power_tiles + tile * kTileBytes;
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t column = 0; column < 8; ++column) {
            // A row is 4 bytes with two pixels in each byte; the column selects which half is
            // used.
            const uint8_t byte = at[row * 4 + column / 2];
            const uint32_t index = nibble_pixel(byte, column);
            const int32_t px = x + column;
            const int32_t py = y + row;
            // Colour 0 is transparent. The bounds are tested per pixel because a sliding panel is
            // partly off the screen.
            if (index == 0 || px < 0 || py < 0 || px >= kPowerScreenWidth || py >= kPowerScreenHeight)
                continue;
            screen[py * kPowerScreenWidth + px] = power_colour(byte_cursor::load_u16le(palette + 2 * index));
        }
}

// Funds digits, ones first, from `right_x` leftwards.
void draw_funds(uint32_t* screen, const uint8_t* palette, int32_t funds, int32_t right_x, int32_t y)
{
    // A negative amount is shown as 0.
    uint32_t value = funds < 0 ? 0 : static_cast<uint32_t>(funds);
    int32_t x = right_x;
    // The loop body runs before the test, so 0 still draws one digit. 1250 with right_x 52 puts 0
    // at 52, 5 at 45, 2 at 38 and 1 at 31.
    do {
        power_tile(screen, palette, kTileDigits + value % 10, x, y);
        value /= 10;
        x -= kHudDigitStep;
    } while (value != 0);
}

// Whether the player's funds are hidden on this map: fog or rain, unless the player's vision byte sees all.
bool funds_hidden(uint32_t player)
{
    const BattleState& state = battle();
    const bool foggy = state.map_header_ptr->fog != 0 || state.map_header_ptr->weather == kWeatherFog;
    // The vision byte tested belongs to the player whose funds are drawn.
    return foggy && (state.players_ptr[player].vision_mask & kVisionSeesAll) == 0;
}

void draw_face(uint32_t* screen, uint32_t co, const uint8_t* cells, int32_t x, int32_t y)
{
    // CO 0 means an empty slot; it must be refused here because the face offset below subtracts 1
    // from the id.
    if (co < 1 || co >= kCoCount)
        return;
    // Faces start with CO 1 but palettes are indexed by the id itself, so the two offsets differ
    // by one entry.
    piece(screen, port_co_faces + (co - 1) * kFaceBytes, kFaceBytes, port_co_palettes + co * kPaletteBytes, cells, 0, x,
        y);
}

// The star meter of a slot. `leftwards` draws from x towards the left; full small stars bounce when
// `small_bounce`, full large stars when `large_bounce`.
void draw_stars(uint32_t* screen, const uint8_t* palette, uint32_t player, uint32_t slot, uint32_t co, int32_t x,
    int32_t y, bool leftwards, const uint8_t* small_cells, const uint8_t* large_cells, bool small_full_bounce)
{
    // Without a positive charge per star there is no meter, and the division and comparisons below
    // rely on that.
    const int32_t perStar = PowerStarCharge(player, slot);
    if (perStar <= 0)
        return;
    const uint32_t charge = Player_GetPowerCharge(player, slot);
    const uint32_t smallStars = co_tables.gCoTable[co].power_cost;
    // This is the total number of stars, the small ones included: costs 3 and 6 give three small
    // stars followed by three large ones.
    const uint32_t stars = co_tables.gCoTable[co].super_cost;
    const uint32_t quarter = static_cast<uint32_t>(perStar) / 4;
    const bool superFull = charge >= stars * static_cast<uint32_t>(perStar);
    const bool coFull = charge >= smallStars * static_cast<uint32_t>(perStar);
    const uint32_t frame = MainLoop_GetFrameCount();
    // The charge is spent star by star. With 9000 per star, costs 3 and 6 and a charge of 24000,
    // two stars are full and 6000 is left; the third shows 6000 / 2250 = 2 quarters, tile 10, and
    // the other three stay empty.
    uint32_t left = charge;
    bool partialShown = false;
    for (uint32_t star = 0; star < stars; ++star) {
        const bool small = star < smallStars;
        uint32_t tile = small ? kTileSmallEmpty : kTileLargeEmpty;
        bool full = false;
        if (!partialShown && left >= static_cast<uint32_t>(perStar)) {
            tile = small ? kTileSmallFull : kTileLargeFull;
            left -= static_cast<uint32_t>(perStar);
            full = true;
        } else if (!partialShown) {
            // A charge per star below 4 makes the quarter 0, so the division is skipped. Three
            // quarters are shown as two, so a star looks full only when it is.
            uint32_t quarters = quarter != 0 ? left / quarter : 0;
            if (quarters > kMaxQuarters)
                quarters = kMaxQuarters;
            tile = small ? kTileSmallEmpty + quarters : kTileLargeEmpty + 2 * quarters;
            // Only the first star that is not full may show a part; the later ones keep their
            // empty tile.
            partialShown = true;
        }
        int32_t lift = 0;
        // Large stars wait for the full super charge. Small stars do so too unless
        // small_full_bounce is set, in which case the smaller power's charge is enough.
        const bool bounce = small ? (small_full_bounce ? coFull : superFull) : superFull;
        // Each star runs one frame behind the one before it, which makes a wave. The subtraction
        // may wrap below 0, but 32 divides the unsigned range evenly, so the phase stays right:
        // frame 0 and star 1 give 31.
        if (full && bounce)
            lift = power_bounce[(frame - star) % 32];
        const int32_t offset = kStarStep * static_cast<int32_t>(star);
        const int32_t sx = leftwards ? x - offset : x + offset;
        power_piece(screen, palette, small ? small_cells : large_cells, tile, sx, y - lift);
    }
}

// The charge rule byte and the per-star charge that a meter needs.
bool meters_shown(uint32_t player)
{
    // Only slot 0 is checked here; draw_stars tests the charge per star of the slot it draws.
    return battle().rules.power_meters_on != 0 && PowerStarCharge(player, 0) != 0;
}

} // namespace

void draw_power_panel(uint32_t* screen, uint32_t player, int32_t x, int32_t y, uint32_t funds, uint32_t right)
{
    if (screen == nullptr || !is_player(player))
        return;
    const PlayerRecord& record = battle().players_ptr[player];
    // Readiness is taken from slot 0 alone, and the one palette colours both rows.
    const uint8_t* panel = make_palette(player, CanUseCoPowerStrict(player, 0) != 0);
    const bool rightLayout = right != 0;
    const uint8_t* faceCells = rightLayout ? power_face_right_oam : power_face_oam;
    const int32_t faceX = rightLayout ? x + 32 : x;
    const uint8_t* frameCells = rightLayout ? power_frame_right : power_frame;
    const uint32_t main = co_id(record.co_slot[0]);
    const uint32_t partner = co_id(record.co_slot[1]);
    // Each occupied slot gets its own frame, the partner's 20 pixels lower; an empty slot leaves
    // its row without one.
    if (main != 0)
        power_piece(screen, panel, frameCells, kTileFrame, x, y);
    if (partner != 0)
        power_piece(screen, panel, frameCells, kTileFrame, x, y + kRowStep);
    if (funds != 0) {
        power_piece(
            screen, panel, power_money_oam, kTileMoney, x + 4 * static_cast<int32_t>(right != 0), y + kFundsRow);
        // This is the place of the ones digit; longer amounts grow to the left from it.
        const int32_t digitsX = rightLayout ? x + 56 : x + 52;
        if (funds_hidden(player))
            effects_hooks().port_ui_text(screen, digitsX - 4, y + 10, "?", kHiddenFundsColour);
        else
            draw_funds(screen, panel, static_cast<int32_t>(record.funds), digitsX, y + kFundsRow);
    }
    const uint32_t slots[2] = { main, partner };
    for (uint32_t slot = 0; slot < 2; ++slot) {
        const uint32_t co = slots[slot];
        const int32_t row = y + kRowStep * static_cast<int32_t>(slot);
        // Ids outside the CO table are skipped before they can index it below.
        if (co == 0 || co >= kCoCount)
            continue;
        draw_face(screen, co, faceCells, faceX, row);
        // The face is already drawn, so turning the meters off removes only the stars and the
        // badge.
        if (!meters_shown(player))
            continue;
        const uint32_t active = power_state(record);
        // A running power replaces the main CO's stars with a badge. The power_used test comes
        // first, so the tag badge wins over the other two. The partner's row does not enter this
        // branch and can still show its meter.
        if (slot == 0 && active != 0) {
            if (record.power_used != 0)
                power_piece(screen, panel, power_tag_oam, kTileTagBadge, rightLayout ? x - 32 : x + 32, row);
            else if (active == 1)
                power_piece(screen, panel, power_active_oam, kTilePowerBadge, rightLayout ? x - 8 : x + 32, row);
            else
                power_piece(screen, panel, power_super_active_oam, kTileSuperBadge, rightLayout ? x - 24 : x + 32, row);
            continue;
        }
        // After a hand-over the partner keeps its face but shows no meter.
        if (slot == 1 && record.power_used == kTagHandedOver)
            continue;
        if (co_tables.gCoTable[co].super_cost == 0)
            continue;
        // In the right layout the stars run leftwards from x + 24, away from the face at x + 32.
        draw_stars(screen, panel, player, slot, co, rightLayout ? x + 24 : x + 32, row + kStarRow, rightLayout,
            power_star_oam, power_super_oam, false);
    }
}

void port_power_draw_banner(uint32_t* screen, uint32_t player, int32_t x, int32_t y)
{
    // Funds are drawn only for a banner at the top left corner, (0, 0); at any other place they
    // are left out. The layout is always the left one.
    draw_power_panel(screen, player, x, y, x == 0 && y == 0 ? 1 : 0, 0);
}

// Moves the panel one step towards rest at x = 0. From the right edge it first leaves to the
// right, 192, 229, 247, 256 and so on, then comes in from the left. A panel already at 0 stays
// there.
void SidePanel_SlideLeft()
{
    BattleState& state = battle();
    // The position is stored unsigned, so it is cast back to signed to recover the negative values
    // left of the screen.
    int32_t x = static_cast<int32_t>(state.power_panel_slide);
    if (x > kLeftEnd) {
        // The side changes when the exit starts, not when the panel arrives; port_power_draw_hud
        // relies on this to finish a slide.
        state.power_panel_side = 0;
        x = x - (x - kFarRight) / 2;
        // The halved distance truncates to 0 at 265, so without this jump the panel would never
        // reach 266 and change edges.
        if (x > kFarRight - 2)
            x = kFarLeft;
    }
    // Tested after the exit, so the call that jumps to -87 also takes the first step in, to -44.
    if (x < 0) {
        x = x - x / 2;
        // At -1 the halved step is 0, so the last pixel is closed by hand.
        if (x >= -1)
            x = 0;
    }
    state.power_panel_slide = static_cast<uint32_t>(x);
}

// The counterpart of SidePanel_SlideLeft: from 0 the panel leaves to the left, -43, -65, -76 and
// so on, jumps to 266 and comes in to rest at 192.
void SidePanel_SlideRight()
{
    BattleState& state = battle();
    int32_t x = static_cast<int32_t>(state.power_panel_slide);
    if (x <= 0) {
        state.power_panel_side = 1;
        x = x - (x + (-kFarLeft)) / 2;
        // Near -87 the halved step shrinks to nothing, so the jump to the other edge is made from
        // -86.
        if (x < kFarLeft + 2)
            x = kFarRight;
    }
    if (x > kRightEnd) {
        // Halves the distance to 192, since 192 - 96 + 96 is 192 again: 266 becomes 229, then 211.
        // At 193 the step is 0, which the test below resolves.
        x = x - x / 2 + 96;
        if (x <= kRightEnd + 1)
            x = kRightEnd;
    }
    state.power_panel_slide = static_cast<uint32_t>(x);
}

void port_power_draw_hud(uint32_t* screen)
{
    BattleState& state = battle();
    // Cursor cells are 16 pixels wide; subtracting the scroll gives the cursor's place on the
    // screen.
    const int32_t cx = 16 * state.cursor_x - state.map_header_ptr->scroll_x;
    const int32_t cy = 16 * state.cursor_y - state.map_header_ptr->scroll_y;
    // With the cursor this low the panel does not change sides, but the call still continues a
    // slide towards the recorded side.
    if (cy >= kKeepSideRow) {
        if (state.power_panel_side == 0)
            SidePanel_SlideLeft();
        else
            SidePanel_SlideRight();
    } else if (cx <= kScreenMiddle) {
        // The cursor is in the left half, so the panel goes right; otherwise it goes left.
        SidePanel_SlideRight();
    } else {
        SidePanel_SlideLeft();
    }
    const int32_t x = static_cast<int32_t>(battle().power_panel_slide);
    // The layout follows the position, not the side: a panel still leaving the right edge keeps
    // the right layout until it jumps to the left.
    draw_power_panel(screen, battle().current_player, x, 0, 1, x >= kRightLayoutFrom ? 1 : 0);
}

void port_power_draw_upper_hud(uint32_t* screen, uint32_t player, int32_t x, int32_t y, uint32_t hide_funds)
{
    if (screen == nullptr || !is_player(player))
        return;
    const PlayerRecord& record = battle().players_ptr[player];
    const uint32_t main = co_id(record.co_slot[0]);
    const uint32_t partner = co_id(record.co_slot[1]);
    bool ready = CanUseCoPowerStrict(player, 0) != 0;
    // A CO whose ordinary power costs nothing has no such power to be ready, so the super power
    // also counts for the colour cycle.
    if (main < kCoCount && co_tables.gCoTable[main].power_cost == 0)
        ready = ready || CanUseSuperPower(player, 0) != 0;
    const uint8_t* panel = make_palette(player, ready);
    const bool pair = main != 0 && partner != 0;
    piece(screen, upper_hud_frames, sizeof(upper_hud_frames), panel, pair ? upper_pair_oam : upper_single_oam,
        pair ? kTileUpperPair : 0, x, y);
    power_piece(screen, panel, upper_money_oam, kTileMoney, x + 4, y + kFundsRow);
    // Here the caller decides whether funds are hidden; funds_hidden is not asked.
    if (hide_funds != 0)
        effects_hooks().port_ui_text(screen, x + 48, y + 10, "?", kHiddenFundsColour);
    else
        draw_funds(screen, panel, static_cast<int32_t>(record.funds), x + 56, y + kFundsRow);
    if (main != 0 && main < kCoCount) {
        draw_face(screen, main, upper_face_oam, x + 32, y);
        const uint32_t active = power_state(record);
        // The meters rule hides only the lower panel's stars and badge; the upper screen always shows them.
        if (active != 0) {
            if (record.power_used != 0)
                power_piece(screen, panel, upper_tag_oam, kTileTagBadge, x - 32, y);
            else if (active == 1)
                power_piece(screen, panel, upper_power_oam, kTilePowerBadge, x - 8, y);
            else
                power_piece(screen, panel, upper_super_power_oam, kTileSuperBadge, x - 24, y);
        } else if (co_tables.gCoTable[main].super_cost != 0) {
            // The last argument lets the small stars bounce as soon as the ordinary power is
            // charged, unlike in the lower panel.
            draw_stars(
                screen, panel, player, 0, main, x + 24, y + kStarRow, true, upper_star_oam, upper_super_oam, true);
        }
    }
    if (partner != 0 && partner < kCoCount) {
        const int32_t row = y + kRowStep;
        draw_face(screen, partner, upper_face_oam, x + 32, row);
        // The partner's meter does not depend on whether the main CO's power is running, only on
        // the hand-over and on having a cost.
        if (record.power_used != kTagHandedOver && co_tables.gCoTable[partner].super_cost != 0)
            draw_stars(
                screen, panel, player, 1, partner, x + 24, row + kStarRow, true, upper_star_oam, upper_super_oam, true);
    }
}

// Draws a 16 x 16 icon. By default the shape comes from the colour slot and the palette from the
// army, so the two can differ; styles 1 and 2 choose both without the colour slot.
void port_power_draw_army_icon(uint32_t* screen, uint32_t player, uint32_t style, int32_t x, int32_t y)
{
    if (screen == nullptr || !is_player(player))
        return;
    const PlayerRecord& record = battle().players_ptr[player];
    // A colour slot of 6 (emblem 5) has no emblem: nothing is drawn.
    const uint32_t emblem = (record.colour_slot != 0 ? record.colour_slot : player) - 1;
    const uint32_t army = record.army != 0 ? record.army : player;
    if (emblem > 4 || army < 1 || army > kArmies)
        return;
    uint32_t tile = 2 * emblem;
    uint32_t paletteIndex = army - 1;
    // Style 1 takes its shape from the army, tiles 10 to 18 for armies 1 to 5, and one palette for
    // all of them.
    if (style == 1) {
        tile = 2 * army + 8;
        paletteIndex = 5;
    } else if (style == 2) {
        tile = 20;
        // Palettes 6 to 10, one per army, follow the five of the default style and the one of
        // style 1.
        paletteIndex = army + 5;
    }
    const uint8_t* colours = army_row_palettes + paletteIndex * kPaletteBytes;
    // The 15 colours converted once for the icon's 256 pixels.
    uint32_t shades[16] = {};
    for (uint32_t value = 1; value < 16; ++value)
        shades[value] = power_colour(byte_cursor::load_u16le(colours + 2 * value));
    // Wholly on the screen: each pixel written, with its own value where the index is 0, without a branch on it.
    const bool inside = x >= 0 && y >= 0 && x <= kPowerScreenWidth - 16 && y <= kPowerScreenHeight - 16;
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t half = 0; half < 2; ++half) {
            // Colour slot 2 in the default style has tile 2, so the upper half uses tiles 13 and
            // 14 and the lower half 45 and 46, one sheet row further on.
            const uint32_t index = kEmblemFirstTile + tile + static_cast<uint32_t>(half)
                + kEmblemRowTiles * static_cast<uint32_t>(row / 8);
            // Fixed: an emblem tile past the army tiles (an army style of the last rows) draws nothing there instead
            // of reading past the table.
            if ((index + 1) * kTileBytes > sizeof(army_row_tiles))
                continue;
            const uint8_t* bytes = army_row_tiles + index * kTileBytes + static_cast<uint32_t>((row % 8) * 4);
            const int32_t py = y + row;
            for (int32_t column = 8 * half; column < 8 * half + 8; ++column) {
                const uint8_t byte = bytes[(column % 8) / 2];
                const uint32_t value = nibble_pixel(byte, column);
                const int32_t px = x + column;
                if (inside) {
                    uint32_t& pixel = screen[py * kPowerScreenWidth + px];
                    pixel = value != 0 ? shades[value] : pixel;
                } else if (value != 0 && px >= 0 && py >= 0 && px < kPowerScreenWidth && py < kPowerScreenHeight) {
                    screen[py * kPowerScreenWidth + px] = shades[value];
                }
            }
        }
}

// Draws a decimal number with its ones digit at x and the others to the left: 907 at x = 100 puts
// 7 at 100, 0 at 92 and 9 at 84. A value of 0 draws one digit.
void port_power_draw_upper_number(uint32_t* screen, uint32_t value, int32_t x, int32_t y)
{
    if (screen == nullptr)
        return;
    uint32_t shades[16] = {};
    for (uint32_t index = 1; index < 16; ++index)
        shades[index] = power_colour(byte_cursor::load_u16le(upper_digit_palette + 2 * index));
    int32_t left = x;
    do {
        const uint8_t* digit = upper_digits + (value % 10) * kUpperDigitBytes;
        for (int32_t row = 0; row < kUpperDigitHeight; ++row)
            for (int32_t column = 0; column < kUpperDigitWidth; ++column) {
                const uint8_t byte = digit[row * 4 + column / 2];
                const uint32_t index = nibble_pixel(byte, column);
                const int32_t px = left + column;
                const int32_t py = y + row;
                if (index == 0 || px < 0 || py < 0 || px >= kPowerScreenWidth || py >= kPowerScreenHeight)
                    continue;
                screen[py * kPowerScreenWidth + px] = shades[index];
            }
        value /= 10;
        left -= kUpperDigitWidth;
    } while (value != 0);
}
