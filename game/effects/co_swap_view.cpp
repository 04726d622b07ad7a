/*
 * Plays the hand-over between a player's two commanders as a quote window over the map, then a
 * full-screen animation of both portraits and a lettered caption. port_power_swap_start fills the
 * one shared record, after which swap_view_input takes the keys and swap_view_draw paints and
 * advances the frame counter. Pictures and glyphs are loaded on the first animation frame, so the
 * quote phase needs none of them. A super power handoff skips the animation: closing the quote
 * goes straight to finish, which activates the power. Otherwise the animation runs out or is
 * skipped, and finish then ends the turn if that was asked for.
 */
#include "game/effects/co_swap_view.h"

#include "game/effects/co_power.h"
#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/power_cutin.h"
#include "game/effects/power_draw.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"

#include <algorithm>
#include <cstring>

using namespace rules;

namespace {

using effects_common::kPaletteBytes;
using effects_common::kPictureBytes;

// Caption text past this many characters is cut off, which keeps swap_glyph_at within bounds.
constexpr uint32_t kLetters = 32;
// The fixed quote of a CO whose slot byte has bit 7 set, and the caption text.
constexpr uint32_t kFixedQuote = 0xF000028A;
constexpr uint32_t kCaptionText = 0x7D00001D;
constexpr uint32_t kCoFlag = 0x80;
// The caption: layer offsets in power_change_resource, glyphs in power_change_font.
constexpr uint32_t kCaptionMapAt = 9536;
constexpr uint32_t kCaptionMapInput = 1768;
constexpr uint32_t kCaptionPaletteAt = 11124;
// 48 colours of 16 bits each.
constexpr uint32_t kCaptionPaletteBytes = 96;
constexpr uint32_t kArmyColoursAt = 11272;
// 27 glyphs of 256 bytes: A to Z, then the star. The unpacked font must have exactly this size.
constexpr uint32_t kCaptionGlyphBytes = 6912;
// Offset into the packed font table itself, not into the unpacked glyphs.
constexpr uint32_t kGlyphPaletteAt = 1064;
// 26 * 256, the slot right after Z.
constexpr uint32_t kStarGlyphAt = 6656;
// Bytes per glyph: 8 tiles of 32 bytes.
constexpr uint32_t kCaptionGlyph = 256;
// The layer that holds the caption picture.
constexpr uint32_t kCaptionLayer = 0;
// Keys, frames and music.
constexpr uint32_t kSwapKeyA = 1u << 0;
constexpr uint32_t kSwapSkipKeys = (1u << 0) | (1u << 1) | (1u << 3);
// Skip keys count from animation frame 13 on, so a press in the opening frames does not cut the
// view off.
constexpr uint32_t kSkipFrame = 12;
// For a computer player, every 120th input call during the quote counts as an A press.
constexpr uint32_t kCpuAdvance = 120;
constexpr uint32_t kSoundSwap = 81;

// The swap view record.
struct SwapView {
    uint32_t active;
    uint32_t dialog; // the quote window is open
    uint32_t released; // every key was released since the window opened
    // Looked at only when handoff is 0; the handoff takes precedence.
    uint32_t end_turn;
    uint32_t handoff;
    uint32_t frame; // animation frame after the quote
    uint32_t cpu_counter;
    // Keys of the previous input call; a key counts as pressed only when it was up then.
    uint32_t last_keys;
    uint32_t letter_count;
    uint32_t main_co;
    uint32_t partner_co;
    // Index 0 is the main CO, index 1 the partner, as in portraits; a size of 0 means the read
    // failed.
    uint32_t portrait_size[2];
    uint8_t portraits[2][kPictureBytes];
};
// The swap view's state (one record; port_co_swap_view_reset assigns a default one).
struct CoSwapViewState {
    // The one swap view.
    SwapView swap_view;
    // The caption's letter glyphs (16 x 32 each).
    uint8_t swap_glyphs[kCaptionGlyphBytes];
    // The glyph offset of each caption letter (-1 for a gap).
    int32_t swap_glyph_at[kLetters];
};
CoSwapViewState co_swap;

// Ends the view: music back up, then the handoff or the end of the turn.
void finish()
{
    // Cleared before the follow-up calls, so whatever they run already sees the view as inactive.
    co_swap.swap_view.active = 0;
    effects_hooks().port_audio_music_fade(-1, 127, 12);
    if (co_swap.swap_view.handoff != 0) {
        Player_RefreshUnits();
        if (port_power_activate(kPowerKindSuper) == 0)
            port_task_fault("CO handoff power could not activate");
    } else if (co_swap.swap_view.end_turn != 0) {
        port_turn_end();
    }
}

// Can be called repeatedly: the front event is closed only while the window is marked open.
void close_dialog()
{
    if (co_swap.swap_view.dialog != 0)
        effects_hooks().port_front_event_close();
    co_swap.swap_view.dialog = 0;
}

// Draws caption letter i (a 16 x 32 glyph of 4-bit tiles, 2 across and 4 down) scaled vertically by sy / 256 and
// centred on its unscaled box at (x, y).
void draw_caption_letter(uint32_t* screen, uint32_t letter, int32_t x, int32_t y, int32_t sy)
{
    // 256 gives the full 32 rows, 16 gives 2 rows; below 8 nothing is left to draw.
    const int32_t rows = sy / 8;
    if (co_swap.swap_glyph_at[letter] < 0 || rows <= 0)
        return;
    const uint8_t* glyph = co_swap.swap_glyphs + co_swap.swap_glyph_at[letter];
    const uint8_t* palette = power_change_font + kGlyphPaletteAt;
    // Half the missing rows go above the letter: with 2 rows, top is y + 15, the middle of the
    // 32-row box.
    const int32_t top = y - (rows - 32) / 2;
    for (int32_t row = 0; row < rows; ++row) {
        // Nearest-row sampling: with 2 rows the source rows are 0 and 16.
        const int32_t sourceRow = row * 32 / rows;
        const int32_t py = top + row;
        if (py < 0 || py >= kPowerScreenHeight)
            continue;
        for (int32_t column = 0; column < 16; ++column) {
            const int32_t px = x + column;
            if (px < 0 || px >= kPowerScreenWidth)
                continue;
            // Tiles run left to right, then down: source row 16 with column 8 is tile 2 * 2 + 1 =
            // 5.
            const int32_t tile = (sourceRow / 8) * 2 + column / 8;
            // Colour index 0 is transparent, so the portraits and background show through.
            const uint32_t index = cell4_pixel(glyph + tile * 32, column % 8, sourceRow % 8);
            if (index != 0)
                screen[py * kPowerScreenWidth + px] = power_colour(byte_cursor::load_u16le(palette + 2 * index));
        }
    }
}

} // namespace

