// The sprite animation player: steps one animated sprite through the handheld game's sprite animation data (a
// frame table of cell lists and a set of animations, each a sequence of timed frames and commands). It keeps time
// and tells which cell list is current; whoever holds the sprite draws it.
//
// Animation data comes in two forms, chosen by flags bit 1 at initialisation:
//   - pointer form: entry 0 points to the frame table (pointers to frames), entry 1 + n to animation n's sequence;
//   - offset form (the prepared effect files): u16 at byte 0 = offset of the frame table from the data start, u16
//     at byte 2 = offset of the animation table; both tables hold u16 offsets from their own start (bit 0 ignored).
// A frame is a cell list, optionally preceded by an affine header (first u16 bit 15 set: K = low 15 bits, then K
// entries {angle, x scale, y scale}). A sequence is a list of u16 pairs {duration, value}: duration > 0 shows
// frame `value`; duration 0 is a command: value 0 stop, 1 end (the sprite is freed), 255 loop, any other an event.
// Offset-form data is read within its `size` bytes: a table entry, frame, affine header, cell list or pair that lies
// past them ends the sprite (data null), so that a current cell list always holds the sprites its count says.
#pragma once

#include "game/effects/sprite_record.h"

#include <cstdint>

// Initialises the sprite on animation 0 of `data` (`size` bytes) and loads its first frame. Answers the sprite.
PortRetailAiSprite* PortRetailAiSprite_Init(
    PortRetailAiSprite* sprite, const void* data, uint32_t size, uint16_t tag, uint8_t flags);
// Restarts a live sprite on animation n (time scale 1.0 for the first frame; the fraction is kept).
PortRetailAiSprite* PortRetailAiSprite_SetAnimation(PortRetailAiSprite* sprite, uint32_t animation);
// One drawn frame: 1 while the animation runs, 0 when the sprite is free, has just ended or sits on a stop.
int PortRetailAiSprite_Advance(PortRetailAiSprite* sprite);
// Reloads the frame at the cursor at time scale 1.0.
void PortRetailAiSprite_Restart(PortRetailAiSprite* sprite);
// Reloads the frame at the cursor at the sprite's own time scale (a new scale applied to the current frame).
void PortRetailAiSprite_Retime(PortRetailAiSprite* sprite);
// Points the sprite at other animation data (`size` bytes) on its animation 0, keeping every other field.
void PortRetailAiSprite_SetFile(PortRetailAiSprite* sprite, const void* data, uint32_t size);
