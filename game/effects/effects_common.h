#pragma once

// Small helpers and constants that several of the effects' files share.

#include "game/effects/sprite_anim.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/task_system.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace effects_common {

// Bytes of one 16-colour palette.
inline constexpr uint32_t kPaletteBytes = 32;
// Bytes of a CO portrait picture.
inline constexpr uint32_t kPictureBytes = 16384;
// The identity sprite scale (1.0).
inline constexpr int32_t kScaleOne = 256;
// The flags of every effect sprite: offset-form animation data.
inline constexpr uint32_t kSpriteOffsetForm = 2;
inline constexpr uint8_t kOffsetForm = kSpriteFlagOffsets;
// Sprite sizes by shape (rows) and size (columns); shape 3 is prohibited.
inline constexpr int32_t kObjWidth[3][4] = { { 8, 16, 32, 64 }, { 16, 32, 32, 64 }, { 8, 8, 16, 32 } };
inline constexpr int32_t kObjHeight[3][4] = { { 8, 16, 32, 64 }, { 8, 8, 16, 32 }, { 16, 32, 32, 64 } };
// The tile number bits of a sprite or screen entry.
inline constexpr uint16_t kTileMask = 0x3FF;
// The linear easing curve.
inline constexpr int32_t kEaseLinear = 0;
// Highest CO id.
inline constexpr uint32_t kLastCo = 27;
// Bytes of one ROM file name entry.
inline constexpr uint32_t kFileNameBytes = 48;
// Bytes of one sprite of a cell list.
inline constexpr uint32_t kCellBytes = 6;
// Fronts of a battle.
inline constexpr uint32_t kFronts = 2;
// The viewer's visibility layer of the map grid (the side shown on screen); layer 0 is the current player's side.
inline constexpr uint32_t kViewerLayer = 1;

inline uint16_t read_u16(const uint8_t* at)
{
    uint16_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// The little-endian halfword `index` of an array.
inline uint16_t read_u16(const uint8_t* bytes, uint32_t index)
{
    return static_cast<uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

// The file name stored at the start of a block.
inline const char* name(const uint8_t* block)
{
    return reinterpret_cast<const char*>(block);
}

// Keeps a value in a task's user data.
template <class T> void store(TaskRecord* task, const T& value)
{
    static_assert(sizeof(T) <= kTaskUserDataSize && std::is_trivially_copyable_v<T>);
    std::memcpy(task->user, &value, sizeof(T));
}

// Decodes `input` bytes at `at` of a block into a destination; the decoded size, or -1 on a failed decode.
inline int64_t unpack(
    const uint8_t* block, uint32_t block_size, uint32_t at, uint32_t input, uint8_t* destination, uint32_t capacity)
{
    if (static_cast<uint64_t>(at) + input > block_size)
        return -1;
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(block + at, input, destination, capacity, &written, &consumed) != 0)
        return -1;
    return static_cast<int64_t>(written);
}

} // namespace effects_common
