/*
 * Runs the main menu as a tree of numbered button pages. A MainMenu_BuildPage function writes a
 * page into main_menu.page, menu_apply_save_rules then corrects the disabled flags of pages 1 to
 * 5, and bind_buttons hands the result to the button system, in that order. Keys and taps end in
 * main_menu_confirm or main_menu_cancel, which start a flip, change the screen or leave a value in
 * front_state.launch_pending for the input handler to return. front_menu_draw_lower moves a flip
 * on and builds the target page at its middle, so a flip needs drawn frames to finish.
 */
#include "game/front/main_menu.h"

#include "game/battle_view/menu_button_records.h"
#include "game/front/campaign_slots.h"
#include "game/front/co_colours.h"
#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_screens.h"
#include "game/front/front_shell.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/front_title.h"
#include "game/front/history_screen.h"
#include "game/front/menu_quad.h"
#include "game/front/survival_screen.h"
#include "game/front/versus.h"
#include "game/front/war_room.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

// Holds the page's contents, the help text id, the notice and the campaign profiles' state. The
// page number and the flip are kept elsewhere, in the bytes that menu_state() returns.
MainMenuState main_menu;

namespace {

// Pages of the tree.
enum MenuPageNumber : uint32_t {
    // Page numbers are stored in four bits and index the cursors and titles, so they must stay
    // below 16 and keep their values.
    kPageSelectMode = 0,
    kPageCampaign = 1,
    kPageWarRoom = 2,
    kPageVersus = 3,
    kPageSurvival = 4,
    kPageCombat = 5,
    kPageOtherModes = 6,
    kPageWireless = 7,
    kPageDesignRoom = 8,
    kPageCourses = 9,
    // build_page has no case for this one; front_menu_draw_lower hands it to campaign_slots_enter
    // at the middle of the flip.
    kPageProfiles = 10,
    kPageDifficulty = 12,
    kPageBattleType = 13,
};

// Flip directions.
constexpr uint32_t kFlipBack = 0;
// The direction sits in the low three bits of the flip counter, where steps of 8 leave it
// untouched.
constexpr uint32_t kFlipForward = 1;
constexpr uint32_t kFlipLeft = 2;
constexpr uint32_t kFlipRight = 3;
// The flip counter: bit 7 while a flip runs, 8 less per drawn frame; 64..71 the middle; 7 or less idle.
constexpr uint32_t kFlipStart = 128;
constexpr uint32_t kFlipStep = 8;
constexpr uint32_t kFlipMiddleLow = 64;
constexpr uint32_t kFlipMiddleHigh = 71;
constexpr uint32_t kMenuFlipIdleMax = 7;
// The most buttons a page binds.
constexpr uint32_t kMenuBoundButtons = 6;
// A page's shape: the button count in bits 5-7, the page colour in bits 0-4.
constexpr uint32_t kMenuShapeCountShift = 5;
// The count has the three bits above these, so a page can hold at most 7 buttons.
constexpr uint32_t kMenuShapeColourMask = 31;
// The pages byte: the current page in the low nibble, the previous one in the high nibble.
constexpr uint32_t kMenuPageMask = 15;
constexpr uint32_t kMenuPreviousPageMask = 0xF0;
constexpr uint32_t kMenuPreviousPageShift = 4;

// Save kinds of the suspended battles.
constexpr uint32_t kSaveCampaign = 1;
constexpr uint32_t kSaveWarRoom = 2;
constexpr uint32_t kSaveVersus = 0;
constexpr uint32_t kSaveSurvival = 3;
constexpr uint32_t kCampaignProfiles = 3;
// One bit for each of the three campaign profiles, all set.
constexpr uint32_t kAllProfiles = 7;
// The stored Combat checkpoint's bytes.
constexpr uint32_t kCombatCheckpointBytes = 24;

// Help texts: 0x80000000 + n, shown 960 wide.
constexpr uint32_t kHelpTextBase = 0x80000000u;
constexpr uint32_t kHelpWidth = 960;
// Marks a button without a text of its own; the help line then stays as it was.
constexpr uint8_t kHelpNone = 0xFF;
// n by button id 0..30 (ids 11 and 12 by page 1..5, 25 and 26 on page 12 below).
constexpr uint8_t kHelpById[31] = { 0, 6, 3, 17, 32, 9, 25, 13, 16, 24, 10, kHelpNone, kHelpNone, 20, 19, 18, 12, 11,
    23, 26, 27, 28, 29, 30, 31, 14, 15, 37, 38, 39, 40 };
// Indexed by page - 1: New on page 4 takes entry 3, number 21, which is text 0x80000015.
constexpr uint8_t kHelpNew[5] = { 2, 8, 5, 21, 33 };
constexpr uint8_t kHelpContinue[5] = { 1, 7, 4, 22, 34 };
constexpr uint8_t kHelpDifficulty[2] = { 35, 36 };

// Quad layout: every element is 192 wide, a 128-pixel quad at x -96 and a 64-pixel quad at x 32.
constexpr int32_t kQuadLeftX = -96;
constexpr int32_t kQuadRightX = 32;
constexpr uint32_t kWide = 4; // 128 pixels
constexpr uint32_t kNarrow = 3; // 64 pixels
constexpr uint32_t kTall = 1; // 16 rows
constexpr uint32_t kShort = 0; // 8 rows
constexpr uint32_t kQuad4Bit = 3;
// 192 x 16 pixels at 4 bits, of which the left 128 columns take the first 1024 bytes.
constexpr uint32_t kHeadingBytes = 1536;
constexpr uint32_t kHeadingRightAt = 1024;
// 192 x 24 pixels at 4 bits: 1024 + 512 bytes for the upper 16 rows and 512 + 256 for the lower 8.
// The four places below are those of button id 0, and id n adds n x 2304.
constexpr uint32_t kButtonBytes = 2304;
constexpr uint32_t kButtonUpperAt = 14592;
constexpr uint32_t kButtonUpperRightAt = 15616;
constexpr uint32_t kButtonLowerAt = 16128;
constexpr uint32_t kButtonLowerRightAt = 16640;
// Nine headings of 1536 bytes come before it, 9 x 1536 = 13824, and its own 512 + 256 bytes end at
// 14592, where the buttons begin.
constexpr uint32_t kFooterAt = 13824;
constexpr uint32_t kFooterRightAt = 14336;
// Added to a button's colour when it is disabled: colour 3 uses palette 12.
constexpr uint32_t kDisabledPalettes = 9;
constexpr uint32_t kMenuPaletteCount = 19;

// The selection band: its pictures' sequence and holds, and its scroll.
constexpr uint32_t kBandFrames[6] = { 0, 1, 2, 3, 2, 1 };
// Frames that each picture stays, 29 for the whole round.
constexpr uint32_t kBandHolds[6] = { 18, 3, 2, 1, 2, 3 };
constexpr uint32_t kBandSteps = 6;
constexpr uint32_t kBandScrollStep = 2;
constexpr uint32_t kBandSize = 32;
constexpr uint32_t kBandPictureBytes = 512;
constexpr int32_t kBandOrigin = 30;
constexpr uint32_t kBandPictures = 4;
constexpr uint32_t kBandTilesAcross = kBandSize / kCellSide;
// The page colour H (colour 4 of the page's palette in the menu resource) and the 16-step colour cycle C.
constexpr uint32_t kHighlightAt = 484;
constexpr uint32_t kCycleAt = 1052;
constexpr uint32_t kCycleSteps = 16;
// Sixteen steps of four frames make the cycle repeat every 64 frames.
constexpr uint32_t kCycleFrames = 4; // frames of a cycle step
constexpr uint32_t kHighlightEntry = 11;
constexpr uint32_t kCycleEntry = 12;
// Palettes 9 to 17, those of disabled buttons, get the highlight but not the cycle, so their
// colour 12 stays still.
constexpr uint32_t kNormalPalettes = 9;
constexpr uint32_t kColouredPalettes = 18;
// The selection frame's corner tiles of the common controls, and their places.
constexpr uint32_t kCornerTiles[4] = { 8, 10, 12, 14 };
constexpr int32_t kCornerLeft = 36;
constexpr int32_t kCornerRight = 212;
constexpr int32_t kCornerAbove = -4;
constexpr int32_t kCornerBelow = 20;
// The touch icons: side switch (front_art.tp_icons2 byte 1,024) at (224, 128), back (common controls byte 512) at (224,
// 160).
constexpr uint32_t kSideIconAt = 1024;
constexpr uint32_t kBackIconAt = 512;
constexpr int32_t kIconColumn = 224;
constexpr int32_t kSideIconRow = 128;
constexpr int32_t kBackIconRow = 160;
constexpr uint32_t kIconSize = 32;
// Button rows on the screen: button k of c spans rows 100 - 12 c + 24 k .. 123 - 12 c + 24 k, columns 29..226
// take taps.
constexpr int32_t kButtonTop = 100;
constexpr int32_t kButtonPitch = 24;
// Half a pitch for each button centres the column: two buttons begin at row 76, six at row 28.
constexpr int32_t kButtonHalfPitch = 12;
constexpr int32_t kButtonLastRow = 23;
constexpr int32_t kTapLeft = 29;
constexpr int32_t kTapRight = 226;
// Compared with >, so the tap area starts at column 224, where the icons are drawn.
constexpr int32_t kControlColumn = 223;
constexpr int32_t kBackControlRow = 159;
constexpr int32_t kSideControlRow = 128;

// The notice box: its frame, colours and text rows; a tap on rows 104..142 closes it.
constexpr int32_t kNoticeLeft = 16;
constexpr int32_t kNoticeRight = 239;
constexpr int32_t kNoticeTop = 48;
constexpr int32_t kNoticeBottom = 141;
constexpr uint32_t kNoticeWhite = 0xFFFFFFFFu;
constexpr uint32_t kNoticeFill = 0xFF203048u;
constexpr int32_t kNoticeTitleRow = 56;
constexpr int32_t kNoticeTextRow = 80;
constexpr int32_t kNoticeBackRow = 110;
constexpr int32_t kNoticeTapTop = 104;
constexpr int32_t kNoticeTapBottom = 142;
constexpr const char* kNoticeText = "Not available yet.";
constexpr const char* kNoticeBack = "Z / X Back";
constexpr const char* kNoticeByPage[9] = { "Select Mode", "Campaign", "War Room", "Versus", "Survival", "Combat",
    "Other Modes", "Wireless", "Design Room" };
// Indexed by id - kMenuShop, so the order has to be that of the button ids from kMenuShop to
// kMenuDesignRoom.
constexpr const char* kNoticeByOtherMode[6]
    = { "Varovu Duvu", "History", "Wireless", "Sound Room", "Gallery", "Design Room" };

// The upper screen: the mode heading's text, the black strip and the help line.
constexpr uint32_t kMenuHeadingText = 0x7D00000Au;
constexpr uint32_t kHelpStripTop = 176;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kHelpX = 8;
constexpr int32_t kHelpY = 179;
constexpr uint32_t kHelpMaxWidth = 240;
constexpr uint32_t kHelpMaxChars = 62;
// Limits the source bytes looked at, including the control characters that take no place in the
// line.
constexpr uint32_t kHelpMaxBytes = 256;
constexpr uint32_t kHelpColour = 0xFFFFFFFFu;
constexpr char kCarriageReturn = '\r';

uint8_t* menu_state()
{
    // Shared bytes: a selection for each of the first pages, then, at the kMainMenu offsets, the
    // pages byte, the flip counter and the flip's target.
    return game_records.data_021599d0;
}

uint32_t menu_count()
{
    // A shape of 196 is 6 buttons and colour 4.
    return main_menu.page.shape >> kMenuShapeCountShift;
}

bool menu_disabled(uint32_t button)
{
    // attr is the colour with the disabled flag added. The index is not checked, so it has to lie
    // within page.buttons.
    return (main_menu.page.buttons[button].attr & kMenuButtonDisabled) != 0;
}

void menu_set_disabled(uint32_t button, bool disabled)
{
    uint8_t& attr = main_menu.page.buttons[button].attr;
    attr = static_cast<uint8_t>(disabled ? attr | kMenuButtonDisabled : attr & ~kMenuButtonDisabled);
}

// Makes `number` the current page (keeping the previous-page nibble) and writes its heading and buttons, each of
// the page's colour unless given.
void menu_write(uint32_t number, uint8_t heading, uint8_t colour, std::initializer_list<MenuPageButton> buttons)
{
    // Whole buttons are written, which drops earlier disabled flags, so the flags have to be set
    // again after each build. Entries past the new count keep old contents, hidden by the count in
    // shape.
    uint8_t* state = menu_state();
    state[kMainMenuPages]
        = static_cast<uint8_t>((state[kMainMenuPages] & kMenuPreviousPageMask) | (number & kMenuPageMask));
    main_menu.page.heading = heading;
    main_menu.page.shape = static_cast<uint8_t>(buttons.size() << kMenuShapeCountShift | colour);
    uint32_t i = 0;
    for (const MenuPageButton& button : buttons)
        main_menu.page.buttons[i++] = button;
}

MenuPageButton menu_button(uint8_t id, uint8_t colour)
{
    return MenuPageButton { id, colour };
}

// The game's save summary byte `n`.
bool menu_summary(uint32_t n)
{
    // Pages 1 and 10 read bytes 2 to 4, one for each campaign profile.
    return startup_records.data_022a7fac[n] != 0;
}

// The front end's rules for the Continue buttons of pages 1-5.
void menu_apply_save_rules(uint32_t number)
{
    // Replaces what the page builders took from the save summary with the answers of the hooks. It
    // has to run after the builder and before bind_buttons, which copies the flags into the button
    // records.
    FrontHooks& hooks = front_hooks();
    switch (number) {
    case kPageCampaign: {
        main_menu.campaign_occupied = 0;
        for (uint32_t profile = 0; profile < kCampaignProfiles; ++profile) {
            main_menu.campaign_suspends[profile] = hooks.port_battle_save_map_for_profile(kSaveCampaign, profile);
            // A suspended battle or a non-zero profile state makes a profile occupied. Profiles 0
            // and 2 give 1 | 4 = 5, which leaves both buttons enabled; 7 disables New and 0
            // disables Continue.
            if (main_menu.campaign_suspends[profile] != 0 || hooks.port_campaign_profile_state(profile) != 0)
                main_menu.campaign_occupied |= 1u << profile;
        }
        menu_set_disabled(0, main_menu.campaign_occupied == kAllProfiles);
        menu_set_disabled(1, main_menu.campaign_occupied == 0);
        break;
    }
    case kPageWarRoom: menu_set_disabled(1, hooks.port_battle_save_map_for(kSaveWarRoom) == 0); break;
    case kPageVersus: menu_set_disabled(1, hooks.port_battle_save_map_for(kSaveVersus) == 0); break;
    case kPageSurvival: menu_set_disabled(1, hooks.port_survival_can_resume() == 0); break;
    case kPageCombat: {
        uint8_t checkpoint[kCombatCheckpointBytes] = {};
        // Only the return value is used; the buffer just gives the hook a place for the bytes.
        menu_set_disabled(1, hooks.port_combat_checkpoint_read(checkpoint) == 0);
        break;
    }
    default: break;
    }
}

void menu_open_notice(const char* title)
{
    // The pointer is kept, not the text, so title has to outlive the box; the callers here pass
    // string constants.
    main_menu.notice_title = title;
    main_menu.notice_page = port_front_page();
    front_state.screen = FRONT_NOTICE;
}

// Back from the notice box to the page under it.
void menu_close_notice()
{
    // Page 13 is shown under its own screen value, so the remembered page decides which screen
    // returns.
    front_state.screen = main_menu.notice_page == kPageBattleType ? FRONT_VERSUS_TYPE : FRONT_MAIN_MENU;
    build_page(main_menu.notice_page);
}

// Continue of page 2 or 3: the suspended battle of `kind`, or the page rebuilt when it has gone.
void menu_continue_battle(uint32_t kind)
{
    FrontHooks& hooks = front_hooks();
    // Asked again at the moment of use, since the page was built earlier. When the battle has
    // gone, the rebuild disables Continue.
    if (hooks.port_battle_save_map_for(kind) == 0) {
        build_page(port_front_page());
        return;
    }
    // The battle is selected before the launch is noted; front_menu_keys or front_menu_click then
    // returns the value.
    hooks.port_battle_save_select(kind);
    front_state.launch_pending = LAUNCH_RESUME;
}

void menu_rebuild_survival()
{
    MainMenu_BuildPage4();
    menu_apply_save_rules(kPageSurvival);
    bind_buttons();
}

void menu_resume_survival()
{
    FrontHooks& hooks = front_hooks();
    // 0 means nothing to resume, 2 a battle to launch, and another value a run waiting between
    // maps.
    const int resumed = hooks.port_survival_resume();
    if (resumed == 0) {
        menu_rebuild_survival();
        return;
    }
    // One number carries two choices: the remainder by kSurvivalKinds is the kind to open, and a
    // quotient above 0 puts the cursor on row 1. If the screen does not open, the run just resumed
    // is abandoned before the page is rebuilt.
    const uint32_t mode = hooks.port_survival_course_mode();
    if (front_open_screen(kOpenSurvival, mode % kSurvivalKinds) != 0) {
        hooks.port_survival_abandon();
        menu_rebuild_survival();
        return;
    }
    survival_screen.row = mode / kSurvivalKinds != 0 ? 1 : 0;
    if (resumed == 2) {
        hooks.port_battle_save_select(kSaveSurvival);
        front_state.launch_pending = LAUNCH_RESUME;
    } else {
        // Between maps: the screen opens on its continue prompt.
        survival_screen.notice = 2;
        survival_screen.wall_origin = front_state.frame;
    }
}

// One 192-wide element: the 128-pixel quad and the 64-pixel quad.
void menu_element(int32_t y, uint32_t height_code, uint32_t left_at, uint32_t right_at, uint32_t palette)
{
    // palette counts whole palettes and becomes a byte offset here. Both quads share it with the
    // row and height, so the seam at x 32 does not show.
    const uint32_t offset = palette * kMenuPaletteBytes;
    Gx_DrawTexturedQuadFormat(kQuadLeftX, y, 0, kWide, height_code, kQuad4Bit, left_at, offset, 0, 0);
    Gx_DrawTexturedQuadFormat(kQuadRightX, y, 0, kNarrow, height_code, kQuad4Bit, right_at, offset, 0, 0);
}

uint16_t menu_u16(const uint8_t* bytes, uint32_t at)
{
    return byte_cursor::load_u16le(bytes + at);
}

void menu_put_u16(uint8_t* bytes, uint32_t at, uint16_t value)
{
    byte_cursor::store_u16le(bytes + at, value);
}

// The selected button's top row.
int32_t menu_selected_row()
{
    // For 6 buttons with number 2 selected: 100 + 48 - 72 = row 76. front_menu_click works out its
    // rows from the same constants.
    const int32_t selected = Menu_GetSelectedId();
    return kButtonTop + kButtonPitch * selected - kButtonHalfPitch * static_cast<int32_t>(menu_count());
}

// Step 4 of the lower screen: colour 11 of palettes 0..17 the page colour H, colour 12 of 0..8 the cycle colour C.
uint16_t menu_colour_pages()
{
    // Has to run before MainMenu_DrawPage, whose quads read title_art.palettes. The highlight is
    // returned as well, because menu_draw_band paints with it.
    const uint32_t colour = main_menu.page.shape & kMenuShapeColourMask;
    const uint32_t highlight_at = kHighlightAt + kMenuPaletteBytes * colour;
    // A place outside the resource yields 0 instead of a read past its end.
    const uint16_t highlight = highlight_at + 1 < sizeof(title_art.menu_resource)
        ? menu_u16(title_art.menu_resource, highlight_at)
        : static_cast<uint16_t>(0);
    // Frame 70 is step 70 / 4 % 16 = 1, two bytes past kCycleAt.
    const uint16_t cycle
        = menu_u16(title_art.menu_resource, kCycleAt + 2 * ((front_state.frame / kCycleFrames) % kCycleSteps));
    for (uint32_t p = 0; p < kColouredPalettes; ++p)
        menu_put_u16(title_art.palettes, p * kMenuPaletteBytes + 2 * kHighlightEntry, highlight);
    for (uint32_t p = 0; p < kNormalPalettes; ++p)
        menu_put_u16(title_art.palettes, p * kMenuPaletteBytes + 2 * kCycleEntry, cycle);
    return highlight;
}

// Step 5: the band picture across the screen behind the selected button.
void menu_draw_band(uint32_t* pixels, uint16_t highlight)
{
    const uint8_t colour_bytes[2] = { static_cast<uint8_t>(highlight & 0xFF), static_cast<uint8_t>(highlight >> 8) };
    const uint32_t painted = colour(colour_bytes, 0);
    const uint8_t* picture = title_art.band_tiles + (front_state.band_picture % kBandPictures) * kBandPictureBytes;
    // The 32-row band begins one cell above the 24-row button, so both end on the same row.
    const int32_t top = menu_selected_row() - static_cast<int32_t>(kCellSide);
    for (int32_t dy = 0; dy < static_cast<int32_t>(kBandSize); ++dy) {
        const int32_t row = top + dy;
        if (row < 0 || row >= kScreenHeight)
            continue;
        // The picture's 32 columns of this row, then the screen's columns through them from the one at column 0.
        bool opaque[kBandSize];
        for (uint32_t column = 0; column < kBandSize; ++column) {
            const auto cell_row = static_cast<uint32_t>(dy);
            // The picture is four tiles across: row 10, column 17 lies in tile 1 x 4 + 2 = 6, row
            // 2, byte 0. Two pixels share a byte, and the column picks the half.
            const uint32_t tile = cell_row / kCellSide * kBandTilesAcross + column / kCellSide;
            const uint8_t byte
                = picture[tile * kTileBytes + cell_row % kCellSide * kCell4RowBytes + column % kCellSide / 2];
            opaque[column] = (nibble_pixel(byte, column)) != 0;
        }
        // The picture column that falls on screen column 0: scroll 0 gives -30 + 32 = 2, scroll 4
        // gives -2 + 32 = 30. The size is added because % keeps the minus sign.
        uint32_t column = static_cast<uint32_t>(
            ((-kBandOrigin - static_cast<int32_t>(front_state.band_scroll)) % static_cast<int32_t>(kBandSize)
                + static_cast<int32_t>(kBandSize))
            % static_cast<int32_t>(kBandSize));
        uint32_t* out = pixels + row * kScreenWidth;
        // Pixels of value 0 are left alone, so the wallpaper shows through; the others all take
        // the one highlight colour.
        for (int32_t x = 0; x < kScreenWidth; ++x, column = (column + 1) % kBandSize)
            if (opaque[column])
                out[x] = painted;
    }
}

void menu_advance_band()
{
    // Chosen before the step moves on, so the step with a hold of 1 still gets its frame.
    front_state.band_picture = kBandFrames[front_state.band_step % kBandSteps];
    // The timer restarts at 1, not 0, so that a hold of 18 lasts 18 frames.
    if (front_state.band_timer == kBandHolds[front_state.band_step % kBandSteps]) {
        front_state.band_step = (front_state.band_step + 1) % kBandSteps;
        front_state.band_timer = 1;
    } else {
        ++front_state.band_timer;
    }
    // Two columns a frame bring the 32-column picture round in 16 frames, independent of the
    // picture steps.
    front_state.band_scroll = (front_state.band_scroll + kBandScrollStep) % kBandSize;
}

void menu_draw_icons(uint32_t* pixels)
{
    // Both icons stand where front_menu_click expects them, the side switch from row 128 and back
    // from row 160; move them together.
    sprite(pixels, kIconColumn, kSideIconRow, kIconSize, kIconSize, front_art.tp_icons2 + kSideIconAt,
        art_data_02138c68_u8);
    sprite(pixels, kIconColumn, kBackIconRow, kIconSize, kIconSize, front_art.common_controls + kBackIconAt,
        art_data_02138c68_u8);
}

void menu_draw_notice(uint32_t* pixels)
{
    for (int32_t y = kNoticeTop; y <= kNoticeBottom; ++y)
        for (int32_t x = kNoticeLeft; x <= kNoticeRight; ++x) {
            const bool edge = y == kNoticeTop || y == kNoticeBottom || x == kNoticeLeft || x == kNoticeRight;
            pixels[y * kScreenWidth + x] = edge ? kNoticeWhite : kNoticeFill;
        }
    text_center(pixels, kNoticeTitleRow, main_menu.notice_title != nullptr ? main_menu.notice_title : "");
    text_center(pixels, kNoticeTextRow, kNoticeText);
    text_center(pixels, kNoticeBackRow, kNoticeBack);
}

// The first line of the help text that fits 240 pixels and 62 characters.
void menu_draw_help(uint32_t* pixels)
{
    // The text is looked up at each draw from the id that HelpText_Show noted. Without a text the
    // strip stays black.
    const char* text = Text_Get(main_menu.help_id);
    if (text == nullptr)
        return;
    char line[kHelpMaxChars + 1] = {};
    uint32_t length = 0;
    uint32_t width = 0;
    for (uint32_t i = 0; i < kHelpMaxBytes && text[i] != '\0'; ++i) {
        const char c = text[i];
        // A carriage return ends the line; other control characters are passed over and take no
        // width.
        if (c == kCarriageReturn)
            break;
        if (static_cast<uint8_t>(c) < 32)
            continue;
        // One pixel of space follows each glyph, so a 7-pixel glyph costs 8 of the 240. The first
        // character that does not fit ends the line, even if a narrower one follows.
        const uint32_t glyph = ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>(c)] + 1u;
        if (width + glyph > kHelpMaxWidth || length >= kHelpMaxChars)
            break;
        width += glyph;
        line[length++] = c;
    }
    front_hooks().port_ui_text(pixels, kHelpX, kHelpY, line, kHelpColour);
}

} // namespace

