/*
 * Builds, drives and answers the pop-up menus of the battle map. open_menu clears the shared menu
 * state, lets build_rows fill it for one menu kind and wires the rows to the confirm and cancel
 * callbacks. Each frame port_menu_input passes the keys on, while port_menu_pointer_row and
 * port_menu_choose_row do the same for taps. confirm then closes the menu and either opens the
 * next kind or hands the choice to the rules, the hooks or the command layer. The command layer is
 * reached through a replaceable table of functions. Rows, actions, flags and buttons share one row
 * index, so they are valid just for the kind opened last.
 */
#include "game/battle_view/battle_menu.h"

#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_targeting.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/build_menu_keys.h"
#include "game/battle_view/co_info.h"
#include "game/battle_view/unit_icons.h"
#include "game/battle_view/unit_roster.h"
#include "game/battle_view/view_common.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_select.h"
#include "game/rules/funds.h"
#include "game/rules/play_records.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/victory.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"

#include <algorithm>
#include <cstring>

namespace {

using view_common::front;
using view_common::hooks;
using view_common::sound;

// Literal labels of the rows without a text id.
constexpr char kLabelCancel[] = "Cancel";
constexpr char kLabelBack[] = "Back";
constexpr char kLabelSaveBattle[] = "Save Battle";
constexpr char kLabelChangeCo[] = "Change CO";
constexpr char kLabelEndTurn[] = "End Turn";
constexpr char kLabelLeaveBattle[] = "Leave Battle";
constexpr char kLabelYield[] = "Yield";
constexpr char kLabelNo[] = "No";
constexpr char kLabelYes[] = "Yes";

// Questions of the confirmations that have no text id.
constexpr char kQuestionChangeCo[] = "Change the active CO?";
constexpr char kQuestionEndTurn[] = "End this player's turn?";
constexpr char kQuestionSelectCos[] = "Select the required COs first.";
constexpr char kQuestionReady[] = "Are you ready?";

// Field menu texts.
constexpr uint32_t kTextDeploy = 0xc0000057;
constexpr uint32_t kTextCo = 0xc000003a;
constexpr uint32_t kTextIntel = 0xc0000033;
constexpr uint32_t kTextCoPower = 0xc0000034;
constexpr uint32_t kTextSuperPower = 0xc0000055;
constexpr uint32_t kTextTagPower = 0xc000005e;
constexpr uint32_t kTextOptions = 0xc0000036;
constexpr uint32_t kTextSave = 0xc0000035;
constexpr uint32_t kTextChange = 0xc000005f;
constexpr uint32_t kTextChangeAfterTag = 0xc0000060;
constexpr uint32_t kTextStart = 0xc0000056;
constexpr uint32_t kTextEnd = 0xc0000037;

// Intelligence menu texts.
constexpr uint32_t kTextSituation = 0xc0000039;
constexpr uint32_t kTextTerms = 0xc0000038;
constexpr uint32_t kTextHint = 0xc0000058;
constexpr uint32_t kTextRoster = 0xc0000032;
constexpr uint32_t kTextRules = 0xc000003b;
constexpr uint32_t kTextAutoCoOff = 0xc0000067;
constexpr uint32_t kTextAutoCoOn = 0xc0000066;

// Options menu texts.
constexpr uint32_t kTextDelete = 0xc0000043;
constexpr uint32_t kTextYieldRow = 0xc0000044;
constexpr uint32_t kTextMusicOn = 0xc000003c;
constexpr uint32_t kTextMusicOff = 0xc000003d;
// Indexed by the animation setting 0..4. The ids do not run in index order: setting 0 has the
// highest one, and settings 1 to 4 follow each other from 0xc000003e.
constexpr uint32_t kTextAnimation[5] = { 0xc0000042, 0xc000003e, 0xc000003f, 0xc0000040, 0xc0000041 };
constexpr uint32_t kTextLeave = 0xc0000045;

// Command menu texts by action, and the alternatives.
constexpr uint32_t kTextCommand[13] = {
    0xc0000051, // Wait
    0xc0000048, // Fire
    0xc000004c, // Load
    0xc0000050, // Supply
    0xc0000052, // Dive
    0xc0000053, // Surface
    0xc000004d, // Drop 1
    0xc000004e, // Drop 2
    0xc000004a, // Capture
    0xc000004f, // Join
    0xc0000061, // Repair
    0xc0000059, // Send
    0xc0000054, // Launch
};
// Replaces the Fire text when the command layer reports the shot as blocked; the row is then
// listed but disabled.
constexpr uint32_t kTextFireBlocked = 0xc0000049;
// The hide and appear texts replace those of Dive and Surface for a stealth unit; the actions
// behind the rows stay the same.
constexpr uint32_t kTextHide = 0xc000005b;
constexpr uint32_t kTextAppear = 0xc000005c;
// The command menu lists its actions in this order (after the Join and Load cases).
constexpr int32_t kCommandOrder[11] = { kCommandFire, kCommandCapture, kCommandLaunch, kCommandDrop1, kCommandDrop2,
    kCommandSupply, kCommandRepair, kCommandWait, kCommandSend, kCommandDive, kCommandSurface };
// The campaign trigger value of each command action.
constexpr uint32_t kCommandTrigger[13] = { 33, 25, 28, 32, 27, 27, 29, 30, 24, 31, 32, 0, 34 };
// The campaign trigger value of End.
constexpr uint32_t kEndTrigger = 41;

// Help texts.
constexpr uint32_t kHelpCo = 0xc00002ee;
constexpr uint32_t kHelpIntel = 0xc00002e7;
constexpr uint32_t kHelpOptions = 0xc00002ea;
constexpr uint32_t kHelpSave = 0xc00002e9;
constexpr uint32_t kHelpChange = 0xc00002f4;
constexpr uint32_t kHelpChangeAfterTag = 0xc00002f5;
constexpr uint32_t kHelpEnd = 0xc00002eb;
constexpr uint32_t kHelpCoPower = 0xc00002e8;
constexpr uint32_t kHelpSuperPower = 0xc00002f0;
constexpr uint32_t kHelpTagPower = 0xc00002f3;
constexpr uint32_t kHelpDeploy = 0xc00002f6;
constexpr uint32_t kHelpStart = 0xc00002f1;
constexpr uint32_t kHelpSituation = 0xc00002ed;
constexpr uint32_t kHelpRoster = 0xc00002e6;
constexpr uint32_t kHelpRules = 0xc00002ef;
constexpr uint32_t kHelpAutoCoOff = 0xc00002e5;
constexpr uint32_t kHelpAutoCoOn = 0xc00002e4;
constexpr uint32_t kHelpTerms = 0xc00002ec;
constexpr uint32_t kHelpHint = 0xc00002f2;
constexpr uint32_t kHelpDelete = 0xc00002c7;
constexpr uint32_t kHelpYield = 0xc00002c8;
constexpr uint32_t kHelpYieldCampaign = 0xc00002c9;
constexpr uint32_t kHelpYieldSurvival = 0xc00002ca;
constexpr uint32_t kHelpMusicOn = 0xc00002f7;
constexpr uint32_t kHelpMusicOff = 0xc00002f8;
// Same index order as kTextAnimation, so a row and its help text follow the same setting.
constexpr uint32_t kHelpAnimation[5] = { 0xc00002c2, 0xc00002be, 0xc00002bf, 0xc00002c0, 0xc00002c1 };
constexpr uint32_t kHelpLeave = 0xc00002cb;

// Questions with a text id.
constexpr uint32_t kQuestionSave = 0xc00002af;
constexpr uint32_t kQuestionSaveOverwrite = 0xc00002b0;
constexpr uint32_t kQuestionLeave = 0xc00002b8;
constexpr uint32_t kQuestionYield = 0xc00002b6;
constexpr uint32_t kQuestionYieldSurvival = 0xc00002b7;
constexpr uint32_t kQuestionWarSaved = 0xc00002b2;

// Battle animation settings 0..4, and the play-record bytes of the two options.
constexpr uint8_t kAnimationSettings = 5;
// Indices into gPlayRecords. confirm_options writes both the battle rules and these bytes, so the
// two must be changed together.
constexpr uint32_t kPlayRecordMusic = 14;
constexpr uint32_t kPlayRecordAnimation = 18;
// The pinned play counter of units deleted by human players, and its cap.
constexpr char kPinPlayUnitsDeleted[] = "play_records.units_deleted";
constexpr uint32_t kUnitsDeletedMax = 999999;
// The byte of the active campaign profile that marks the hard campaign; maps above this id allow deleting units.
constexpr uint32_t kProfileHardByte = 2;
// The comparison is strict: on a campaign profile without the hard mark, map 232 has no Delete row
// and map 233 has one.
constexpr uint16_t kDeleteMapIdFloor = 232;
// The save kinds of port_battle_save_map_for.
constexpr uint32_t kSaveKindFree = 0;
constexpr uint32_t kSaveKindCampaign = 1;
constexpr uint32_t kSaveKindWarRoom = 2;

// The War Room save buttons, the back button of the situation and rules pages, and the intelligence back tab.
constexpr MenuButton kWarSaveRow0 = { 0, 0, 0, 96, 168, 32, 16, nullptr, nullptr, nullptr };
// Row 1 (Save Battle) lies to the left of row 0 (Cancel), at x 64 against 96. This is why Left
// selects row 1 and Right row 0 in port_menu_input.
constexpr MenuButton kWarSaveRow1 = { 0, 0, 0, 64, 168, 32, 16, nullptr, nullptr, nullptr };
constexpr int16_t kBackButtonX = 224;
constexpr int16_t kBackButtonY = 160;
constexpr int16_t kBackButtonSize = 32;
// Both x limits belong to the tab: 112 and 143 still hit it, 111 and 144 do not. The bottom limit
// 15 is included too.
constexpr int32_t kIntelTabLeft = 112;
constexpr int32_t kIntelTabRight = 143;
constexpr int32_t kIntelTabBottom = 15;
// The roster's first row and row height.
constexpr int16_t kRosterRowTop = 64;
constexpr int16_t kRosterRowHeight = 16;

// CO information pages 0..3.
constexpr int32_t kInfoLastPage = 3;

// The module's state: the menu, and the command services in force.
struct BattleMenuState {
    // The field `battle` in here is the kind of the open menu. It keeps its value after closing,
    // so it has a meaning just while `active` is set.
    BattleMenu menu_state {};
    // The functions through which the menus reach selection, targeting and the two-front rules.
    // The built-in set is the default, and battle_menu_install_commands can swap in another.
    MenuCommandServices commands = battle_menu_built_commands();
};
// There is one menu state and no stack of menus: opening a kind overwrites the rows of the one
// before. The way back is rebuilt from main_return_row, option_return_row or a known action.
BattleMenuState battle_menu_state;

// Players are numbered from 1 and the number is used directly as the index, so player 1 is at
// index 1 and not at 0.
PlayerRecord& current_player()
{
    BattleState& battle = front();
    return battle.players_ptr[battle.current_player];
}

// True while a campaign or War Room battle is still being set up. The field menu then offers Start
// in place of End and leaves out the powers, and the options menu leaves out Delete and Yield.
bool setup_pending()
{
    return hooks().port_campaign_setup_active() != 0 || hooks().port_war_setup_active() != 0;
}

bool war_room_battle()
{
    return front().rules.game_kind == kGameKindWarRoom;
}

// The action array of a kind, and its length; null for kinds without actions.
int32_t* actions_of(int32_t kind, uint32_t* length)
{
    // The options array has a length constant of its own, so callers must check a row against the
    // returned length and not against a shared constant.
    switch (kind) {
    case MENU_FIELD: *length = kMenuActionCount; return battle_menu_state.menu_state.main_actions;
    case MENU_DESTINATION: *length = kMenuActionCount; return battle_menu_state.menu_state.destination_actions;
    case MENU_INTEL: *length = kMenuActionCount; return battle_menu_state.menu_state.intel_actions;
    case MENU_OPTIONS: *length = kMenuOptionActionCount; return battle_menu_state.menu_state.option_actions;
    default: *length = 0; return nullptr;
    }
}

// Appends a text row with its action, text id or literal label and disabled flag.
// Fixed: text menus stop at the 11 labels they hold, so a row never lands past the label and action arrays.
void add_row(int32_t action, uint32_t textId, const char* label, bool disabled = false)
{
    // The current count is the index of the new row, so the order of the add_row calls is the
    // order on screen and the row number that confirm receives.
    int32_t row = battle_menu_state.menu_state.popup.count;
    if (row < 0 || row >= static_cast<int32_t>(kMenuLabelCount))
        return;
    uint32_t length = 0;
    // The array is chosen by the kind stored in the menu state, so open_menu has to store the kind
    // before it builds the rows.
    int32_t* actions = actions_of(battle_menu_state.menu_state.battle, &length);
    // Kinds without an action array, such as Save or Yield, keep just the label here; confirm
    // tells their rows apart by row number.
    if (actions != nullptr && static_cast<uint32_t>(row) < length)
        actions[row] = action;
    // An id of 0 means that the row uses its literal label. battle_menu_row_label looks at the id
    // first, so a label given along with an id would not show.
    battle_menu_state.menu_state.row_refs[row] = textId;
    battle_menu_state.menu_state.labels[row] = label;
    battle_menu_state.menu_state.popup.flags[row] = disabled ? kPopupRowDisabled : 0;
    battle_menu_state.menu_state.popup.count = static_cast<int8_t>(row + 1);
}

// Lists the field menu for the current player. During setup it offers Deploy and Start; in a
// running battle it offers the powers that can be used now, a CO change and End. The information,
// options and save rows are there in both cases.
void build_field()
{
    const bool pending = setup_pending();
    // The value 1 alone counts as a used tag power. It changes the text of the CO change row and
    // ends the list before Start or End.
    const bool tagUsed = current_player().power_used == 1;
    // In a survival run Deploy appears on the first map (index 0) and not on later ones; other
    // game kinds offer it whenever a setup is pending.
    if (pending && (front().rules.game_kind != GAME_SURVIVAL || hooks().port_survival_map_index() == 0))
        add_row(kFieldDeploy, kTextDeploy, nullptr);
    add_row(kFieldCo, kTextCo, nullptr);
    add_row(kFieldIntel, kTextIntel, nullptr);
    if (!pending) {
        if (hooks().port_power_can_activate(1) != 0)
            add_row(kFieldCoPower, kTextCoPower, nullptr);
        if (hooks().port_power_can_activate(2) != 0)
            add_row(kFieldSuperPower, kTextSuperPower, nullptr);
        if (hooks().port_power_can_tag() != 0)
            add_row(kFieldTagPower, kTextTagPower, nullptr);
    }
    add_row(kFieldOptions, kTextOptions, nullptr);
    add_row(kFieldSave, kTextSave, nullptr);
    if (port_co_can_swap() != 0 && !pending)
        add_row(kFieldChange, tagUsed ? kTextChangeAfterTag : kTextChange, nullptr);
    // After a tag power the list stops here, so End is not offered in this menu; the CO change
    // row, when a swap is possible, is the last one.
    if (tagUsed)
        return;
    if (pending)
        add_row(kFieldStart, kTextStart, nullptr);
    else
        add_row(kFieldEnd, kTextEnd, nullptr);
}

// Lists what the selected unit can do at its destination, by asking the command layer about one
// action after another. The order of kCommandOrder is the order of the rows.
void build_destination()
{
    // Join and Load each make a menu of a single row: when one of them is possible, not even Wait
    // is offered. Join is asked first and wins if both are available.
    if (battle_menu_state.commands.support_available(kCommandJoin) != 0) {
        add_row(kCommandJoin, kTextCommand[kCommandJoin], nullptr);
        return;
    }
    if (battle_menu_state.commands.support_available(kCommandLoad) != 0) {
        add_row(kCommandLoad, kTextCommand[kCommandLoad], nullptr);
        return;
    }
    const UnitRecord* unit = front().acting_unit;
    const bool hiding = unit != nullptr && unit->type == kTypeStealth;
    for (int32_t action : kCommandOrder) {
        bool listed = false;
        bool disabled = false;
        uint32_t text = kTextCommand[action];
        if (action == kCommandFire) {
            // A blocked shot is still listed, with its own text and the disabled flag, so the
            // player sees why Fire fails; confirm refuses the row. When neither call returns
            // nonzero, the row is left out.
            disabled = battle_menu_state.commands.destination_fire_blocked() != 0;
            listed = battle_menu_state.commands.destination_can_fire() != 0 || disabled;
            if (disabled)
                text = kTextFireBlocked;
        } else if (action == kCommandWait) {
            // Wait is dropped when drop_only is nonzero, unless the command layer explicitly
            // reports Wait as available.
            listed = battle_menu_state.commands.drop_only() == 0
                || battle_menu_state.commands.support_available(kCommandWait) != 0;
        } else {
            listed = battle_menu_state.commands.support_available(action) != 0;
        }
        if (hiding && action == kCommandDive)
            text = kTextHide;
        if (hiding && action == kCommandSurface)
            text = kTextAppear;
        if (listed)
            add_row(action, text, nullptr, disabled);
    }
}

// Scans the slot block of the current player and stops at the first slot with a type other than 0.
// The scan starts one past the first slot, and the second limit keeps the index inside the unit
// array for the last player.
bool player_has_units()
{
    BattleState& battle = front();
    const uint32_t first = battle.current_first_slot;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot)
        if (battle.units_ptr[slot].type != 0)
            return true;
    return false;
}

