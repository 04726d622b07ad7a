/*
 * Finishes a frame by filling the upper buffer, laying the black wipe over what will be seen, and
 * handing the buffers to the window. present_frame drives it: it sets the window's view rules,
 * updates the followed front, works out whether the upper screen can be seen, and then takes one
 * of several paths that end in port_sdl_present. The buffers, wipe counters and followed front
 * live in the shared program state, so they carry over between frames. dump_frame reads the same
 * buffers afterwards and changes none of them.
 */
#include "game/program/screen_compose.h"

#include "game/program/main_loop.h"
#include "game/program/program_local.h"
#include "game/program/program_services.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/screen_context.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>

using program_state::program;

namespace {

constexpr uint32_t kWipeBlack = 0xFF000000u;
// The easing kinds of the two wipes: quadratic ease-out while closing, quadratic ease-in while opening.
constexpr int32_t kClosingEase = 4;
constexpr int32_t kOpeningEase = 1;

// Paints the black rectangle x0 <= x < x1, y0 <= y < y1 (clipped to the screen).
void fill_black(uint32_t* buffer, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    x0 = std::clamp(x0, 0, kScreenWidth);
    x1 = std::clamp(x1, 0, kScreenWidth);
    y0 = std::clamp(y0, 0, kScreenHeight);
    y1 = std::clamp(y1, 0, kScreenHeight);
    // Each bound was clamped on its own, so a reversed range can remain. A reversed y range skips
    // the loop, and the max below turns a reversed x range into an empty fill.
    for (int32_t y = y0; y < y1; ++y)
        std::fill(buffer + y * kScreenWidth + x0, buffer + y * kScreenWidth + std::max(x0, x1), kWipeBlack);
}

// The linked-map flag of the current battle state.
int linked_map()
{
    BattleState* state = port_current_battle();
    return state != nullptr && state->rules.linked_map_id != 0 ? 1 : 0;
}

// Step 2 of the composition: which front the single-screen window follows during a two-front or linked battle.
void track_front(int front_end, int dual)
{
    const ProgramServices& s = program_services();
    if (front_end == 0 && dual == 0 && single_qv_battle() != 0) {
        int32_t front = static_cast<int32_t>(s.rules.port_two_front_current());
        // The window is sent to the lower screen only when the front changes. Doing it every frame
        // would undo a player's swap to the upper view at once.
        if (front != program.linked_display[0]) {
            program.linked_display[0] = front;
            program.linked_display[1] = 1;
            s.port.port_sdl_show_bottom();
        }
        return;
    }
    // -1 means no front is followed. The old value is read before it is cleared, so the window is
    // reset once on leaving this state and not on later frames.
    int had_front = program.linked_display[0] != -1;
    program.linked_display[0] = -1;
    program.linked_display[1] = -1;
    if (had_front)
        s.port.port_sdl_show_bottom();
}

// The upper screen of a battle frame; 0, or -1 when drawing failed.
int draw_battle_upper()
{
    const ProgramServices& s = program_services();
    uint32_t frame = s.effects.MainLoop_GetFrameCount();
    // The order of these branches is the order of precedence. The menu and power calls both test
    // and draw: a non-zero answer means they filled the buffer, so nothing below may draw over it.
    if (match_results_visible() != 0 && s.cutscene.port_cutscene_active() == 0
        && s.effects.port_power_present_active() == 0) {
        s.battle_view.port_match_draw_upper(program.upper_pixels);
    } else if (s.battle_view.port_menu_draw_upper(program.upper_pixels) != 0) {
        // A battle menu owns the upper screen.
    } else if (s.effects.port_power_present_draw_upper(program.upper_pixels) != 0) {
        // The CO power presentation's transition frame.
    } else if (co_setup_open() != 0 && linked_map() != 0) {
        if (program.two_front_views == 0) {
            if (s.battle_view.port_map_view_init_pair() != 0)
                return -1;
            // Set only after the pair was initialised, so later frames skip the set-up and a
            // failed one is not taken for done.
            program.two_front_views = 1;
            program.rendered_front = 0;
        }
        if (s.battle_view.port_map_view_draw_other(program.upper_pixels, frame) != 0)
            return -1;
    } else if (s.battle_view.port_battle_selected_unit_slot() != 0 || s.rules.port_two_front_active() == 0
        || s.rules.port_two_front_other_open() == 0) {
        s.battle_view.port_battle_draw_top(program.upper_pixels);
        // Must follow the draw above, because it takes the finished battle picture from the same
        // buffer.
        s.effects.port_power_present_capture_upper(program.upper_pixels);
    } else {
        if (prepare_two_front_views() != 0 || s.battle_view.port_map_view_draw_other(program.upper_pixels, frame) != 0)
            return -1;
    }
    // The campaign draws last, over whichever picture was chosen. Only a negative answer is a
    // failure; positive values count as success.
    return s.campaign.port_campaign_draw_upper(program.upper_pixels) < 0 ? -1 : 0;
}

// A CO picker over the battle owns the upper screen; no wipe.
int present_picker(int (*draw)(uint32_t*, int), int upper_visible)
{
    const ProgramServices& s = program_services();
    if (upper_visible != 0) {
        if (draw(program.upper_pixels, 1) != 0)
            return -1;
        s.port.port_sdl_upper(program.upper_pixels);
    }
    return s.port.port_sdl_present(program.lower_pixels);
}

void advance_opening_wipe(int32_t t)
{
    // The cap makes the counter stop at exactly kWipeLength, the value present_frame reads as "no
    // opening wipe left".
    program.battle_wipe_open = std::min(t + kWipeStep, kWipeLength);
}

} // namespace