uint32_t port_front_page()
{
    // The high nibble is the previous page: 0x60 is page 0 reached from page 6.
    return menu_state()[kMainMenuPages] & kMenuPageMask;
}

uint32_t main_menu_flip_counter()
{
    return menu_state()[kMainMenuFlipCounter];
}

uint32_t main_menu_button_count()
{
    return menu_count();
}

void MainMenu_BuildPage0()
{
    // The button ids follow the page numbers, because main_menu_confirm flips from here to page id
    // + 1.
    menu_write(kPageSelectMode, 0, 0,
        { menu_button(kMenuCampaign, 1), menu_button(kMenuWarRoom, 2), menu_button(kMenuVersus, 0),
            menu_button(kMenuSurvival, 3), menu_button(kMenuCombat, 3) });
}

void MainMenu_BuildPage1()
{
    menu_write(kPageCampaign, 1, 1, { menu_button(kMenuNew, 1), menu_button(kMenuContinue, 1) });
    // Any one of the three profile bytes enables Continue. Through build_page this answer is
    // replaced by menu_apply_save_rules.
    menu_set_disabled(1, !(menu_summary(2) || menu_summary(3) || menu_summary(4)));
}

void MainMenu_BuildPage2()
{
    menu_write(kPageWarRoom, 2, 2, { menu_button(kMenuNew, 2), menu_button(kMenuContinue, 2) });
    menu_set_disabled(1, !menu_summary(5));
}

