/*
 * Drives the front end from start to launch: it loads the title and menu pictures, runs the
 * optional boot sequence and the timed title entry, and routes keys, taps, drawing and music to
 * the current screen. The shared record front_state holds that screen, and each entry point looks
 * there first; screens up to FRONT_SETUP_RULES are handled by the menu functions here and later
 * ones go to their own modules or hooks. port_front_init must succeed before port_front_draw will
 * draw. In each frame the lower screen is drawn before the upper one, because the lower drawing
 * advances the frame counter and the boot steps and leaves a mark that the upper one reads. Input
 * functions answer a FrontLaunch code, and 0 means the front end goes on.
 */
#include "game/front/front_shell.h"

#include "game/front/campaign_slots.h"
#include "game/front/co_colours.h"
#include "game/front/display_screen.h"
#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_screens.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/front_title.h"
#include "game/front/gallery_screen.h"
#include "game/front/history_screen.h"
#include "game/front/main_menu.h"
#include "game/front/shop_screen.h"
#include "game/front/sound_room.h"
#include "game/front/survival_screen.h"
#include "game/front/versus.h"
#include "game/front/war_room.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/native_data.h"
#include "platform/env.h"

#include <cstring>

// Shared by the screen modules as well as this code. Some fields outlive port_front_close, among
// them intro_enabled and dual_layout; port_front_shell_reset puts every field back to its default.
FrontShellState front_state;
// Filled by shell_load_art. After a failed load it may hold a mixture of new and old pictures, so
// it is fit to draw only when that function answered true.
FrontTitleArtState title_art;