// Returns 1 when the view has started. Returns 0 with the record untouched when presentation is
// off; neither the handoff nor the turn end will then come from this view.
int port_power_swap_start(uint32_t end_turn, uint32_t handoff)
{
    if (port_power_present_enabled() == 0)
        return 0;
    const BattleState& state = battle();
    const PlayerRecord& player = state.players_ptr[state.current_player];
    co_swap.swap_view.end_turn = end_turn;
    co_swap.swap_view.handoff = handoff;
    co_swap.swap_view.released = 0;
    co_swap.swap_view.frame = 0;
    co_swap.swap_view.cpu_counter = 0;
    // All bits set, so a key already held when the view starts is not taken as a new press on the
    // first input call.
    co_swap.swap_view.last_keys = 0xFFFFFFFFu;
    const uint32_t mainByte = player.co_slot[0] & 0xFFu;
    co_swap.swap_view.main_co = co_id(player.co_slot[0]);
    co_swap.swap_view.partner_co = co_id(player.co_slot[1]);
    uint32_t quote = kFixedQuote;
    if ((mainByte & kCoFlag) == 0) {
        // Drawn before the id is checked, so the random sequence advances by one even when the
        // fixed quote ends up being used. A CO with the flag bit set draws nothing.
        const uint32_t which = Rng_Next() & 1u;
        // Fixed: an id above 27 has no record; it says the fixed text instead of reading past the table.
        if (co_swap.swap_view.main_co < kCoCount)
            quote = co_tables.gCoTable[co_swap.swap_view.main_co].swap_quotes[which];
    }
    effects_hooks().port_front_event_context(1, player.army);
    effects_hooks().port_front_event_text(mainByte, quote);
    co_swap.swap_view.active = 1;
    co_swap.swap_view.dialog = 1;
    return 1;
}

