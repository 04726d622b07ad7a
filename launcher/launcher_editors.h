// The editors of the Screen layout and Input bindings pages: the layout presets, moving and resizing a screen by
// keys and by mouse, capturing a key or controller input for a binding (with the swap rule for conflicts), the
// controller poll's capture and status line, and the tables of keys and controller input names.
#pragma once

#include "game/shell/base/input_texts.h"

#include <cstdint>
#include <optional>
#include <string>

// The three layout presets.
enum class LayoutPreset : int32_t { Stacked, SideBySide, BottomFocus };
ScreenLayout launcher_layout_preset(LayoutPreset preset);

// The selected screen's rectangle of a layout (0 upper, 1 lower).
ScreenRect* launcher_layout_screen(ScreenLayout* layout, int32_t selected);

// Arrow keys of the layout page: without Shift the selected screen moves by 4 units (dx, dy are -1, 0 or +1),
// clamped into the space; with Shift it is resized by one quarter step, its position staying.
void launcher_layout_move(ScreenRect* rect, int32_t dx, int32_t dy);
void launcher_layout_resize(ScreenRect* rect, int32_t dx, int32_t dy);

// A mouse drag of the layout page.
struct LayoutDrag {
    int32_t selected; // 0 upper, 1 lower
    int32_t dragging;
    int32_t resizing;
    ScreenRect initial; // the selected rectangle when the drag began
    int32_t origin_x; // the mouse position (page units) when the drag began
    int32_t origin_y;
};

// The preview rectangle of a screen on the page (left, top, right, bottom in page units), and its corner handle.
struct PageBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
PageBox launcher_layout_preview(const ScreenRect& rect);
PageBox launcher_layout_handle(const ScreenRect& rect);

// Button down at a page point: the selected screen's handle starts a resize, else the lower and then the upper
// screen start a move (selecting it). Answers true when a drag started.
bool launcher_layout_press(LayoutDrag* drag, const ScreenLayout& layout, int32_t x, int32_t y);
// Mouse move while dragging: moves or resizes the selected screen of `layout` from the drag's start.
void launcher_layout_drag(const LayoutDrag& drag, ScreenLayout* layout, int32_t x, int32_t y);

// Capture of a binding: the id of the button being captured (126..138 keys of actions 0..12, 139..151 controller
// inputs), 0 when none, and whether a controller poll has seen no input since.
constexpr int32_t kBindKeyButton = 126;
constexpr int32_t kBindPadButton = 139;
struct BindingCapture {
    int32_t capture_id;
    int32_t capture_neutral;
};

// Assigns a captured value to the slot being captured: -1 ends the capture; a key slot takes 4..511 but not 16,
// a controller slot 0..30 but not 5 (anything else is ignored and the capture goes on). Another action of the
// same kind that holds the value takes the slot's previous value. Answers true when the capture ended.
bool launcher_finish_binding(InputBindings* bindings, BindingCapture* capture, int32_t value);

// One controller poll's part in a capture: `mask` is the 31-bit input mask, `foreground` whether the launcher is
// the foreground window. Answers true when the capture ended with a binding.
bool launcher_poll_capture(InputBindings* bindings, BindingCapture* capture, uint32_t mask, bool foreground);

// The status line of the controller poll: with a controller name "Connected: <name>" (at most 111 characters of
// it), else the text for an unavailable controller service, devices without a mapping, or no device.
std::string launcher_controller_status(const std::optional<std::string>& name, bool service_available, bool devices);

// The caption of a controller input (0..30; larger numbers "Unknown").
const char* launcher_input_name(int32_t input);
// The action names, in binding order.
const char* launcher_action_name(int32_t action);

// The key table: PC set-1 scan codes (+256 for extended keys) and the SDL scancodes of the same keys.
struct KeyScan {
    int32_t scan;
    int32_t sdl;
};
constexpr int32_t kKeyScanCount = 91;
const KeyScan* launcher_key_scans();
// The SDL scancode of a scan code, or -1 when the key is not in the table.
int32_t launcher_sdl_from_scan(int32_t scan);
// What a key press does during a key capture: the SDL scancode to bind, or -1 to beep and keep capturing.
int32_t launcher_key_capture_value(int32_t scan);
