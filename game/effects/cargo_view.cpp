#include "game/effects/cargo_view.h"

#include "game/effects/effect_files.h"
#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/play_records.h"
#include "game/rules/rules_cells.h"
#include "game/rules/transport.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kSlots = 2;
constexpr uint32_t kDirectionBlocked = 5;
// Frames of the move sound's fade at arrival.
constexpr int32_t kSoundFadeFrames = 20;
// Byte offsets of the drop directions in a decision record.
constexpr uint32_t kActionArgument1 = 6;
constexpr uint32_t kActionArgument2 = 7;
// Pixels of a cell.
constexpr uint32_t kCellPixels = 16;
// The window of the flat view a slot must lie in, for its position + 8 less the view's scroll.
constexpr int32_t kFlatViewWidth = 264;
constexpr int32_t kFlatViewHeight = 200;

// The presentation's state (one record; port_cargo_view_reset assigns a default one).
struct CargoViewState {
    // The two unit-show slots.
    UnitShowSlot cargo[kSlots];
    // Whether the presentation runs.
    int cargo_active;
};
CargoViewState cargo_view;

UnitShowSlot* slot_at(uint32_t n)
{
    return &cargo_view.cargo[n % kSlots];
}

int32_t cell_of(int32_t pixel)
{
    return (pixel + 8) / static_cast<int32_t>(kCellPixels);
}

// The unit's move sound: a footstep by the terrain for foot units, else its step sound as a sub sound.
void PortCargo_UnitShowTask_PlayStepSound(const UnitShowSlot& s)
{
    const PortCargoEntry& entry = cargo_tables.PortCargo_Entries[s.type % kUnitTypeCount];
    if (entry.step_sound == 0)
        return;
    if (s.type == kTypeFoot || s.type == kTypeHeavyFoot) {
        BattleState& state = rules::battle();
        uint32_t index = 0;
        if (!rules::cell_index(state, cell_of(s.x), cell_of(s.y), &index))
            return;
        const uint32_t id = PortCargo_UnitShowTask_GetTerrainSound(
            rules::attribute_kind(state.map_grid_ptr->terrain[index]), state.map_header_ptr->land & 0x7Fu);
        if (id != 0)
            effects_hooks().port_unit_audio_effect(id);
        return;
    }
    effects_hooks().port_audio_sub(entry.step_sound);
}

// Fades the move sound out.
void PortCargo_StopSound()
{
    effects_hooks().port_audio_sub_stop(kSoundFadeFrames);
}

// The arrival sound, by the type's second sound.
void PortCargo_ShowEntry_PlaySound(const UnitShowSlot& s)
{
    const uint16_t second = cargo_tables.PortCargo_Entries[s.type % kUnitTypeCount].second_sound;
    if (second == 0)
        return;
    if (second == kCargoSoundFade)
        PortCargo_StopSound();
    else if (second == kCargoSoundRestart)
        PortCargo_UnitShowTask_PlayStepSound(s);
    else
        effects_hooks().port_unit_audio_effect(second);
}

// A new facing, its animation counted from the start; the same facing changes nothing.
void PortCargo_SetAnimation(UnitShowSlot& s, int32_t direction)
{
    if (s.direction == direction)
        return;
    s.frame = 0;
    s.direction = static_cast<int8_t>(direction);
}

// The stop command: the arrival sound, the presentation word cleared, the slot stopped.
void PortCargo_Stop(UnitShowSlot& s)
{
    PortCargo_ShowEntry_PlaySound(s);
    rules::battle().cargo_presentation = 0;
    s.state = kCargoStopped;
}

// The held popup over the slot's cell.
void PortCargo_Held(const UnitShowSlot& s)
{
    if (effects_hooks().PortRetailAi_HeldStart(cell_of(s.x), cell_of(s.y)) == 0)
        port_task_fault("cargo blocked popup unavailable");
}

int PortCargo_HeldPending()
{
    return effects_hooks().PortRetailAi_HeldPending();
}

// Frees the slot.
void PortCargo_Destroy(UnitShowSlot& s)
{
    s.live = nullptr;
}

// Whether the camera still scrolls.
int PortCargo_ScrollPending()
{
    return effects_hooks().port_camera_busy();
}

