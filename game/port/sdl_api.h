// Run-time binding of the SDL2 library, shared by the sources of the SDL layer. Only this library's sources
// include this header: it is the one place that sees the SDL headers.
#pragma once

#ifndef SDL_MAIN_HANDLED
#define SDL_MAIN_HANDLED 1
#endif
#include "game/port/sdl_layout.h"

#include <SDL.h>
#include <cstdint>
#include <string>

// The functions the window, input and audio layer binds by name, in binding order.
#define KEST_SDL_FUNCTIONS(X)                                                                                          \
    X(SetHint)                                                                                                         \
    X(RenderSetLogicalSize)                                                                                            \
    X(RenderClear)                                                                                                     \
    X(Init)                                                                                                            \
    X(Quit)                                                                                                            \
    X(SetMainReady)                                                                                                    \
    X(SetWindowTitle)                                                                                                  \
    X(GetError)                                                                                                        \
    X(CreateWindow)                                                                                                    \
    X(CreateRenderer)                                                                                                  \
    X(CreateTexture)                                                                                                   \
    X(DestroyWindow)                                                                                                   \
    X(DestroyRenderer)                                                                                                 \
    X(DestroyTexture)                                                                                                  \
    X(PollEvent)                                                                                                       \
    X(GetKeyboardFocus)                                                                                                \
    X(GetKeyboardState)                                                                                                \
    X(UpdateTexture)                                                                                                   \
    X(RenderCopy)                                                                                                      \
    X(RenderPresent)                                                                                                   \
    X(Delay)                                                                                                           \
    X(GetPerformanceCounter)                                                                                           \
    X(GetPerformanceFrequency)                                                                                         \
    X(InitSubSystem)                                                                                                   \
    X(OpenAudioDevice)                                                                                                 \
    X(CloseAudioDevice)                                                                                                \
    X(PauseAudioDevice)                                                                                                \
    X(LockAudioDevice)                                                                                                 \
    X(UnlockAudioDevice)

// Bound only when present: reading back the presented picture, and switching off the texture's alpha blending
// (the screens are opaque; blending them costs about a third of each presentation).
#define KEST_SDL_OPTIONAL_FUNCTIONS(X)                                                                                 \
    X(RenderReadPixels)                                                                                                \
    X(GetRendererOutputSize)                                                                                           \
    X(SetTextureBlendMode)

// The bound functions of the open layer; every pointer is nullptr while closed.
struct SdlApi {
#define KEST_SDL_SLOT(name) decltype(&SDL_##name) name;
    KEST_SDL_FUNCTIONS(KEST_SDL_SLOT)
    KEST_SDL_OPTIONAL_FUNCTIONS(KEST_SDL_SLOT)
#undef KEST_SDL_SLOT
};

// The SDL library's state, loaded and bound by port_sdl_open and unloaded by port_sdl_close (no reset: a reset would
// leave the library loaded behind it).
struct SdlLibraryState {
    // The bound functions (window, input and audio of the game program).
    SdlApi sdl_api = {};
    // A replacement file name set for tests, or empty for the normal one.
    std::string library_override;
};
extern SdlLibraryState sdl_library;

// The file name the layer loads SDL2 from.
const char* sdl_library_name();

// Looks up one function of a loaded library and converts it to the slot's type; false when it is missing.
template <typename Function> bool sdl_bind(void* library, const char* name, Function& slot);

// A function of a loaded library by name, or nullptr.
void* sdl_symbol(void* library, const char* name);

// Shared state of the layer's parts.
// Window: the SDL window while one is open (input compares it with the keyboard focus), the lower screen's
// rectangle in the renderer's logical space, and whether the intro view is on.
SDL_Window* sdl_window_handle();
ScreenRect sdl_window_lower_rect();
int sdl_window_intro_view();
// Input: the bindings read at opening, the poll state cleared at opening and closing, and the pointer queue
// replaced by one cancel event with the pointer released (single-screen swap, closing).
void sdl_input_load_bindings();
void port_sdl_input_reset();
void sdl_pointer_cancel_all();
void sdl_pointer_clear();
// Audio: the sound pack and device at opening and closing; whether a device is open.
void sdl_audio_open();
void sdl_audio_close();
int sdl_audio_device_open();

template <typename Function> bool sdl_bind(void* library, const char* name, Function& slot)
{
    void* symbol = sdl_symbol(library, name);
    slot = reinterpret_cast<Function>(symbol);
    return symbol != nullptr;
}
