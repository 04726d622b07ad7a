// Fuzzes the readers of the window settings texts (KEST_SCREEN_LAYOUT and KEST_INPUT_BINDINGS): whatever the
// text, a reader either takes it whole, with every rule met, or leaves its target untouched.
#include "game/port/sdl_layout.h"
#include "game/shell/base/input_bindings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool rect_valid(const ScreenRect& rect)
{
    return rect.x >= 0 && rect.y >= 0 && rect.w >= 64 && rect.w <= kLayoutSpaceWidth && rect.w % 4 == 0
        && rect.h == rect.w / 4 * 3 && rect.x + rect.w <= kLayoutSpaceWidth && rect.y + rect.h <= kLayoutSpaceHeight;
}

void check_layout(const char* text)
{
    const ScreenLayout marker { { -1, -1, -1, -1 }, { -1, -1, -1, -1 } };
    ScreenLayout layout = marker;
    if (port_layout_parse(text, &layout) == 1) {
        require(rect_valid(layout.upper) && rect_valid(layout.lower));
        for (int dual = 0; dual < 2; ++dual) {
            ScreenGeometry geometry = port_layout_geometry(layout, dual);
            require(geometry.window_w > 0 && geometry.window_h > 0);
            int32_t x = geometry.layout.lower.x;
            int32_t y = geometry.layout.lower.y;
            require(port_layout_lower_point(geometry.layout.lower, &x, &y) == 1 && x == 0 && y == 0);
        }
    } else {
        require(std::memcmp(&layout, &marker, sizeof layout) == 0);
        return;
    }
    // The writer's text of a layout taken reads back as the same layout.
    ScreenLayout again = marker;
    require(port_layout_parse(port_layout_format(layout).c_str(), &again) == 1);
    require(std::memcmp(&layout, &again, sizeof layout) == 0);
}

void check_bindings(const char* text)
{
    InputBindings bindings {};
    bindings.controller_enabled = -1;
    if (port_bindings_parse(text, &bindings) == 1) {
        require(std::strlen(text) <= 255);
        require(bindings.controller_enabled == 0 || bindings.controller_enabled == 1);
        for (int i = 0; i < kBindingCount; ++i) {
            require(bindings.keyboard[i] >= 4 && bindings.keyboard[i] <= 511);
            require(bindings.keyboard[i] != kScancodeEscape && bindings.keyboard[i] != kScancodeM);
            require(bindings.controller[i] >= 0 && bindings.controller[i] < kPadInputCount);
            require(bindings.controller[i] != kPadGuide);
            for (int j = 0; j < i; ++j)
                require(
                    bindings.keyboard[i] != bindings.keyboard[j] && bindings.controller[i] != bindings.controller[j]);
        }
        uint8_t keyboard[512] = {};
        port_input_key_mask(bindings, keyboard, 512, ~uint32_t { 0 });
        // The writer's text of bindings taken reads back as the same bindings.
        InputBindings again {};
        require(port_bindings_parse(port_bindings_format(bindings).c_str(), &again) == 1);
        require(std::memcmp(&bindings, &again, sizeof bindings) == 0);
    } else {
        require(bindings.controller_enabled == -1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The texts come from the environment: NUL-terminated, so the reader sees the input up to its first NUL.
    std::string text(reinterpret_cast<const char*>(data), size);
    check_layout(text.c_str());
    check_bindings(text.c_str());
    return 0;
}
