// The record of one animated sprite that the sprite animation player (sprite_anim.h) steps: the computer player's
// service view and the campaign's satellite hold such records and reach the player through their hook tables. It
// sits in the effects' data layer so that they read the record without reaching into the effects.
#pragma once

#include <cstdint>

// One animated sprite.
struct PortRetailAiSprite {
    const uint8_t* data; // animation data; null: free, or its animation has ended
    const uint8_t* frames; // the frame table
    const uint8_t* sequence_start; // first pair of the current animation (the loop target)
    const uint8_t* cursor; // the current pair
    const uint8_t* cells; // the current frame's cell list
    const uint8_t* affine; // the current frame's affine header (its first entry), or null
    uint16_t frames_left; // Advance calls the current frame stays
    uint16_t time_scale; // 256 = 1.0; 0 freezes the animation
    uint16_t fraction; // sub-frame remainder carried to the next frame
    uint16_t tag; // the creator's value
    uint8_t flags; // kSpriteFlag*
    uint8_t affine_slot; // first affine matrix slot of this sprite
    uint16_t event; // value of the last event command passed
    uint32_t base; // tile number and palette added to every cell
    uint32_t size; // bytes of offset-form animation data; a table, frame or pair that lies past them ends the sprite
    uint64_t user[2]; // the holder's state
};

// PortRetailAiSprite flags.
inline constexpr uint8_t kSpriteFlagLoaded = 0x01; // a frame has been loaded
inline constexpr uint8_t kSpriteFlagOffsets = 0x02; // the animation data is in offset form
// Time scale 1.0.
inline constexpr uint16_t kSpriteScaleOne = 256;