void build_intel()
{
    add_row(kIntelSituation, kTextSituation, nullptr);
    // Argument 0 asks for the script behind the terms row, argument 1 for the one behind the hint
    // row; a map without a script gets no row.
    if (hooks().port_campaign_has_intel_script(0) != 0)
        add_row(kIntelTerms, kTextTerms, nullptr);
    if (hooks().port_campaign_has_intel_script(1) != 0)
        add_row(kIntelHint, kTextHint, nullptr);
    // With no units the roster row stays visible but disabled, and confirm answers it with the
    // refuse sound.
    add_row(kIntelRoster, kTextRoster, nullptr, !player_has_units());
    // The rules row, or on the linked campaign maps the switch of the other front's automatic CO.
    const int auto_co = battle_menu_state.commands.two_front_auto_co();
    // A negative value means that the map has no automatic CO switch, so the row opens the rules.
    // The values 0 and above pick the off or on text of the switch.
    const uint32_t text = auto_co < 0 ? kTextRules : auto_co == 0 ? kTextAutoCoOff : kTextAutoCoOn;
    if (front().rules.game_kind == kGameKindFreeBattle || auto_co >= 0)
        add_row(kIntelRules, text, nullptr);
}

// Outside the campaign deleting is always allowed. In the campaign it takes the hard mark in the
// profile or a map id above the floor; a missing profile counts as not hard, which leaves the map
// id to decide.
bool delete_allowed()
{
    BattleState& battle = front();
    if (battle.rules.game_kind != kGameKindCampaign)
        return true;
    const uint8_t* profile = hooks().port_campaign_profile();
    if (profile != nullptr && profile[kProfileHardByte] != 0)
        return true;
    return battle.map_header_ptr->map_id > kDeleteMapIdFloor;
}