int port_power_swap_active()
{
    return co_swap.swap_view.active != 0 ? 1 : 0;
}

int swap_view_running()
{
    return port_power_swap_active();
}

void swap_view_input(uint16_t keys)
{
    // The last keys are updated in both phases, so the press that closes the quote cannot also
    // skip the animation while it is still held.
    const uint32_t pressed = keys & ~co_swap.swap_view.last_keys;
    co_swap.swap_view.last_keys = keys;
    if (co_swap.swap_view.dialog != 0) {
        // Presses reach the window only after one call with no keys down, so a key held from
        // earlier play cannot dismiss the quote. The computer's timed press does not wait for
        // this.
        uint32_t presses = 0;
        if (keys == 0)
            co_swap.swap_view.released = 1;
        else if (co_swap.swap_view.released != 0)
            presses = pressed;
        const BattleState& state = battle();
        if (state.players_ptr[state.current_player].controller == kControllerComputer
            && ++co_swap.swap_view.cpu_counter % kCpuAdvance == 0)
            presses |= kSwapKeyA;
        if (effects_hooks().port_front_event_input(presses) != 0) {
            close_dialog();
            // Without a handoff the view stays active here, and the next draw call starts the
            // animation at frame 1.
            if (co_swap.swap_view.handoff != 0)
                finish();
        }
        return;
    }
    if (co_swap.swap_view.frame > kSkipFrame && (pressed & kSwapSkipKeys) != 0)
        finish();
}

// The two portraits, the caption layer and its letters; on failure the fault names the file or table that stopped
// the view (the caller then ends the frame with -1).
int swap_view_load()
{
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t co = side == 0 ? co_swap.swap_view.main_co : co_swap.swap_view.partner_co;
        const char* name = present_file_name(power_portrait_files, co);
        co_swap.swap_view.portrait_size[side]
            = present_read_picture(name, co_swap.swap_view.portraits[side], kPictureBytes);
        if (co_swap.swap_view.portrait_size[side] == 0) {
            port_task_fault("CO swap view: the portrait file \"syogun/%s\" of CO %u cannot be read", name,
                static_cast<unsigned>(co));
            return -1;
        }
    }
    if (present_layer_load(power_draw.transition_bg[kCaptionLayer], power_change_resource,
            sizeof(power_change_resource), 0, sizeof(power_change_resource), power_change_resource,
            sizeof(power_change_resource), kCaptionMapAt, kCaptionMapInput, 2048,
            power_change_resource + kCaptionPaletteAt, kCaptionPaletteBytes, 32, 32)
        != 0) {
        port_task_fault("CO swap view: its caption (presentation table power_change_resource) cannot be decoded");
        return -1;
    }
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(power_change_font, sizeof(power_change_font), co_swap.swap_glyphs, sizeof(co_swap.swap_glyphs),
            &written, &consumed)
            != 0
        || written != kCaptionGlyphBytes) {
        port_task_fault("CO swap view: its caption's letters (presentation table power_change_font) cannot be decoded");
        return -1;
    }
    power_cutin().tag = 0;
    const char* caption = Text_Get(kCaptionText);
    uint32_t count = 0;
    // Each character takes one 16-pixel place, gaps included. 'C' maps to offset 512; anything
    // other than A to Z or a star, lower case too, becomes a gap.
    for (const char* at = caption; at != nullptr && *at != '\0' && count < kLetters; ++at, ++count) {
        const char character = *at;
        if (character >= 'A' && character <= 'Z')
            co_swap.swap_glyph_at[count] = static_cast<int32_t>(kCaptionGlyph) * (character - 'A');
        else if (character == '*')
            co_swap.swap_glyph_at[count] = static_cast<int32_t>(kStarGlyphAt);
        else
            co_swap.swap_glyph_at[count] = -1;
    }
    co_swap.swap_view.letter_count = count;
    effects_hooks().port_audio_music_fade(-1, 101, 8);
    effects_hooks().port_unit_audio_effect(kSoundSwap);
    return 0;
}

