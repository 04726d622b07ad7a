#include "game/effects/sprite_anim.h"

#include "game/effects/effects_common.h"

#include <cstring>

namespace {

using effects_common::read_u16;

// Sequence pair values of a command (duration 0).
constexpr uint16_t kCommandStop = 0;
constexpr uint16_t kCommandEnd = 1;
constexpr uint16_t kCommandLoop = 255;
// Bytes of one {duration, value} pair.
constexpr uint32_t kPairSize = 4;
// Bit of a frame's first u16 that marks an affine header, and the mask of its entry count.
constexpr uint16_t kAffineHeaderFlag = 0x8000;
constexpr uint16_t kAffineCountMask = 0x7FFF;
// u16 values of one affine header entry {angle, x scale, y scale}.
constexpr uint32_t kAffineEntryWords = 3;
// Commands or skipped pairs read in one load before the sequence is taken as stopped.
constexpr uint32_t kLoadStepLimit = 4096;

// What loading a frame from the cursor met.
enum class Load { Frame, Stop, End };

// An offset of the offset form; bit 0 is ignored.
uint32_t even_offset(const uint8_t* at)
{
    return read_u16(at) & ~1u;
}

const uint8_t* frame_table(const PortRetailAiSprite& sprite)
{
    if ((sprite.flags & kSpriteFlagOffsets) != 0)
        return sprite.data + even_offset(sprite.data);
    const void* entry;
    std::memcpy(&entry, sprite.data, sizeof(entry));
    return static_cast<const uint8_t*>(entry);
}

const uint8_t* animation_sequence(const PortRetailAiSprite& sprite, uint32_t animation)
{
    if ((sprite.flags & kSpriteFlagOffsets) != 0) {
        const uint8_t* table = sprite.data + even_offset(sprite.data + 2);
        return table + even_offset(table + 2 * animation);
    }
    const void* entry;
    std::memcpy(&entry, sprite.data + (1 + animation) * sizeof(void*), sizeof(entry));
    return static_cast<const uint8_t*>(entry);
}

// Makes frame `index` of the frame table current: its cell list and affine header.
void take_frame(PortRetailAiSprite& sprite, uint32_t index)
{
    const uint8_t* frame;
    if ((sprite.flags & kSpriteFlagOffsets) != 0) {
        frame = sprite.frames + even_offset(sprite.frames + 2 * index);
    } else {
        const void* entry;
        std::memcpy(&entry, sprite.frames + index * sizeof(void*), sizeof(entry));
        frame = static_cast<const uint8_t*>(entry);
    }
    uint16_t first = read_u16(frame);
    if ((first & kAffineHeaderFlag) != 0) {
        uint32_t count = first & kAffineCountMask;
        sprite.affine = frame + 2;
        sprite.cells = frame + 2 * (kAffineEntryWords * count + 1);
    } else {
        sprite.affine = nullptr;
        sprite.cells = frame;
    }
}

// Reads pairs from the cursor until a frame long enough to show at `scale` is loaded, or a stop or an end.
Load load_frame(PortRetailAiSprite& sprite, uint16_t scale)
{
    // Fixed: a sequence that only loops through commands or pairs too short to show would spin for ever; after
    // kLoadStepLimit steps it is taken as stopped.
    for (uint32_t step = 0; step < kLoadStepLimit; ++step) {
        uint16_t duration = read_u16(sprite.cursor);
        uint16_t value = read_u16(sprite.cursor + 2);
        if (duration == 0) {
            if (value == kCommandStop)
                return Load::Stop;
            if (value == kCommandEnd) {
                sprite.data = nullptr;
                return Load::End;
            }
            if (value == kCommandLoop) {
                sprite.cursor = sprite.sequence_start;
                continue;
            }
            sprite.event = value;
            sprite.cursor += kPairSize;
            continue;
        }
        uint16_t total = static_cast<uint16_t>(duration * scale + sprite.fraction);
        if (total >= kSpriteScaleOne) {
            sprite.fraction = total & 0xFF;
            sprite.frames_left = static_cast<uint16_t>(total >> 8);
            take_frame(sprite, value);
            sprite.flags |= kSpriteFlagLoaded;
            return Load::Frame;
        }
        // Too short to show at this scale: the remainder carries into the next pair.
        sprite.frames_left = 0;
        sprite.fraction = total;
        sprite.cursor += kPairSize;
    }
    return Load::Stop;
}

bool on_stop(const PortRetailAiSprite& sprite)
{
    return read_u16(sprite.cursor) == 0 && read_u16(sprite.cursor + 2) == kCommandStop;
}

} // namespace

PortRetailAiSprite* PortRetailAiSprite_Init(PortRetailAiSprite* sprite, const void* data, uint16_t tag, uint8_t flags)
{
    *sprite = PortRetailAiSprite {};
    sprite->flags = flags;
    sprite->data = static_cast<const uint8_t*>(data);
    sprite->tag = tag;
    sprite->time_scale = kSpriteScaleOne;
    if (sprite->data == nullptr)
        return sprite;
    sprite->frames = frame_table(*sprite);
    sprite->sequence_start = sprite->cursor = animation_sequence(*sprite, 0);
    load_frame(*sprite, kSpriteScaleOne);
    return sprite;
}

PortRetailAiSprite* PortRetailAiSprite_SetAnimation(PortRetailAiSprite* sprite, uint32_t animation)
{
    if (sprite == nullptr || sprite->data == nullptr)
        return sprite;
    sprite->sequence_start = sprite->cursor = animation_sequence(*sprite, animation);
    sprite->frames_left = 0;
    load_frame(*sprite, kSpriteScaleOne);
    return sprite;
}

int PortRetailAiSprite_Advance(PortRetailAiSprite* sprite)
{
    if (sprite == nullptr || sprite->data == nullptr)
        return 0;
    if (sprite->time_scale == 0)
        return 1;
    if (sprite->frames_left > 0) {
        --sprite->frames_left;
        if (sprite->frames_left > 0)
            return 1;
    }
    sprite->frames_left = 0;
    // A sprite that sits on a stop stays there: every later call answers 0 again.
    if (on_stop(*sprite))
        return 0;
    sprite->cursor += kPairSize;
    return load_frame(*sprite, sprite->time_scale) == Load::Frame ? 1 : 0;
}

void PortRetailAiSprite_Restart(PortRetailAiSprite* sprite)
{
    if (sprite == nullptr || sprite->data == nullptr)
        return;
    load_frame(*sprite, kSpriteScaleOne);
}

void PortRetailAiSprite_Retime(PortRetailAiSprite* sprite)
{
    if (sprite == nullptr || sprite->data == nullptr)
        return;
    load_frame(*sprite, sprite->time_scale);
}

void PortRetailAiSprite_SetFile(PortRetailAiSprite* sprite, const void* data)
{
    sprite->data = static_cast<const uint8_t*>(data);
    if (sprite->data == nullptr)
        return;
    sprite->frames = frame_table(*sprite);
    sprite->sequence_start = sprite->cursor = animation_sequence(*sprite, 0);
}
