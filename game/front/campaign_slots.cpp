#include "game/front/campaign_slots.h"

#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"

#include <algorithm>
#include <cstdio>

CampaignSlotState campaign_slots;

namespace {

constexpr uint32_t kSlotProfiles = 3;
constexpr uint32_t kSlotAllProfiles = 7;
// The menu pages of the campaign and of its profiles.
constexpr uint32_t kSlotCampaignPage = 1;
constexpr uint32_t kSlotProfilePage = 10;
// Flip directions (as the menu's).
constexpr uint32_t kSlotFlipBack = 0;
constexpr uint32_t kSlotFlipForward = 1;
// The cursor effect.
constexpr uint32_t kSlotCursorEffect = 65538;
// Rows of the page: slot k of c buttons starts at 100 - 12 c + 24 k; taps are taken on columns 32..223 and the 72
// rows of the three slots.
constexpr int32_t kSlotRowTop = 100;
constexpr int32_t kSlotRowPitch = 24;
constexpr int32_t kSlotRowHalfPitch = 12;
constexpr int32_t kSlotTapLeft = 32;
constexpr int32_t kSlotTapRight = 223;
constexpr int32_t kSlotTapRows = 71;
// The touch controls: confirm (the A-button picture at byte 1,024 of the common controls) and back (byte 512).
constexpr int32_t kSlotIconColumn = 224;
constexpr int32_t kSlotConfirmRow = 128;
constexpr int32_t kSlotBackRow = 160;
constexpr uint32_t kSlotConfirmIconAt = 1024;
constexpr uint32_t kSlotBackIconAt = 512;
constexpr uint32_t kSlotIconSize = 32;
// The upper screen: the mode heading, and the slot line in white over the black rows 176..191.
constexpr uint32_t kSlotHeadingText = 0x7D00000Au;
constexpr int32_t kSlotLineTop = 176;
constexpr int32_t kSlotLineRows = 16;
constexpr uint32_t kSlotWhite = 0xFFFFFFFFu;
constexpr uint32_t kSlotTextCampaign = 0x8000002Bu;
constexpr uint32_t kSlotTextOpen = 0x8000002Cu;
constexpr uint32_t kSlotTextMission = 0x80000029u;
constexpr uint32_t kSlotTextClose = 0x8000002Du;
constexpr uint32_t kSlotTextEnding = 0x8000002Eu;
constexpr uint32_t kSlotFirstMissionMap = 224;
constexpr uint32_t kSlotNoMission = 0xFFFFFFFFu;
// The profile's next mission counts only while it is a story mission 0..24. Fixed: the progress service answers 25
// once every story mission is cleared (and passes an imported mission above 24 through), where the line used to
// look for -1 alone and showed "Mission 26"; such a profile shows the plain campaign text.
constexpr uint32_t kSlotLastStory = 24;
constexpr uint32_t kSlotCampaignSuspend = 1;
// The difficulty window: a 24 x 9 cell window at (32, 56), the two rows, the campaign's cursor piece (below) beside
// the chosen one; taps on rows 64..119 choose, below row 92 Hard.
constexpr int32_t kDifficultyWindowX = 32;
constexpr int32_t kDifficultyWindowY = 56;
constexpr uint32_t kDifficultyWindowWidth = 24;
constexpr uint32_t kDifficultyWindowHeight = 9;
constexpr int32_t kDifficultyTextX = 52;
constexpr int32_t kDifficultyNormalY = 68;
constexpr int32_t kDifficultyHardY = 96;
constexpr int32_t kDifficultyCursorX = 36;
constexpr int32_t kDifficultyRowPitch = 28;
constexpr uint32_t kDifficultyTextColour = 0xFF162221u;
constexpr uint32_t kDifficultyHardText = 0xC0000192u;
constexpr const char* kDifficultyNormalText = "Normal Campaign";
// The cursor: the first 8 x 8 picture of the campaign's cursor art (its arrow), in the user-interface palette as
// that art is drawn everywhere; the art's height is not given for this screen, so one tile is drawn.
constexpr int32_t kDifficultyCursorSize = 8;
constexpr int32_t kDifficultyTapTop = 64;
constexpr int32_t kDifficultyTapBottom = 119;
constexpr int32_t kDifficultyHardBelow = 91;

const char* slot_text(uint32_t id)
{
    const char* text = Text_Get(id);
    return text != nullptr ? text : "";
}

bool slot_selectable(uint32_t slot)
{
    return slot < kSlotProfiles && (campaign_slots.slot_mask >> slot & 1u) != 0;
}

// The first slot in the mask from `from` on, `from` itself included (the profile choice's first cursor).
uint32_t slot_first(uint32_t from)
{
    for (uint32_t i = 0; i < kSlotProfiles; ++i) {
        const uint32_t slot = (from + i) % kSlotProfiles;
        if (slot_selectable(slot))
            return slot;
    }
    return from % kSlotProfiles;
}

// The first slot in the mask from the one after `from` on, stepping `step` (1 down, 2 up) modulo 3.
uint32_t slot_next(uint32_t from, uint32_t step)
{
    uint32_t slot = from % kSlotProfiles;
    for (uint32_t i = 0; i < kSlotProfiles; ++i) {
        slot = (slot + step) % kSlotProfiles;
        if (slot_selectable(slot))
            return slot;
    }
    return from;
}

int32_t slot_top()
{
    return kSlotRowTop - kSlotRowHalfPitch * static_cast<int32_t>(main_menu_button_count());
}

void slot_icon(uint32_t* pixels, int32_t row, uint32_t at)
{
    port_front_control_icon(pixels, at == kSlotConfirmIconAt ? 1 : 0, kSlotIconColumn, row);
}

// Back to the campaign page with a flip, remembering the slot under the cursor.
int32_t slot_back()
{
    front_state.screen = FRONT_MAIN_MENU;
    MainMenu_StartPageFlip(kSlotCampaignPage, kSlotFlipBack);
    return LAUNCH_NONE;
}

void difficulty_choose(uint32_t hard)
{
    front_state.screen = FRONT_MAIN_MENU;
    campaign_slots.difficulty = hard;
    campaign_slots_open(0, hard);
}

} // namespace

