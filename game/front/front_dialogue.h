// The dialogue window's pictures, which the battle menus and the campaign's event window draw: the framed 256 x 48
// strip, the character portrait beside the text, and the page cursor's arrow.
//
// Portrait codes: bits 0-6 the character 1..32 (0 = no portrait), bit 7 the alternate palette, bits 8-9 the
// expression 0..2 (3 is invalid).
#pragma once

#include <cstdint>

// The decoded portrait of the last code read, and that code (0xFFFFFFFF before the first read). Shared by every
// portrait drawn in the front end and the battle.
inline constexpr uint32_t kDialogueFaceBytes = 1152;
// The portrait cache (one record; port_front_dialogue_reset assigns a default one).
struct DialogueFaceState {
    uint8_t pixels[kDialogueFaceBytes] {};
    uint32_t loaded = 0xFFFFFFFFu;
};

extern DialogueFaceState dialogue_face_cache;

// The window's frame over rows y .. y + 47, all columns, opaque (a texel 0 takes colour 0 of the interface
// palette). The selector skin is loaded first when it is not; 0, or -1 when it cannot be.
int port_front_draw_dialogue_frame(uint32_t* buffer, int32_t y);
// The portrait of `code` at row y: on the left (x 24), or on the right (x 232) mirrored when `right` is set. 0 when
// drawn or when the code names no character; -1 for an invalid code (character above 32 or expression 3, nothing
// read) or a portrait file that cannot be read or does not decode to its 1,152 bytes (the cache keeps what it held).
int port_front_draw_dialogue_portrait(uint32_t* buffer, uint32_t code, int32_t y, int32_t right);
// The page cursor's 8 x 8 arrow in its frame 0..2 at (x, y), in the interface palette.
void port_front_draw_dialogue_cursor(uint32_t* buffer, int32_t x, int32_t y, uint32_t frame);

// Empties the portrait cache (start of each test).
void port_front_dialogue_reset();