void MainMenu_BuildPage3()
{
    menu_write(kPageVersus, 3, 0, { menu_button(kMenuNew, 0), menu_button(kMenuContinue, 0) });
    menu_set_disabled(1, !menu_summary(6));
}

void MainMenu_BuildPage4()
{
    menu_write(kPageSurvival, 4, 3, { menu_button(kMenuNew, 3), menu_button(kMenuContinue, 3) });
    menu_set_disabled(1, !menu_summary(1));
}

void MainMenu_BuildPage5()
{
    menu_write(
        kPageCombat, 5, 3, { menu_button(kMenuNew, 3), menu_button(kMenuContinue, 3), menu_button(kMenuManual, 3) });
    // Disabled until menu_apply_save_rules finds a checkpoint.
    menu_set_disabled(1, true);
}

void MainMenu_BuildPage6()
{
    menu_write(kPageOtherModes, 6, 4,
        { menu_button(kMenuShop, 5), menu_button(kMenuHistory, 7), menu_button(kMenuWireless, 4),
            menu_button(kMenuSoundRoom, 6), menu_button(kMenuGallery, 6), menu_button(kMenuDesignRoom, 8) });
    // 3 and 4 are positions in the list above, not ids, so they change when the buttons are
    // reordered.
    menu_set_disabled(3, front_hooks().GameFlag_IsSet(kFlagSoundRoomUnlocked) == 0);
    menu_set_disabled(4, front_hooks().GameFlag_IsSet(kFlagGalleryUnlocked) == 0);
}