namespace {

// The fault of a bad title or menu asset.
constexpr const char* kShellAssetFault = "title/menu asset missing or invalid";
// The title's input windows: refused below 150 (25 after a skip) and above 687; the entry sound plays past 86.
constexpr uint32_t kShellEntryOpens = 150;
// Skipping the boot sequence shortens the wait: age 24 still refuses input and age 25 accepts it,
// against 149 and 150 without a skip.
constexpr uint32_t kShellSkippedEntryOpens = 25;
// The last age that still takes input. From 688 on, input is refused and the music is silent until
// the entry ends.
constexpr uint32_t kShellEntryCloses = 687;
// The sound belongs to the step from 86 to 87, and it is left out altogether after a skip.
constexpr uint32_t kShellEntrySoundAge = 86;
constexpr uint32_t kShellEntrySound = 84;
// The title's music: the entry piece until age 214 unless skipped, the title piece otherwise.
constexpr uint32_t kShellEntryMusicEnd = 214;
constexpr int32_t kMusicEntry = 41;
constexpr int32_t kMusicTitle = 66;
constexpr int32_t kMusicDesign = 52;
constexpr int32_t kMusicShop = 12;
constexpr int32_t kMusicMenu = 7;
// Separate from 0, which would be a music number like the others.
constexpr int32_t kMusicNone = -1;
// The opening animation's unit scale.
constexpr int32_t kShellUnitScale = 4096;
// The touch controls' boxes.
constexpr int32_t kControlLeft = 224;
constexpr int32_t kBackTop = 160;
constexpr int32_t kConfirmTop = 128;
constexpr int32_t kControlBottom = 191;
constexpr int32_t kConfirmBottom = 159;

// The title background's sky: 64 rows of a gradient from (24, 66, 136), steps (96, 115, 82) over 64 rows.
constexpr uint32_t kSkyRows = 64;
// Red, green and blue, in that order. Adding the spans below gives at most 120, 181 and 218, so no
// channel can overflow its byte.
constexpr uint32_t kSkyFrom[3] = { 24, 66, 136 };
constexpr uint32_t kSkySpan[3] = { 96, 115, 82 };
// The backdrops written where the menu wallpaper and the title background are transparent.
constexpr uint32_t kWallBackdrop = 0xFFFFF5D5u;
constexpr uint32_t kTitleBackdrop = 0xFF70A8DCu;
// Alpha bits alone. A pixel value of 0 stands for transparent in the loaded pictures, so setting
// these bits also keeps a black pixel from being taken for a hole.
constexpr uint32_t kShellOpaque = 0xFF000000u;

// The menu label file: at least 23,704 bytes, labels decoded from its start, palette 18 at 23,672.
constexpr const char* kShellLabelFile = "pelmar/res_modemenu_lang_E";
// The end of the palette: 23,672 + 32 = 23,704. A file of this size or more can be copied from at
// that offset without reading past its end.
constexpr uint64_t kShellLabelFileMin = 23704;
constexpr uint64_t kShellLabelPaletteAt = 23672;
constexpr uint32_t kShellLabelPalette = 18;
// The menu resource: exactly 1,116 bytes; palettes 0..17 at bytes 476..1,051; the band tiles from its start.
constexpr const char* kShellMenuFile = "pelmar/res_modemenu";
constexpr uint64_t kShellMenuPalettesAt = 476;
// 18 palettes of 32 bytes, ending at byte 1,052 of the file's 1,116.
constexpr uint64_t kShellMenuPalettesBytes = 576;

// Reads a whole file for a step that logs its own lines; false after "Asset read failed".
bool shell_read(const char* path, FrontFile& file)
{
    if (file.read(path))
        return true;
    port_diagnostic("Asset read failed: %s", path);
    return false;
}

// The shifts used here are 16 for red, 8 for green and 0 for blue; the mask drops whatever lies
// above the wanted byte.
uint32_t shell_channel(uint32_t pixel, uint32_t shift)
{
    return (pixel >> shift) & 0xFFu;
}

// The title background: its picture moved down 64 rows under a sky blended with the second picture.
int shell_title_background()
{
    // The second picture goes to the shared scratch buffer and is needed only until the sky rows
    // below are blended. Nothing that also uses the scratch buffer may run in between.
    if (load_bg("quillsen/0c0", "quillsen/0c2", "quillsen/0c1", 64, 27648, 256, title_art.title_background) != 0
        || load_bg("quillsen/0c3", "quillsen/0c5", "quillsen/0c4", 32, 17408, 32, front_work.scratch) != 0)
        return -1;
    // Runs from the last row up to row 64, because source and target lie in the same picture. Row
    // 100 takes row 36, which has not been overwritten yet; running downwards would repeat the
    // first 64 rows instead.
    for (uint32_t row = kScreenHeight; row-- > kSkyRows;)
        std::memcpy(title_art.title_background + row * kScreenWidth,
            title_art.title_background + (row - kSkyRows) * kScreenWidth, kScreenWidth * sizeof(uint32_t));
    for (uint32_t row = 0; row < kSkyRows; ++row) {
        uint32_t sky[3];
        for (uint32_t c = 0; c < 3; ++c)
            sky[c] = kSkyFrom[c] + kSkySpan[c] * row / kSkyRows;
        // Integer steps towards the end colour: row 32 gives red 24 + 96 * 32 / 64 = 72, green 66
        // + 57 = 123 and blue 136 + 41 = 177.
        const uint32_t gradient = kShellOpaque | sky[0] << 16 | sky[1] << 8 | sky[2];
        for (int32_t column = 0; column < kScreenWidth; ++column) {
            const uint32_t cloud = front_work.scratch[row * kScreenWidth + column];
            uint32_t pixel = gradient;
            // A zero pixel of the second picture is transparent and shows the plain gradient.
            if (cloud != 0) {
                pixel = kShellOpaque;
                for (uint32_t c = 0; c < 3; ++c) {
                    const uint32_t shift = 16 - 8 * c;
                    // One part cloud to three parts sky. With a cloud red of 200 over the sky red
                    // of 72 on row 32 the result is (200 + 216) / 4 = 104.
                    pixel |= ((shell_channel(cloud, shift) + 3 * sky[c]) / 4) << shift;
                }
            }
            title_art.title_background[row * kScreenWidth + column] = pixel;
        }
    }
    return 0;
}

// The logo, the prompt and the notice strip.
int shell_title_art()
{
    // Each picture is unpacked straight into its field, and the field's size is passed as the
    // length, so changing an array in title_art also changes what is asked of the file.
    if (load_lz77("quillsen/0c6", title_art.logo, sizeof(title_art.logo)) != 0
        || load_raw("quillsen/0c8", title_art.logo_palette, sizeof(title_art.logo_palette)) != 0)
        return -1;
    if (load_lz77("quillsen/0cd", title_art.prompt_tiles, sizeof(title_art.prompt_tiles)) != 0
        || load_lz77("quillsen/0cf", title_art.prompt_map, sizeof(title_art.prompt_map)) != 0
        || load_raw("quillsen/0ce", title_art.prompt_palette, sizeof(title_art.prompt_palette)) != 0)
        return -1;
    if (load_lz77("quillsen/0d0", title_art.notice_strip_tiles, sizeof(title_art.notice_strip_tiles)) != 0
        || load_raw("quillsen/0d1", title_art.notice_strip_palette, sizeof(title_art.notice_strip_palette)) != 0)
        return -1;
    return 0;
}

// The menu labels with palette 18, and the menu resource with palettes 0..17 and the band tiles. The label file
// writes no line of its own: its failure is told by the start's fault alone.
int shell_menu_art()
{
    FrontFile label_file;
    // The size test comes before any use of the data, since the palette copy below relies on it.
    // The || order also keeps decode from running on a file that was not read.
    if (!label_file.read(kShellLabelFile) || !label_file.holds(kShellLabelFileMin)
        || !label_file.decode(0, title_art.labels, sizeof(title_art.labels)))
        return -1;
    std::memcpy(title_art.palettes + kShellLabelPalette * kFrontPaletteBytes, label_file.data + kShellLabelPaletteAt,
        kFrontPaletteBytes);
    FrontFile menu_file;
    if (!shell_read(kShellMenuFile, menu_file))
        return -1;
    // Both bounds are the same size, so a longer file is refused as well as a shorter one.
    if (!menu_file.holds(sizeof(title_art.menu_resource), sizeof(title_art.menu_resource))) {
        port_diagnostic("Asset data invalid: %s", kShellMenuFile);
        return -1;
    }
    std::memcpy(title_art.menu_resource, menu_file.data, sizeof(title_art.menu_resource));
    // Palettes 0..17 fill the first 576 bytes of the table and the label palette sits directly
    // behind them at 18 * 32 = 576, so neither copy overwrites the other.
    std::memcpy(title_art.palettes, title_art.menu_resource + kShellMenuPalettesAt, kShellMenuPalettesBytes);
    if (!menu_file.decode(0, title_art.band_tiles, sizeof(title_art.band_tiles))) {
        port_diagnostic("Asset data invalid: %s", kShellMenuFile);
        return -1;
    }
    return 0;
}

// The wallpaper base's second layer rendered once into the still wallpaper picture (the same tiles, map and colours
// at 3,440, 5,788 and 6,800 of "pelmar/res_wall_base" that extra_resources has just loaded into
// front_art.wall_layers[1]).
int shell_wall_picture()
{
    return tiled_background_draw(front_art.wall_layers[1], 0, 0, title_art.shell_wall);
}

// Every asset of the start, in order; false at the first failure.
bool shell_load_art()
{
    // Forgets kept title layers before the pictures change, and clears the recorded failure so
    // that a report after this load cannot name an asset from an earlier one.
    title_forget_layers();
    front_asset_failure_forget();
    // The order matters at both ends: extra_resources must come first because shell_wall_picture,
    // the last step, draws from the wallpaper layer it loads. The first failure skips the
    // remaining steps.
    if (extra_resources() != 0 || shell_title_background() != 0 || shell_title_art() != 0 || shell_menu_art() != 0
        || shell_wall_picture() != 0)
        return false;
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        // Holes are filled once here, so whoever draws these two pictures later finds no zero
        // pixel in them. In the title background only rows from 64 down can have holes, as the sky
        // rows are written opaque.
        if (title_art.shell_wall[i] == 0)
            title_art.shell_wall[i] = kWallBackdrop;
        if (title_art.title_background[i] == 0)
            title_art.title_background[i] = kTitleBackdrop;
    }
    return true;
}

