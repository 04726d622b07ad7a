// One touch event of the lower screen, as the window's input layer queues it and the front end and the battle
// input take it. A plain type of its own, so that the callers' service tables need not include the SDL layer.
#pragma once

#include <cstdint>

// One touch event: type 0 press, 1 drag, 2 release, 3 cancel; x 0..255 and y 0..191 in lower-screen pixels for
// types 0..2.
struct PointerEvent {
    int32_t type;
    int32_t x;
    int32_t y;
};

enum PointerType : int32_t {
    kPointerPress = 0,
    kPointerDrag = 1,
    kPointerRelease = 2,
    kPointerCancel = 3,
};