void MainMenu_BuildPage7()
{
    // main_menu_confirm has no case for this page, so each of these buttons opens the notice box
    // titled Wireless.
    menu_write(kPageWireless, 7, 4,
        { menu_button(19, 4), menu_button(20, 4), menu_button(21, 4), menu_button(22, 4), menu_button(23, 4),
            menu_button(24, 4) });
}

void MainMenu_BuildPage8()
{
    menu_write(kPageDesignRoom, 8, 8,
        { menu_button(kMenuCoColours, 8), menu_button(kMenuMapEditor, 8), menu_button(kMenuDisplay, 8) });
}

void MainMenu_BuildPage9()
{
    // Uses heading 4 and colour 3, the same as the Survival page it branches from.
    menu_write(kPageCourses, 4, 3, { menu_button(13, 3), menu_button(14, 3), menu_button(15, 3) });
}

void MainMenu_BuildPage10()
{
    menu_write(kPageProfiles, 1, 1, { menu_button(31, 1), menu_button(32, 1), menu_button(33, 1) });
    for (uint32_t profile = 0; profile < kCampaignProfiles; ++profile)
        menu_set_disabled(profile, !menu_summary(2 + profile));
}

void MainMenu_BuildPage13()
{
    menu_write(kPageBattleType, 3, 0, { menu_button(kMenuNormalBattle, 0), menu_button(kMenuTwoMapBattle, 0) });
}