void campaign_slots_open(uint32_t continuing, uint32_t hard)
{
    campaign_slots.continuing = continuing != 0 ? 1 : 0;
    campaign_slots.new_hard = hard != 0 ? 1 : 0;
    campaign_slots.slot_mask = continuing != 0 ? main_menu.campaign_occupied & kSlotAllProfiles
                                               : ~main_menu.campaign_occupied & kSlotAllProfiles;
    if (campaign_slots.slot_mask == 0)
        return;
    campaign_slots.slot = slot_first(front_hooks().port_campaign_active_profile());
    if ((main_menu.campaign_occupied & kSlotAllProfiles) != 0) {
        MainMenu_StartPageFlip(kSlotProfilePage, kSlotFlipForward);
        return;
    }
    front_state.launch_pending = campaign_slot_confirm();
}

int32_t campaign_slot_confirm()
{
    if (!slot_selectable(campaign_slots.slot))
        return LAUNCH_NONE;
    FrontHooks& hooks = front_hooks();
    const uint32_t slot = campaign_slots.slot;
    if (slot != hooks.port_campaign_active_profile() || hooks.port_retail_save_enabled() != 0) {
        if (hooks.port_play_counters_save() == 0)
            return LAUNCH_NONE;
        hooks.port_retail_progress_load(slot);
        hooks.port_play_counters_load();
        hooks.port_campaign_progress_open(slot);
    }
    // A finished campaign goes to its ending even when one of its missions was suspended.
    if (campaign_slots.continuing != 0 && main_menu.campaign_suspends[slot] != 0
        && hooks.port_retail_campaign_profile_ending(slot) == 0) {
        hooks.port_battle_save_select(kSlotCampaignSuspend);
        return LAUNCH_RESUME;
    }
    hooks.campaign_profile_enter(campaign_slots.continuing, campaign_slots.new_hard);
    return LAUNCH_NONE;
}

