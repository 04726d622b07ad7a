// The handheld's sprite sizes: width and height in pixels by shape (0 square, 1 wide, 2 tall; shape 3 is not drawn)
// and size (attribute 1 bits 14-15). Every drawer of handheld sprite attributes reads this one table.
#pragma once

#include <cstdint>

inline constexpr uint8_t kSpriteSizes[3][4][2] = {
    { { 8, 8 }, { 16, 16 }, { 32, 32 }, { 64, 64 } },
    { { 16, 8 }, { 32, 8 }, { 32, 16 }, { 64, 32 } },
    { { 8, 16 }, { 8, 32 }, { 16, 32 }, { 32, 64 } },
};