void build_page(uint32_t number)
{
    // An unknown number reports a fault and returns before the rules and the binding, with the old
    // page still in place.
    switch (number) {
    case kPageSelectMode: MainMenu_BuildPage0(); break;
    case kPageCampaign: MainMenu_BuildPage1(); break;
    case kPageWarRoom: MainMenu_BuildPage2(); break;
    case kPageVersus: MainMenu_BuildPage3(); break;
    case kPageSurvival: MainMenu_BuildPage4(); break;
    case kPageCombat: MainMenu_BuildPage5(); break;
    case kPageOtherModes: MainMenu_BuildPage6(); break;
    case kPageWireless: MainMenu_BuildPage7(); break;
    case kPageDesignRoom: MainMenu_BuildPage8(); break;
    case kPageCourses: MainMenu_BuildPage9(); break;
    case kPageDifficulty:
        menu_write(kPageDifficulty, 5, 3, { menu_button(25, 3), menu_button(26, 3), menu_button(27, 3) });
        break;
    case kPageBattleType: MainMenu_BuildPage13(); break;
    default: port_task_fault("unsupported native main-menu page"); return;
    }
    menu_apply_save_rules(number);
    bind_buttons();
}

void bind_buttons()
{
    FrontHooks& hooks = front_hooks();
    const uint32_t current = port_front_page();
    // Each page remembers its cursor. The button it names may have become disabled since, which
    // the checks below settle.
    uint32_t cursor = current < kFrontMenuPages ? front_state.cursors[current] : 0;
    // Cleared first, so that buttons of a longer page do not stay bound.
    hooks.MenuButton_ClearAll();
    const uint32_t count = menu_count();
    const uint32_t bound = count < kMenuBoundButtons ? count : kMenuBoundButtons;
    if (count == 0) {
        cursor = 0;
    } else {
        // An unusable cursor falls back to 0, and the loop further down moves it to the first
        // enabled button. With all campaign profiles occupied New is disabled, so the page starts
        // on Continue.
        if (cursor >= count || menu_disabled(cursor))
            cursor = 0;
        for (uint32_t i = 0; i < bound; ++i) {
            MenuButton* button = hooks.port_menu_button(i);
            if (button == nullptr)
                continue;
            button->id = static_cast<uint8_t>(i);
            button->enabled = menu_disabled(i) ? 0 : 1;
            // The same two callbacks serve every page; they tell the choice from the page number
            // and the button's position.
            button->confirm = main_menu_confirm;
            button->cancel = main_menu_cancel;
        }
        // Stops at the last bound button even when that one is disabled too, so the walk ends.
        while (menu_disabled(cursor) && cursor + 1 < bound)
            ++cursor;
    }
    // Selecting comes before the help text, which looks up the selected id.
    hooks.MenuButton_Select(static_cast<uint8_t>(cursor));
    MainMenu_ShowHelpText();
}

int MainMenu_IsFirstSidePage(uint32_t number)
{
    return number <= kPageCombat || (number >= kPageCourses && number <= kPageBattleType) ? 1 : 0;
}

void MainMenu_StartPageFlip(uint32_t target, uint32_t direction)
{
    uint8_t* state = menu_state();
    const uint32_t current = port_front_page();
    // Saved while the old page is still current, so that coming back selects the same button.
    if (current < kFrontMenuPages)
        front_state.cursors[current] = Menu_GetSelectedId();
    state[kMainMenuFlipCounter] = static_cast<uint8_t>(kFlipStart + (direction & 7u));
    // The current page goes into both nibbles: from page 5 the byte is 0x55, and menu_write later
    // replaces only the low one. The target waits in the flip byte until the middle of the flip.
    state[kMainMenuPages] = static_cast<uint8_t>(current | current << kMenuPreviousPageShift);
    state[kMainMenuFlip]
        = static_cast<uint8_t>((state[kMainMenuFlip] & kMenuPreviousPageMask) | (target & kMenuPageMask));
}