// Runs path commands until one takes effect.
void PortCargo_UnitShowTask_RunScript(UnitShowSlot& s)
{
    BattleState& state = rules::battle();
    while (s.live != nullptr && s.cursor < kCargoPathLength) {
        const uint8_t command = s.path[s.cursor++];
        if (command <= 3) {
            if (cargo_tables.PortCargo_Entries[s.type % kUnitTypeCount].second_sound == kCargoSoundRestart)
                PortCargo_UnitShowTask_PlayStepSound(s);
            if (s.direction != command) {
                PortCargo_SetAnimation(s, command);
                s.state = kCargoMoving;
            }
            // Quirk: a step in the direction already faced keeps the state it had.
            return;
        }
        if (command >= kCargoFaceFirst && command <= kCargoFaceFirst + 3) {
            PortCargo_SetAnimation(s, command - kCargoFaceFirst);
            continue;
        }
        switch (command) {
        case kCargoStop: PortCargo_Stop(s); return;
        case kCargoWait:
            // Fixed: a wait as the last byte has no count; it waits 0 frames instead of reading past the path.
            s.progress
                = s.cursor < kCargoPathLength ? static_cast<uint16_t>(static_cast<int8_t>(s.path[s.cursor++])) : 0;
            s.state = kCargoWaiting;
            return;
        case kCargoHeld:
            PortCargo_ShowEntry_PlaySound(s);
            PortCargo_Held(s);
            if (state.players_ptr[state.current_player % (kPlayerCount + 1)].controller == kControllerHuman)
                PlayRecords_Increment(kPlayBlockedUnloads, 999999);
            s.state = kCargoBlocked;
            return;
        case kCargoEnd:
            PortCargo_ShowEntry_PlaySound(s);
            PortCargo_Destroy(s);
            state.cargo_presentation = 0;
            return;
        default: break;
        }
    }
}

// The state functions of one frame, by state: idle and stopped do nothing; moving walks on by the speed and ends
// each step exactly on the next cell; waiting counts down; waiting for the camera moves once it is still; blocked
// waits (with nothing left to count) once the held popup has ended.
void PortCargo_Idle(UnitShowSlot& /*s*/) { }

void PortCargo_UnitShowTask_StateMove(UnitShowSlot& s)
{
    const int16_t dx = cargo_tables.PortCargo_Directions[s.direction & 3][0];
    const int16_t dy = cargo_tables.PortCargo_Directions[s.direction & 3][1];
    s.progress = static_cast<uint16_t>(s.progress + s.speed);
    s.x = static_cast<int16_t>(s.x + s.speed * dx);
    s.y = static_cast<int16_t>(s.y + s.speed * dy);
    if (s.progress > 15) {
        const int32_t over = s.progress - 16;
        s.x = static_cast<int16_t>(s.x - over * dx);
        s.y = static_cast<int16_t>(s.y - over * dy);
        s.progress = 0;
    }
}

void PortCargo_Delay(UnitShowSlot& s)
{
    if (s.progress > 0)
        --s.progress;
}

void PortCargo_UnitShowTask_StateScript(UnitShowSlot& s)
{
    if (PortCargo_ScrollPending() == 0)
        s.state = kCargoMoving;
}

void PortCargo_Done(UnitShowSlot& s)
{
    if (PortCargo_HeldPending() == 0) {
        s.state = kCargoWaiting;
        s.progress = 0;
    }
}

using CargoStateFn = void (*)(UnitShowSlot&);
// NOLINTNEXTLINE(readability-identifier-naming)
constexpr CargoStateFn PortCargo_States[] = {
    PortCargo_Idle, // idle
    PortCargo_Idle, // stopped
    PortCargo_UnitShowTask_StateMove, // moving
    PortCargo_Delay, // waiting
    PortCargo_UnitShowTask_StateScript, // waiting for the camera
    PortCargo_Done, // blocked
};

// Whether a unit shown at a cell may be seen: always without a unit record, else by the hidden-unit rule.
bool PortCargo_UnitVisible(const UnitRecord* unit, int32_t x, int32_t y)
{
    return unit == nullptr || Unit_IsVisibleToActivePlayers(unit, x, y) != 0;
}

