// The handheld's sprite sizes: width and height in pixels by shape (0 square, 1 wide, 2 tall; shape 3 is not drawn)
// and size (attribute 1 bits 14-15). Every drawer of handheld sprite attributes reads this one table.
#pragma once

#include <cstdint>

inline constexpr uint8_t kSpriteSizes[3][4][2] = {
    { { 8, 8 }, { 16, 16 }, { 32, 32 }, { 64, 64 } },
    { { 16, 8 }, { 32, 8 }, { 32, 16 }, { 64, 32 } },
    { { 8, 16 }, { 8, 32 }, { 16, 32 }, { 32, 64 } },
};

// The fields of a sprite's three attribute words: attribute 0 holds the row offset (bits 0-7, signed) and the shape
// (bits 14-15); attribute 1 the column offset (bits 0-8, from 256 negative), the flips (bits 12 and 13) and the size
// (bits 14-15); attribute 2 the first cell (bits 0-9).
inline constexpr uint32_t kSpriteShapeShift = 14;
inline constexpr uint32_t kSpriteSizeShift = 14;
inline constexpr uint32_t kSpriteRowMask = 0xFF;
inline constexpr uint32_t kSpriteColumnMask = 0x1FF;
inline constexpr int32_t kSpriteColumnNegative = 256;
inline constexpr int32_t kSpriteColumnWrap = 512;
inline constexpr uint32_t kSpriteFlipX = 0x1000;
inline constexpr uint32_t kSpriteFlipY = 0x2000;
inline constexpr uint32_t kSpriteCellMask = 0x3FF;
