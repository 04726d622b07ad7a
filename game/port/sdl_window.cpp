#include "game/port/sdl_window.h"

#include "game/port/sdl_api.h"
#include "game/port/sdl_controller.h"
#include "game/port/sdl_input.h"
#include "game/shell/base/input_texts.h"
#include "game/shell/base/shared_ids.h"
#include "platform/dynlib.h"
#include "platform/env.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kRuntimeUnavailable = "SDL2 runtime is unavailable";
constexpr const char* kVideoFailed = "SDL2 video initialization or resource creation failed";
// Bytes of one texture row.
constexpr int kRowPitch = kScreenWidth * 4;
// The rows of each screen in the two-screen texture: upper above lower.
constexpr SDL_Rect kUpperRows = { 0, 0, kScreenWidth, kScreenHeight };
constexpr SDL_Rect kLowerRows = { 0, kScreenHeight, kScreenWidth, kScreenHeight };

// The window, its renderer and its view state, opened and closed by port_sdl_open and port_sdl_close (no reset: a reset
// would leave the window open behind it).
struct SdlWindowState {
    // 1 for two screens, 0 for one.
    int dual_screen = 1;
    // The intro occupies the window (in single-screen mode the upper screen is shown).
    int intro_view = 0;
    // Single-screen mode shows the upper screen instead of the lower.
    int single_upper = 0;
    // The single-screen swap is allowed.
    int swap_allowed = 1;
    // Layout, bounds and window size of the last opening.
    ScreenGeometry geometry = port_layout_geometry(port_layout_defaults(), 1);
    // The layer's copy of the upper screen.
    uint32_t upper_copy[kScreenPixelCount];
    // The loaded SDL2 module and the objects made with it.
    void* library = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Frame pacing and the intro's step clock.
    FramePacer frame_pacer = {};
    IntroClock intro_clock = {};
    // The last failure text.
    const char* failure = kRuntimeUnavailable;
    // A clock set by tests or benchmarks, or nullptr for SDL's.
    const PacerClock* custom_clock = nullptr;
};
SdlWindowState sdl_window;
uint64_t sdl_counter()
{
    return sdl_library.sdl_api.GetPerformanceCounter != nullptr ? sdl_library.sdl_api.GetPerformanceCounter() : 0;
}

uint64_t sdl_frequency()
{
    return sdl_library.sdl_api.GetPerformanceFrequency != nullptr ? sdl_library.sdl_api.GetPerformanceFrequency() : 0;
}

void sdl_delay(uint32_t ms)
{
    if (sdl_library.sdl_api.Delay != nullptr)
        sdl_library.sdl_api.Delay(ms);
}

// SDL's performance counter and delay.
constexpr PacerClock kSdlClock = { sdl_counter, sdl_frequency, sdl_delay };

const PacerClock& pacer_clock()
{
    return sdl_window.custom_clock != nullptr ? *sdl_window.custom_clock : kSdlClock;
}

