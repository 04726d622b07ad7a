#include "launcher/launcher_editors.h"

#include <algorithm>

namespace {

// Layout units per key step, and the preview's scale (three quarters) and origin on the page.
constexpr int32_t kEditorKeyStep = 4;
constexpr int32_t kPreviewLeft = 32;
constexpr int32_t kPreviewTop = 142;
// Side of the corner handle (page units).
constexpr int32_t kHandleSide = 11;
// The smallest screen: 16 quarters (64 x 48).
constexpr int32_t kMinQuarters = kMinLayoutScreenWidth / 4;
// Longest controller name shown (characters).
constexpr size_t kControllerNameLimit = 111;

const char* const kInputNames[kPadInputCount]
    = { "A / Cross", "B / Circle", "X / Square", "Y / Triangle", "Back / Share", "Guide", "Start / Options", "L3", "R3",
          "LB / L1", "RB / R1", "D-pad Up", "D-pad Down", "D-pad Left", "D-pad Right", "Misc", "Paddle 1", "Paddle 2",
          "Paddle 3", "Paddle 4", "Touchpad", "Left stick Left", "Left stick Right", "Left stick Up", "Left stick Down",
          "Right stick Left", "Right stick Right", "Right stick Up", "Right stick Down", "LT / L2", "RT / R2" };

const char* const kActionNames[kBindingCount]
    = { "A", "B", "Select", "Start", "Right", "Left", "Up", "Down", "R", "L", "X", "Y", "Swap screens" };

// Extended keys carry 256 on top of their set-1 make code.
constexpr int32_t kExtended = 256;
const KeyScan kKeyScans[kKeyScanCount] = {
    { 0x1E, 4 }, { 0x30, 5 }, { 0x2E, 6 }, { 0x20, 7 }, { 0x12, 8 }, { 0x21, 9 }, { 0x22, 10 }, { 0x23, 11 },
    { 0x17, 12 }, { 0x24, 13 }, { 0x25, 14 }, { 0x26, 15 }, { 0x32, 16 }, { 0x31, 17 }, { 0x18, 18 }, { 0x19, 19 },
    { 0x10, 20 }, { 0x13, 21 }, { 0x1F, 22 }, { 0x14, 23 }, { 0x16, 24 }, { 0x2F, 25 }, { 0x11, 26 }, { 0x2D, 27 },
    { 0x15, 28 }, { 0x2C, 29 }, // letters A-Z
    { 0x02, 30 }, { 0x03, 31 }, { 0x04, 32 }, { 0x05, 33 }, { 0x06, 34 }, { 0x07, 35 }, { 0x08, 36 }, { 0x09, 37 },
    { 0x0A, 38 }, { 0x0B, 39 }, // digits 1-9, 0
    { 0x1C, 40 }, { 0x01, 41 }, { 0x0E, 42 }, { 0x0F, 43 }, { 0x39, 44 }, // Return Escape Backspace Tab Space
    { 0x0C, 45 }, { 0x0D, 46 }, { 0x1A, 47 }, { 0x1B, 48 }, { 0x2B, 49 }, { 0x27, 51 }, { 0x28, 52 }, { 0x29, 53 },
    { 0x33, 54 }, { 0x34, 55 }, { 0x35, 56 }, { 0x56, 100 }, // punctuation, the extra backslash key
    { 0x3B, 58 }, { 0x3C, 59 }, { 0x3D, 60 }, { 0x3E, 61 }, { 0x3F, 62 }, { 0x40, 63 }, { 0x41, 64 }, { 0x42, 65 },
    { 0x43, 66 }, { 0x44, 67 }, { 0x57, 68 }, { 0x58, 69 }, // F1-F12
    { kExtended + 0x52, 73 }, { kExtended + 0x47, 74 }, { kExtended + 0x49, 75 }, { kExtended + 0x53, 76 },
    { kExtended + 0x4F, 77 }, { kExtended + 0x51, 78 }, // Insert Home PageUp Delete End PageDown
    { kExtended + 0x4D, 79 }, { kExtended + 0x4B, 80 }, { kExtended + 0x50, 81 }, { kExtended + 0x48, 82 }, // arrows
    { kExtended + 0x35, 84 }, { 0x37, 85 }, { 0x4A, 86 }, { 0x4E, 87 },
    { kExtended + 0x1C, 88 }, // keypad / * - + Enter
    { 0x4F, 89 }, { 0x50, 90 }, { 0x51, 91 }, { 0x4B, 92 }, { 0x4C, 93 }, { 0x4D, 94 }, { 0x47, 95 }, { 0x48, 96 },
    { 0x49, 97 }, { 0x52, 98 }, { 0x53, 99 }, // keypad 1-9, 0, period
};

// The size of a screen of q quarters within the space from its position: below 16 quarters the smallest screen.
void editor_apply_quarters(ScreenRect* rect, int32_t x, int32_t y, int32_t quarters)
{
    if (quarters < kMinQuarters) {
        rect->w = kMinLayoutScreenWidth;
        rect->h = kMinLayoutScreenWidth / 4 * 3;
        return;
    }
    quarters = std::min({ quarters, (kLayoutSpaceWidth - x) / 4, (kLayoutSpaceHeight - y) / 3 });
    rect->w = 4 * quarters;
    rect->h = 3 * quarters;
}

bool editor_inside(const PageBox& box, int32_t x, int32_t y)
{
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

} // namespace

ScreenLayout launcher_layout_preset(LayoutPreset preset)
{
    switch (preset) {
    case LayoutPreset::SideBySide: return { { 112, 184, 256, 192 }, { 400, 184, 256, 192 } };
    case LayoutPreset::BottomFocus: return { { 64, 200, 128, 96 }, { 224, 96, 480, 360 } };
    case LayoutPreset::Stacked: break;
    }
    return port_layout_defaults();
}

ScreenRect* launcher_layout_screen(ScreenLayout* layout, int32_t selected)
{
    return selected == 0 ? &layout->upper : &layout->lower;
}

void launcher_layout_move(ScreenRect* rect, int32_t dx, int32_t dy)
{
    rect->x = std::clamp(rect->x + kEditorKeyStep * dx, 0, kLayoutSpaceWidth - rect->w);
    rect->y = std::clamp(rect->y + kEditorKeyStep * dy, 0, kLayoutSpaceHeight - rect->h);
}

void launcher_layout_resize(ScreenRect* rect, int32_t dx, int32_t dy)
{
    editor_apply_quarters(rect, rect->x, rect->y, rect->w / 4 + dx + dy);
}

PageBox launcher_layout_preview(const ScreenRect& rect)
{
    return { 3 * rect.x / 4 + kPreviewLeft, 3 * rect.y / 4 + kPreviewTop, 3 * (rect.x + rect.w) / 4 + kPreviewLeft,
        3 * (rect.y + rect.h) / 4 + kPreviewTop };
}

PageBox launcher_layout_handle(const ScreenRect& rect)
{
    PageBox box = launcher_layout_preview(rect);
    return { box.right - kHandleSide, box.bottom - kHandleSide, box.right, box.bottom };
}

bool launcher_layout_press(LayoutDrag* drag, const ScreenLayout& layout, int32_t x, int32_t y)
{
    ScreenLayout copy = layout;
    if (editor_inside(launcher_layout_handle(*launcher_layout_screen(&copy, drag->selected)), x, y)) {
        drag->resizing = 1;
        drag->dragging = 0;
    } else if (editor_inside(launcher_layout_preview(layout.lower), x, y)) {
        drag->selected = 1;
        drag->dragging = 1;
        drag->resizing = 0;
    } else if (editor_inside(launcher_layout_preview(layout.upper), x, y)) {
        drag->selected = 0;
        drag->dragging = 1;
        drag->resizing = 0;
    } else {
        return false;
    }
    drag->initial = *launcher_layout_screen(&copy, drag->selected);
    drag->origin_x = x;
    drag->origin_y = y;
    return true;
}

void launcher_layout_drag(const LayoutDrag& drag, ScreenLayout* layout, int32_t x, int32_t y)
{
    if (drag.dragging == 0 && drag.resizing == 0)
        return;
    int32_t dx = (x - drag.origin_x) * 4 / 3;
    int32_t dy = (y - drag.origin_y) * 4 / 3;
    ScreenRect* rect = launcher_layout_screen(layout, drag.selected);
    const ScreenRect& initial = drag.initial;
    if (drag.resizing != 0) {
        *rect = initial;
        editor_apply_quarters(rect, initial.x, initial.y, (3 * dy + 4 * dx) / 25 + initial.w / 4);
        return;
    }
    rect->x = std::clamp(initial.x + dx, 0, kLayoutSpaceWidth - initial.w);
    rect->y = std::clamp(initial.y + dy, 0, kLayoutSpaceHeight - initial.h);
    rect->w = initial.w;
    rect->h = initial.h;
}

bool launcher_finish_binding(InputBindings* bindings, BindingCapture* capture, int32_t value)
{
    const int32_t id = capture->capture_id;
    if (value == -1 || id == 0) {
        *capture = {};
        return true;
    }
    const bool key_slot = id >= kBindKeyButton && id < kBindKeyButton + kBindingCount;
    const bool pad_slot = id >= kBindPadButton && id < kBindPadButton + kBindingCount;
    int32_t* slots = nullptr;
    int32_t action = 0;
    if (key_slot && value >= kMinBindScancode && value <= kMaxBindScancode && value != kScancodeM) {
        slots = bindings->keyboard;
        action = id - kBindKeyButton;
    } else if (pad_slot && value >= 0 && value < kPadInputCount && value != kPadGuide) {
        slots = bindings->controller;
        action = id - kBindPadButton;
    } else {
        return false;
    }
    for (int32_t other = 0; other < kBindingCount; ++other)
        if (other != action && slots[other] == value) {
            slots[other] = slots[action];
            break;
        }
    slots[action] = value;
    *capture = {};
    return true;
}

bool launcher_poll_capture(InputBindings* bindings, BindingCapture* capture, uint32_t mask, bool foreground)
{
    const bool pad_capture
        = capture->capture_id >= kBindPadButton && capture->capture_id < kBindPadButton + kBindingCount;
    if (!pad_capture || !foreground) {
        capture->capture_neutral = 0;
        return false;
    }
    if (mask == 0) {
        capture->capture_neutral = 1;
        return false;
    }
    if (capture->capture_neutral == 0)
        return false;
    capture->capture_neutral = 0;
    if ((mask & (mask - 1)) != 0)
        return false;
    int32_t bit = 0;
    while (((mask >> bit) & 1u) == 0)
        ++bit;
    return launcher_finish_binding(bindings, capture, bit);
}

std::string launcher_controller_status(const std::optional<std::string>& name, bool service_available, bool devices)
{
    if (name) {
        std::string shown = *name;
        // Cut at a character boundary of the UTF-8 text.
        size_t characters = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80 && ++characters > kControllerNameLimit) {
                shown.resize(i);
                break;
            }
        return "Connected: " + shown;
    }
    if (!service_available)
        return "SDL2 controller service unavailable (keyboard works).";
    if (devices)
        return "No mapped controller \xE2\x80\x94 SDL mapping required.";
    return "No controller connected. Connect one to bind buttons.";
}

const char* launcher_input_name(int32_t input)
{
    return input >= 0 && input < kPadInputCount ? kInputNames[input] : "Unknown";
}

const char* launcher_action_name(int32_t action)
{
    return action >= 0 && action < kBindingCount ? kActionNames[action] : "";
}

const KeyScan* launcher_key_scans()
{
    return kKeyScans;
}

int32_t launcher_sdl_from_scan(int32_t scan)
{
    for (const KeyScan& row : kKeyScans)
        if (row.scan == scan)
            return row.sdl;
    return -1;
}

int32_t launcher_key_capture_value(int32_t scan)
{
    int32_t sdl = launcher_sdl_from_scan(scan);
    if (sdl < kMinBindScancode || sdl > kMaxBindScancode || sdl == kScancodeM || sdl == kScancodeEscape)
        return -1;
    return sdl;
}
