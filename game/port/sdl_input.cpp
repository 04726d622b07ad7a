#include "game/port/sdl_input.h"

#include "game/port/sdl_api.h"
#include "game/port/sdl_audio.h"
#include "game/port/sdl_controller.h"
#include "game/port/sdl_window.h"
#include "game/shell/base/module_resets.h"
#include "platform/env.h"

namespace {

// The bindings, read again at every opening (sdl_input_load_bindings); port_sdl_input_reset leaves them.
struct SdlBindingsState {
    // The bindings read at the last opening.
    InputBindings bindings = port_bindings_defaults();
};
SdlBindingsState input_bindings;

// The pointer queue and press of the current frame, rebuilt by each poll; port_sdl_input_reset leaves them.
struct SdlPointerState {
    // The pointer queue of this frame: events, write count and read position.
    PointerEvent pointer_events[kPointerQueueSize];
    int32_t pointer_count = 0;
    int32_t pointer_read = 0;
    // Set between an accepted press and its release.
    int pointer_held = 0;
};
SdlPointerState sdl_pointer;

// The keys held at the last poll, cleared by port_sdl_input_reset.
struct SdlInputState {
    // M was held at the last poll.
    int m_key = 0;
    // The window had keyboard focus at the last poll.
    int pad_focused = 0;
    // The controller's swap input was held at the last poll.
    int pad_swap_held = 0;
};
SdlInputState sdl_input;

// Appends an event; when the queue is full a non-drag replaces the last entry and a drag is dropped.
void push_event(int32_t type, int32_t x, int32_t y)
{
    if (sdl_pointer.pointer_count < kPointerQueueSize) {
        sdl_pointer.pointer_events[sdl_pointer.pointer_count++] = { type, x, y };
    } else if (type != kPointerDrag) {
        sdl_pointer.pointer_events[kPointerQueueSize - 1] = { type, x, y };
    }
}

// The window shows the lower screen: two screens, the intro view, or one screen showing the lower.
bool lower_shown()
{
    return port_sdl_dual() != 0 || sdl_window_intro_view() != 0 || port_sdl_showing_upper() == 0;
}

// The left mouse button and window focus, turned into pointer events.
void handle_event(const SDL_Event& event, bool* keyboard_swapped)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.repeat == 0
            && static_cast<int32_t>(event.key.keysym.scancode) == input_bindings.bindings.keyboard[kBindSwap]
            && port_sdl_request_screen_swap() != 0)
            *keyboard_swapped = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            port_sdl_mouse(kMouseLeftDown, event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION: port_sdl_mouse(kMouseMotion, event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            port_sdl_mouse(kMouseLeftUp, event.button.x, event.button.y);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            port_sdl_mouse(kMouseFocusLost, 0, 0);
        break;
    default: break;
    }
}

} // namespace

void sdl_input_load_bindings()
{
    input_bindings.bindings = port_bindings_defaults();
    std::optional<std::string> text = platform::env_get("KEST_INPUT_BINDINGS");
    if (text.has_value())
        port_bindings_parse(text->c_str(), &input_bindings.bindings);
}

void port_sdl_input_reset()
{
    sdl_input = SdlInputState {};
}
KEST_MODULE_RESET(Subsystem, port_sdl_input_reset)

void sdl_pointer_clear()
{
    sdl_pointer.pointer_count = 0;
    sdl_pointer.pointer_read = 0;
    sdl_pointer.pointer_held = 0;
}

void sdl_pointer_cancel_all()
{
    sdl_pointer_clear();
    push_event(kPointerCancel, 0, 0);
}

const InputBindings& port_sdl_bindings()
{
    return input_bindings.bindings;
}

void queue_pointer(int32_t type, int32_t x, int32_t y)
{
    if (type == kPointerCancel) {
        push_event(type, x, y);
        return;
    }
    if (type < kPointerPress || type > kPointerRelease)
        return;
    int32_t mapped_x = x;
    int32_t mapped_y = y;
    if (lower_shown() && port_layout_lower_point(sdl_window_lower_rect(), &mapped_x, &mapped_y) != 0) {
        push_event(type, mapped_x, mapped_y);
        if (type == kPointerPress)
            sdl_pointer.pointer_held = 1;
        return;
    }
    if (type == kPointerPress)
        return;
    sdl_pointer.pointer_held = 0;
    push_event(kPointerCancel, x, y);
}

void port_sdl_mouse(int32_t action, int32_t x, int32_t y)
{
    switch (action) {
    case kMouseLeftDown: queue_pointer(kPointerPress, x, y); break;
    case kMouseMotion:
        if (sdl_pointer.pointer_held != 0)
            queue_pointer(kPointerDrag, x, y);
        break;
    case kMouseLeftUp:
        if (sdl_pointer.pointer_held != 0) {
            queue_pointer(kPointerRelease, x, y);
            sdl_pointer.pointer_held = 0;
        }
        break;
    case kMouseFocusLost:
        if (sdl_pointer.pointer_held != 0) {
            sdl_pointer.pointer_held = 0;
            push_event(kPointerCancel, 0, 0);
        }
        break;
    default: break;
    }
}

int port_sdl_pointer_held()
{
    return sdl_pointer.pointer_held;
}

int port_sdl_take_pointer(PointerEvent* event)
{
    if (event == nullptr || sdl_pointer.pointer_read >= sdl_pointer.pointer_count)
        return 0;
    *event = sdl_pointer.pointer_events[sdl_pointer.pointer_read++];
    return 1;
}

int port_sdl_poll(uint16_t* keys)
{
    sdl_pointer.pointer_count = 0;
    sdl_pointer.pointer_read = 0;
    if (sdl_library.sdl_api.PollEvent == nullptr)
        return 0;
    bool keyboard_swapped = false;
    SDL_Event event;
    while (sdl_library.sdl_api.PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT)
            return 0;
        handle_event(event, &keyboard_swapped);
    }

    int n = 0;
    const Uint8* keyboard = sdl_library.sdl_api.GetKeyboardState(&n);
    if (keyboard == nullptr)
        n = 0;
    if (n > kScancodeEscape && keyboard[kScancodeEscape] != 0)
        return 0;
    if (n > kScancodeM && keyboard[kScancodeM] != 0) {
        if (sdl_input.m_key == 0 && sdl_audio_device_open() != 0)
            port_sdl_toggle_mute();
        sdl_input.m_key = 1;
    } else {
        sdl_input.m_key = 0;
    }

    uint32_t pad = controller_poll();
    bool focused = sdl_window_handle() != nullptr && sdl_library.sdl_api.GetKeyboardFocus() == sdl_window_handle();
    if (input_bindings.bindings.controller_enabled != 0) {
        int swap_held = (pad >> input_bindings.bindings.controller[kBindSwap]) & 1u ? 1 : 0;
        if (focused && sdl_input.pad_focused != 0 && swap_held != 0 && sdl_input.pad_swap_held == 0
            && !keyboard_swapped)
            port_sdl_request_screen_swap();
        sdl_input.pad_focused = focused ? 1 : 0;
        sdl_input.pad_swap_held = swap_held;
    }
    if (!focused)
        pad = 0;
    if (keys != nullptr)
        *keys = port_input_key_mask(input_bindings.bindings, keyboard, n, pad);
    return 1;
}
