// Stand-ins of the sound services that the battle rules call for unit sounds, until the unit sound tables are
// built (INTERIM.md): effects go to the sound sink as effect requests; no unit type has a cue sound yet.
#pragma once

#include <cstdint>

// The id that plays nothing.
inline constexpr uint32_t kSoundNone = 0xFFFF;

// Plays sound effect id through the sound sink (an effect request) when a sink is installed; nothing otherwise.
void Sound_PlaySe(uint32_t id);
// Plays that effect once through Sound_PlaySe; kSoundNone plays nothing.
void port_unit_audio_effect(uint32_t id);
// The sound id of a unit cue (type 0..26, cue 0..5: 1 primary weapon, 2 secondary weapon). The table of unit
// sounds is not built yet: kSoundNone for every cue.
uint32_t port_unit_audio_sound(uint32_t type, uint32_t cue);
