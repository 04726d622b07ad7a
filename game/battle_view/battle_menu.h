// The battle menus: one menu open at a time (the field menu, the command menu after a move, the attack
// confirmation, the factory list, the intelligence and options menus, the confirmations, the CO information, the
// unit roster, the situation and rules pages), the rows each kind lists, what A, B, the direction keys and pointer
// taps do in it, its sounds and where each row leads. Drawing is menu_draw.h, the roster's list unit_roster.h.
//
// Sub-menus do not stack: the way back from each kind is fixed, together with the two remembered rows of the field
// menu and the options.
#pragma once

#include "game/battle_view/battle_targeting.h"
#include "game/battle_view/menu_buttons.h"

#include <cstdint>

// The open menu's kind.
enum BattleMenuKind : int32_t {
    MENU_NONE = 0,
    MENU_FIELD = 1,
    MENU_DESTINATION = 2,
    MENU_FACTORY = 3,
    MENU_ATTACK = 5,
    MENU_CO_INFO = 6,
    MENU_INTEL = 7,
    MENU_OPTIONS = 8,
    MENU_SAVE = 9,
    MENU_CHANGE_CO = 10,
    MENU_END_TURN = 11,
    MENU_LEAVE = 12,
    MENU_SAVE_DONE = 14,
    MENU_ROSTER = 15,
    MENU_YIELD = 17,
    MENU_SITUATION = 18,
    MENU_RULES = 19,
    MENU_DEPLOY_CONFIRM = 20,
};

// Text menus list at most this many rows; the text ids cover 16 rows, the literal labels 11.
inline constexpr uint32_t kMenuLabelCount = 11;
inline constexpr uint32_t kMenuRowRefCount = 16;
inline constexpr uint32_t kMenuActionCount = 16;
inline constexpr uint32_t kMenuOptionActionCount = 12;

// Field menu actions.
enum FieldAction : int32_t {
    kFieldCo = 0,
    kFieldIntel = 1,
    kFieldOptions = 2,
    kFieldSave = 3,
    kFieldChange = 4,
    kFieldEnd = 5,
    kFieldDeploy = 6,
    kFieldStart = 7,
    kFieldCoPower = 20,
    kFieldSuperPower = 21,
    kFieldTagPower = 22,
};
// Command menu actions: the unit commands of the command layer (BattleCommandAction, battle_targeting.h).
// Intelligence menu actions.
enum IntelAction : int32_t {
    kIntelSituation = 0,
    kIntelRoster = 1,
    kIntelRules = 2,
    kIntelTerms = 3,
    kIntelHint = 4,
};
// Options menu actions.
enum OptionAction : int32_t {
    kOptionDelete = 0,
    kOptionYield = 1,
    kOptionMusic = 2,
    kOptionAnimation = 3,
    kOptionLeave = 4,
};

// Menu sounds.
inline constexpr uint32_t kMenuSoundCursor = 0x10002; // the cursor moved to another row, page or sort column
inline constexpr uint32_t kMenuSoundAccept = 0x1000a; // a menu opens from the map, a row is confirmed
inline constexpr uint32_t kMenuSoundRefuse = 0x10008; // a disabled row, a failed purchase
inline constexpr uint32_t kMenuSoundBack = 0x10009; // every B or cancel

// Frames the War Room save notice stays up.
inline constexpr int32_t kWarSaveNoticeFrames = 60;

// The sliding CO information page: step 0..8 of its movement, the frames held out of view, where the movement
// started, the offset (0 in place, 144 fully out), the CO slot wanted and the one shown, and 1 while entering.
struct CoSlide {
    uint16_t step;
    uint16_t hold;
    uint16_t start;
    int16_t offset;
    uint8_t wanted;
    uint8_t shown;
    uint8_t entering;
};
inline constexpr int16_t kCoSlideOut = 144;
inline constexpr uint16_t kCoSlideSteps = 8;
inline constexpr uint16_t kCoSlideHold = 4;