// Whether the slot's cell can be seen by the viewing side.
bool PortCargo_UnitShowTask_CheckVisible(const UnitShowSlot& s)
{
    // The slots carry no unit record: their visibility rests on the viewer's visibility layer alone.
    if (!PortCargo_UnitVisible(nullptr, cell_of(s.x), cell_of(s.y)))
        return false;
    BattleState& state = rules::battle();
    if ((state.players_ptr[state.current_player % (kPlayerCount + 1)].vision_mask & 2u) != 0)
        return true;
    uint32_t index = 0;
    if (!rules::cell_index(state, cell_of(s.x), cell_of(s.y), &index))
        return false;
    return state.map_grid_ptr->vision[effects_common::kViewerLayer][index] != 0;
}

// Whether the other front's flat view is drawn (its screen context is current) and the slot lies outside it.
bool outside_flat_view(const UnitShowSlot& s)
{
    if (current_context() == nullptr || current_context() != screen_contexts.data_027c0288[1])
        return false;
    const MapHeader& header = *rules::battle().map_header_ptr;
    const int32_t x = s.x - header.scroll_x + 8;
    const int32_t y = s.y - header.scroll_y + 8;
    return x < 0 || x > kFlatViewWidth || y < 0 || y > kFlatViewHeight;
}

void PortCargo_Place(UnitShowSlot& s)
{
    ++s.frame;
    if (s.not_shown != 0)
        s.not_shown = 0;
    else
        s.drawn = 1;
}

// One frame of a live slot: path commands when a step or wait is done, the state's work, then the view and the
// placement.
void PortCargo_UnitShowTask_Update(UnitShowSlot& s)
{
    if ((s.state == kCargoMoving || s.state == kCargoWaiting) && s.progress == 0) {
        PortCargo_UnitShowTask_RunScript(s);
        if (s.live == nullptr)
            return;
    }
    if (s.state < std::size(PortCargo_States))
        PortCargo_States[s.state](s);
    if (outside_flat_view(s))
        return;
    if (s.state == kCargoMoving)
        effects_hooks().MapView_ScrollToPixel(s.x, s.y);
    if (PortCargo_UnitShowTask_CheckVisible(s))
        PortCargo_Place(s);
}

// Scrolls the camera to the slot's cell.
void PortCargo_Scroll(const UnitShowSlot& s)
{
    effects_hooks().port_camera_scroll_tile(cell_of(s.x), cell_of(s.y), 0);
}

// Gives the slot its path and sets it off: it waits for the camera's scroll to its cell, with its move sound.
void PortCargo_UnitShowTask_SetPath(UnitShowSlot& s, const uint8_t (&path)[kCargoPathLength])
{
    std::memcpy(s.path, path, sizeof(s.path));
    s.cursor = 0;
    s.state = kCargoCamera;
    PortCargo_Scroll(s);
    rules::battle().cargo_presentation = 1;
    PortCargo_UnitShowTask_PlayStepSound(s);
}

} // namespace

void port_cargo_view_reset()
{
    cargo_view = CargoViewState {};
}

KEST_MODULE_RESET(Subsystem, port_cargo_view_reset)

uint32_t PortCargo_UnitShowTask_GetTerrainSound(uint32_t terrain_kind, uint32_t environment)
{
    switch (terrain_kind) {
    case 1: return environment == 1 ? 90 : environment == 2 ? 95 : environment == 3 ? 94 : 89;
    case 2:
    case 7:
    case 19: return 92;
    case 3: return 91;
    case 4: return 88;
    case 5: return 93;
    case 6:
    case 8:
    case 10:
    case 11:
    case 12:
    case 14: return 89;
    case 13: return 95;
    default: return 0;
    }
}

int PortRetailAi_CargoStart(const UnitAction* action)
{
    if (action == nullptr)
        return 0;
    // The decision record is read as the bytes it is made of.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(action);
    return PortCargo_StartDirections(bytes[kActionArgument1], bytes[kActionArgument2]);
}