// Delete and Yield need a running battle and are left out during setup. The music and animation
// rows show the setting in force, so the menu must be rebuilt after a change.
void build_options()
{
    BattleState& battle = front();
    if (!setup_pending()) {
        if (delete_allowed())
            add_row(kOptionDelete, kTextDelete, nullptr);
        add_row(kOptionYield, kTextYieldRow, nullptr);
    }
    add_row(kOptionMusic, battle.rules.battle_music != 0 ? kTextMusicOn : kTextMusicOff, nullptr);
    // The remainder keeps the index inside the five texts even if the stored setting is out of
    // range: 7 would show text 2.
    add_row(kOptionAnimation, kTextAnimation[battle.rules.battle_animations % kAnimationSettings], nullptr);
    add_row(kOptionLeave, kTextLeave, nullptr);
}

// Asks the save layer whether the slot of this game kind is already in use. The answer is reduced
// to 0 or 1 because battle_menu_question compares it with exactly 1.
int32_t save_overwrite_now()
{
    BattleState& battle = front();
    int result = 0;
    if (battle.rules.game_kind == GAME_SURVIVAL)
        result = hooks().port_survival_can_resume();
    else if (battle.rules.game_kind == kGameKindWarRoom)
        result = hooks().port_battle_save_map_for(kSaveKindWarRoom);
    else if (battle.rules.game_kind == kGameKindCampaign)
        result = hooks().port_battle_save_map_for(kSaveKindCampaign);
    else
        result = hooks().port_battle_save_map_for(kSaveKindFree);
    return result != 0 ? 1 : 0;
}