// The boot sequence is optional: one that cannot start or fails on the way is reported in the log and closed, and
// the title comes up without it.
// Departs from handing the failure to the fault latch, which would end the program (docs/architecture.md says why).
void shell_boot_failed()
{
    // The error text is fetched before the close, so the report does not depend on what a closed
    // sequence still answers.
    port_report_line(1, "Boot sequence skipped: %s", front_hooks().port_boot_sequence_error());
    ++front_state.boot_failures;
    front_hooks().port_boot_sequence_close();
}

// The boot sequence ended during this frame's steps: the title entry starts with the steps left over.
void shell_begin_title_entry(uint32_t left_over)
{
    // A confirm key still held from the boot sequence counts for nothing until it has been let go.
    front_state.block_confirm = 1;
    front_state.wallpaper_origin = 0;
    front_state.frame = 0;
    front_state.title_entry_engaged = 1;
    front_state.title_entry_skipped = front_hooks().port_boot_sequence_skipped() != 0 ? 1 : 0;
    // The steps the boot sequence did not use count towards the entry, so its timing does not
    // slip. The cap keeps the age inside the entry's length.
    front_state.title_entry_age = left_over < kTitleEntryEnd ? left_over : kTitleEntryEnd;
    // shell_age_title_entry plays the sound only when it sees the age cross 86. A start already
    // past that point would miss it, so it is played here.
    if (front_state.title_entry_skipped == 0 && left_over > kShellEntrySoundAge)
        front_hooks().port_unit_audio_effect(kShellEntrySound);
}

// Ages the title entry by this frame's steps; at the end the attract loop restarts the boot sequence (`restarted`),
// or stays on the title when it cannot begin.
void shell_age_title_entry(bool& restarted)
{
    restarted = false;
    const uint32_t before = front_state.title_entry_age;
    uint32_t age = before + front_state.intro_steps;
    // The cap lets a large step count end the entry exactly at its last age.
    if (age > kTitleEntryEnd)
        age = kTitleEntryEnd;
    front_state.title_entry_age = age;
    // A larger step count holds for one frame; the next frame ages by one step unless
    // port_front_intro_steps is called again.
    front_state.intro_steps = 1;
    // Tests the crossing rather than one exact age, because several steps can pass in a frame:
    // from 85 with 3 steps the age becomes 88 and the sound still plays, once.
    if (front_state.title_entry_skipped == 0 && before <= kShellEntrySoundAge && age > kShellEntrySoundAge)
        front_hooks().port_unit_audio_effect(kShellEntrySound);
    if (age < kTitleEntryEnd)
        return;
    // Cleared before the boot sequence is tried again. If it cannot begin, the entry is already
    // over: the title then takes input without a time window, and no further attempt is made from
    // here.
    front_state.title_entry_engaged = 0;
    front_state.title_entry_age = 0;
    front_state.title_entry_skipped = 0;
    front_state.wallpaper_origin = 0;
    front_state.frame = 0;
    front_state.block_confirm = 1;
    if (front_hooks().port_boot_sequence_begin() != 0) {
        shell_boot_failed();
        return;
    }
    restarted = true;
}