int PortCargo_StartDirections(uint32_t first, uint32_t second)
{
    BattleState& state = rules::battle();
    UnitRecord* transport = state.acting_unit;
    if (cargo_view.cargo_active != 0 || transport == nullptr || first > kDirectionBlocked || second > kDirectionBlocked)
        return 0;
    const uint32_t directions[2] = { first, second };
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t d = directions[i];
        if (d == 0)
            continue;
        const uint32_t slot = transport->cargo[i];
        if (slot == 0)
            return 0;
        const uint8_t type = state.units_ptr[slot].type;
        if (type < 1 || type >= kUnitTypeCount)
            return 0;
        if (d <= 4) {
            uint32_t index = 0;
            if (!rules::cell_index(state, state.destination_x + data_021684e8[d - 1][0],
                    state.destination_y + data_021684e8[d - 1][1], &index))
                return 0;
        }
    }
    std::memset(cargo_view.cargo, 0, sizeof(cargo_view.cargo));
    cargo_view.cargo_active = 1;
    const uint32_t owner = (state.acting_slot / 64u);
    // The second cargo first, so that unloading it never shifts the first.
    for (int32_t i = 1; i >= 0; --i) {
        const uint32_t d = directions[i];
        if (d == 0)
            continue;
        UnitShowSlot& s = cargo_view.cargo[i];
        const uint32_t slot = transport->cargo[i];
        s.live = &s;
        s.frame_ref = &s.frame;
        s.type = state.units_ptr[slot].type;
        s.cargo_slot = slot;
        s.owner = static_cast<uint8_t>(owner);
        s.direction = static_cast<int8_t>((owner + 1 == 1 || owner + 1 == 3) ? 1 : 0);
        s.x = static_cast<int16_t>(16 * state.destination_x);
        s.y = static_cast<int16_t>(16 * state.destination_y);
        s.speed = static_cast<uint16_t>(effects_hooks().port_unit_show_step(s.type, state.rules.battle_animations));
        s.state = kCargoStopped;
        s.not_shown = 1;
        if (!outside_flat_view(s) && PortCargo_UnitShowTask_CheckVisible(s))
            PortCargo_Place(s);
        uint8_t path[kCargoPathLength];
        path[0] = d == kDirectionBlocked ? kCargoHeld : static_cast<uint8_t>(port_direct_data_021658c8[d - 1]);
        for (uint32_t n = 1; n < kCargoPathLength; ++n)
            path[n] = kCargoStop;
        PortCargo_UnitShowTask_SetPath(s, path);
        if (d <= 4) {
            transport_state.data_022a6dd4 = static_cast<int32_t>(d - 1);
            const uint8_t type = s.type;
            ActingUnit_UnloadCargo(static_cast<uint32_t>(i));
            UnitType_PlayUnloadSound(type);
        }
    }
    return 1;
}

void PortRetailAi_CargoTick()
{
    if (cargo_view.cargo_active == 0)
        return;
    for (int32_t i = 1; i >= 0; --i) {
        UnitShowSlot& s = cargo_view.cargo[i];
        s.drawn = 0;
        if (s.live != nullptr)
            PortCargo_UnitShowTask_Update(s);
    }
}

int PortRetailAi_CargoPending()
{
    if (cargo_view.cargo_active == 0)
        return 0;
    if (PortCargo_HeldPending() != 0)
        return 1;
    for (const UnitShowSlot& s : cargo_view.cargo)
        if (s.live != nullptr && s.state != kCargoStopped)
            return 1;
    return 0;
}

int PortRetailAi_CargoPose(
    int32_t slot, int32_t* type, int32_t* player, int32_t* x, int32_t* y, int32_t* direction, int32_t* frame)
{
    if (cargo_view.cargo_active == 0 || slot < 0 || slot > 1)
        return 0;
    const UnitShowSlot& s = cargo_view.cargo[slot];
    if (s.live == nullptr || s.drawn == 0)
        return 0;
    *type = s.type;
    *player = s.owner + 1;
    *x = s.x;
    *y = s.y;
    *direction = s.direction;
    *frame = s.frame > 0 ? s.frame - 1 : 0;
    return 1;
}

void PortRetailAi_CargoReset()
{
    effects_hooks().PortRetailAi_HeldReset();
    std::memset(cargo_view.cargo, 0, sizeof(cargo_view.cargo));
    if (cargo_view.cargo_active != 0)
        rules::battle().cargo_presentation = 0;
    cargo_view.cargo_active = 0;
}

int PortRetailAi_CargoReady()
{
    return effects_hooks().PortRetailAi_HeldReady();
}

const UnitShowSlot& PortCargo_Slot(uint32_t slot)
{
    return *slot_at(slot);
}

int PortCargo_Active()
{
    return cargo_view.cargo_active;
}