// Fills the rows of one kind into a popup that open_menu has just cleared. Most kinds go through
// add_row; the factory and the roster set the row count themselves because their rows are drawn
// from lists of their own.
void build_rows(int32_t kind)
{
    switch (kind) {
    case MENU_FIELD: build_field(); break;
    case MENU_DESTINATION: build_destination(); break;
    case MENU_FACTORY: {
        // Fixed: the factory list holds up to 27 entries; they get flags and buttons only, never labels, text ids
        // or actions (arrays of 11 and 16 rows), and are drawn from the build list itself.
        const uint32_t count = std::min<uint32_t>(funds_state.gBuildMenuCount, kBuildMenuCapacity);
        for (uint32_t row = 0; row < count; ++row)
            battle_menu_state.menu_state.popup.flags[row]
                = funds_state.gBuildMenuEntries[row].state == kBuildTooExpensive ? kPopupRowDisabled : 0;
        battle_menu_state.menu_state.popup.count = static_cast<int8_t>(count);
        break;
    }
    case MENU_ATTACK:
        // This kind has no action array, so the values 0 and 1 are not stored; confirm takes row 0
        // as Fire and any other row as Cancel.
        add_row(0, kTextCommand[kCommandFire], nullptr);
        add_row(1, 0, kLabelCancel);
        break;
    case MENU_CO_INFO:
    case MENU_SAVE_DONE:
    case MENU_SITUATION:
    case MENU_RULES: add_row(0, 0, kLabelBack); break;
    case MENU_INTEL: build_intel(); break;
    case MENU_OPTIONS: build_options(); break;
    case MENU_SAVE:
        // Looked up once on opening, so the question above the rows does not ask the save layer
        // again on every draw.
        battle_menu_state.menu_state.save_overwrite = save_overwrite_now();
        // Here and in the other confirmations the refusing answer is row 0. open_menu puts the
        // cursor there, so a repeated A does not save, end the turn, leave or yield by itself.
        add_row(0, 0, kLabelCancel);
        add_row(1, 0, kLabelSaveBattle);
        break;
    case MENU_CHANGE_CO:
        // Without a possible swap the page has a single Back row. Row 1 then does not exist, and
        // row 0 leads back to the field menu in both cases.
        if (port_co_can_swap() != 0) {
            add_row(0, 0, kLabelCancel);
            add_row(1, 0, kLabelChangeCo);
        } else {
            add_row(0, 0, kLabelBack);
        }
        break;
    case MENU_END_TURN:
        add_row(0, 0, kLabelCancel);
        add_row(1, 0, kLabelEndTurn);
        break;
    case MENU_LEAVE:
        add_row(0, 0, kLabelCancel);
        add_row(1, 0, kLabelLeaveBattle);
        break;
    case MENU_YIELD:
        add_row(0, 0, kLabelCancel);
        add_row(1, 0, kLabelYield);
        break;
    case MENU_DEPLOY_CONFIRM:
        add_row(0, 0, kLabelNo);
        add_row(1, 0, kLabelYes);
        break;
    case MENU_ROSTER: {
        // The roster must be rebuilt before its row count is read, or the popup would get the
        // count of an earlier list.
        roster_rebuild();
        const UnitRoster& roster = port_unit_roster();
        battle_menu_state.menu_state.popup.count = static_cast<int8_t>(roster.roster_rows);
        break;
    }
    default: break;
    }
}

// Declared ahead because open_menu stores these functions in the buttons, while confirm and cancel
// themselves open further menus.
void confirm(MenuButton* button);
void cancel(MenuButton* button);
void menu_selected(MenuButton* button);

// Replaces whatever menu was open. The order counts: the popup is cleared and the kind stored
// before build_rows, because add_row appends at the current count and picks the action array by
// kind. The action arrays are not cleared; old entries stay out of reach because
// battle_menu_row_action checks the row count.
void open_menu(int32_t kind)
{
    battle_menu_state.menu_state.active = 1;
    // Any opening ends the War Room saved notice, so confirm can set the delay only after it has
    // opened the MENU_SAVE_DONE page.
    battle_menu_state.menu_state.war_save_delay = 0;
    std::memset(&battle_menu_state.menu_state.popup, 0, sizeof(battle_menu_state.menu_state.popup));
    battle_menu_state.menu_state.battle = kind;
    MenuButton_ClearAll();
    std::memset(battle_menu_state.menu_state.row_refs, 0, sizeof(battle_menu_state.menu_state.row_refs));
    std::fill(std::begin(battle_menu_state.menu_state.labels), std::end(battle_menu_state.menu_state.labels), nullptr);
    build_rows(kind);

    const int32_t count = battle_menu_state.menu_state.popup.count;
    for (int32_t row = 0; row < count; ++row) {
        MenuButton& button = menu_buttons_state.gMenuButtons[row];
        button.id = static_cast<uint8_t>(row);
        button.enabled = 1;
        button.confirm = confirm;
        button.cancel = cancel;
        if (kind == MENU_ROSTER) {
            button.x = 0;
            // Roster rows span the full width and are stacked from y 64: row 3 starts at 64 + 16 *
            // 3 = 112.
            button.y = static_cast<int16_t>(kRosterRowTop + kRosterRowHeight * row);
            button.width = 256;
            button.height = kRosterRowHeight;
        }
    }
    // The War Room save page has its two buttons side by side. The rectangles must match what is
    // drawn, since port_menu_pointer_row tests taps against them.
    if (kind == MENU_SAVE && war_room_battle() && count >= 2) {
        const MenuButton* rects[2] = { &kWarSaveRow0, &kWarSaveRow1 };
        for (int32_t row = 0; row < 2; ++row) {
            menu_buttons_state.gMenuButtons[row].x = rects[row]->x;
            menu_buttons_state.gMenuButtons[row].y = rects[row]->y;
            menu_buttons_state.gMenuButtons[row].width = rects[row]->width;
            menu_buttons_state.gMenuButtons[row].height = rects[row]->height;
        }
    }
    if ((kind == MENU_SITUATION || kind == MENU_RULES) && count >= 1) {
        menu_buttons_state.gMenuButtons[0].x = kBackButtonX;
        menu_buttons_state.gMenuButtons[0].y = kBackButtonY;
        menu_buttons_state.gMenuButtons[0].width = kBackButtonSize;
        menu_buttons_state.gMenuButtons[0].height = kBackButtonSize;
    }
    // The cursor lands on row 0 before the rows get their select callback: opening never plays the cursor sound.
    MenuButton_Select(0);
    for (int32_t row = 0; row < count; ++row)
        menu_buttons_state.gMenuButtons[row].on_select = menu_selected;
}

// Builds the field menu anew, since its rows depend on the battle state, and puts the cursor on
// the row number saved by confirm_field.
void back_to_field()
{
    open_menu(MENU_FIELD);
    MenuButton_Select(static_cast<uint8_t>(battle_menu_state.menu_state.main_return_row));
}

void back_to_options()
{
    open_menu(MENU_OPTIONS);
    MenuButton_Select(static_cast<uint8_t>(battle_menu_state.menu_state.option_return_row));
}

// Opens a kind with the cursor on the first of its first 11 rows whose action is `action` (row 0 when none).
void land_on(int32_t kind, int32_t action)
{
    open_menu(kind);
    // The lookup goes by action and not by row number, because rows such as terms and hint may be
    // missing and shift the ones below. Without a match the cursor stays on row 0, where open_menu
    // left it.
    uint32_t length = 0;
    const int32_t* actions = actions_of(kind, &length);
    const int32_t rows
        = std::min<int32_t>(battle_menu_state.menu_state.popup.count, static_cast<int32_t>(kMenuLabelCount));
    for (int32_t row = 0; actions != nullptr && row < rows; ++row) {
        if (actions[row] == action) {
            MenuButton_Select(static_cast<uint8_t>(row));
            return;
        }
    }
}

void open_co_info()
{
    BattleState& battle = front();
    // Each player has two CO slots in a row: player 1 starts at slot 0, player 2 at slot 2, player
    // 3 at slot 4.
    const uint8_t slot = static_cast<uint8_t>(battle.current_player * 2 - 2);
    // Kept: the shown slot opens on the current player's first CO, the slot the page slide shows, rather than
    // staying at slot 0 from the field menu's confirmation: at 0 the slide would at once move on to player 1's CO.
    battle_menu_state.menu_state.co_info_epoch = hooks().MainLoop_GetFrameCount();
    battle_menu_state.menu_state.info_co_slot = slot;
    // The slide starts at rest: its step counter is already at the end, and the shown and the
    // wanted slot are the same, so the first frame moves nothing.
    battle_menu_state.menu_state.co_slide = CoSlide { kCoSlideSteps, 0, 0, 0, slot, slot, 1 };
    open_menu(MENU_CO_INFO);
}

