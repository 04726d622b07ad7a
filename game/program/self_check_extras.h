// What the audio and display self-check runs add to the menu run: the audio run's requests of every CO theme, the
// fixed tracks, every unit sound and the fixed effects, and its end check of the sound driver and the audio
// callback's output; the display run's end check of the pointer mapping onto the lower screen.
#pragma once

#include <cstdint>

// Requests every sound the audio run asks for: the theme of every CO row and the fixed tracks as music, every unit
// sound of unit types 1..26 (cues 0..5) that names a sound and the fixed effects as effects.
void self_check_audio_requests(void (*music)(int32_t track), void (*effect)(int32_t id));
// The audio run's end: the driver in use, no request left unresolved, non-zero output; prints the two success lines
// (true) or the reason (false).
bool self_check_audio_finish();
// The display run's end: window points at the lower screen's corners and centre map to its pixels, points beside it
// map to nothing; prints the success line (true) or the reason (false).
bool self_check_display_finish();
