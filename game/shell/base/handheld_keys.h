// The handheld's key bits: the mask that the key state (keypad.h) and every battle, menu and front-end reader use.
#pragma once

#include <cstdint>

// The handheld's 12-bit key mask (bits 12..15 are always 0).
enum HandheldKeys : uint16_t {
    kKeyA = 1,
    kKeyB = 2,
    kKeySelect = 4,
    kKeyStart = 8,
    kKeyRight = 16,
    kKeyLeft = 32,
    kKeyUp = 64,
    kKeyDown = 128,
    kKeyR = 256,
    kKeyL = 512,
    kKeyX = 1024,
    kKeyY = 2048,
};