// Runs after confirm has marked the menu as closed. A branch that opens no menu therefore leaves
// the map, a picker or a power in control.
void confirm_field(int32_t row)
{
    // Kept for back_to_field, so leaving a sub-menu returns the cursor to the row that opened it.
    battle_menu_state.menu_state.main_return_row = row;
    battle_menu_state.menu_state.info_co_slot = 0;
    battle_menu_state.menu_state.info_page = 0;
    const int32_t action = battle_menu_row_action(row);
    switch (action) {
    case kFieldCo: open_co_info(); break;
    case kFieldIntel:
    case kFieldOptions:
    case kFieldSave:
    case kFieldChange:
    // The five actions of this group are numbered six below the menu kind they open. Renumbering
    // either list without the other would open the wrong menu.
    case kFieldEnd: open_menu(action + 6); break;
    case kFieldDeploy:
        // A War Room setup and a campaign setup have different CO pickers; this row appears during
        // a setup, so one of the two applies.
        if (hooks().port_war_setup_active() != 0)
            hooks().port_front_war_picker_open();
        else
            hooks().port_front_hard_picker_open();
        break;
    case kFieldStart:
        // War Room asks for confirmation first, because its question also reports COs that are not
        // chosen yet; the campaign deploys at once.
        if (hooks().port_war_setup_active() != 0)
            open_menu(MENU_DEPLOY_CONFIRM);
        else
            hooks().port_campaign_deploy();
        break;
    case kFieldCoPower:
    case kFieldSuperPower:
    case kFieldTagPower:
        // The power number is the action minus 19, so action 20 is power 1, the number build_field
        // asks about for the CO power. A refused power opens the field menu again instead of
        // dropping the player back on the map.
        if (hooks().port_power_activate(static_cast<uint32_t>(action - 19)) == 0)
            open_menu(MENU_FIELD);
        break;
    default: break;
    }
}

// Passes the chosen command on. The test for a positive action also filters out the -1 that stands
// for a row without an action.
void confirm_destination(int32_t row)
{
    const int32_t action = battle_menu_row_action(row);
    if (action == kCommandWait)
        battle_menu_state.commands.queue_action(0);
    else if (action == kCommandFire)
        battle_menu_state.commands.target_fire();
    else if (action > 0)
        battle_menu_state.commands.support_action(action);
}

void confirm_intel(int32_t row)
{
    switch (battle_menu_row_action(row)) {
    case kIntelSituation: open_menu(MENU_SITUATION); break;
    case kIntelRoster:
        roster_reset_view();
        open_menu(MENU_ROSTER);
        break;
    case kIntelRules:
        battle_menu_state.menu_state.rules_row = 0;
        // The toggle returns 0 when there is no automatic CO to switch, and the row then opens the
        // rules page. Otherwise the menu is built again so that the row shows the new state, with
        // the cursor still on it.
        if (battle_menu_state.commands.two_front_toggle_auto_co() == 0)
            open_menu(MENU_RULES);
        else
            land_on(MENU_INTEL, kIntelRules);
        break;
    case kIntelTerms: hooks().port_campaign_terms(); break;
    case kIntelHint: hooks().port_campaign_hint(); break;
    default: break;
    }
}

void confirm_options(int32_t row)
{
    battle_menu_state.menu_state.option_return_row = row;
    BattleState& battle = front();
    switch (battle_menu_row_action(row)) {
    case kOptionDelete:
        // The selection is given up first. The menu then stays closed and the flag hands the map
        // keys to port_menu_field_input until the pick ends.
        battle_menu_state.commands.cancel();
        battle_menu_state.menu_state.delete_pick = 1;
        break;
    case kOptionYield: open_menu(MENU_YIELD); break;
    case kOptionMusic:
        // The new value goes to the running battle and to the play records; reopening the menu
        // refreshes the row text.
        battle.rules.battle_music = battle.rules.battle_music != 0 ? 0 : 1;
        save_records_state.gPlayRecords[kPlayRecordMusic] = battle.rules.battle_music;
        back_to_options();
        break;
    case kOptionAnimation:
        // Steps through the settings 0 to 4 and wraps from 4 back to 0. The cutscenes are switched
        // off for setting 0 and on for the other four.
        battle.rules.battle_animations
            = static_cast<uint8_t>((battle.rules.battle_animations + 1) % kAnimationSettings);
        save_records_state.gPlayRecords[kPlayRecordAnimation] = battle.rules.battle_animations;
        hooks().port_cutscene_enable(battle.rules.battle_animations != 0 ? 1 : 0);
        back_to_options();
        break;
    case kOptionLeave: open_menu(MENU_LEAVE); break;
    default: break;
    }
}

// Answers a confirmed row in fixed stages: campaign triggers, disabled rows, the factory, then the
// general dispatch by kind. The first three can return early and leave the menu open.
void confirm(MenuButton* button)
{
    const int32_t row = button->id;
    const int32_t kind = battle_menu_state.menu_state.battle;
    // The campaign's menu triggers come first; a script that starts takes the row, silently, with the menu open.
    if (kind == MENU_DESTINATION) {
        const int32_t action = battle_menu_row_action(row);
        // The range check keeps -1 and larger numbers out of the trigger table. The trigger runs
        // before the disabled check, so a campaign script can also take a row that would be
        // refused.
        if (action >= 0 && action <= kCommandLaunch
            && hooks().port_campaign_menu(kCommandTrigger[action], front().acting_unit) != 0)
            return;
    }
    if (kind == MENU_FIELD && battle_menu_row_action(row) == kFieldEnd
        && hooks().port_campaign_menu(kEndTrigger, nullptr) != 0)
        return;
    if ((kind == MENU_DESTINATION || kind == MENU_INTEL) && battle_menu_row_disabled(row) != 0) {
        sound(kMenuSoundRefuse);
        return;
    }
    if (kind == MENU_FACTORY) {
        // A purchase that fails keeps the factory list open with the refuse sound, so the player
        // can choose another entry. Too expensive entries are not tested here; the result of the
        // purchase decides.
        if (port_production_buy(static_cast<uint32_t>(row)) != 0) {
            sound(kMenuSoundAccept);
            battle_menu_state.menu_state.active = 0;
        } else {
            sound(kMenuSoundRefuse);
        }
        return;
    }
    sound(kMenuSoundAccept);
    // The menu is marked as closed before the dispatch. Handlers that open another menu set it
    // active again, so clearing the flag after the switch would close the menu they have just
    // opened.
    battle_menu_state.menu_state.active = 0;
    switch (kind) {
    case MENU_FIELD: confirm_field(row); break;
    case MENU_DESTINATION: confirm_destination(row); break;
    case MENU_ATTACK:
        if (row == 0)
            battle_menu_state.commands.queue_action(1);
        else
            battle_menu_state.commands.preview_cancel();
        break;
    case MENU_INTEL: confirm_intel(row); break;
    case MENU_OPTIONS: confirm_options(row); break;
    case MENU_SAVE:
        if (row == 1) {
            // The result page opens whether or not the write succeeded, as its text comes from the
            // save layer. The timed notice is for a successful War Room save and is set after
            // open_menu, which clears the delay.
            const int written = hooks().port_battle_save_write();
            open_menu(MENU_SAVE_DONE);
            battle_menu_state.menu_state.war_save_delay = written != 0 && war_room_battle() ? kWarSaveNoticeFrames : 0;
        } else {
            back_to_field();
        }
        break;
    case MENU_CHANGE_CO:
        // The swap is checked again at this point, so a row 1 that is no longer valid leads back
        // to the field menu.
        if (row == 1 && port_co_can_swap() != 0)
            port_co_swap();
        else
            back_to_field();
        break;
    case MENU_END_TURN:
        if (row == 1) {
            // The selection is dropped before the turn changes hands, so no pending move carries
            // over to the next player.
            battle_menu_state.commands.cancel();
            port_turn_end();
        } else {
            back_to_field();
        }
        break;
    case MENU_LEAVE:
        if (row == 1) {
            battle_menu_state.commands.cancel();
            // Leaving is only requested here; port_menu_take_return passes the request on to
            // whoever polls it.
            battle_menu_state.menu_state.return_to_main = 1;
        } else {
            back_to_options();
        }
        break;
    case MENU_ROSTER: roster_confirm_row(row); break;
    case MENU_YIELD:
        // A yield that is turned down leads back to the options, the same as Cancel.
        if (row != 1 || port_match_yield() == 0)
            back_to_options();
        break;
    case MENU_SITUATION: land_on(MENU_INTEL, kIntelSituation); break;
    case MENU_RULES: land_on(MENU_INTEL, kIntelRules); break;
    case MENU_DEPLOY_CONFIRM:
        if (row != 1 || hooks().port_war_deploy() == 0)
            open_menu(MENU_FIELD);
        break;
    case MENU_CO_INFO:
    case MENU_SAVE_DONE: back_to_field(); break;
    default: break;
    }
}