void front_menu_stop_flip()
{
    uint8_t& counter = menu_state()[kMainMenuFlipCounter];
    // Leaves the direction bits, a value of 7 or less, which counts as idle. The target page is
    // not built.
    counter = static_cast<uint8_t>(counter & kMenuFlipIdleMax);
}

int front_menu_flip_running()
{
    return main_menu_flip_counter() > kMenuFlipIdleMax ? 1 : 0;
}

void MainMenu_HandleKeys(MenuButton* selected)
{
    if (gKeypad == nullptr || selected == nullptr)
        return;
    FrontHooks& hooks = front_hooks();
    const uint16_t repeated = gKeypad->repeat;
    const uint16_t pressed = gKeypad->pressed;
    const uint32_t count = menu_count();
    const uint32_t current = port_front_page();
    uint32_t n = Menu_GetSelectedId();
    if (count != 0 && (repeated & kKeyUp) != 0) {
        uint32_t tries = 0;
        // Skips disabled buttons with wrap-around. At most count moves are made, so with every
        // button disabled n ends where it began.
        do
            n = n == 0 ? count - 1 : n - 1;
        while (menu_disabled(n) && ++tries < count);
    }
    if (count != 0 && (repeated & kKeyDown) != 0) {
        uint32_t tries = 0;
        do
            n = n + 1 >= count ? 0 : n + 1;
        while (menu_disabled(n) && ++tries < count);
    }
    const bool left = (repeated & (kKeyL | kKeyLeft)) != 0;
    // Left wins when both sides are held, and the return drops A and B of the same frame.
    if (left || (repeated & (kKeyR | kKeyRight)) != 0) {
        if (current < kMainMenuCursorBytes)
            menu_state()[current] = static_cast<uint8_t>(n);
        MainMenu_StartPageFlip(
            MainMenu_IsFirstSidePage(current) != 0 ? kPageOtherModes : kPageSelectMode, left ? kFlipLeft : kFlipRight);
        return;
    }
    // Selected before A is looked at, so Down and A in one frame confirm the new button.
    if (n != Menu_GetSelectedId())
        hooks.MenuButton_Select(static_cast<uint8_t>(n));
    if ((pressed & kKeyA) != 0) {
        MenuCursor* cursor = hooks.port_menu_cursor();
        hooks.MenuButton_Confirm(cursor != nullptr ? cursor->selected_button : nullptr);
    } else if ((pressed & kKeyB) != 0) {
        hooks.Menu_CancelSelected();
    }
}

uint8_t Menu_GetSelectedId()
{
    const MenuCursor* cursor = front_hooks().port_menu_cursor();
    return cursor != nullptr ? cursor->selected_id : 0;
}

void MainMenu_ShowHelpText()
{
    const uint32_t selected = Menu_GetSelectedId();
    if (selected >= 7)
        return;
    const uint32_t id = main_menu.page.buttons[selected].id;
    const uint32_t current = port_front_page();
    uint32_t n = kHelpNone;
    // New and Continue have the same ids on pages 1 to 5, so the page picks their text.
    if (id == kMenuNew || id == kMenuContinue) {
        if (current >= kPageCampaign && current <= kPageCombat)
            n = (id == kMenuNew ? kHelpNew : kHelpContinue)[current - kPageCampaign];
    } else if ((id == 25 || id == 26) && current == kPageDifficulty) {
        n = kHelpDifficulty[id - 25];
    } else if (id < sizeof(kHelpById)) {
        n = kHelpById[id];
    } else if (id >= kMenuProfileFirst && id < kMenuProfileFirst + kCampaignProfiles) {
        MainMenu_ShowRecordHelp(id - kMenuProfileFirst);
        return;
    }
    if (n != kHelpNone)
        HelpText_Show(kHelpTextBase + n, kHelpWidth);
}

void MainMenu_ShowRecordHelp(uint32_t /*profile*/)
{
    port_task_fault("record help page unavailable");
}

void MainMenu_DrawRankIcon()
{
    port_task_fault("campaign rank page unavailable");
}

void HelpText_Show(uint32_t text_id, uint32_t /*width*/)
{
    // Only the id is noted; menu_draw_help fetches the text and applies its own width limit.
    main_menu.help_id = text_id;
}

void main_menu_confirm(MenuButton* button)
{
    if (button == nullptr)
        return;
    const uint32_t current = port_front_page();
    const uint32_t number = button->id;
    // Noted before anything opens, so that the page later comes back to this button.
    if (current < kFrontMenuPages)
        front_state.cursors[current] = static_cast<uint8_t>(number);
    // number is the place on the page; id says what the button does.
    const uint32_t id = number < 7 ? main_menu.page.buttons[number].id : 0xFF;
    FrontHooks& hooks = front_hooks();
    // Every page's rows below return; an id its page has no row for falls through to the notice box.
    switch (current) {
    case kPageSelectMode: MainMenu_StartPageFlip(id + 1, kFlipForward); return;
    case kPageOtherModes:
        switch (id) {
        case kMenuWireless: MainMenu_StartPageFlip(kPageWireless, kFlipForward); return;
        case kMenuDesignRoom: MainMenu_StartPageFlip(kPageDesignRoom, kFlipForward); return;
        case kMenuHistory: front_open_screen(kOpenHistory, 0); return;
        case kMenuShop: front_open_screen(kOpenShop, 0); return;
        case kMenuGallery: front_open_screen(kOpenGallery, 0); return;
        case kMenuSoundRoom: front_open_screen(kOpenSoundRoom, 0); return;
        default:
            menu_open_notice(id >= kMenuShop && id <= kMenuDesignRoom ? kNoticeByOtherMode[id - kMenuShop]
                                                                      : kNoticeByPage[kPageOtherModes]);
            return;
        }
    case kPageWarRoom:
        if (id == kMenuContinue) {
            menu_continue_battle(kSaveWarRoom);
            return;
        }
        if (id == kMenuNew) {
            // Non-zero means failure for war_open but success for cm_open further down.
            if (war_open() != 0)
                port_diagnostic("War Room resources unavailable");
            return;
        }
        break;
    case kPageVersus:
        if (id == kMenuContinue) {
            menu_continue_battle(kSaveVersus);
            return;
        }
        if (id == kMenuNew) {
            // Entered without a flip, so screen, page and binding are all set here;
            // main_menu_cancel goes back the same way.
            front_state.screen = FRONT_VERSUS_TYPE;
            MainMenu_BuildPage13();
            bind_buttons();
            return;
        }
        break;
    case kPageCampaign:
        // The difficulty choice needs both the bought flag and an enabled save. Otherwise New goes
        // to the slots like Continue, told apart by the first argument.
        if (id == kMenuNew && hooks.GameFlag_IsSet(kFlagHardCampaignBought) != 0
            && hooks.port_retail_save_enabled() != 0) {
            campaign_difficulty_open();
            return;
        }
        if (id == kMenuNew || id == kMenuContinue) {
            campaign_slots_open(id == kMenuContinue ? 1 : 0, 0);
            return;
        }
        break;
    case kPageCombat:
        // Without the unlock flag New falls to the next test and opens Combat directly.
        if (id == kMenuNew && hooks.GameFlag_IsSet(kFlagCombatDifficultyUnlocked) != 0) {
            MainMenu_StartPageFlip(kPageDifficulty, kFlipForward);
            return;
        }
        if (id == kMenuNew || id == kMenuContinue || id == kMenuManual) {
            if (hooks.cm_open(id) != 0)
                front_state.screen = FRONT_COMBAT;
            return;
        }
        break;
    case kPageDifficulty:
        if (id >= kMenuDifficultyFirst && id < kMenuDifficultyFirst + 3) {
            if (hooks.cm_open(id) != 0)
                front_state.screen = FRONT_COMBAT;
            return;
        }
        break;
    case kPageSurvival:
        if (id == kMenuNew) {
            MainMenu_StartPageFlip(kPageCourses, kFlipForward);
            return;
        }
        if (id == kMenuContinue) {
            menu_resume_survival();
            return;
        }
        break;
    case kPageCourses: {
        // The buttons stand in another order than the kinds: the first course opens kind 1, the
        // second 2 and the third 0.
        static constexpr uint32_t kCourseBase[3] = { 1, 2, 0 };
        if (id >= kMenuCourseFirst && id < kMenuCourseFirst + 3) {
            front_open_screen(kOpenSurvival, kCourseBase[id - kMenuCourseFirst]);
            return;
        }
        break;
    }
    case kPageDesignRoom:
        if (id == kMenuCoColours) {
            co_colours_open();
            return;
        }
        if (id == kMenuDisplay) {
            front_open_screen(kOpenDisplay, 0);
            return;
        }
        if (id == kMenuMapEditor) {
            hooks.design_room_open();
            front_state.screen = FRONT_DESIGN;
            return;
        }
        break;
    case kPageBattleType: versus_open_list(id); return;
    default: break;
    }
    // Pages from 9 up have no title of their own in the array and take that of page 0.
    menu_open_notice(current < std::size(kNoticeByPage) ? kNoticeByPage[current] : kNoticeByPage[kPageSelectMode]);
}

