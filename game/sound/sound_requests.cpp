#include "game/sound/sound_requests.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"

namespace {

// The stop of the engine loop: port_audio_loop(-1).
constexpr int32_t kLoopStop = -1;
// Cue kinds of the unit sound table.
constexpr uint32_t kCueKinds = 6;
constexpr uint32_t kCueMove = 0;
// Unit flag of a dived submarine.
constexpr uint32_t kFlagDived = 0x20;
// Domain flags of the foot units (UnitTypeStats::kind_flags).
constexpr UnitDomain kDomainFoot { 1 };
// The environment bits of the map header's land byte.
constexpr uint32_t kEnvironmentMask = 0x7F;
// The sequence archives of the cutscene footsteps: archive 3 for infantry, 4 for the other foot units.
constexpr uint32_t kInfantryStepArchive = 0x30000;
constexpr uint32_t kFootStepArchive = 0x40000;

// Footstep effects of the map walk.
constexpr uint32_t kStepPlains = 89;
constexpr uint32_t kStepPlainsSnow = 90;
constexpr uint32_t kStepPlainsSand = 94;
constexpr uint32_t kStepPlainsWet = 95;

// The footstep effect of a foot unit by terrain kind 0..31 (0: none); kind 1 goes by the map's environment.
constexpr uint16_t kMapSteps[32] = {
    0, kStepPlains, 92, 91, 88, 93, 89, 92, // 0..7
    89, 0, 89, 89, 89, 95, 89, 0, // 8..15
    0, 0, 0, 92, 0, 0, 0, 0, // 16..23
    0, 0, 0, 0, 0, 0, 0, 0, // 24..31
};

// The cutscene footstep entry of the sequence archive by terrain kind 0..31.
constexpr uint8_t kCutsceneSteps[32] = {
    0, 0, 6, 5, 2, 1, 1, 6, // 0..7
    1, 0, 1, 1, 1, 6, 1, 0, // 8..15
    0, 1, 1, 0, 1, 0, 1, 0, // 16..23
    0, 0, 0, 0, 0, 0, 0, 0, // 24..31
};

// The running cutscene step cue (one record; the registered reset assigns a default one).
struct SoundRequestsState {
    // The sound id of the running cutscene step cue, kSoundNone when none.
    uint32_t step_sound = kSoundNone;
    // Position in the cue-length list.
    uint32_t cue_index = 0;
    // Frames counted since the last step.
    uint32_t cue_frame = 0;
};
SoundRequestsState sound_requests_state;

uint32_t map_step_sound(uint32_t terrain, uint32_t environment)
{
    uint32_t kind = attribute_kind(terrain);
    if (kind != 1)
        return kMapSteps[kind];
    // The plains step goes by the map's environment byte, not the day's weather: the step tables are keyed by it.
    switch (environment & kEnvironmentMask) {
    case 1: return kStepPlainsSnow;
    case 2: return kStepPlainsWet;
    case 3: return kStepPlainsSand;
    default: return kStepPlains;
    }
}

// The terrain attribute byte of cell (x, y) of the current front's map; false without a battle or outside the
// map.
bool terrain_at(int32_t x, int32_t y, uint32_t* terrain)
{
    const BattleState* state = port_current_battle();
    if (state == nullptr || state->map_header_ptr == nullptr || state->map_grid_ptr == nullptr)
        return false;
    const MapHeader& header = *state->map_header_ptr;
    if (x < 0 || y < 0 || x >= header.width || y >= header.height || y >= static_cast<int32_t>(kMapMaxSide))
        return false;
    uint32_t cell = state->map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
    if (cell >= kMapMaxCells)
        return false;
    *terrain = state->map_grid_ptr->terrain[cell];
    return true;
}

// The environment value of the current front's map (0 without a battle).
uint32_t current_environment()
{
    const BattleState* state = port_current_battle();
    if (state == nullptr || state->map_header_ptr == nullptr)
        return 0;
    return state->map_header_ptr->land & kEnvironmentMask;
}

void end_step_cue()
{
    sound_requests_state.step_sound = kSoundNone;
    port_audio_loop(kLoopStop);
}

void port_unit_audio_reset()
{
    sound_requests_state = SoundRequestsState {};
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_unit_audio_reset)

void Sound_PlayOnHandle(const SoundHandle* handle, uint32_t id)
{
    port_audio_send(id, handle == &audio_sink_state.gMusicHandle ? kSoundRequestMusic : kSoundRequestEffect);
}

void Sound_PlaySe(uint32_t id)
{
    if (audio_sink_state.gSoundReady != 0)
        Sound_PlayOnHandle(&audio_sink_state.gSeHandle, id);
}

int PLX_SndArcPlayerStartSeq(const SoundHandle* handle, int32_t id)
{
    if (id < 0 || port_audio_sink() == nullptr)
        return 0;
    Sound_PlayOnHandle(handle, static_cast<uint32_t>(id));
    return 1;
}

void port_audio_loop(int32_t id)
{
    port_audio_send(static_cast<uint32_t>(id) | kSoundLoopFlag, kSoundRequestEffect);
}

void port_audio_sub(int32_t id)
{
    port_audio_send(static_cast<uint32_t>(id), kSoundRequestSub);
}

void port_audio_sub_stop(int32_t frames)
{
    port_audio_send(static_cast<uint32_t>(frames), kSoundRequestSubFade);
}

uint32_t port_audio_music_fade_value(int32_t from, int32_t to, int32_t frames)
{
    uint32_t value = (static_cast<uint32_t>(to) << 16) | (static_cast<uint32_t>(frames) & 0xFFFFu);
    value |= from < 0 ? 0xFF000000u : static_cast<uint32_t>(from) << 24;
    return value;
}

void port_audio_music_fade(int32_t from, int32_t to, int32_t frames)
{
    port_audio_send(port_audio_music_fade_value(from, to, frames), kSoundRequestMusicFade);
}

uint32_t port_unit_show_step(uint32_t type, uint32_t mode)
{
    if (type >= kUnitTypeCount)
        return 0;
    // The table holds signed speeds.
    int32_t step = static_cast<int16_t>(battle_art.port_unit_map_steps[type]);
    if (step <= 0)
        return 0;
    return mode == 1 ? static_cast<uint32_t>(step) : static_cast<uint32_t>(step) * 2;
}

void port_unit_audio_effect(uint32_t id)
{
    if (id != kSoundNone)
        Sound_PlaySe(id);
}

uint32_t port_unit_audio_sound(uint32_t type, uint32_t cue)
{
    if (type >= kUnitTypeCount || cue >= kCueKinds)
        return kSoundNone;
    return battle_art.port_unit_sounds[type][cue];
}

void port_unit_audio_stop()
{
    end_step_cue();
}

void port_unit_audio_move(const UnitRecord* unit)
{
    end_step_cue();
    if (unit == nullptr || unit->type == 0 || unit->type >= kUnitTypeCount)
        return;
    if (unit->type == kTypeFoot || unit->type == kTypeHeavyFoot) {
        port_unit_audio_map_step(unit, unit->x, unit->y);
        return;
    }
    if (unit->type == kTypeSub && (unit->flags & kFlagDived) != 0) {
        port_audio_loop(kSoundDivedLoop);
        return;
    }
    uint32_t loop = battle_art.port_unit_map_sounds[unit->type];
    if (loop != 0)
        port_audio_loop(static_cast<int32_t>(loop));
}

void port_unit_audio_map_step(const UnitRecord* unit, int32_t x, int32_t y)
{
    if (unit == nullptr || (unit->type != kTypeFoot && unit->type != kTypeHeavyFoot))
        return;
    uint32_t terrain = 0;
    // Fixed: a cell outside the map plays nothing instead of reading past the terrain layer.
    if (!terrain_at(x, y, &terrain))
        return;
    uint32_t id = map_step_sound(terrain, current_environment());
    if (id != 0)
        Sound_PlaySe(id);
}

uint32_t port_unit_audio_map_sound(uint32_t type, uint32_t flags, uint32_t terrain, uint32_t environment)
{
    if (type >= kUnitTypeCount)
        return 0;
    if (type == kTypeSub && (flags & kFlagDived) != 0)
        return kSoundDivedLoop;
    if (type == kTypeFoot || type == kTypeHeavyFoot)
        return map_step_sound(terrain, environment);
    return battle_art.port_unit_map_sounds[type];
}

void port_unit_audio_battle_move(const UnitRecord* unit)
{
    end_step_cue();
    if (unit == nullptr || unit->type == 0 || unit->type >= kUnitTypeCount)
        return;
    if (presentation_tables.Ov000_gUnitStats[unit->type].kind_flags == kDomainFoot) {
        uint32_t terrain = 0;
        // Fixed: a unit outside the map (or no battle) takes the entry of the kinds without one (0).
        uint32_t entry = terrain_at(unit->x, unit->y, &terrain) ? kCutsceneSteps[attribute_kind(terrain)] : 0;
        sound_requests_state.step_sound = entry | (unit->type == kTypeFoot ? kInfantryStepArchive : kFootStepArchive);
        sound_requests_state.cue_index = 0;
        sound_requests_state.cue_frame = 0;
        return;
    }
    uint32_t loop = battle_art.port_unit_sounds[unit->type][kCueMove];
    if (loop != kSoundNone)
        port_audio_loop(static_cast<int32_t>(loop));
}

void port_unit_audio_tick()
{
    if (sound_requests_state.step_sound == kSoundNone)
        return;
    ++sound_requests_state.cue_frame;
    if (sound_requests_state.cue_index >= kCutsceneCueSize
        || sound_requests_state.cue_frame != battle_art.port_unit_cue_lengths[sound_requests_state.cue_index])
        return;
    Sound_PlaySe(sound_requests_state.step_sound);
    sound_requests_state.cue_frame = 0;
    ++sound_requests_state.cue_index;
    if (sound_requests_state.cue_index >= kCutsceneCueSize
        || battle_art.port_unit_cue_lengths[sound_requests_state.cue_index] == 0)
        sound_requests_state.cue_index = 0;
}