// Boot-sequence frames of the shared branch: runs up to intro_steps steps and shows the boot frame.
int shell_boot_frame(uint32_t* pixels)
{
    FrontHooks& hooks = front_hooks();
    // Kept for the upper screen: the sequence may end during the steps below, yet both screens
    // must show the boot picture in this frame.
    front_state.boot_presented = 1;
    const uint32_t steps = front_state.intro_steps;
    front_state.intro_steps = 1;
    uint32_t run = 0;
    // Checked before every step, so the loop stops as soon as the sequence ends. With 3 steps
    // asked and the end reached after 2, run is 2 and one step is left for the title entry.
    while (run < steps && hooks.port_boot_sequence_active() != 0) {
        if (hooks.port_boot_sequence_step() != 0) {
            // The failing step is not counted in run, so it is among the steps left over for the
            // title entry.
            shell_boot_failed();
            break;
        }
        ++run;
    }
    // Reached both by a normal end and after a failure that closed the sequence, so the title
    // entry starts either way.
    if (hooks.port_boot_sequence_active() == 0)
        shell_begin_title_entry(steps - run);
    return hooks.port_boot_sequence_draw(pixels, 0);
}

// The lower screen of screens 0..6.
int shell_draw_menu_screens(uint32_t* pixels)
{
    // The boot sequence covers whichever of these screens is current, so it is asked before the
    // screen number is looked at.
    if (front_hooks().port_boot_sequence_active() != 0)
        return shell_boot_frame(pixels);
    const uint32_t screen = front_state.screen;
    if (screen == FRONT_TITLE && front_state.title_entry_engaged != 0) {
        bool restarted = false;
        shell_age_title_entry(restarted);
        // The sequence began again in this very frame. Its picture is drawn at once without a
        // step, and the mark makes the upper screen follow it.
        if (restarted) {
            front_state.boot_presented = 1;
            return front_hooks().port_boot_sequence_draw(pixels, 0);
        }
    }
    switch (screen) {
    case FRONT_TITLE: return front_state.dual_layout != 0 ? title_draw(pixels, 0) : title_draw_single(pixels);
    case FRONT_MAIN_MENU:
    case FRONT_NOTICE:
    case FRONT_VERSUS_TYPE: return front_menu_draw_lower(pixels);
    case FRONT_MAP_LIST: return front_state.dual_layout != 0 ? map_selector_bottom(pixels) : single_map_draw(pixels);
    case FRONT_SETUP_COS:
    case FRONT_SETUP_RULES: return setup_draw_page(pixels, 0);
    default: return wallpaper(pixels, 0);
    }
}

// The campaign's answer: 2 starts its mission, 0 stays, anything else leaves for the menu's campaign page (its top
// page for 4).
int32_t shell_campaign_answer(int32_t answer)
{
    // A mission start leaves the screen as it is; only the answers that leave the campaign change
    // it and build a menu page.
    if (answer == 2)
        return LAUNCH_CAMPAIGN;
    if (answer == 0)
        return LAUNCH_NONE;
    front_state.screen = FRONT_MAIN_MENU;
    build_page(answer == 4 ? 0 : 1);
    return LAUNCH_NONE;
}

// Keys of screens 7..19, each routed to its screen.
int32_t shell_input_screen()
{
    FrontHooks& hooks = front_hooks();
    switch (front_state.screen) {
    case FRONT_CAMPAIGN:
        // The keys come from the shared key state that port_front_input has just updated. Without
        // one the campaign is not called and nothing is launched.
        return gKeypad != nullptr ? shell_campaign_answer(hooks.campaign_keys(gKeypad->pressed, gKeypad->repeat))
                                  : LAUNCH_NONE;
    case FRONT_DESIGN:
        return gKeypad != nullptr ? hooks.design_room_keys(gKeypad->held, gKeypad->pressed, gKeypad->repeat)
                                  : LAUNCH_NONE;
    case FRONT_DISPLAY: return display_keys();
    case FRONT_CAMPAIGN_SLOTS: return campaign_slots_keys();
    case FRONT_CAMPAIGN_DIFFICULTY: return campaign_difficulty_keys();
    case FRONT_HISTORY: return history_keys();
    case FRONT_WAR_ROOM: return war_keys();
    case FRONT_SHOP: return shop_keys();
    case FRONT_SOUND_ROOM: return sound_room_keys();
    case FRONT_CO_COLOURS: return dc_keys();
    case FRONT_SURVIVAL: return survival_keys();
    // This slot returns nothing, so Combat cannot ask for a launch through its keys, nor through
    // its taps below.
    case FRONT_COMBAT: hooks.cm_keys(); return LAUNCH_NONE;
    case FRONT_GALLERY: return gallery_keys();
    default: return LAUNCH_NONE;
    }
}