void main_menu_cancel(MenuButton* button)
{
    const uint32_t current = port_front_page();
    // Without a button the cancel still works; only the cursor is not saved.
    if (button != nullptr && current < kFrontMenuPages)
        front_state.cursors[current] = button->id;
    switch (current) {
    case kPageSelectMode:
    case kPageOtherModes:
        front_state.screen = FRONT_TITLE;
        if (front_state.intro_enabled != 0) {
            front_state.title_entry_engaged = 1;
            front_state.title_entry_skipped = 1;
            front_state.title_entry_age = 25;
        }
        return;
    case kPageWireless:
    case kPageDesignRoom: MainMenu_StartPageFlip(kPageOtherModes, kFlipBack); return;
    case kPageCourses: MainMenu_StartPageFlip(kPageSurvival, kFlipBack); return;
    case kPageDifficulty: MainMenu_StartPageFlip(kPageCombat, kFlipBack); return;
    case kPageBattleType:
        front_state.screen = FRONT_MAIN_MENU;
        MainMenu_BuildPage3();
        menu_apply_save_rules(kPageVersus);
        bind_buttons();
        return;
    default: MainMenu_StartPageFlip(kPageSelectMode, kFlipBack); return;
    }
}

int32_t front_menu_keys()
{
    FrontHooks& hooks = front_hooks();
    MenuCursor* cursor = hooks.port_menu_cursor();
    if (cursor != nullptr && cursor->selected_button != nullptr) {
        // Compared around the call, because MainMenu_HandleKeys can move the selection without
        // storing it in cursors or changing the help line.
        const uint8_t before = cursor->selected_id;
        MainMenu_HandleKeys(cursor->selected_button);
        const uint8_t after = Menu_GetSelectedId();
        if (after != before) {
            const uint32_t current = port_front_page();
            if (current < kFrontMenuPages)
                front_state.cursors[current] = after;
            MainMenu_ShowHelpText();
        }
    }
    // Read and cleared together, so a launch is reported once.
    const int32_t launch = front_state.launch_pending;
    front_state.launch_pending = LAUNCH_NONE;
    return launch;
}

int32_t front_menu_click(int32_t x, int32_t y)
{
    if (front_menu_flip_running() != 0)
        return LAUNCH_NONE;
    FrontHooks& hooks = front_hooks();
    // Tested before the side switch, whose own test has no lower edge and would take these rows
    // too.
    if (x > kControlColumn && y > kBackControlRow) {
        hooks.Menu_CancelSelected();
        return LAUNCH_NONE;
    }
    if (x > kControlColumn && y >= kSideControlRow) {
        const uint32_t current = port_front_page();
        const bool second_side = current >= kPageOtherModes && current <= kPageDesignRoom;
        MainMenu_StartPageFlip(second_side ? kPageSelectMode : kPageOtherModes, kFlipRight);
        return LAUNCH_NONE;
    }
    const int32_t count = static_cast<int32_t>(menu_count());
    if (x < kTapLeft || x > kTapRight)
        return LAUNCH_NONE;
    for (int32_t k = 0; k < count; ++k) {
        // With two buttons, row 105 lies past button 0, rows 76 to 99, and inside button 1, rows
        // 100 to 123.
        const int32_t top = kButtonTop - kButtonHalfPitch * count + kButtonPitch * k;
        if (y < top || y > top + kButtonLastRow)
            continue;
        if (menu_disabled(static_cast<uint32_t>(k)))
            return LAUNCH_NONE;
        MenuButton* bound = hooks.port_menu_button(static_cast<uint32_t>(k));
        if (bound == nullptr || bound->confirm == nullptr)
            return LAUNCH_NONE;
        // Selecting first moves the cursor and the help line to the tapped button; the record
        // found above is used if the call returns none.
        MenuButton* button = hooks.MenuButton_Select(static_cast<uint8_t>(k));
        MainMenu_ShowHelpText();
        main_menu_confirm(button != nullptr ? button : bound);
        const int32_t launch = front_state.launch_pending;
        front_state.launch_pending = LAUNCH_NONE;
        return launch;
    }
    return LAUNCH_NONE;
}

int32_t front_notice_keys()
{
    if (gKeypad != nullptr && (gKeypad->pressed & (kKeyA | kKeyB)) != 0)
        menu_close_notice();
    return LAUNCH_NONE;
}

int32_t front_notice_click(int32_t /*x*/, int32_t y)
{
    if (y >= kNoticeTapTop && y <= kNoticeTapBottom)
        menu_close_notice();
    return LAUNCH_NONE;
}

