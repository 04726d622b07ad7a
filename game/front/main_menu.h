// The main menu: a tree of pages of large buttons on the lower screen (Select Mode, the five mode pages, Other
// Modes and its sub-pages), hosted by the front end's screens FRONT_MAIN_MENU, FRONT_NOTICE and FRONT_VERSUS_TYPE.
//
// The page table `page` holds the current page's heading, colour and buttons; the game's 32-byte menu state
// (data_0229c720, reached through data_021599d0) holds the current page, the running flip and the game's own page
// cursors. Page builders write the page table, bind_buttons turns it into menu buttons (the shared table of the
// battle view, reached through the front end's hooks) with the menu's confirm and cancel callbacks. A page flip
// runs 16 drawn frames: eight shrinking the old page, one blank, seven growing the new one, which is built at the
// flip's middle. The menu ignores keys and taps while a flip runs.
#pragma once

#include <cstdint>

// One button of a page: its id (the button table below) and its attribute (bit 7 disabled, bits 0-6 its colour).
struct MenuPageButton {
    uint8_t id;
    uint8_t attr;
};

// The current page: the heading picture, the shape (bits 5-7 the button count, bits 0-4 the page colour) and up
// to seven buttons, of which the first `count` are meaningful.
struct MenuPage {
    uint8_t heading;
    uint8_t shape;
    MenuPageButton buttons[7];
};
static_assert(sizeof(MenuPage) == 16);

inline constexpr uint8_t kMenuButtonDisabled = 0x80;

// Button ids.
enum MainMenuButtonId : uint8_t {
    kMenuCampaign = 0,
    kMenuWarRoom = 1,
    kMenuVersus = 2,
    kMenuSurvival = 3,
    kMenuCombat = 4,
    kMenuShop = 5,
    kMenuHistory = 6,
    kMenuWireless = 7,
    kMenuSoundRoom = 8,
    kMenuGallery = 9,
    kMenuDesignRoom = 10,
    kMenuNew = 11,
    kMenuContinue = 12,
    kMenuCourseFirst = 13, // 13, 14, 15: the Survival courses
    kMenuCoColours = 16,
    kMenuMapEditor = 17,
    kMenuDisplay = 18,
    kMenuWirelessFirst = 19, // 19..24
    kMenuDifficultyFirst = 25, // 25, 26, 27
    kMenuManual = 28,
    kMenuNormalBattle = 29,
    kMenuTwoMapBattle = 30,
    kMenuProfileFirst = 31, // 31, 32, 33
};

// The menu's state (one record; port_main_menu_reset assigns a default one).
struct MainMenuState {
    MenuPage page {};
    // The text id of the help line on the upper screen.
    uint32_t help_id {};
    // The notice box's heading and the page rebuilt when it closes.
    const char* notice_title {};
    uint32_t notice_page {};
    // The map of each campaign profile's suspended battle, and the mask of profiles in use (page 1).
    int32_t campaign_suspends[3] {};
    uint32_t campaign_occupied {};
};

extern MainMenuState main_menu;

// The menu state's fields.
uint32_t port_front_page();
uint32_t main_menu_flip_counter();
uint32_t main_menu_button_count();

// Game builders: each makes its page current (keeping the previous-page nibble) and writes heading, shape and
// buttons; they do not bind.
void MainMenu_BuildPage0();
void MainMenu_BuildPage1();
void MainMenu_BuildPage2();
void MainMenu_BuildPage3();
void MainMenu_BuildPage4();
void MainMenu_BuildPage5();
void MainMenu_BuildPage6();
void MainMenu_BuildPage7();
void MainMenu_BuildPage8();
void MainMenu_BuildPage9();
void MainMenu_BuildPage10();
void MainMenu_BuildPage13();

// Builds page 0-9, 12 or 13 with the front end's rules for its Continue and profile buttons and binds it; any
// other page faults "unsupported native main-menu page" and changes nothing.
void build_page(uint32_t number);
// Turns the page table into menu buttons with the remembered cursor of the page.
void bind_buttons();

// 1 for pages 0..5 and 9..13 (reached from page 0), 0 for 6..8 and above 13.
int MainMenu_IsFirstSidePage(uint32_t number);
// Starts a page flip to `target` (direction 0 back, 1 forward, 2 sideways left, 3 sideways right), remembering the
// selection in the current page's cursor.
void MainMenu_StartPageFlip(uint32_t target, uint32_t direction);
// Stops a running flip at once: the counter keeps only its direction bits.
void front_menu_stop_flip();
// 1 while a page flip runs.
int front_menu_flip_running();
// One frame of menu keys for the selected button.
void MainMenu_HandleKeys(struct MenuButton* selected);
// The selected button number.
uint8_t Menu_GetSelectedId();
// Chooses the help text of the selected button.
void MainMenu_ShowHelpText();
void HelpText_Show(uint32_t text_id, uint32_t width);
// The help of a campaign profile button and the rank icon beside the difficulty buttons: features this menu has no
// page for; each raises its runtime fault (nothing reaches the rank icon).
void MainMenu_ShowRecordHelp(uint32_t profile);
void MainMenu_DrawRankIcon();

// The menu's confirm and cancel callbacks.
void main_menu_confirm(struct MenuButton* button);
void main_menu_cancel(struct MenuButton* button);

// The key and tap branches of FRONT_MAIN_MENU and FRONT_VERSUS_TYPE, and of the notice box; FrontLaunch codes.
int32_t front_menu_keys();
int32_t front_menu_click(int32_t x, int32_t y);
int32_t front_notice_keys();
int32_t front_notice_click(int32_t x, int32_t y);

// Draws the page through the quad renderer into `pixels`; 0, or -1 when a quad was refused.
int MainMenu_DrawPage(uint32_t* pixels);
// The menu screens' lower and upper screens; 0 or -1.
int front_menu_draw_lower(uint32_t* pixels);
int front_menu_draw_upper(uint32_t* pixels);

// Pieces of the lower screen that the campaign's slot page shares: the page colours (colour 11 of palettes 0..17
// the page colour, which is returned, colour 12 of palettes 0..8 the colour cycle), the selection frame's four
// corners around the button whose top row is `row`, one step of a running flip (its counter 8 lower) and a button's
// disabled bit.
uint16_t main_menu_colour_pages();
void main_menu_draw_corners(uint32_t* pixels, int32_t row);
void main_menu_lower_flip();
void main_menu_set_disabled(uint32_t button, bool disabled);
// The upper screen under the menu's help line: the wallpaper, the mode heading, the medals and the black rows
// 176..191; 0 or -1.
int main_menu_upper_frame(uint32_t* pixels);

// The selected button of the menu cursor (the main loop's cursor sound).
int32_t port_front_selection();

// Checks the help texts that the menu can show against the prepared ui data: each one missing (or empty), or
// holding a character the game font cannot show, gets one line naming it in the log and on standard error
// ("Main menu: help text 0x80000005 ..."); the menu still runs, with that help line empty. The number of lines.
uint32_t main_menu_check_texts();

// Clears the menu (start of each test).
void port_main_menu_reset();