// Goes one level up: pages to the intelligence menu, confirmations to the menu that opened them,
// sub-menus to the field menu. The top-level menus close instead, and the kind decides what
// happens to the selection.
void cancel(MenuButton* button)
{
    (void)button;
    sound(kMenuSoundBack);
    switch (battle_menu_state.menu_state.battle) {
    case MENU_SITUATION: land_on(MENU_INTEL, kIntelSituation); break;
    case MENU_RULES: land_on(MENU_INTEL, kIntelRules); break;
    case MENU_ROSTER: land_on(MENU_INTEL, kIntelRoster); break;
    case MENU_LEAVE:
    case MENU_YIELD: back_to_options(); break;
    case MENU_CO_INFO:
    case MENU_INTEL:
    case MENU_OPTIONS:
    case MENU_SAVE:
    case MENU_CHANGE_CO:
    case MENU_END_TURN:
    case MENU_SAVE_DONE:
    case MENU_DEPLOY_CONFIRM: back_to_field(); break;
    case MENU_FIELD:
    case MENU_FACTORY:
        battle_menu_state.menu_state.active = 0;
        // Closing the field or factory menu ends any selection, whereas the two menus of a moving
        // unit below go back to choosing its destination.
        battle_menu_state.commands.cancel();
        break;
    case MENU_DESTINATION:
    case MENU_ATTACK:
        battle_menu_state.menu_state.active = 0;
        battle_menu_state.commands.preview_cancel();
        break;
    default: break;
    }
}

void menu_selected(MenuButton* button)
{
    (void)button;
    sound(kMenuSoundCursor);
}

// One frame of the CO page slide.
void co_slide_step()
{
    // Turns a change of the CO slot into a movement: the old page slides out, waits, and the new
    // one slides in. `entering` is 1 while the page moves in or rests and 0 while it moves out or
    // waits; `shown` changes only when the page is fully out.
    CoSlide& slide = battle_menu_state.menu_state.co_slide;
    if (battle_menu_state.menu_state.info_co_slot != slide.wanted) {
        slide.wanted = static_cast<uint8_t>(battle_menu_state.menu_state.info_co_slot);
        // A change during the wait restarts the wait, so quick presses run through several COs
        // without sliding each of them in.
        if (slide.hold != 0) {
            slide.hold = 0;
        } else if (slide.wanted == slide.shown && slide.entering == 0) {
            // The player is back at the CO still on screen, so the page turns round. Starting from
            // the current offset avoids a jump.
            slide.entering = 1;
            slide.start = static_cast<uint16_t>(slide.offset);
            slide.step = 0;
        } else if (slide.wanted != slide.shown && slide.entering != 0) {
            // A different CO is wanted while the page is coming in or at rest, so it leaves from
            // where it stands now.
            slide.entering = 0;
            slide.start = static_cast<uint16_t>(slide.offset);
            slide.step = 0;
        }
    }
    // Coming in eases from the start offset to 0. Going out adds the eased distance to the start
    // offset and is capped, since a page that starts out partly displaced would otherwise pass
    // kCoSlideOut.
    if (slide.entering != 0)
        slide.offset = static_cast<int16_t>(Math_Ease(4, slide.start, 0, slide.step, kCoSlideSteps));
    else
        slide.offset = static_cast<int16_t>(
            std::min<int32_t>(slide.start + Math_Ease(1, 0, kCoSlideOut, slide.step, kCoSlideSteps), kCoSlideOut));
    if (slide.step < kCoSlideSteps) {
        ++slide.step;
    } else if (slide.entering == 0) {
        // The page is out: it waits kCoSlideHold frames, then the wanted CO becomes the shown one
        // and comes in from the far end.
        if (slide.hold < kCoSlideHold) {
            ++slide.hold;
        } else {
            slide.entering = 1;
            slide.start = static_cast<uint16_t>(kCoSlideOut);
            slide.shown = slide.wanted;
            slide.step = 0;
            slide.hold = 0;
        }
    }
}

void co_info_keys(MenuButton* button)
{
    const uint16_t repeated = gKeypad->repeat;
    if ((repeated & kKeyLeft) != 0)
        co_info_select(-1);
    if ((repeated & kKeyRight) != 0)
        co_info_select(+1);
    // The page number stops at 0 and at the last page without wrapping, and at a limit there is no
    // cursor sound.
    if ((repeated & kKeyUp) != 0 && battle_menu_state.menu_state.info_page > 0) {
        --battle_menu_state.menu_state.info_page;
        sound(kMenuSoundCursor);
    } else if ((repeated & kKeyDown) != 0 && battle_menu_state.menu_state.info_page < kInfoLastPage) {
        ++battle_menu_state.menu_state.info_page;
        sound(kMenuSoundCursor);
    }
    // The slide moves once per call and runs even without a key, after the keys have been read, so
    // a slot changed above is noticed in the same frame.
    co_slide_step();
    if ((gKeypad->pressed & kKeyB) != 0)
        cancel(button);
}

} // namespace

// Hands out the live state, not a copy. The reference stays valid through port_battle_menu_reset,
// which assigns to the same object.
BattleMenu& port_battle_menu()
{
    return battle_menu_state.menu_state;
}

// The initialisers are matched to the fields of MenuCommandServices by position. Many of them have
// the same signature, so a wrong order would compile and call the wrong service.
MenuCommandServices battle_menu_built_commands()
{
    return MenuCommandServices { port_battle_selection_active, port_battle_forced_wait, port_battle_support_available,
        port_battle_destination_can_fire, port_battle_destination_fire_blocked, port_battle_drop_only,
        port_battle_queue_action, port_battle_target_fire, port_battle_support_action, port_battle_preview_cancel,
        port_battle_cancel, port_two_front_auto_co, port_two_front_toggle_auto_co };
}

// The table is copied, so the caller's object need not live on. Null brings back the built-in
// services.
void battle_menu_install_commands(const MenuCommandServices* services)
{
    battle_menu_state.commands = services != nullptr ? *services : battle_menu_built_commands();
}

// Opens a kind without the accept sound and without the selection checks of the destination and
// attack openers.
void battle_menu_open(int32_t kind)
{
    open_menu(kind);
}

void battle_menu_back_to_intel(int32_t action)
{
    land_on(MENU_INTEL, action);
}