void apply_battle_wipe(uint32_t* buffer, int closing, int32_t t)
{
    if (buffer == nullptr)
        return;
    if (closing != 0) {
        // With the quadratic ease-out, t = 176 of 352 gives w = 192 and h = 144, so the two
        // rectangles already overlap in the middle. At 352 each one covers the whole screen.
        int32_t w = Math_Ease(kClosingEase, 0, kScreenWidth, t, kWipeLength);
        int32_t h = Math_Ease(kClosingEase, 0, kScreenHeight, t, kWipeLength);
        fill_black(buffer, 0, w, 0, h);
        fill_black(buffer, kScreenWidth - w, kScreenWidth, kScreenHeight - h, kScreenHeight);
    } else {
        // Sizes run from full to zero here. With the quadratic ease-in, t = 264 of 352 leaves w =
        // 112 and h = 84 in each corner.
        int32_t w = Math_Ease(kOpeningEase, kScreenWidth, 0, t, kWipeLength);
        int32_t h = Math_Ease(kOpeningEase, kScreenHeight, 0, t, kWipeLength);
        fill_black(buffer, kScreenWidth - w, kScreenWidth, 0, h);
        fill_black(buffer, 0, w, kScreenHeight - h, kScreenHeight);
    }
}

int present_frame(int front_end)
{
    const ProgramServices& s = program_services();
    // 1. What the window may show.
    if (front_end != 0) {
        s.port.port_sdl_set_swap_allowed(s.front.port_front_screen_swap_allowed() != 0 ? 1 : 0);
        s.port.port_sdl_intro_view(s.front.port_front_intro_frame() != 0 ? 1 : 0);
    } else {
        // A battle frame sets both values again, so nothing the front end last chose stays in
        // force.
        s.port.port_sdl_set_swap_allowed(1);
        s.port.port_sdl_intro_view(0);
    }
    // 2. The followed front.
    const int dual = s.port.port_sdl_dual() != 0 ? 1 : 0;
    // Must run before upper_visible is read, since it may switch the window back to the lower
    // screen.
    track_front(front_end, dual);
    const int upper_visible = dual != 0 || s.port.port_sdl_showing_upper() != 0 ? 1 : 0;
    // 3. The wipe of this frame.
    const int32_t t = front_end != 0 ? program.battle_wipe_close : program.battle_wipe_open;
    // The counters rest at opposite ends: closing is idle at 0, opening is idle at kWipeLength.
    // Only the opening counter is advanced here.
    const int wipe = front_end != 0 ? program.battle_wipe_close != 0 : program.battle_wipe_open < kWipeLength;
    // 4. The frame.
    if (s.modes.port_front_war_picker_active() != 0)
        return present_picker(s.modes.port_front_war_picker_draw, upper_visible);
    if (s.campaign.port_front_hard_picker_active() != 0)
        return present_picker(s.campaign.port_front_hard_picker_draw, upper_visible);
    // With one screen showing the lower picture, the upper one is neither drawn nor handed over.
    if (upper_visible == 0) {
        if (front_end != 0) {
            if (wipe)
                apply_battle_wipe(program.lower_pixels, 1, t);
        } else {
            // Drawn before the wipe so that the black also covers the scene. A failure returns
            // before the counter moves.
            if (s.campaign.port_campaign_draw_field_scene(program.lower_pixels) < 0)
                return -1;
            if (wipe) {
                apply_battle_wipe(program.lower_pixels, 0, t);
                advance_opening_wipe(t);
            }
        }
        return s.port.port_sdl_present(program.lower_pixels);
    }
    if (front_end != 0) {
        if (s.front.port_front_draw_top(program.upper_pixels) != 0)
            return -1;
    } else if (draw_battle_upper() != 0) {
        return -1;
    }
    // 5. The ending.
    if (!wipe) {
        s.port.port_sdl_upper(program.upper_pixels);
        if (front_end == 0 && dual == 0 && s.campaign.port_campaign_draw_field_scene(program.lower_pixels) < 0)
            return -1;
        return s.port.port_sdl_present(program.lower_pixels);
    }
    // front_end doubles as the closing flag: front-end frames close, battle frames open.
    apply_battle_wipe(program.upper_pixels, front_end, t);
    s.port.port_sdl_upper(program.upper_pixels);
    if (dual != 0) {
        apply_battle_wipe(program.lower_pixels, front_end, t);
    } else if (front_end != 0) {
        apply_battle_wipe(program.lower_pixels, 1, t);
    } else {
        if (s.campaign.port_campaign_draw_field_scene(program.lower_pixels) < 0)
            return -1;
        apply_battle_wipe(program.lower_pixels, 0, t);
    }
    // Advanced once, after both buffers used the same t, so the two screens stay in step and the
    // first battle frame at t = 0 is fully black.
    if (front_end == 0)
        advance_opening_wipe(t);
    return s.port.port_sdl_present(program.lower_pixels);
}