// The menu module's state (one instance, shared by both fronts).
struct BattleMenu {
    int32_t active; // 1 while a menu is open
    int32_t battle; // BattleMenuKind
    PopupMenu popup; // row count and per-row flags (kPopupRowDisabled)
    const char* labels[kMenuLabelCount]; // literal label of each row
    uint32_t row_refs[kMenuRowRefCount]; // ui text id of each row's label, 0 = none
    int32_t main_actions[kMenuActionCount];
    int32_t destination_actions[kMenuActionCount];
    int32_t intel_actions[kMenuActionCount];
    int32_t option_actions[kMenuOptionActionCount];
    int32_t main_return_row; // field-menu row chosen last
    int32_t option_return_row; // options row chosen last
    int32_t return_to_main; // 1 after Leave Battle, until the main loop takes it
    int32_t delete_pick; // 1 while the player picks a unit to delete
    int32_t war_save_delay; // frames left of the War Room save notice
    int32_t save_overwrite; // 1 when the save confirmation would overwrite a suspended battle
    int32_t info_page; // CO information page 0..3
    int32_t info_co_slot; // shown CO slot: player x 2 + tag slot
    uint32_t co_info_epoch; // frame count when the CO information opened
    int32_t rules_row; // rules page 0..8
    CoSlide co_slide;
};

// The module's state (drawing, the roster and the CO pages read it; tests look at it).
BattleMenu& port_battle_menu();

// --- Opening --------------------------------------------------------------------------------------------------

// Sound 0x1000a and the field menu.
void port_menu_open_battle();
// Sound 0x1000a and the factory list (the build list of the remembered site).
void port_menu_open_factory();
// The command menu, only while a unit is selected and its walk was not cut short: sound 0x1000a.
void port_menu_open_destination();
// The attack confirmation, under the same conditions, without a sound.
void port_menu_open_attack();
// Opens a menu of any kind: its rows built, the cursor silently on row 0.
void battle_menu_open(int32_t kind);

// --- Queries and control --------------------------------------------------------------------------------------

int port_menu_active();
// The kind of the open menu (BattleMenuKind), 0 while none is open.
int32_t port_menu_kind();
// 1 while the attack confirmation is open.
int port_menu_attack_confirmation_active();
// 1 while the player picks a unit to delete.
int port_menu_delete_active();
// Closes the menu and ends the delete pick and the War Room notice.
void port_menu_close();
// 1 once after Leave Battle was confirmed (cleared by the call).
int port_menu_take_return();

// --- Input ----------------------------------------------------------------------------------------------------

// The keys of the open menu, once per frame.
void port_menu_input();
// The row or hot spot under a lower-screen point, -1 for none.
int port_menu_pointer_row(int32_t x, int32_t y);
// Selects a row and, with `confirm`, confirms it.
void port_menu_choose_row(int32_t row, int32_t confirm);
// The delete pick on the map with the newly pressed keys: 1 when it used them, 0 when no pick runs.
int port_menu_field_input(uint16_t keys);

// --- Rows -----------------------------------------------------------------------------------------------------

// The label of a row: the text of its text id when it has one (an empty text when that id has none), else its
// literal label; null for a row with neither (it is drawn empty).
const char* battle_menu_row_label(int32_t row);
// The action of a row of the open menu, -1 when the kind has no actions or the row none.
int32_t battle_menu_row_action(int32_t row);
// 1 when a row of the open menu is disabled.
int battle_menu_row_disabled(int32_t row);
// The help text id of the field, intelligence or options menu's selected row; 0 for none.
uint32_t battle_menu_help_id();
// The question of the open confirmation (null for other kinds); a missing text is empty.
const char* battle_menu_question();
// Back to the intelligence menu with the cursor on the row of `action` (row 0 when none has it).
void battle_menu_back_to_intel(int32_t action);

// --- Command services --------------------------------------------------------------------------------------------

// The command layer's and two-front control's services that decide the command and intelligence rows and carry
// their actions out. The menus call the built functions (the command layer, the unit icons and the two-front control);
// a test may install others. Every slot must be set.
struct MenuCommandServices {
    int (*selection_active)();
    int (*forced_wait)();
    int (*support_available)(int32_t command);
    int (*destination_can_fire)();
    int (*destination_fire_blocked)();
    int (*drop_only)();
    int (*queue_action)(int32_t attack);
    void (*target_fire)();
    int (*support_action)(int32_t command);
    int (*preview_cancel)();
    void (*cancel)();
    int (*two_front_auto_co)();
    int (*two_front_toggle_auto_co)();
};
// The built services.
MenuCommandServices battle_menu_built_commands();
// Replaces the services; nullptr restores the built ones.
void battle_menu_install_commands(const MenuCommandServices* services);

// The module's reset (new battle, each test).
void port_battle_menu_reset();