int MainMenu_DrawPage(uint32_t* pixels)
{
    // The quads below draw into this target. It is taken away again at the end, after the failure
    // flag has been read.
    port_front_quad_target(
        pixels, title_art.labels, sizeof(title_art.labels), title_art.palettes, sizeof(title_art.palettes));
    const int32_t count = static_cast<int32_t>(menu_count());
    const uint32_t colour = main_menu.page.shape & kMenuShapeColourMask;
    // With two buttons the heading is at -36 and the first button at -20. A button's y is 96 less
    // than its screen row from menu_selected_row, so a change here has to be made there too.
    int32_t y = -kButtonHalfPitch * (count + 1);
    menu_element(y, kTall, main_menu.page.heading * kHeadingBytes,
        main_menu.page.heading * kHeadingBytes + kHeadingRightAt, colour);
    y += 16;
    for (int32_t k = 0; k < count && k < 7; ++k) {
        const MenuPageButton& button = main_menu.page.buttons[k];
        const uint32_t palette
            = (button.attr & 0x7Fu) + ((button.attr & kMenuButtonDisabled) != 0 ? kDisabledPalettes : 0);
        const uint32_t base = button.id * kButtonBytes;
        // Any number past the palettes becomes kMenuPaletteCount, which bounds the offset whatever
        // attr holds.
        const uint32_t safe_palette = palette < kMenuPaletteCount ? palette : kMenuPaletteCount;
        menu_element(y, kTall, base + kButtonUpperAt, base + kButtonUpperRightAt, safe_palette);
        menu_element(y + 16, kShort, base + kButtonLowerAt, base + kButtonLowerRightAt, safe_palette);
        y += kButtonPitch;
    }
    menu_element(y, kShort, kFooterAt, kFooterRightAt, colour);
    const bool failed = port_front_quad_failed() != 0;
    port_front_quad_target(nullptr, nullptr, 0, nullptr, 0);
    return failed ? -1 : 0;
}

int front_menu_draw_lower(uint32_t* pixels)
{
    if (wallpaper(pixels, 0) != 0)
        return -1;
    // Comes before the opening test, so the band keeps moving while the opening is drawn.
    menu_advance_band();
    if (front_state.opening != 0)
        return title_opening_draw(pixels);
    // The order counts: the palettes first, as the quads read them, then the band, then the page
    // over it.
    const uint16_t highlight = menu_colour_pages();
    menu_draw_band(pixels, highlight);
    // Noted rather than returned, so the flip below still moves on; the result is reported at the
    // end.
    if (MainMenu_DrawPage(pixels) != 0)
        front_state.draw_failed = 1;
    if (front_menu_flip_running() == 0) {
        main_menu_draw_corners(pixels, menu_selected_row());
    } else {
        uint8_t& counter = menu_state()[kMainMenuFlipCounter];
        // A forward flip starts at 129: after eight draws it is 65, in the middle range, and after
        // sixteen it is 1 and idle. The range is as wide as the step, so a flip meets it exactly
        // once in any direction.
        counter = static_cast<uint8_t>(counter - kFlipStep);
        if (counter >= kFlipMiddleLow && counter <= kFlipMiddleHigh) {
            const uint32_t target = menu_state()[kMainMenuFlip] & kMenuPageMask;
            if (target == kPageProfiles) {
                campaign_slots_enter();
                return front_state.draw_failed != 0 ? -1 : 0;
            }
            // Built after the old page was drawn, so the new one appears from the next frame.
            build_page(target);
        }
    }
    if (front_state.screen == FRONT_NOTICE)
        menu_draw_notice(pixels);
    else
        menu_draw_icons(pixels);
    return front_state.draw_failed != 0 ? -1 : 0;
}

int main_menu_upper_frame(uint32_t* pixels)
{
    if (wallpaper(pixels, 1) != 0)
        return -1;
    mode_heading(pixels, kMenuHeadingText);
    front_draw_medals(pixels);
    // Blanked after the wallpaper, from row 176 down, so that the help line drawn later stands on
    // plain black.
    for (uint32_t i = kHelpStripTop * kScreenWidth; i < kScreenPixelCount; ++i)
        pixels[i] = kOpaqueBlack;
    return 0;
}

int front_menu_draw_upper(uint32_t* pixels)
{
    if (main_menu_upper_frame(pixels) != 0)
        return -1;
    menu_draw_help(pixels);
    return 0;
}

uint16_t main_menu_colour_pages()
{
    return menu_colour_pages();
}

void main_menu_draw_corners(uint32_t* pixels, int32_t row)
{
    const int32_t xs[4] = { kCornerLeft, kCornerRight, kCornerLeft, kCornerRight };
    // Offsets of -4 and 20 let the 8 x 8 corners straddle the top and bottom edges of the 24-row
    // button.
    const int32_t ys[4] = { row + kCornerAbove, row + kCornerAbove, row + kCornerBelow, row + kCornerBelow };
    for (uint32_t i = 0; i < 4; ++i)
        sprite(
            pixels, xs[i], ys[i], 8, 8, front_art.common_controls + kCornerTiles[i] * kTileBytes, art_data_02138c68_u8);
}

void main_menu_lower_flip()
{
    // Moves the counter only; unlike front_menu_draw_lower it builds no page at the middle. Call
    // it only while a flip runs, since 1 - 8 wraps to 249 and reads as a running flip.
    uint8_t& counter = menu_state()[kMainMenuFlipCounter];
    counter = static_cast<uint8_t>(counter - kFlipStep);
}

void main_menu_set_disabled(uint32_t button, bool disabled)
{
    // Bounds the index, which menu_set_disabled does not do.
    if (button < 7)
        menu_set_disabled(button, disabled);
}

int32_t port_front_selection()
{
    return Menu_GetSelectedId();
}

uint32_t main_menu_check_texts()
{
    // The numbers of all help tables are gathered, sorted and stripped of repeats, so a text
    // shared by several buttons is reported once.
    std::vector<uint8_t> numbers(std::begin(kHelpById), std::end(kHelpById));
    for (const uint8_t* table : { kHelpNew, kHelpContinue })
        numbers.insert(numbers.end(), table, table + std::size(kHelpNew));
    numbers.insert(numbers.end(), std::begin(kHelpDifficulty), std::end(kHelpDifficulty));
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    uint32_t lines = 0;
    for (const uint8_t n : numbers) {
        if (n == kHelpNone)
            continue;
        const uint32_t id = kHelpTextBase + n;
        const char* text = Text_Get(id);
        if (text == nullptr || text[0] == '\0') {
            port_report_line(
                1, "Main menu: help text 0x%08x is missing from ui_data.bin; its help line stays empty", id);
            ++lines;
        } else if (const uint8_t missing = port_font_missing_glyph(text); missing != 0) {
            // One character is named for each text, so the result counts texts with a problem, not
            // characters.
            port_report_line(1,
                "Main menu: help text 0x%08x has character 0x%02x, which the font of ui_data.bin cannot show", id,
                missing);
            ++lines;
        }
    }
    return lines;
}

void port_main_menu_reset()
{
    // Leaves the bytes of menu_state() alone: page number and flip counter stay as they were.
    main_menu = MainMenuState {};
}

KEST_MODULE_RESET(Subsystem, port_main_menu_reset)