void dump_frame(const char* path)
{
    if (path == nullptr)
        return;
    std::FILE* file = platform::open_file(path, "wb");
    if (file == nullptr)
        return;
    const ProgramServices& s = program_services();
    const int dual = s.port.port_sdl_dual() != 0;
    const uint32_t* screens[2] = { program.upper_pixels, program.lower_pixels };
    if (!dual) {
        const uint32_t* shown = s.port.port_sdl_visible_pixels(program.lower_pixels);
        // Falls back to the lower buffer when the window reports no visible pixels.
        screens[0] = shown != nullptr ? shown : program.lower_pixels;
    }
    const int count = dual ? 2 : 1;
    // The height follows the screen count: 192 for one screen, 384 for two. The rows written below
    // must match it.
    std::fprintf(
        file, "P6\n%u %u\n255\n", static_cast<unsigned>(kScreenWidth), static_cast<unsigned>(kScreenHeight * count));
    uint8_t row[kScreenWidth * 3];
    for (int screen = 0; screen < count; ++screen) {
        for (int32_t y = 0; y < kScreenHeight; ++y) {
            const uint32_t* source = screens[screen] + y * kScreenWidth;
            for (int32_t x = 0; x < kScreenWidth; ++x) {
                // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top
                // byte is dropped. 0xFF102030 is written as the bytes 10, 20, 30 in hexadecimal.
                row[x * 3] = static_cast<uint8_t>(source[x] >> 16);
                row[x * 3 + 1] = static_cast<uint8_t>(source[x] >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(source[x]);
            }
            std::fwrite(row, 1, sizeof(row), file);
        }
    }
    std::fclose(file);
}
