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
// Bytes of a cell list's count and of each of its sprites.
constexpr uint64_t kCellListCountBytes = 2;
constexpr uint64_t kCellBytes = 6;
// Commands or skipped pairs read in one load before the sequence is taken as stopped.
constexpr uint32_t kLoadStepLimit = 4096;

// What loading a frame from the cursor met.
enum class Load { Frame, Stop, End };

bool offset_form(const PortRetailAiSprite& sprite)
{
    return (sprite.flags & kSpriteFlagOffsets) != 0;
}

// Whether `bytes` bytes at byte `offset` of offset-form data lie inside it. Pointer-form data points into the
// program's own tables and is taken as it is.
bool fits(const PortRetailAiSprite& sprite, uint64_t offset, uint64_t bytes)
{
    return !offset_form(sprite) || offset + bytes <= sprite.size;
}

// The byte offset of a pointer into the sprite's data.
uint64_t offset_of(const PortRetailAiSprite& sprite, const uint8_t* at)
{
    return static_cast<uint64_t>(at - sprite.data);
}

// An offset of the offset form at byte `at` of the data (bit 0 ignored), or false when it lies past the data.
bool even_offset(const PortRetailAiSprite& sprite, uint64_t at, uint64_t* out)
{
    if (!fits(sprite, at, 2))
        return false;
    *out = read_u16(sprite.data + at) & ~1u;
    return true;
}

// The frame table, or null when it lies past the data.
const uint8_t* frame_table(const PortRetailAiSprite& sprite)
{
    if (offset_form(sprite)) {
        uint64_t table = 0;
        return even_offset(sprite, 0, &table) && fits(sprite, table, 0) ? sprite.data + table : nullptr;
    }
    const void* entry;
    std::memcpy(&entry, sprite.data, sizeof(entry));
    return static_cast<const uint8_t*>(entry);
}

// The first pair of animation n, or null when the animation table, its entry or the sequence lies past the data.
const uint8_t* animation_sequence(const PortRetailAiSprite& sprite, uint32_t animation)
{
    if (offset_form(sprite)) {
        uint64_t table = 0;
        uint64_t sequence = 0;
        if (!even_offset(sprite, 2, &table) || !even_offset(sprite, table + 2ull * animation, &sequence)
            || !fits(sprite, table + sequence, 0))
            return nullptr;
        return sprite.data + table + sequence;
    }
    const void* entry;
    std::memcpy(&entry, sprite.data + (1 + animation) * sizeof(void*), sizeof(entry));
    return static_cast<const uint8_t*>(entry);
}

// Makes frame `index` of the frame table current: its cell list and affine header. False when the frame's entry,
// affine header or cell list (its count and every sprite it counts) lies past the data.
bool take_frame(PortRetailAiSprite& sprite, uint32_t index)
{
    const uint8_t* frame;
    if (offset_form(sprite)) {
        const uint64_t table = offset_of(sprite, sprite.frames);
        uint64_t at = 0;
        if (!even_offset(sprite, table + 2ull * index, &at) || !fits(sprite, table + at, 2))
            return false;
        frame = sprite.frames + at;
    } else {
        const void* entry;
        std::memcpy(&entry, sprite.frames + index * sizeof(void*), sizeof(entry));
        frame = static_cast<const uint8_t*>(entry);
    }
    const uint8_t* cells = frame;
    const uint8_t* affine = nullptr;
    uint16_t first = read_u16(frame);
    if ((first & kAffineHeaderFlag) != 0) {
        uint32_t count = first & kAffineCountMask;
        affine = frame + 2;
        // Fixed: the affine header and the cell list after it are held to the data.
        if (!fits(sprite, offset_of(sprite, frame), 2 * (kAffineEntryWords * count + 1) + kCellListCountBytes))
            return false;
        cells = frame + 2 * (kAffineEntryWords * count + 1);
    }
    if (!fits(sprite, offset_of(sprite, cells), kCellListCountBytes + kCellBytes * uint64_t { read_u16(cells) }))
        return false;
    sprite.affine = affine;
    sprite.cells = cells;
    return true;
}

// Frees a sprite whose data ends before what it needs.
Load end_sprite(PortRetailAiSprite& sprite)
{
    sprite.data = nullptr;
    sprite.cells = nullptr;
    sprite.affine = nullptr;
    return Load::End;
}

// Reads pairs from the cursor until a frame long enough to show at `scale` is loaded, or a stop or an end.
Load load_frame(PortRetailAiSprite& sprite, uint16_t scale)
{
    // Fixed: a sequence that only loops through commands or pairs too short to show would spin for ever; after
    // kLoadStepLimit steps it is taken as stopped.
    for (uint32_t step = 0; step < kLoadStepLimit; ++step) {
        // Fixed: a sequence or frame that runs past its data ends the sprite instead of being read beyond it.
        if (!fits(sprite, offset_of(sprite, sprite.cursor), kPairSize))
            return end_sprite(sprite);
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
            if (!take_frame(sprite, value))
                return end_sprite(sprite);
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
    return fits(sprite, offset_of(sprite, sprite.cursor), kPairSize) && read_u16(sprite.cursor) == 0
        && read_u16(sprite.cursor + 2) == kCommandStop;
}

// Points the sprite at its data's frame table and animation n; false (the sprite freed) when either lies past
// the data.
bool start_animation(PortRetailAiSprite& sprite, uint32_t animation)
{
    sprite.frames = frame_table(sprite);
    const uint8_t* sequence = sprite.frames != nullptr ? animation_sequence(sprite, animation) : nullptr;
    if (sequence == nullptr) {
        end_sprite(sprite);
        return false;
    }
    sprite.sequence_start = sprite.cursor = sequence;
    return true;
}

} // namespace

PortRetailAiSprite* PortRetailAiSprite_Init(
    PortRetailAiSprite* sprite, const void* data, uint32_t size, uint16_t tag, uint8_t flags)
{
    *sprite = PortRetailAiSprite {};
    sprite->flags = flags;
    sprite->data = static_cast<const uint8_t*>(data);
    sprite->size = size;
    sprite->tag = tag;
    sprite->time_scale = kSpriteScaleOne;
    if (sprite->data == nullptr || !start_animation(*sprite, 0))
        return sprite;
    load_frame(*sprite, kSpriteScaleOne);
    return sprite;
}

PortRetailAiSprite* PortRetailAiSprite_SetAnimation(PortRetailAiSprite* sprite, uint32_t animation)
{
    if (sprite == nullptr || sprite->data == nullptr)
        return sprite;
    // Fixed: an animation number whose table entry or sequence lies past the data frees the sprite.
    const uint8_t* sequence = animation_sequence(*sprite, animation);
    if (sequence == nullptr) {
        end_sprite(*sprite);
        return sprite;
    }
    sprite->sequence_start = sprite->cursor = sequence;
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

void PortRetailAiSprite_SetFile(PortRetailAiSprite* sprite, const void* data, uint32_t size)
{
    sprite->data = static_cast<const uint8_t*>(data);
    sprite->size = size;
    if (sprite->data == nullptr)
        return;
    start_animation(*sprite, 0);
}
