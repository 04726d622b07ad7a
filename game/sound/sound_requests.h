// The sound requests of the game code and the unit sound cues. Every request goes to the one sound sink
// (audio_sink.h) as (value, SoundRequestKind); without a sink every request here is a silent no-op.
//
// A sound id names one record of the sound driver pack: a sequence n (id n), entry i of sequence archive a
// (a x 65536 + i), or the streamed track (0x70000000).
#pragma once

#include "game/sound/audio_sink.h"

#include <cstdint>

struct UnitRecord;

// The id that plays nothing.
inline constexpr uint32_t kSoundNone = 0xFFFF;
// Bit 31 of an effect request starts the engine loop with the id in bits 0-30; 0xffffffff stops it.
inline constexpr uint32_t kSoundLoopFlag = 0x80000000u;
// The loop of a dived submarine.
inline constexpr uint32_t kSoundDivedLoop = 118;

// Plays id on a handle: music on gMusicHandle, else an effect. Nothing without a sink.
void Sound_PlayOnHandle(const SoundHandle* handle, uint32_t id);
// The effect entry of the game logic and the front end: plays id as an effect while the sound system is ready.
void Sound_PlaySe(uint32_t id);
// The handheld interface's sequence start: 0 for a negative id (read as signed) or without a sink; else the
// request (music on gMusicHandle, else an effect) and 1. Nothing in the game calls it.
int PLX_SndArcPlayerStartSeq(const SoundHandle* handle, int32_t id);

// Starts the engine loop with id; id -1 sends 0xffffffff, the engine loop's stop.
void port_audio_loop(int32_t id);
// Plays id as the sub sound (-1 stops it).
void port_audio_sub(int32_t id);
// Fades the sub sound out over `frames` 60 Hz frames and stops it (0: at once).
void port_audio_sub_stop(int32_t frames);
// Sends a music gain fade over `frames` 60 Hz frames through the sink: the value carries `from` in bits 24..31
// (0xFF for from < 0: from the current gain), `to` in bits 16..23 and the frame count in bits 0..15. (127, 127, 0)
// restores full music volume at once, (-1, 0, 12) fades the music out over 12 frames.
void port_audio_music_fade(int32_t from, int32_t to, int32_t frames);
// The request value of such a fade.
uint32_t port_audio_music_fade_value(int32_t from, int32_t to, int32_t frames);

// The map walking speed of a unit type in pixels per frame: 0 for a type above 26 or a table value of 0 or less;
// the table value in mode 1, twice it in any other mode.
uint32_t port_unit_show_step(uint32_t type, uint32_t mode);
// Plays that effect once through Sound_PlaySe; kSoundNone plays nothing.
void port_unit_audio_effect(uint32_t id);
// The sound id of a unit cue (type 0..26, cue 0..5: 0 the cutscene's move loop, 1 primary weapon, 2 secondary
// weapon); kSoundNone for a type above 26 or a cue above 5.
uint32_t port_unit_audio_sound(uint32_t type, uint32_t cue);
// Ends the cutscene step cue and stops the engine loop.
void port_unit_audio_stop();
// The map move sound of a unit about to walk: stops the previous loop; then foot units (types 1 and 2) play one
// footstep for their own cell, a dived submarine loops 118 and every other type 1..26 loops its map move sound
// (none for 0).
void port_unit_audio_move(const UnitRecord* unit);
// Foot units only (types 1 and 2): the footstep effect of the terrain of cell (x, y) of the current front's map.
void port_unit_audio_map_step(const UnitRecord* unit, int32_t x, int32_t y);
// The id that port_unit_audio_move would use, as a pure function (0 where it plays nothing). Nothing in the game
// calls it.
uint32_t port_unit_audio_map_sound(uint32_t type, uint32_t flags, uint32_t terrain, uint32_t environment);
// The move sound of a fighter of the battle cutscene: stops the previous loop; a foot unit starts the footstep cue
// of the terrain under it (played by port_unit_audio_tick), any other unit its cutscene move loop.
void port_unit_audio_battle_move(const UnitRecord* unit);
// Once per frame while the battle cutscene draws: plays the footstep cue in the rhythm of the cue lengths.
void port_unit_audio_tick();