void port_menu_open_battle()
{
    sound(kMenuSoundAccept);
    open_menu(MENU_FIELD);
}

void port_menu_open_factory()
{
    sound(kMenuSoundAccept);
    open_menu(MENU_FACTORY);
}

void port_menu_open_destination()
{
    // Without a selected unit, or while the command layer reports a forced wait, the call does
    // nothing: no sound is played and a menu already open stays as it is.
    if (battle_menu_state.commands.selection_active() == 0 || battle_menu_state.commands.forced_wait() != 0)
        return;
    sound(kMenuSoundAccept);
    open_menu(MENU_DESTINATION);
}

void port_menu_open_attack()
{
    if (battle_menu_state.commands.selection_active() == 0 || battle_menu_state.commands.forced_wait() != 0)
        return;
    // Opens without a sound, unlike the other openers for the map.
    open_menu(MENU_ATTACK);
}

int port_menu_active()
{
    return battle_menu_state.menu_state.active;
}

int port_menu_attack_confirmation_active()
{
    return battle_menu_state.menu_state.active != 0 && battle_menu_state.menu_state.battle == MENU_ATTACK ? 1 : 0;
}

// During the pick the menu itself is closed and port_menu_active returns 0, so callers have to ask
// for this state separately.
int port_menu_delete_active()
{
    return battle_menu_state.menu_state.delete_pick;
}

// Also ends the delete pick and the saved notice. The kind and the rows stay in memory, which is
// why port_menu_kind checks `active` first.
void port_menu_close()
{
    battle_menu_state.menu_state.delete_pick = 0;
    battle_menu_state.menu_state.active = 0;
    battle_menu_state.menu_state.war_save_delay = 0;
}

int32_t port_menu_kind()
{
    return battle_menu_state.menu_state.active != 0 ? battle_menu_state.menu_state.battle : 0;
}

// Reading the request clears it, so one confirmed Leave Battle is reported a single time.
int port_menu_take_return()
{
    const int value = battle_menu_state.menu_state.return_to_main;
    battle_menu_state.menu_state.return_to_main = 0;
    return value;
}

// One frame of key input for the open menu. Kinds with their own controls are handled in the
// switch and return; those that break out of it use the common popup keys at the end.
void port_menu_input()
{
    if (battle_menu_state.menu_state.active == 0 || gKeypad == nullptr || MenuCursor_HasSelection() == 0)
        return;
    MenuButton* button = gMenuCursor->selected_button;
    const uint16_t repeated = gKeypad->repeat;
    const uint16_t pressed = gKeypad->pressed;
    switch (battle_menu_state.menu_state.battle) {
    case MENU_FACTORY: BuildMenu_OnKeys(button); return;
    case MENU_CO_INFO: co_info_keys(button); return;
    case MENU_ROSTER: roster_input(button->id); return;
    case MENU_RULES:
        if ((pressed & kKeyB) != 0) {
            cancel(button);
        } else if ((repeated & kKeyRight) != 0) {
            // The rules page cycles through nine rows. Adding 8 before the remainder steps back
            // without going negative: 3 becomes 11 % 9 = 2, and 0 becomes 8.
            battle_menu_state.menu_state.rules_row = (battle_menu_state.menu_state.rules_row + 1) % 9;
            sound(kMenuSoundCursor);
        } else if ((repeated & kKeyLeft) != 0) {
            battle_menu_state.menu_state.rules_row = (battle_menu_state.menu_state.rules_row + 8) % 9;
            sound(kMenuSoundCursor);
        }
        return;
    case MENU_SAVE:
        if (war_room_battle()) {
            if ((repeated & kKeyLeft) != 0)
                MenuButton_Select(1);
            else if ((repeated & kKeyRight) != 0)
                MenuButton_Select(0);
            if ((pressed & kKeyB) != 0)
                Menu_CancelSelected();
            else if ((pressed & kKeyA) != 0)
                MenuButton_Confirm(gMenuCursor->selected_button);
            return;
        }
        break;
    case MENU_SAVE_DONE:
        // The notice closes when its frames run out or on A or B, and goes straight back to the
        // map. After a failed write the delay is 0, and the page works as a normal menu with a
        // Back row.
        if (war_room_battle() && battle_menu_state.menu_state.war_save_delay > 0) {
            --battle_menu_state.menu_state.war_save_delay;
            if ((pressed & (kKeyA | kKeyB)) != 0 || battle_menu_state.menu_state.war_save_delay == 0) {
                battle_menu_state.menu_state.war_save_delay = 0;
                battle_menu_state.menu_state.active = 0;
            }
            return;
        }
        break;
    default: break;
    }
    // The other kinds, and the save pages outside these War Room cases, are moved, confirmed and
    // cancelled by the popup code.
    PopupMenu_HandleKeys(&battle_menu_state.menu_state.popup, button);
}

// Turns a lower-screen point into a row of the open menu, or -1. The timed notice has no rows to
// hit, and the roster does its own lookup.
int port_menu_pointer_row(int32_t x, int32_t y)
{
    if (battle_menu_state.menu_state.active == 0)
        return -1;
    if (battle_menu_state.menu_state.battle == MENU_SAVE_DONE && battle_menu_state.menu_state.war_save_delay > 0)
        return -1;
    if (battle_menu_state.menu_state.battle == MENU_ROSTER)
        return roster_pointer_row(x, y);
    if (battle_menu_state.menu_state.battle == MENU_INTEL && x >= kIntelTabLeft && x <= kIntelTabRight
        && y <= kIntelTabBottom)
        return battle_menu_state.menu_state.popup.count;
    for (int32_t row = 0; row < battle_menu_state.menu_state.popup.count; ++row) {
        const MenuButton& button = menu_buttons_state.gMenuButtons[row];
        if (button.enabled == 0)
            continue;
        // The last pixel belongs to the button: with x 224 and width 32 it covers 224 to 255.
        if (x >= button.x && x <= button.x + button.width - 1 && y >= button.y && y <= button.y + button.height - 1)
            return row;
    }
    return -1;
}

// The counterpart of port_menu_pointer_row: it selects the row and, when confirm_row is set,
// confirms it as the A key would. Negative rows, rows past the end and disabled buttons are
// ignored.
void port_menu_choose_row(int32_t row, int32_t confirm_row)
{
    if (battle_menu_state.menu_state.active == 0 || row < 0)
        return;
    // This test must come before the range check below, which would drop the row number of the
    // back tab.
    if (battle_menu_state.menu_state.battle == MENU_INTEL && row == battle_menu_state.menu_state.popup.count) {
        if (confirm_row != 0)
            cancel(gMenuCursor->selected_button);
        return;
    }
    if (battle_menu_state.menu_state.battle == MENU_ROSTER) {
        roster_choose(row, confirm_row);
        return;
    }
    if (row >= battle_menu_state.menu_state.popup.count || menu_buttons_state.gMenuButtons[row].enabled == 0)
        return;
    MenuButton* button = MenuButton_Select(static_cast<uint8_t>(row));
    if (confirm_row != 0 && button != nullptr)
        MenuButton_Confirm(button);
}