// Taps of screens 7..19 but the Design Room (port_front_pointer and port_front_click route its taps to the room);
// each screen checks its own point range.
int32_t shell_click_screen(int32_t x, int32_t y)
{
    FrontHooks& hooks = front_hooks();
    switch (front_state.screen) {
    case FRONT_CAMPAIGN: return shell_campaign_answer(hooks.campaign_pointer(x, y));
    case FRONT_DISPLAY: return display_click(x, y);
    case FRONT_CAMPAIGN_SLOTS: return campaign_slots_click(x, y);
    case FRONT_CAMPAIGN_DIFFICULTY: return campaign_difficulty_click(x, y);
    case FRONT_HISTORY: return history_click(x, y);
    case FRONT_WAR_ROOM: return war_click(x, y);
    case FRONT_SHOP: return shop_click(x, y);
    case FRONT_SOUND_ROOM: return sound_room_click(x, y);
    case FRONT_CO_COLOURS: return dc_click(x, y);
    case FRONT_SURVIVAL: return survival_click(x, y);
    case FRONT_COMBAT: hooks.cm_click(x, y); return LAUNCH_NONE;
    case FRONT_GALLERY: return gallery_click(x, y);
    default: return LAUNCH_NONE;
    }
}

// Both screens of screens 7..19 (`upper` 1 for the upper screen); 0 or -1. An unknown screen fails.
int shell_draw_screen(uint32_t* pixels, int upper)
{
    FrontHooks& hooks = front_hooks();
    switch (front_state.screen) {
    case FRONT_CAMPAIGN: return hooks.campaign_draw(pixels, upper);
    // The Design Room draws both of its screens through one hook, unlike its input, which has
    // separate slots for keys, taps and strokes.
    case FRONT_DESIGN: return hooks.design_draw(pixels, upper);
    case FRONT_DISPLAY: return display_draw(pixels, upper);
    case FRONT_CAMPAIGN_SLOTS: return upper != 0 ? campaign_slots_draw_top(pixels) : campaign_slots_draw(pixels);
    case FRONT_CAMPAIGN_DIFFICULTY:
        return upper != 0 ? campaign_difficulty_draw_top(pixels) : campaign_difficulty_draw(pixels);
    case FRONT_HISTORY: return history_draw(pixels, upper);
    case FRONT_WAR_ROOM: return war_draw(pixels, upper);
    case FRONT_SHOP: return shop_draw(pixels, upper);
    case FRONT_SOUND_ROOM: return sound_room_draw(pixels, upper);
    case FRONT_CO_COLOURS: return dc_draw(pixels, upper);
    case FRONT_SURVIVAL: return survival_draw(pixels, upper);
    case FRONT_COMBAT: return hooks.cm_draw(pixels, upper);
    case FRONT_GALLERY: return gallery_draw(pixels, upper);
    // The failure is passed out through the draw functions to their caller, so a new screen number
    // needs a case here as well as in the key and tap switches.
    default: return -1;
    }
}

// Keys of screens 0..6.
int32_t shell_input_menu_screens()
{
    FrontHooks& hooks = front_hooks();
    // While the sequence runs, the screen underneath gets no keys. Only A and Start are passed on;
    // the 0 says that no tap took place.
    if (hooks.port_boot_sequence_active() != 0) {
        hooks.port_boot_sequence_input(static_cast<uint16_t>(gKeypad->pressed & (kKeyA | kKeyStart)), 0);
        return LAUNCH_NONE;
    }
    switch (front_state.screen) {
    case FRONT_TITLE:
        // The block is set again on each refused frame. A button held while the window opens
        // therefore does not leave the title; it must be released and pressed anew.
        if (port_front_title_entry_active() != 0) {
            front_state.block_confirm = 1;
            return LAUNCH_NONE;
        }
        // Testing A alone is enough, because port_front_input has already added A to a pressed
        // Start.
        if ((gKeypad->pressed & kKeyA) != 0)
            front_leave_title();
        return LAUNCH_NONE;
    case FRONT_NOTICE: return front_notice_keys();
    case FRONT_MAIN_MENU:
    case FRONT_VERSUS_TYPE:
        // Keys are dropped, not kept for later, while the opening animation or a page flip is
        // running.
        if (front_state.opening != 0 || front_menu_flip_running() != 0)
            return LAUNCH_NONE;
        return front_menu_keys();
    case FRONT_MAP_LIST: return versus_list_keys();
    case FRONT_SETUP_COS:
    case FRONT_SETUP_RULES: return setup_keys();
    default: return LAUNCH_NONE;
    }
}

} // namespace

// Tells whether the title entry is refusing input at the moment, not whether an entry is under
// way: between the two limits it answers 0 although the entry is still ageing.
int port_front_title_entry_active()
{
    if (front_state.screen != FRONT_TITLE || front_state.title_entry_engaged == 0)
        return 0;
    const uint32_t opens = front_state.title_entry_skipped != 0 ? kShellSkippedEntryOpens : kShellEntryOpens;
    // The && binds nothing here and both limits count as open: without a skip, ages 150 and 687
    // accept input while 149 and 688 do not.
    return front_state.title_entry_age < opens || front_state.title_entry_age > kShellEntryCloses ? 1 : 0;
}

int port_front_opening()
{
    return front_state.opening != 0 ? 1 : 0;
}

// Switches the screen before building the page and binding its buttons, and starts the opening
// with the band at its beginning. Keys and taps for the menu are ignored until opening returns to
// 0.
void front_leave_title()
{
    front_state.screen = FRONT_MAIN_MENU;
    // Makes the current frame the wallpaper's starting point; port_front_resume does the same when
    // the menu comes back.
    front_state.wallpaper_origin = front_state.frame;
    front_state.opening = 1;
    front_state.band_picture = 0;
    front_state.band_step = 0;
    front_state.band_timer = 0;
    front_state.band_scroll = 0;
    MainMenu_BuildPage0();
    bind_buttons();
}