void port_front_control_icon(uint32_t* pixels, uint32_t which, int32_t x, int32_t y)
{
    sprite(pixels, x, y, kSlotIconSize, kSlotIconSize,
        front_art.common_controls + (which != 0 ? kSlotConfirmIconAt : kSlotBackIconAt), art_data_02138c68_u8);
}

void campaign_difficulty_open()
{
    campaign_slots.difficulty = 0;
    front_state.screen = FRONT_CAMPAIGN_DIFFICULTY;
}

void campaign_slots_enter()
{
    MainMenu_BuildPage10();
    front_state.screen = FRONT_CAMPAIGN_SLOTS;
    for (uint32_t slot = 0; slot < kSlotProfiles; ++slot)
        main_menu_set_disabled(slot, !slot_selectable(slot));
}

int32_t campaign_slots_keys()
{
    if (front_menu_flip_running() != 0 || gKeypad == nullptr)
        return LAUNCH_NONE;
    if ((gKeypad->pressed & kKeyB) != 0)
        return slot_back();
    const uint16_t repeated = gKeypad->repeat;
    if ((repeated & (kKeyUp | kKeyDown)) != 0) {
        campaign_slots.slot = slot_next(campaign_slots.slot, (repeated & kKeyDown) != 0 ? 1 : 2);
        front_hooks().Sound_PlaySe(kSlotCursorEffect);
    }
    if ((gKeypad->pressed & kKeyA) != 0)
        return campaign_slot_confirm();
    return LAUNCH_NONE;
}

int32_t campaign_slots_click(int32_t x, int32_t y)
{
    if (front_menu_flip_running() != 0)
        return LAUNCH_NONE;
    if (front_back_control_hit(x, y) != 0)
        return slot_back();
    const int32_t top = slot_top();
    if (x < kSlotTapLeft || x > kSlotTapRight || y < top || y > top + kSlotTapRows)
        return LAUNCH_NONE;
    const uint32_t row = static_cast<uint32_t>((y - top) / kSlotRowPitch);
    if (!slot_selectable(row))
        return LAUNCH_NONE;
    campaign_slots.slot = row;
    return campaign_slot_confirm();
}

int campaign_slots_draw(uint32_t* pixels)
{
    if (wallpaper(pixels, 0) != 0)
        return -1;
    main_menu_colour_pages();
    if (MainMenu_DrawPage(pixels) != 0)
        front_state.draw_failed = 1;
    if (front_menu_flip_running() == 0)
        main_menu_draw_corners(pixels, slot_top() + kSlotRowPitch * static_cast<int32_t>(campaign_slots.slot));
    else
        main_menu_lower_flip();
    slot_icon(pixels, kSlotConfirmRow, kSlotConfirmIconAt);
    slot_icon(pixels, kSlotBackRow, kSlotBackIconAt);
    return front_state.draw_failed != 0 ? -1 : 0;
}

