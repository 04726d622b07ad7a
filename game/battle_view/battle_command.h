// The player's hand on the battle map: keys and lower-screen taps turned into cursor moves, unit selection, range
// previews, a chosen destination, the walk of the unit along its route and the hand-over to the unit command menu;
// also the walk of the computer player's recorded moves.
//
// A move is presented before it is written: while the unit walks, its record stays on the start cell; the battle
// state changes only when a command is confirmed (Wait here, the attack and the unit commands in
// battle_targeting.h, which shares the command state below).
#pragma once

#include "game/shell/base/pointer_event.h"

#include <cstdint>

struct UnitRecord;

// The callback of a recorded move: (cut before a hidden enemy, last x, last y, context).
using RecordedMoveDone = void (*)(int cut, int32_t x, int32_t y, void* context);

// Cells of a walk and of a traced route.
inline constexpr uint32_t kWalkMaxCells = 256;
// The longest recorded move accepted.
inline constexpr uint32_t kRecordedMaxCells = 17;

// The command state, shared by the selection, the walk and the unit commands.
struct BattleCommand {
    int32_t selected; // a unit of the current player is selected (the battle state's acting unit)
    int32_t fire_mode; // the player chooses a target
    int32_t pending_move; // a chosen destination not yet written into the unit record
    int32_t pending_x;
    int32_t pending_y;
    int32_t pending_target; // slot of the unit to attack, 0 = none
    int32_t preview; // the walk has ended; the unit is shown on the pending cell while a menu is open
    int32_t reveal_destination_menu; // what the walk's end opens: 0 nothing, 1 command menu, 2 attack confirmation
    int32_t motion; // a walk runs
    int32_t motion_slot;
    int32_t motion_tick; // frames since the walk started
    int32_t motion_count; // cells of the walk, the start cell included
    int32_t motion_x[kWalkMaxCells];
    int32_t motion_y[kWalkMaxCells];
    int32_t motion_frames_per_tile;
    int32_t motion_blocked; // the walk was cut before a hidden enemy
    int32_t queued_attack; // after the walk: -2 recorded move, -1 open a menu, 0 wait, 1 attack
    RecordedMoveDone recorded_move_done;
    void* recorded_move_context;
    int32_t range_preview; // 0 none, 1 movement preview, 2 attack preview
    int32_t range_preview_front; // the front the preview belongs to
    int32_t dropping; // cargo index 0 or 1 during a drop pick, else -1
    int32_t repairing; // the player picks a unit to repair
    uint32_t selected_frame; // frame number of the selection
    int32_t route_x[kWalkMaxCells]; // the last traced route
    int32_t route_y[kWalkMaxCells];
};

// The module's state: the one command state, and the pointer tracking of port_battle_pointer (a press is followed,
// whether it landed in a menu, the cell or row of the press, and whether the pointer left that cell or row).
struct BattleCommandState {
    BattleCommand gBattleCommand {};
    int32_t tracking = 0;
    int32_t menu_press = 0;
    int32_t start_x = 0;
    int32_t start_y = 0;
    int32_t dragged = 0;
};

extern BattleCommandState battle_command_state;

// --- Frame entry points ----------------------------------------------------------------------------------------

// Clears the key state and its repeat timing.
void port_input_init();
// Advances the key state with this frame's mask (low 12 bits).
void port_input_update(uint16_t keys);
// The human player's battle frame; the frame while the computer player, the camera or a presentation holds the map
// (the walk and the cutscene go on, no key acts on the map).
void port_battle_input(uint16_t keys);
void port_battle_input_ai(uint16_t keys);
// The battle input step; observe 1: no key acts on the map.
void battle_input(int observe);
// One lower-screen pointer event of a human player's turn; a tap acts like A.
void port_battle_pointer(PointerEvent event);
// Moves the cursor with the pressed-or-repeated direction keys.
void MapCursor_MoveByKeysFree();

// --- Selection and destination -----------------------------------------------------------------------------------

// The A action on the cursor cell.
void battle_confirm_tile();
// Selects the current player's unit on (x, y); 1 when selected.
int port_battle_select(int32_t x, int32_t y);
// Range preview of the unit under the cursor: mode 1 movement (A), 2 attack (B); 1 when it handled the key.
int show_unit_range(int32_t mode);
// Traces the route from the selected unit to (x, y) through the range map; the cell count (0 = no route), with
// *xs, *ys (when given) pointing at route_x, route_y.
int32_t port_battle_route(int32_t x, int32_t y, const int32_t** xs, const int32_t** ys);
// 1 when the route to (x, y) exists and none of its cells after the first holds a unit of another team (all-unit
// layer, hidden units included); 1 for a one-cell route; 0 without a route.
int port_battle_path_clear(int32_t x, int32_t y);
// Writes the selected unit's move to (x, y); 1 on success.
int port_battle_move(int32_t x, int32_t y);
// Shows the command menu (attack 0) or the attack confirmation (1) for the pending destination, walking first.
void menu_after_move(int32_t attack);
// Starts the walk to the pending destination, or the preview when the unit already stands there.
void preview_start();
// The menu's Wait (0) or Fire confirmation (1); 1 when the walk started or the confirmation ran.
int port_battle_queue_action(int32_t attack);
// Ends the unit's turn where it stands or at the pending cell; 1 on success.
int port_battle_confirm_wait();
// Ends any selection (menus, turn change, match end).
void port_battle_cancel();
// Back from the menu after the walk to the selected unit with its movement map; 0 when nothing is selected.
int port_battle_preview_cancel();

// --- Walk --------------------------------------------------------------------------------------------------------

// Plays a move the computer player decided; 1 when started or finished at once, 0 when refused.
int port_battle_play_recorded(
    uint32_t slot, const int32_t* xs, const int32_t* ys, uint32_t count, RecordedMoveDone done, void* context);
int port_battle_motion_active();
int port_battle_forced_wait();
int32_t port_battle_motion_clock();
// The cell position (in cells, fractional) at which the unit of the slot is drawn; 1 when it gives one.
int port_battle_motion_position(uint32_t slot, float* x, float* y);
// -1 unless the slot walks with two cells or more; else 0 west, 1 east, 2 south, 3 north.
int32_t port_battle_motion_direction(uint32_t slot);
// 0 unless the slot walks with two cells or more; else +1 east, -1 west, 0 vertical.
int32_t port_battle_motion_facing(uint32_t slot);

// --- Queries ------------------------------------------------------------------------------------------------------

int port_battle_selection_active();
int port_battle_move_selection_active();
int port_battle_preview_active();
int port_battle_range_preview_active();
// The acting slot while a unit of type 1..26 is selected, else 0.
int port_battle_selected_unit_slot();
// The standing pose of the selected, not walking unit; 1 when given.
int port_battle_selected_pose(uint32_t slot, int32_t* facing, uint32_t* frames);

// --- Shared with the unit commands ---------------------------------------------------------------------------------

// KEST_FREE_TRANSPORT is exactly "1" (read each time).
bool battle_free_transport_enabled();
// The free-transport rule is in force for the selected unit (it has acted).
bool battle_free_transport_in_force();
// The cell the selected unit acts from: the pending cell, else its own.
void battle_from_cell(int32_t* x, int32_t* y);
// Clears the selection in one step.
void battle_selection_reset();
// The unit's movement sound stops unless a battle cutscene runs.
void battle_stop_sound_unless_cutscene();
// Range preview off, sound stopped unless a cutscene runs, selection reset.
void battle_finish_command();
// Resets the command state (new battle, each test).
void port_battle_command_reset();