namespace {

// Names the title/menu asset that could not be used, with its absolute path and the variable that names its tree.
// Fixed: the path was the tree's relative one ("extract/files/bmap/09f") and the line did not say which variable
// chooses the tree, so a player with KEST_DATA alone set could not tell where the file was looked for.
void report_asset_failure()
{
    const FrontAssetFailure& failure = front_asset_failure();
    // No failure was recorded, so there is no file to name and nothing is logged.
    if (failure.path.empty())
        return;
    const std::string files = platform::env_get("KEST_FILES").value_or("");
    // A variable that is set but empty is reported like one that is unset, since both arrive here
    // as an empty text.
    const std::string named
        = !files.empty() ? "KEST_FILES=" + files : "KEST_FILES is unset: extract/files below the working folder";
    port_report_whole(
        "Could not use the title/menu asset %s: %s. The extracted ROM tree is the folder KEST_FILES names (%s).",
        port_native_absolute(failure.path).c_str(), failure.reason.c_str(), named.c_str());
}

} // namespace

// Tries the whole art load without starting the front end and answers 1 for good, unlike
// port_front_init, where 0 is good. It writes into the same title_art that the title draws from.
int port_front_check_art()
{
    const bool loaded = shell_load_art();
    if (!loaded)
        report_asset_failure();
    // Done after a failure too, so no layer made during this check is kept for a later draw.
    title_forget_layers();
    return loaded ? 1 : 0;
}

// Starts the front end on the title screen. The data comes first, then a full close that clears
// what an earlier run left, then the art, the menu and last the optional boot sequence.
int port_front_init()
{
    // These three loaders answer 0 for failure. Leaving here happens before the close, so the
    // front end's earlier state is untouched.
    if (port_native_ui_load() == 0 || front_hooks().port_native_presentation_load() == 0
        || port_versus_catalog_load() == 0)
        return -1;
    versus_list_init();
    // Also sets loaded to 0. If the art load below fails, it stays 0 and port_front_draw answers
    // -1 instead of showing half-loaded pictures.
    port_front_close();
    if (!shell_load_art()) {
        // Fixed: a damaged or missing file of the tree gave only the fault's line, which names no file; the file and
        // why come first.
        report_asset_failure();
        port_task_fault("%s", kShellAssetFault);
        return -1;
    }
    std::memset(front_state.cursors, 0, sizeof(front_state.cursors));
    MainMenu_Init();
    front_menu_stop_flip();
    MainMenu_BuildPage0();
    bind_buttons();
    front_state.screen = FRONT_TITLE;
    front_state.frame = 0;
    front_state.wallpaper_origin = 0;
    front_state.block_confirm = 0;
    // Set only after the art and the menu are ready; the draw functions refuse to draw the front
    // end before that.
    front_state.loaded = 1;
    // A boot sequence that cannot begin does not fail the start. The close above left no title
    // entry engaged, so the title then accepts input at once.
    if (front_state.intro_enabled != 0 && front_hooks().port_boot_sequence_begin() != 0)
        shell_boot_failed();
    return 0;
}

uint32_t port_front_check_texts()
{
    return main_menu_check_texts() + shop_check_texts();
}

// Stops the map editor, the campaign and the boot sequence and returns the shell to an unloaded
// title. intro_enabled and dual_layout are left alone, so choices made before port_front_init
// survive the close it performs.
void port_front_close()
{
    front_hooks().port_map_editor_close();
    front_hooks().port_front_campaign_close();
    front_hooks().port_boot_sequence_close();
    std::memset(front_state.cursors, 0, sizeof(front_state.cursors));
    // One step per frame is the normal pace; 0 would hold the boot sequence still for a frame.
    front_state.intro_steps = 1;
    front_state.intro_scale = kShellUnitScale;
    front_state.boot_presented = 0;
    front_state.title_entry_engaged = 0;
    front_state.title_entry_age = 0;
    front_state.title_entry_skipped = 0;
    front_state.opening = 0;
    front_state.intro_translate = 0;
    front_state.band_picture = 0;
    front_state.band_step = 0;
    front_state.band_timer = 0;
    front_state.band_scroll = 0;
    front_state.launch_pending = LAUNCH_NONE;
    front_state.loaded = 0;
    front_state.screen = FRONT_TITLE;
    front_state.frame = 0;
}

// Returns to the menu's first page without the title or the opening animation. It does not set
// loaded, so it relies on an earlier successful port_front_init.
void port_front_resume()
{
    front_state.opening = 0;
    front_state.intro_translate = 0;
    front_state.intro_scale = kShellUnitScale;
    front_state.wallpaper_origin = front_state.frame;
    // A confirm key still held on return has no effect until it is released.
    front_state.block_confirm = 1;
    front_state.screen = FRONT_MAIN_MENU;
    front_menu_stop_flip();
    MainMenu_BuildPage0();
    bind_buttons();
    front_hooks().port_input_init();
}