// Returns 1 when the frame was drawn and -1 on failure. Each call in the animation phase advances
// it by one frame, so it must be called once per displayed frame.
int swap_view_draw(uint32_t* pixels)
{
    if (co_swap.swap_view.dialog != 0) {
        if (effects_hooks().port_map_camera_draw_current(pixels) != 0)
            return -1;
        return effects_hooks().port_front_event_draw(pixels) < 0 ? -1 : 1;
    }
    const int32_t c = static_cast<int32_t>(++co_swap.swap_view.frame);
    if (c == 1 && swap_view_load() != 0)
        return -1;
    const BattleState& state = battle();
    const uint8_t army = state.players_ptr[state.current_player].army;
    std::fill(pixels, pixels + kPowerScreenPixels,
        power_colour(
            byte_cursor::load_u16le(power_change_resource + kArmyColoursAt + 2 * std::min<uint32_t>(army, 15))));
    // Letters start 4 frames apart and grow for 24, so the portraits come to rest 4 frames after
    // the last letter is full size. For 10 letters this is frame 64.
    const int32_t E = 4 * static_cast<int32_t>(co_swap.swap_view.letter_count) + 24;
    int32_t mainX = 72;
    int32_t partnerX = 184;
    // Closing phase counter, after a hold of 8 frames. With 10 letters it reaches 1 on frame 73
    // and 26, the end, on frame 98.
    const int32_t h = c - E - 8;
    if (c <= E) {
        // The portraits cross over: the main one slides in from 256 pixels to the right of its
        // place, the partner from 256 to the left.
        mainX = 72 + Math_Ease(4, 256, 0, c, E);
        partnerX = 184 - Math_Ease(4, 256, 0, c, E);
    } else if (h > 0) {
        // On closing they part again, main to the left and partner to the right, by up to 128
        // pixels.
        mainX = 72 - Math_Ease(1, 0, 128, h, 26);
        partnerX = 184 + Math_Ease(1, 0, 128, h, 26);
    }
    piece(pixels, co_swap.swap_view.portraits[0], co_swap.swap_view.portrait_size[0],
        port_co_palettes + co_swap.swap_view.main_co * kPaletteBytes, power_portrait_oam, 0, mainX, 128);
    piece(pixels, co_swap.swap_view.portraits[1], co_swap.swap_view.portrait_size[1],
        port_co_palettes + co_swap.swap_view.partner_co * kPaletteBytes, power_portrait_oam, 0, partnerX, 128);
    // Centres the caption on the 256-pixel width: 10 letters start at 48. More than 16 give a
    // negative start, and draw_caption_letter clips the overhang.
    const int32_t left = (256 - 16 * static_cast<int32_t>(co_swap.swap_view.letter_count)) / 2;
    for (uint32_t letter = 0; letter < co_swap.swap_view.letter_count; ++letter) {
        const int32_t t = c - 4 * static_cast<int32_t>(letter);
        if (t < 0)
            continue;
        draw_caption_letter(
            pixels, letter, left + 16 * static_cast<int32_t>(letter), 80, t < 24 ? Math_Ease(4, 16, 256, t, 24) : 256);
    }
    if (h >= 1) {
        if (present_layer_render(power_draw.transition_bg[kCaptionLayer], 0, 0, power_draw.transition_layer) != 0)
            return -1;
        // The caption picture gains weight over 16 frames, one sixteenth each, until it fully
        // replaces the scene; the brightness ramp then runs through its entries 0 to 9 on frames
        // 17 to 26.
        const int32_t weight = std::min(h, 16);
        transition_overlay(pixels, weight, 16 - weight);
        if (h >= 17)
            transition_brightness(pixels, kPresentFlashRamp[std::min(h - 17, 9)]);
        if (h >= 26) {
            close_dialog();
            finish();
        }
    }
    return 1;
}

// Abandons the view: unlike finish, it runs neither the handoff nor the turn end.
void swap_view_stop()
{
    close_dialog();
    co_swap.swap_view.active = 0;
}

void port_co_swap_view_reset()
{
    // Zeroes the whole state; with a letter count of 0 the cleared glyph offsets are not drawn.
    co_swap = CoSwapViewState {};
}
KEST_MODULE_RESET(Subsystem, port_co_swap_view_reset)