// Binds the required functions in order; the first missing one sets the failure text.
bool bind_functions()
{
    // The text must outlive this call: port_sdl_error hands it out.
    static char missing[96];
#define KEST_SDL_BIND(name)                                                                                            \
    if (!sdl_bind(sdl_window.library, "SDL_" #name, sdl_library.sdl_api.name)) {                                       \
        std::snprintf(missing, sizeof missing, "SDL2 symbol missing: sdl_fn_%s", #name);                               \
        sdl_window.failure = missing;                                                                                  \
        return false;                                                                                                  \
    }
    KEST_SDL_FUNCTIONS(KEST_SDL_BIND)
#undef KEST_SDL_BIND
#define KEST_SDL_BIND_OPTIONAL(name) sdl_bind(sdl_window.library, "SDL_" #name, sdl_library.sdl_api.name);
    KEST_SDL_OPTIONAL_FUNCTIONS(KEST_SDL_BIND_OPTIONAL)
#undef KEST_SDL_BIND_OPTIONAL
    return true;
}

void reset_view_state()
{
    sdl_window.intro_view = 0;
    sdl_window.single_upper = 0;
    sdl_window.swap_allowed = 1;
}

SDL_Rect sdl_rect(const ScreenRect& rect)
{
    return { rect.x, rect.y, rect.w, rect.h };
}

bool create_video(const char* title)
{
    if (sdl_library.sdl_api.Init(SDL_INIT_VIDEO) != 0)
        return false;
    if (port_sdl_bindings().controller_enabled != 0 && controller_open(0) == 0)
        std::fputs("SDL2 controller input unavailable; keyboard remains enabled.\n", stderr);
    sdl_window.window = sdl_library.sdl_api.CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED,
        SDL_WINDOWPOS_CENTERED, sdl_window.geometry.window_w, sdl_window.geometry.window_h,
        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (sdl_window.window == nullptr)
        return false;
    sdl_window.renderer = sdl_library.sdl_api.CreateRenderer(sdl_window.window, -1, SDL_RENDERER_SOFTWARE);
    if (sdl_window.renderer == nullptr)
        return false;
    if (sdl_library.sdl_api.RenderSetLogicalSize(
            sdl_window.renderer, sdl_window.geometry.bounds.w, sdl_window.geometry.bounds.h)
        != 0)
        return false;
    sdl_library.sdl_api.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    int texture_height = sdl_window.dual_screen != 0 ? 2 * kScreenHeight : kScreenHeight;
    sdl_window.texture = sdl_library.sdl_api.CreateTexture(
        sdl_window.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, texture_height);
    if (sdl_window.texture == nullptr)
        return false;
    if (sdl_library.sdl_api.SetTextureBlendMode != nullptr)
        sdl_library.sdl_api.SetTextureBlendMode(sdl_window.texture, SDL_BLENDMODE_NONE);
    return true;
}

} // namespace

SDL_Window* sdl_window_handle()
{
    return sdl_window.window;
}

ScreenRect sdl_window_lower_rect()
{
    return sdl_window.geometry.layout.lower;
}

int sdl_window_intro_view()
{
    return sdl_window.intro_view;
}

int port_sdl_display_mode(int two_screens)
{
    if (sdl_window.library != nullptr)
        return -1;
    sdl_window.dual_screen = two_screens != 0 ? 1 : 0;
    return 0;
}

int port_sdl_dual()
{
    return sdl_window.dual_screen;
}

void port_sdl_apply_settings()
{
    reset_view_state();
    port_sdl_input_reset();
    sdl_input_load_bindings();
    ScreenLayout layout = port_layout_defaults();
    if (sdl_window.dual_screen != 0) {
        std::optional<std::string> text = platform::env_get("KEST_SCREEN_LAYOUT");
        // Fixed: a text that could not be used was dropped without a word, so a mistyped layout looked ignored for
        // no reason; one line names the variable and why (an empty value is taken as unset).
        if (text.has_value() && !text->empty() && port_layout_parse(text->c_str(), &layout) == 0)
            std::fprintf(stderr, "KEST_SCREEN_LAYOUT ignored: \"%s\" %s; the default layout is used.\n", text->c_str(),
                port_layout_refusal(text->c_str()).c_str());
    }
    sdl_window.geometry = port_layout_geometry(layout, sdl_window.dual_screen);
}

const ScreenGeometry& port_sdl_geometry()
{
    return sdl_window.geometry;
}

int port_sdl_open(const char* title)
{
    if (sdl_window.library != nullptr)
        port_sdl_close();
    port_sdl_apply_settings();
    sdl_window.library = platform::dynlib_open(sdl_library_name());
    if (sdl_window.library == nullptr) {
        // Fixed: a failed load always reports the missing runtime; keeping the text of an earlier failed opening
        // would blame a missing function or the video set-up for a library that is not there at all.
        sdl_window.failure = kRuntimeUnavailable;
        return -1;
    }
    if (!bind_functions()) {
        port_sdl_close();
        return -1;
    }
    sdl_library.sdl_api.SetMainReady();
    if (!create_video(title)) {
        sdl_window.failure = kVideoFailed;
        port_sdl_close();
        return -1;
    }
    sdl_audio_open();
    port_pacer_start(&sdl_window.frame_pacer, pacer_clock());
    return 0;
}

void port_sdl_close()
{
    controller_close();
    sdl_audio_close();
    sdl_window.intro_clock = IntroClock {};
    reset_view_state();
    port_sdl_input_reset();
    sdl_pointer_clear();
    if (sdl_window.texture != nullptr && sdl_library.sdl_api.DestroyTexture != nullptr)
        sdl_library.sdl_api.DestroyTexture(sdl_window.texture);
    sdl_window.texture = nullptr;
    if (sdl_window.renderer != nullptr && sdl_library.sdl_api.DestroyRenderer != nullptr)
        sdl_library.sdl_api.DestroyRenderer(sdl_window.renderer);
    sdl_window.renderer = nullptr;
    if (sdl_window.window != nullptr && sdl_library.sdl_api.DestroyWindow != nullptr)
        sdl_library.sdl_api.DestroyWindow(sdl_window.window);
    sdl_window.window = nullptr;
    if (sdl_window.library != nullptr) {
        if (sdl_library.sdl_api.Quit != nullptr)
            sdl_library.sdl_api.Quit();
        platform::dynlib_close(sdl_window.library);
        sdl_window.library = nullptr;
    }
    sdl_library.sdl_api = SdlApi {};
}

const char* port_sdl_error()
{
    return sdl_window.failure;
}

void port_sdl_title(const char* text)
{
    if (sdl_window.window != nullptr && text != nullptr)
        sdl_library.sdl_api.SetWindowTitle(sdl_window.window, text);
}

void port_sdl_upper(const uint32_t* buffer)
{
    if (buffer != nullptr)
        std::memcpy(sdl_window.upper_copy, buffer, sizeof sdl_window.upper_copy);
}

int port_sdl_present(const uint32_t* lower)
{
    if (sdl_window.texture == nullptr || lower == nullptr)
        return -1;
    if (sdl_window.dual_screen != 0) {
        // Each screen goes straight into its rows of the texture.
        if (sdl_library.sdl_api.UpdateTexture(sdl_window.texture, &kUpperRows, sdl_window.upper_copy, kRowPitch) != 0
            || sdl_library.sdl_api.UpdateTexture(sdl_window.texture, &kLowerRows, lower, kRowPitch) != 0)
            return -1;
    } else {
        const uint32_t* source
            = sdl_window.intro_view != 0 || sdl_window.single_upper != 0 ? sdl_window.upper_copy : lower;
        if (sdl_library.sdl_api.UpdateTexture(sdl_window.texture, nullptr, source, kRowPitch) != 0)
            return -1;
    }
    if (sdl_library.sdl_api.RenderClear(sdl_window.renderer) != 0)
        return -1;
    if (sdl_window.dual_screen != 0) {
        SDL_Rect upper_place = sdl_rect(sdl_window.geometry.layout.upper);
        SDL_Rect lower_place = sdl_rect(sdl_window.geometry.layout.lower);
        if (sdl_library.sdl_api.RenderCopy(sdl_window.renderer, sdl_window.texture, &kUpperRows, &upper_place) != 0)
            return -1;
        if (sdl_library.sdl_api.RenderCopy(sdl_window.renderer, sdl_window.texture, &kLowerRows, &lower_place) != 0)
            return -1;
    } else {
        SDL_Rect lower_place = sdl_rect(sdl_window.geometry.layout.lower);
        if (sdl_library.sdl_api.RenderCopy(sdl_window.renderer, sdl_window.texture, nullptr, &lower_place) != 0)
            return -1;
    }
    sdl_library.sdl_api.RenderPresent(sdl_window.renderer);
    port_pacer_frame(&sdl_window.frame_pacer, pacer_clock());
    return 0;
}

void port_sdl_intro_view(int on)
{
    if (on != 0 && sdl_window.dual_screen == 0 && sdl_window.intro_view == 0)
        sdl_window.single_upper = 0;
    sdl_window.intro_view = on != 0 ? 1 : 0;
}

void port_sdl_set_swap_allowed(int on)
{
    sdl_window.swap_allowed = on != 0 ? 1 : 0;
    if (sdl_window.swap_allowed == 0)
        sdl_window.single_upper = 0;
}

void port_sdl_show_bottom()
{
    sdl_window.single_upper = 0;
}

int port_sdl_showing_upper()
{
    return sdl_window.dual_screen == 0 && (sdl_window.intro_view != 0 || sdl_window.single_upper != 0) ? 1 : 0;
}

const uint32_t* port_sdl_visible_pixels(const uint32_t* lower)
{
    return port_sdl_showing_upper() != 0 ? sdl_window.upper_copy : lower;
}

int port_sdl_request_screen_swap()
{
    if (sdl_window.dual_screen != 0 || sdl_window.intro_view != 0 || sdl_window.swap_allowed == 0)
        return 0;
    sdl_pointer_cancel_all();
    sdl_window.single_upper = sdl_window.single_upper != 0 ? 0 : 1;
    return 1;
}

int port_sdl_bottom_point(int32_t* x, int32_t* y)
{
    if (sdl_window.dual_screen == 0 && sdl_window.single_upper != 0 && sdl_window.intro_view == 0)
        return 0;
    return port_layout_lower_point(sdl_window.geometry.layout.lower, x, y);
}

uint32_t port_sdl_intro_steps(int synchronised)
{
    uint64_t frequency = sdl_window.library != nullptr ? sdl_window.frame_pacer.frequency : 0;
    uint64_t now = frequency != 0 ? pacer_clock().counter() : 0;
    return port_intro_clock_steps(&sdl_window.intro_clock, synchronised, now, frequency);
}

void port_sdl_set_clock(const PacerClock* clock)
{
    sdl_window.custom_clock = clock;
}

int port_sdl_read_pixels(uint32_t* pixels, int32_t width, int32_t height)
{
    if (sdl_window.renderer == nullptr || pixels == nullptr || sdl_library.sdl_api.RenderReadPixels == nullptr
        || sdl_library.sdl_api.GetRendererOutputSize == nullptr)
        return -1;
    int output_w = 0;
    int output_h = 0;
    if (sdl_library.sdl_api.GetRendererOutputSize(sdl_window.renderer, &output_w, &output_h) != 0 || output_w != width
        || output_h != height)
        return -1;
    // The logical size limits reading to the viewport; the whole output is wanted.
    sdl_library.sdl_api.RenderSetLogicalSize(sdl_window.renderer, 0, 0);
    int result = sdl_library.sdl_api.RenderReadPixels(
        sdl_window.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4);
    sdl_library.sdl_api.RenderSetLogicalSize(
        sdl_window.renderer, sdl_window.geometry.bounds.w, sdl_window.geometry.bounds.h);
    return result == 0 ? 0 : -1;
}