void port_front_leave_design()
{
    front_state.screen = FRONT_MAIN_MENU;
    // Comes back to page 8 of the menu instead of its first page, and the buttons are bound to
    // that page afterwards.
    MainMenu_BuildPage8();
    bind_buttons();
}

void port_front_leave_combat(uint32_t menu_page)
{
    front_state.screen = FRONT_MAIN_MENU;
    build_page(menu_page);
}

void port_front_show_design()
{
    // Only switches the screen; opening the room through its hook is left to the caller.
    front_state.screen = FRONT_DESIGN;
}

void port_front_show_campaign()
{
    front_state.screen = FRONT_CAMPAIGN;
}

// Filters the keys, updates the shared key state and then asks the current screen. It should run
// once per frame, because the pressed and repeated keys that the screens read depend on that
// update.
int32_t port_front_input(uint16_t keys)
{
    const uint16_t confirm_keys = kKeyA | kKeyB | kKeyStart;
    if (front_state.block_confirm != 0) {
        // While blocked, any held A, B or Start discards all keys of the frame, directions
        // included. The block ends on the first frame with none of the three held, and that
        // frame's directions already count.
        if ((keys & confirm_keys) != 0)
            keys = 0;
        else
            front_state.block_confirm = 0;
    } else if (front_state.screen != FRONT_DESIGN && front_state.screen != FRONT_COMBAT && (keys & kKeyStart) != 0) {
        // Start acts as A by adding it, so the Start bit itself remains. The Design Room and
        // Combat receive Start unchanged.
        keys = static_cast<uint16_t>(keys | kKeyA);
    }
    // Must come before the dispatch: most screens take no key argument and read the shared state
    // updated here.
    front_hooks().port_input_update(keys);
    if (front_state.screen <= FRONT_SETUP_RULES)
        return shell_input_menu_screens();
    return shell_input_screen();
}

// Sorts pointer events by how much of a gesture the screen wants: the Design Room, the gallery and
// the map list receive every kind, and the others see only presses, as clicks.
int32_t port_front_pointer(PointerEvent event)
{
    if (front_state.screen == FRONT_DESIGN) {
        if (event.type == kPointerPress)
            return front_hooks().design_room_tap(event.x, event.y);
        // Every event but the press is a stroke, with its type passed on as the kind. Strokes
        // never launch anything.
        front_hooks().design_room_stroke(static_cast<uint32_t>(event.type), event.x, event.y);
        return LAUNCH_NONE;
    }
    if (front_state.screen == FRONT_GALLERY)
        return gallery_pointer(event);
    // The map list follows whole gestures only when it is really shown. Otherwise the event falls
    // through to the press case, where port_front_click gives a press to the boot sequence or
    // ignores it.
    if (front_state.screen == FRONT_MAP_LIST && front_state.loaded != 0
        && front_hooks().port_boot_sequence_active() == 0)
        return versus_list_pointer(event.type, event.x, event.y);
    if (event.type == kPointerPress)
        return port_front_click(event.x, event.y);
    return LAUNCH_NONE;
}

int32_t port_front_click(int32_t x, int32_t y)
{
    // Repeated here for callers that send a click directly and do not go through
    // port_front_pointer.
    if (front_state.screen == FRONT_DESIGN)
        return front_hooks().design_room_tap(x, y);
    // Later screens leave before the tests below, so neither the loaded flag nor the point's range
    // has been checked for them.
    if (front_state.screen > FRONT_SETUP_RULES)
        return shell_click_screen(x, y);
    if (front_hooks().port_boot_sequence_active() != 0) {
        // Any tap counts, wherever it lands: the sequence is told that the pointer was pressed but
        // not where.
        front_hooks().port_boot_sequence_input(0, 1);
        return LAUNCH_NONE;
    }
    if (front_state.screen == FRONT_TITLE && port_front_title_entry_active() != 0)
        return LAUNCH_NONE;
    // Both limits are exclusive at the far edge, so x equal to kScreenWidth is already outside.
    if (front_state.loaded == 0 || front_state.opening != 0 || x < 0 || x >= kScreenWidth || y < 0
        || y >= kScreenHeight)
        return LAUNCH_NONE;
    switch (front_state.screen) {
    case FRONT_TITLE: front_leave_title(); return LAUNCH_NONE;
    case FRONT_NOTICE: return front_notice_click(x, y);
    case FRONT_MAIN_MENU:
    case FRONT_VERSUS_TYPE: return front_menu_click(x, y);
    case FRONT_MAP_LIST: return versus_list_click(x, y);
    case FRONT_SETUP_COS:
    case FRONT_SETUP_RULES: return setup_click(x, y);
    default: return LAUNCH_NONE;
    }
}

// Draws the lower screen and moves the front end on by one frame. Call it once per frame and
// before port_front_draw_top, since it steps the boot sequence and the title entry.
int port_front_draw(uint32_t* pixels)
{
    if (front_state.loaded == 0)
        return -1;
    ++front_state.frame;
    front_state.draw_failed = 0;
    // Cleared on every frame; it is set again only if this frame shows the boot sequence, so the
    // upper screen never acts on an old mark.
    front_state.boot_presented = 0;
    if (front_state.screen <= FRONT_SETUP_RULES)
        return shell_draw_menu_screens(pixels);
    return shell_draw_screen(pixels, 0);
}