int campaign_slots_draw_top(uint32_t* pixels)
{
    if (main_menu_upper_frame(pixels) != 0)
        return -1;
    FrontHooks& hooks = front_hooks();
    const uint32_t slot = campaign_slots.slot % kSlotProfiles;
    char line[256];
    if (campaign_slots.continuing != 0 && hooks.port_retail_campaign_profile_ending(slot) != 0) {
        std::snprintf(line, sizeof(line), "%s %s%s%s", slot_text(kSlotTextCampaign), slot_text(kSlotTextOpen),
            slot_text(kSlotTextEnding), slot_text(kSlotTextClose));
        clipped_name(pixels, 0, kSlotLineTop, kScreenWidth, line, kSlotWhite);
        return 0;
    }
    const uint32_t suspended = static_cast<uint32_t>(main_menu.campaign_suspends[slot]);
    uint32_t mission = kSlotNoMission;
    if (suspended >= kSlotFirstMissionMap)
        mission = suspended - kSlotFirstMissionMap + 1;
    else if (slot == hooks.port_campaign_active_profile() && hooks.port_campaign_progress_mission() <= kSlotLastStory)
        mission = hooks.port_campaign_progress_mission() + 1;
    if (mission != kSlotNoMission)
        std::snprintf(line, sizeof(line), "%s %s%s %u%s", slot_text(kSlotTextCampaign), slot_text(kSlotTextOpen),
            slot_text(kSlotTextMission), mission, slot_text(kSlotTextClose));
    else
        std::snprintf(line, sizeof(line), "%s", slot_text(kSlotTextCampaign));
    std::fill(front_work.wrap_pixels, front_work.wrap_pixels + kScreenPixelCount, 0u);
    hooks.port_ui_text(front_work.wrap_pixels, 0, 0, line, kSlotWhite);
    for (int32_t row = 0; row < kSlotLineRows; ++row)
        for (int32_t column = 0; column < kScreenWidth; ++column) {
            const uint32_t pixel = front_work.wrap_pixels[row * kScreenWidth + column];
            if (pixel != 0)
                pixels[(kSlotLineTop + row) * kScreenWidth + column] = pixel;
        }
    return 0;
}

int32_t campaign_difficulty_keys()
{
    if (gKeypad == nullptr)
        return LAUNCH_NONE;
    const uint16_t pressed = gKeypad->pressed;
    if ((pressed & kKeyB) != 0) {
        front_state.screen = FRONT_MAIN_MENU;
        return LAUNCH_NONE;
    }
    if ((pressed & (kKeyUp | kKeyDown)) != 0)
        campaign_slots.difficulty ^= 1u;
    if ((pressed & kKeyA) != 0)
        difficulty_choose(campaign_slots.difficulty);
    return LAUNCH_NONE;
}

int32_t campaign_difficulty_click(int32_t x, int32_t y)
{
    if (front_back_control_hit(x, y) != 0) {
        front_state.screen = FRONT_MAIN_MENU;
        return LAUNCH_NONE;
    }
    if (x >= kSlotTapLeft && x <= kSlotTapRight && y >= kDifficultyTapTop && y <= kDifficultyTapBottom)
        difficulty_choose(y > kDifficultyHardBelow ? 1 : 0);
    return LAUNCH_NONE;
}

int campaign_difficulty_draw(uint32_t* pixels)
{
    if (wallpaper(pixels, 0) != 0)
        return -1;
    selector_window(pixels, kDifficultyWindowX, kDifficultyWindowY, kDifficultyWindowWidth, kDifficultyWindowHeight);
    FrontHooks& hooks = front_hooks();
    hooks.port_ui_text(pixels, kDifficultyTextX, kDifficultyNormalY, kDifficultyNormalText, kDifficultyTextColour);
    hooks.port_ui_text(
        pixels, kDifficultyTextX, kDifficultyHardY, slot_text(kDifficultyHardText), kDifficultyTextColour);
    sprite(pixels, kDifficultyCursorX,
        kDifficultyNormalY + kDifficultyRowPitch * static_cast<int32_t>(campaign_slots.difficulty & 1u),
        kDifficultyCursorSize, kDifficultyCursorSize, campaign_cursor_tiles, front_art.ui_palette);
    slot_icon(pixels, kSlotBackRow, kSlotBackIconAt);
    return 0;
}

int campaign_difficulty_draw_top(uint32_t* pixels)
{
    if (wallpaper(pixels, 1) != 0)
        return -1;
    mode_heading(pixels, kSlotHeadingText);
    return 0;
}

void port_campaign_slots_reset()
{
    campaign_slots = CampaignSlotState {};
}

KEST_MODULE_RESET(Subsystem, port_campaign_slots_reset)