// Handles the map keys while the player picks a unit to delete. It returns 1 for every frame of
// the pick, even without a key, so the caller knows that the map must not use the keys as well.
int port_menu_field_input(uint16_t keys)
{
    if (battle_menu_state.menu_state.delete_pick == 0)
        return 0;
    // The pick pauses while a capture view is still pending; keys pressed in that time are
    // swallowed.
    if (hooks().PortRetailAi_CaptureViewPending() != 0)
        return 1;
    if ((keys & kKeyB) != 0) {
        battle_menu_state.menu_state.delete_pick = 0;
        return 1;
    }
    if ((keys & kKeyA) == 0)
        return 1;
    BattleState& battle = front();
    uint32_t cell = 0;
    if (!rules::cell_index(battle, battle.cursor_x, battle.cursor_y, &cell))
        return 1;
    // The pick goes by the layer of visible units, so a unit that is not shown there counts as an
    // empty cell.
    const uint32_t slot = battle.map_grid_ptr->visible_units[cell];
    const UnitRecord& unit = battle.units_ptr[slot];
    // Slots are grouped by player, so dividing by the block size and adding 1 gives the owner. An
    // empty cell, a unit of another player or one with the lowest flag bit set ends the pick
    // without deleting.
    if (slot == 0 || slot / kUnitSlotsPerPlayer + 1 != battle.current_player || (unit.flags & 1) != 0) {
        battle_menu_state.menu_state.delete_pick = 0;
        return 1;
    }
    // The counter goes up only if the deletion really started and a human player holds the turn.
    // The pick flag is not cleared here, so further units can be chosen until B or an invalid
    // cell.
    if (hooks().PortTile_DeleteStart(slot) != 0 && current_player().controller == 1)
        PlayRecords_IncrementPinned(kPinPlayUnitsDeleted, kUnitsDeletedMax);
    return 1;
}

// Null means that the row has no text of its own, as in the factory and the roster. A text id that
// cannot be found gives an empty string, so callers can tell the two cases apart.
const char* battle_menu_row_label(int32_t row)
{
    if (row < 0 || battle_menu_state.menu_state.battle == MENU_FACTORY
        || battle_menu_state.menu_state.battle == MENU_ROSTER)
        return nullptr;
    if (row < static_cast<int32_t>(kMenuRowRefCount) && battle_menu_state.menu_state.row_refs[row] != 0) {
        const char* text = Text_Get(battle_menu_state.menu_state.row_refs[row]);
        return text != nullptr ? text : "";
    }
    return row < static_cast<int32_t>(kMenuLabelCount) ? battle_menu_state.menu_state.labels[row] : nullptr;
}

// Returns -1 for kinds without actions and for rows outside the list. The check against the row
// count matters because the arrays still hold values from earlier menus.
int32_t battle_menu_row_action(int32_t row)
{
    uint32_t length = 0;
    const int32_t* actions = actions_of(battle_menu_state.menu_state.battle, &length);
    if (actions == nullptr || row < 0 || static_cast<uint32_t>(row) >= length
        || row >= battle_menu_state.menu_state.popup.count)
        return -1;
    return actions[row];
}

// Rows outside the list count as enabled, so callers that need a valid row must check the range
// themselves.
int battle_menu_row_disabled(int32_t row)
{
    if (row < 0 || row >= battle_menu_state.menu_state.popup.count || static_cast<uint32_t>(row) >= kPopupRowCapacity)
        return 0;
    return (battle_menu_state.menu_state.popup.flags[row] & kPopupRowDisabled) != 0 ? 1 : 0;
}

// Follows the cursor: the help belongs to the selected row's action and to the current settings.
// The value 0 means no help text, which holds for all kinds but the field, intelligence and
// options menus.
uint32_t battle_menu_help_id()
{
    const int32_t action = battle_menu_row_action(gMenuCursor->selected_id);
    const BattleState& battle = rules::battle();
    switch (battle_menu_state.menu_state.battle) {
    case MENU_FIELD:
        switch (action) {
        case kFieldCo: return kHelpCo;
        case kFieldIntel: return kHelpIntel;
        case kFieldOptions: return kHelpOptions;
        case kFieldSave: return kHelpSave;
        case kFieldChange:
            // Uses the same condition as build_field, so the help matches the text of the row.
            return battle.players_ptr[battle.current_player].power_used == 1 ? kHelpChangeAfterTag : kHelpChange;
        case kFieldEnd: return kHelpEnd;
        case kFieldCoPower: return kHelpCoPower;
        case kFieldSuperPower: return kHelpSuperPower;
        case kFieldTagPower: return kHelpTagPower;
        case kFieldDeploy: return kHelpDeploy;
        case kFieldStart: return kHelpStart;
        default: return 0;
        }
    case MENU_INTEL:
        switch (action) {
        case kIntelSituation: return kHelpSituation;
        case kIntelRoster: return kHelpRoster;
        case kIntelRules: {
            const int auto_co = battle_menu_state.commands.two_front_auto_co();
            return auto_co < 0 ? kHelpRules : auto_co == 0 ? kHelpAutoCoOff : kHelpAutoCoOn;
        }
        case kIntelTerms: return kHelpTerms;
        case kIntelHint: return kHelpHint;
        default: return 0;
        }
    case MENU_OPTIONS:
        switch (action) {
        case kOptionDelete: return kHelpDelete;
        case kOptionYield:
            return battle.rules.game_kind == kGameKindCampaign ? kHelpYieldCampaign
                : battle.rules.game_kind == GAME_SURVIVAL      ? kHelpYieldSurvival
                                                               : kHelpYield;
        case kOptionMusic: return battle.rules.battle_music != 0 ? kHelpMusicOn : kHelpMusicOff;
        case kOptionAnimation: return kHelpAnimation[battle.rules.battle_animations % kAnimationSettings];
        case kOptionLeave: return kHelpLeave;
        default: return 0;
        }
    default: return 0;
    }
}

// Null means that the kind asks no question. A text or message that is missing gives an empty
// string instead.
const char* battle_menu_question()
{
    auto text = [](uint32_t id) {
        const char* found = Text_Get(id);
        return found != nullptr ? found : "";
    };
    const BattleState& battle = rules::battle();
    switch (battle_menu_state.menu_state.battle) {
    case MENU_SAVE:
        return text(battle_menu_state.menu_state.save_overwrite == 1 ? kQuestionSaveOverwrite : kQuestionSave);
    case MENU_CHANGE_CO: return kQuestionChangeCo;
    case MENU_END_TURN: return kQuestionEndTurn;
    case MENU_LEAVE: return text(kQuestionLeave);
    case MENU_YIELD: return text(battle.rules.game_kind == GAME_SURVIVAL ? kQuestionYieldSurvival : kQuestionYield);
    case MENU_SAVE_DONE: {
        // While the timed War Room notice runs, its fixed text is shown; otherwise the save layer
        // reports how the write went.
        if (battle_menu_state.menu_state.war_save_delay > 0)
            return text(kQuestionWarSaved);
        const char* message = hooks().port_battle_save_message();
        return message != nullptr ? message : "";
    }
    case MENU_DEPLOY_CONFIRM: {
        const PlayerRecord& first = battle.players_ptr[1];
        // The first player needs a CO in the first slot, and one in the second slot as well when
        // the War Room option is above 1. The check changes the question only; Yes is still
        // answered by port_war_deploy, which may refuse.
        const bool missing = rules::co_id(first.co_slot[0]) == 0
            || (battle.rules.war_room_option > 1 && rules::co_id(first.co_slot[1]) == 0);
        return missing ? kQuestionSelectCos : kQuestionReady;
    }
    default: return nullptr;
    }
}

// Assigning a fresh object also restores the built-in command table, so a table installed earlier
// has to be installed again after a reset.
void port_battle_menu_reset()
{
    battle_menu_state = BattleMenuState {};
}

KEST_MODULE_RESET(Subsystem, port_battle_menu_reset)