int port_front_draw_top(uint32_t* pixels)
{
    // The mark covers the frame in which the sequence ends: it is no longer active then, but the
    // lower screen has just shown its picture.
    if (front_state.boot_presented != 0 || front_hooks().port_boot_sequence_active() != 0)
        return front_hooks().port_boot_sequence_draw(pixels, 1);
    if (front_state.loaded == 0)
        return -1;
    switch (front_state.screen) {
    case FRONT_TITLE: return title_draw(pixels, 1);
    case FRONT_MAIN_MENU:
    case FRONT_NOTICE:
    case FRONT_VERSUS_TYPE: return front_menu_draw_upper(pixels);
    // Shows the map chosen in the list that is drawn on the lower screen.
    case FRONT_MAP_LIST: return map_selector_preview(pixels, versus_chosen(), 1);
    case FRONT_SETUP_COS:
    case FRONT_SETUP_RULES: return setup_draw_page(pixels, 1);
    default:
        if (front_state.screen > FRONT_GALLERY)
            return front_menu_draw_upper(pixels);
        return shell_draw_screen(pixels, 1);
    }
}

int32_t port_front_music()
{
    const uint32_t screen = front_state.screen;
    const bool own_music
        = screen == FRONT_CAMPAIGN || screen == FRONT_DESIGN || screen == FRONT_SHOP || screen == FRONT_SOUND_ROOM;
    const bool booting = front_hooks().port_boot_sequence_active() != 0;
    // These four screens keep their own music even while a boot sequence is active; elsewhere the
    // sequence decides.
    if (booting && !own_music)
        return front_hooks().port_boot_sequence_music();
    switch (screen) {
    case FRONT_TITLE:
        if (front_state.title_entry_engaged != 0) {
            // Tested first, so the silence at the end of the entry applies after a skip as well.
            if (front_state.title_entry_age > kShellEntryCloses)
                return kMusicNone;
            // Without a skip, ages 0 to 214 play the entry piece and 215 to 687 the title piece.
            // After a skip the title piece plays from age 0.
            if (front_state.title_entry_skipped == 0 && front_state.title_entry_age <= kShellEntryMusicEnd)
                return kMusicEntry;
        }
        return kMusicTitle;
    case FRONT_CAMPAIGN: return front_hooks().campaign_music();
    case FRONT_DESIGN: return kMusicDesign;
    case FRONT_SHOP: return kMusicShop;
    case FRONT_SOUND_ROOM: return sound_room_music();
    default: return kMusicMenu;
    }
}

int32_t port_front_screen()
{
    return static_cast<int32_t>(front_state.screen);
}

void port_front_intro_enable(int enabled)
{
    // Read by port_front_init, so it must be set before that call to affect the first start. The
    // attract loop does not look at it.
    front_state.intro_enabled = enabled != 0 ? 1 : 0;
}

void port_front_dual(int two_screens)
{
    front_state.dual_layout = two_screens != 0 ? 1 : 0;
}

void port_front_intro_steps(uint32_t steps)
{
    // Used up by the next frame that shows the boot sequence or ages the title entry, which then
    // puts the count back to 1.
    front_state.intro_steps = steps;
}

int port_front_intro_active()
{
    return front_hooks().port_boot_sequence_active();
}

int port_front_intro_frame()
{
    // Stays 1 for the frame in which the sequence ends, when port_front_intro_active may already
    // answer 0.
    return front_state.boot_presented != 0 || front_hooks().port_boot_sequence_active() != 0 ? 1 : 0;
}

uint32_t port_front_frame()
{
    return front_state.frame;
}

void port_front_frame_step()
{
    // Advances the counter without drawing. A frame that also calls port_front_draw would count
    // twice.
    ++front_state.frame;
}

int port_front_screen_swap_allowed()
{
    // Only the map list in the single-screen layout refuses the swap; that is the case where its
    // lower screen is drawn by single_map_draw.
    return front_state.dual_layout == 0 && front_state.screen == FRONT_MAP_LIST ? 0 : 1;
}

int front_back_control_hit(int32_t x, int32_t y)
{
    // Rows 160 to 191, both included. The box begins directly below the confirm box, so no point
    // can hit both.
    return x >= kControlLeft && x < kScreenWidth && y >= kBackTop && y <= kControlBottom ? 1 : 0;
}

int front_confirm_control_hit(int32_t x, int32_t y)
{
    // Rows 128 to 159, both included: y 159 still confirms and y 160 already means back.
    return x >= kControlLeft && x < kScreenWidth && y >= kConfirmTop && y <= kConfirmBottom ? 1 : 0;
}

void port_front_shell_reset()
{
    // Goes further than port_front_close: the intro and layout choices and the loaded art are lost
    // too, so port_front_init is needed before drawing again. No hook is called, so an open boot
    // sequence or campaign is not closed from here.
    front_state = FrontShellState {};
    reset_record(title_art);
}

KEST_MODULE_RESET(Subsystem, port_front_shell_reset)
