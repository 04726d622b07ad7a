#include "game/front/menu_quad.h"

#include "game/front/front_assets.h"
#include "game/front/front_state.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/game_records.h"

#include <algorithm>

namespace {

// The centre that quad coordinates are relative to.
constexpr int32_t kCentreColumn = 128;
constexpr int32_t kCentreRow = 96;
// The unit of the vertical scale, and the row and column a flip squeezes toward.
constexpr int64_t kQuadUnitScale = 4096;
constexpr int64_t kQuadFlipRow = 90;
constexpr int64_t kQuadFlipColumn = 128;
// A flip runs while its counter is above 7; its counter / 8 is 8 on the middle frame.
constexpr uint32_t kQuadFlipIdleMax = 7;
constexpr uint32_t kQuadFlipMiddle = 8;

// The running pass (one record; port_menu_quad_reset assigns a default one).
struct QuadTargetState {
    uint32_t* pixels = nullptr; // the render target of the running pass, or nullptr outside one
    const uint8_t* labels = nullptr; // the label texture and its size
    uint64_t labels_size = 0;
    const uint8_t* palettes = nullptr; // the palettes and their size
    uint64_t palettes_size = 0;
    int failed = 0; // set when a quad is refused during the pass
};
QuadTargetState quad_target;

int refuse()
{
    quad_target.failed = 1;
    return -1;
}

} // namespace

void port_front_quad_target(
    uint32_t* pixels, const uint8_t* texture, uint64_t texture_size, const uint8_t* colours, uint64_t colours_size)
{
    quad_target.pixels = pixels;
    quad_target.labels = pixels != nullptr ? texture : nullptr;
    quad_target.labels_size = quad_target.labels != nullptr ? texture_size : 0;
    quad_target.palettes = pixels != nullptr ? colours : nullptr;
    quad_target.palettes_size = quad_target.palettes != nullptr ? colours_size : 0;
    quad_target.failed = 0;
}

int port_front_quad_failed()
{
    return quad_target.failed;
}

int Gx_DrawTexturedQuadFormat(int32_t x, int32_t y, int32_t /*z*/, uint32_t width_code, uint32_t height_code,
    uint32_t format, uint32_t texture_offset, uint32_t palette_offset, uint32_t mirror_x, uint32_t mirror_y)
{
    if (quad_target.pixels == nullptr) {
        port_task_fault("menu quad outside native render pass");
        return -1;
    }
    if (format != kMenuQuadFormat4Bit || width_code > kMenuQuadMaxSizeCode || height_code > kMenuQuadMaxSizeCode
        || palette_offset > kMenuPaletteMaxOffset || palette_offset % kMenuPaletteBytes != 0)
        return refuse();
    const uint32_t width = 8u << width_code;
    const uint32_t height = 8u << height_code;
    const uint64_t texel_end = static_cast<uint64_t>(texture_offset) + width * height / 2;
    if (texel_end > kMenuLabelBytes || texel_end > quad_target.labels_size
        || static_cast<uint64_t>(palette_offset) + kMenuPaletteBytes > quad_target.palettes_size)
        return refuse();

    TexelPalette colours;
    texel_palette(quad_target.palettes + palette_offset, colours);
    // The flip's squeeze factor (eighths) and whether it moves rows (directions 0, 1) or columns (2, 3).
    const uint32_t counter = game_records.data_021599d0[kMainMenuFlipCounter];
    int64_t squeeze = kQuadFlipMiddle;
    bool squeeze_rows = true;
    if (counter > kQuadFlipIdleMax) {
        const uint32_t k = counter / 8;
        if (k == kQuadFlipMiddle)
            return 0;
        squeeze = k > kQuadFlipMiddle ? k - kQuadFlipMiddle : kQuadFlipMiddle - k;
        squeeze_rows = (counter & 7u) < 2;
    }
    const int64_t scale = front_state.intro_scale;
    const int64_t translate = front_state.intro_translate;
    const uint8_t* texels = quad_target.labels + texture_offset;
    // Without a sideways flip the quad's columns land one to one from column x + 128: those inside the screen.
    const int64_t left = static_cast<int64_t>(x) + kCentreColumn;
    const int64_t first_column = std::clamp<int64_t>(-left, 0, width);
    const int64_t end_column = std::clamp<int64_t>(kScreenWidth - left, 0, width);
    for (uint32_t row = 0; row < height; ++row) {
        int64_t screen_row = translate
            + (static_cast<int64_t>(y) * scale + static_cast<int64_t>(row) * scale) / kQuadUnitScale + kCentreRow;
        if (squeeze_rows)
            screen_row = (screen_row - kQuadFlipRow) * squeeze / kQuadFlipMiddle + kQuadFlipRow;
        if (screen_row < 0 || screen_row >= kScreenHeight)
            continue;
        // Rows hold whole bytes (a quad is at least 8 texels wide): the even texel in the low nibble.
        const uint8_t* source = texels + (mirror_y != 0 ? height - 1 - row : row) * width / 2;
        uint32_t* out = quad_target.pixels + screen_row * kScreenWidth;
        if (squeeze_rows) {
            if (first_column < end_column)
                texel_row(source, width, mirror_x != 0, colours, static_cast<uint32_t>(first_column),
                    static_cast<uint32_t>(end_column - first_column), out + left + first_column);
            continue;
        }
        for (uint32_t column = 0; column < width; ++column) {
            const int64_t screen_column
                = (left + column - kQuadFlipColumn) * squeeze / kQuadFlipMiddle + kQuadFlipColumn;
            if (screen_column < 0 || screen_column >= kScreenWidth)
                continue;
            const uint32_t source_column = mirror_x != 0 ? width - 1 - column : column;
            const uint32_t index = (source[source_column / 2] >> (source_column % 2 * 4)) & 15u;
            if (index != 0)
                out[screen_column] = colours.colour[index];
        }
    }
    return 0;
}

void port_menu_quad_reset()
{
    quad_target = QuadTargetState {};
}

KEST_MODULE_RESET(Subsystem, port_menu_quad_reset)
