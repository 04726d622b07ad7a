// The boot sequence: what the player sees before the title screen. Stages in order: 0 the two logo scenes (scenes 1
// and 2), 1 the picture scene (3), 2 the quad scene (4), 3 the intro runtime's opening scenes (5 to 10), 4 two
// all-white steps; then the sequence is no longer active.
//
// Frame contract (the front end and the program's intro preview, once per 60 Hz frame on the main thread): pass
// the input, ask the music and start or stop it when the value changed, run the due steps while the sequence is
// active (a non-zero step is a failure, whose text port_boot_sequence_error gives), then copy both stored frames.
// The driver keeps the two 256 x 192 frames (0xAARRGGBB); a step never depends on wall time.
//
// Skips: during the first logo scene nothing skips; from the second logo scene on a newly pressed A or Start or a
// touch press ends the whole sequence with a sound effect, and the two white steps follow without music.
#pragma once

#include <cstdint>

// The song the sequence asks for from the picture scene on.
inline constexpr int32_t kBootSequenceSong = 41;
// The sound effect of a skip.
inline constexpr uint32_t kBootSkipEffect = 0x10006;

// Closes every stage, then starts them all from stage 0 and draws the first frame. 0, or -1 when a stage cannot
// start ("Missing startup logo assets", "Missing startup picture assets", "Missing startup quad assets", or the
// intro runtime's own text) or the first drawing fails.
int port_boot_sequence_begin();
// One 60 Hz step; 0, or -1 when a stage fails (the sequence stays as it is). Nothing while not active.
int port_boot_sequence_step();
// `keys`: A or Start newly pressed this frame; `touch`: a touch press began this frame. Ignored while not active
// and during the white steps.
void port_boot_sequence_input(uint16_t keys, int touch);
// Copies the stored upper (`top` non-zero) or lower frame; -1 for a null buffer.
int port_boot_sequence_draw(uint32_t* dst, int top);
// The scene for messages and dumps: 1 to 10, 11 during and after the white steps.
uint32_t port_boot_sequence_scene();
// -1 while not active and during the logos; kBootSequenceSong from the picture on, and through the white steps
// unless the sequence was skipped.
int32_t port_boot_sequence_music();
// The first start failure, else the intro runtime's error text; empty when nothing failed.
const char* port_boot_sequence_error();
int port_boot_sequence_skipped();
int port_boot_sequence_active();
// Closes every stage and clears all state.
void port_boot_sequence_close();
