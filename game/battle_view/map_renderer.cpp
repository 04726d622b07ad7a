#include "game/battle_view/map_renderer.h"

#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/map_feedback.h"
#include "game/battle_view/map_view.h"
#include "game/battle_view/projection.h"
#include "game/battle_view/unit_icons.h"
#include "game/battle_view/view_common.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/rules/weather.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/processor_forms.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

MapRendererState map_renderer_state;

namespace {

using view_common::kObjectKindBits;
using view_common::kObjectKindSurvival;
using view_common::kObjectKindVolcano;
using view_common::kSpecialMapId;
using view_common::read_u16;

constexpr uint32_t kMaxPixels = kCameraMaxWidth * kCameraMaxHeight;
// Ground models: tall 0..78, flat 79..119, animated 120..218.
constexpr uint32_t kModelMask = 0x3FFF;
constexpr uint32_t kModelMirrorX = 0x4000;
constexpr uint32_t kModelMirrorY = 0x8000;
constexpr uint32_t kLastTallModel = 78;
constexpr uint32_t kFirstFlatModel = 79;
constexpr uint32_t kLastFlatModel = 119;
constexpr uint32_t kFirstAnimatedModel = 120;
constexpr uint32_t kLastAnimatedModel = 218;
// Draw kinds of the tall models (first byte of art_data_02157b24_u8_2).
constexpr uint8_t kDrawTall = 0;
constexpr uint8_t kDrawTallRaised = 1;
constexpr uint8_t kDrawObjectOverlay = 2;
// The cell codes of the cell tile tables (four entries each).
constexpr uint32_t kCellTileCodes = 1024;
// The property cell codes: 7 groups of 5, the neutral code first.
constexpr uint32_t kOwnerCellCodes = 35;
constexpr uint32_t kOwnerGroupSize = 5;
// The map palette starts at entry 32 of the animated-palette frame; entries 224..255 stay as loaded.
constexpr uint32_t kAnimatedPaletteEntries = 224;
constexpr uint32_t kAnimatedPaletteStart = 32;
// Border: animated tile 0 in row 15, or with the alternative border flat tile 0 in row 14.
constexpr uint32_t kBorderRow = 15;
constexpr uint32_t kAltBorderRow = 14;
constexpr uint16_t kLastBorderMapId = 268;
// Units: pictures of 32 x 32 at 4 bits per pixel; the highest offset of a picture in the unit bank.
constexpr uint32_t kLastUnitOffset = 0x4200;
constexpr uint32_t kLastMarkOffset = 2880;
// The tall-terrain bank: 79 pictures of 256 bytes.
constexpr uint32_t kTallBankSize = 0x4F00;
// Clouds: a plane 24 map pixels up, 128 map pixels around the point under the eye.
constexpr double kCloudHeight = 24.0;
constexpr int32_t kCloudMinValue = 24;
// The camera palette of the special map and the renderer's fixed ROM files.
constexpr const char* kSpecialPalette = "/bmap/014";
constexpr const char* kCloudImageFile = "/bmap/02b";
constexpr const char* kCloudPaletteFile = "/bmap/02c";
// The animated pose: the move animation is drawn with its foot at (128, 128) and a 48 x 48 window from (104, 80)
// is used.
constexpr int32_t kPoseFoot = 128;
constexpr int32_t kPoseLeft = 104;
constexpr int32_t kPoseTop = 80;
constexpr int32_t kPoseSize = 48;
// Half the screen in pixels (at S = 1), and the texels of a 16-texel cell per map pixel: 16 / 16.125 keeps a point
// at the very right or bottom edge of a cell on texel 15.
constexpr double kHalfScreenWidth = 128.0;
constexpr double kHalfScreenHeight = 96.0;
constexpr double kTexelsPerPixel = 16.0 / 16.125;
// Added before truncating a cloud texel coordinate (magnitude far below 2^21) to floor it: 2^21, a multiple of 64.
constexpr double kFloorLift = 2097152.0;

// The values one frame works from.
struct Frame {
    int32_t scale;
    int32_t width; // output pixels
    int32_t height;
    BattleState* state;
    const MapHeader* header;
    const MapGrid* grid;
    const uint8_t* terrain; // banks of the map animation
    const uint8_t* tall;
    const uint8_t* units;
    const uint8_t* marks;
    const uint8_t* store_tiles; // the flat view's store
    uint32_t frame_colours[256]; // the frame palette, widened
    uint32_t store_colours[256]; // the store's background palette, widened
    bool alt_border;
    bool fogged; // fog or rain
    uint32_t frame_number;
};

// The cells of a map side: the looks are indexed cell y x kLookStride + cell x.
constexpr uint32_t kLookStride = kMapMaxSide;
// The look of the border, after those of the cells.
constexpr uint32_t kBorderLook = kMapMaxSide * kMapMaxSide;
// The ground textures eight texels a word (the first in the low bits): the 41 flat tiles, then the 99 animated ones.
constexpr uint32_t kFlatTextures = kCameraFlatSize / 128;
constexpr uint32_t kAnimatedTextures = kLastAnimatedModel - kFirstAnimatedModel + 1;
constexpr uint32_t kGroundTextures = kFlatTextures + kAnimatedTextures;

// Room for the last block of a row.
constexpr int32_t kQuadRowCapacity = kCameraMaxWidth + kFormBlock;
struct QuadRow {
    double x[kQuadRowCapacity]; // the column's x in lower-screen pixels (pixel / S), set once per quad
    int64_t taken[kQuadRowCapacity];
    int64_t drawn[kQuadRowCapacity];
    double depth[kQuadRowCapacity];
    double texture_u[kQuadRowCapacity];
    double texture_v[kQuadRowCapacity];
    // The pixels from the first to the last one taken (first = end when none is): drawn, depth and texture
    // coordinates are worked out for these alone.
    int32_t first;
    int32_t end;
};
// The cloud layer of a frame: a plane 24 map pixels up, seen around the point under the eye.
struct CloudLayer {
    bool enabled;
    bool via_ground; // the eye is above the plane: a pixel's hit lies on the way from the eye to its ground point
    double scale; // (eye height - 24) / eye height
    double inverse[3][3]; // else the plane's own inverse: (clip x, clip y, w) = (X, Y, 1)·G at height 24
    bool inverse_valid;
    double eye_x; // the point of the plane under the eye, map pixels
    double eye_y;
    double shift_x; // the texel shift of the drifting layer
    double shift_y;
};

// What the ground under the pixels depends on: the camera (its ground inverse, the depth row of its matrix and, for
// the clouds seen through the ground, the point under the eye and the plane's scale), the frame's size and the map's.
// Laid out without padding: keys are compared byte for byte (so that -0.0 and 0.0 differ).
struct GroundKey {
    double inverse[3][3];
    double depth_x; // the depth of a ground point: depth_x X - depth_y Y + depth_w
    double depth_y;
    double depth_w;
    double eye_x;
    double eye_y;
    double cloud_scale;
    int32_t valid; // the ground inverse exists
    int32_t clouds_by_ground; // the cloud texels come through the ground points
    int32_t width; // output pixels
    int32_t height;
    int32_t map_right; // map pixels
    int32_t map_bottom;
};
static_assert(sizeof(GroundKey) == 15 * sizeof(double) + 6 * sizeof(int32_t));

// The renderer's art and the frame being drawn (port_map_renderer_reset clears them).
struct MapRendererDrawState {
    // The land's map palette: 16 rows of 16 BGR555 colours.
    uint8_t camera_palette[kCameraPaletteSize] {};
    // The 41 flat ground tiles of the land.
    uint8_t camera_flat[kCameraFlatSize] {};
    // The cloud texels and their 16 colours.
    uint8_t cloud_image[kCloudImageSize] {};
    uint8_t cloud_palette[kCloudPaletteSize] {};
    // How many pixels the clouds changed in the last frame.
    int32_t cloud_pixels = 0;
    // The frame being drawn.
    Frame current_frame {};
    // The ground of the last frame is kept while its key (MapRendererWorkState::ground_key) stays the same (the
    // camera rarely moves).
    bool ground_cached = false;
    // MapRendererWorkState::ground_colour and the kept words and colours beside it hold the last frame's.
    bool ground_colour_valid = false;
};
MapRendererDrawState map_renderer_draw;

// The work buffers of a frame and the kept ground, which port_map_renderer_reset leaves: every frame writes a buffer
// before it reads it, and the kept ground is only read while ground_cached or ground_colour_valid says it holds the
// last frame's.
struct MapRendererWorkState {
    // One depth per output pixel (capacity for S = 3): the clip-space w of what the pixel shows; smaller is nearer.
    double camera_depth[kMaxPixels] {};
    // The floored ground point under each output pixel of the last frame (map pixels).
    int32_t ground_x[kMaxPixels] {};
    int32_t ground_y[kMaxPixels] {};
    // Scratch image of one animated unit pose.
    uint32_t temporary[kScreenPixelCount] {};
    // Per map cell of the frame: shown code, ground model.
    uint16_t cell_code[kMapMaxCells] {};
    uint16_t cell_model[kMapMaxCells] {};
    // Per look of the frame (the cells' and the border's): where its texels start in ground_texture_words (texture
    // number x 256 texels), the texel row and column mirroring (row << 4 | column, to exclusive-or with), and its
    // palette row in frame_colours; one word each, (palette row << 24 | mirroring << 16 | start).
    uint32_t look_word[kBorderLook + 1] {};
    // The ground textures eight texels a word (the first in the low bits): the 41 flat tiles, then the 99 animated
    // ones.
    uint32_t ground_texture_words[kGroundTextures * 32] {};
    // The row being sampled.
    QuadRow quad_row {};
    // The cloud layer of this frame.
    CloudLayer cloud_layer {};
    // What the kept ground was worked out for.
    GroundKey ground_key {};
    // Per output pixel of that ground: the cell look, texel row and column (look << 8 | row << 4 | column),
    // kGroundCloud when the cloud layer lies over the pixel and kGroundCloudNear when its cloud texel is worked out
    // in full (see cloud_sixteenths).
    uint32_t ground_texel[kMaxPixels] {};
    // Per output pixel where a cloud lies over it: floor(16 h) of the cloud point's offset h from the point under the
    // eye, halved (texels of the cloud image), before the drift of the layer is added; |h| <= 64.0625.
    int16_t cloud_sixteenths_x[kMaxPixels] {};
    int16_t cloud_sixteenths_y[kMaxPixels] {};
    // Per output row: kRowClouded when a pixel of it has kGroundCloud, kRowCloudNear when one has kGroundCloudNear.
    uint8_t cloud_row_kind[kCameraMaxHeight] {};
    // The ground colours of the kept ground's pixels in the last frame, and what they were worked out from: the
    // looks' words, the ground textures' words and the frame palette. They are worked out again when a look of the
    // map's cells or the border shows other colours (looks_changed).
    uint32_t ground_colour[kMaxPixels] {};
    uint32_t kept_look_word[kBorderLook + 1] {};
    uint32_t kept_texture_words[kGroundTextures * 32] {};
    uint32_t kept_colours[256] {};
    // The cloud texels of the row being drawn.
    uint32_t cloud_row[kCameraMaxWidth] {};
    // The cloud image's texels where drawn (0 below the drawing threshold), and a 0 at kCloudNone.
    uint32_t cloud_drawn[kCloudImageSize + 1] {};
};
MapRendererWorkState map_renderer_work;

// The 4-bit texel (column, row) of an image with `stride` bytes per row.
uint32_t nibble(const uint8_t* image, uint32_t stride, uint32_t column, uint32_t row)
{
    return nibble_pixel(image[row * stride + column / 2], column);
}

// The palette row of a terrain kind (0..15).
uint32_t kind_row(uint32_t kind)
{
    return art_data_02157ae4_u16[attribute_kind(kind)] & 15u;
}

// The catalog row of the current map, or null.
const MapCatalogRow* catalog_row(uint16_t map_id)
{
    return map_id < kMapHeaderRowCount ? &map_tables.Ov000_gMapHeaders[map_id] : nullptr;
}

// The property group (0..6) of a cell code, or -1.
int32_t owner_group(uint32_t code)
{
    for (uint32_t i = 0; i < kOwnerCellCodes; ++i)
        if (art_gOwnerCellCodes_u16[i] == code)
            return static_cast<int32_t>(i / kOwnerGroupSize);
    return -1;
}

// Writes one depth-tested sample.
void depth_write(uint32_t* pixels, int32_t px, int32_t py, uint32_t colour)
{
    const size_t at = static_cast<size_t>(py) * static_cast<size_t>(map_renderer_draw.current_frame.width)
        + static_cast<size_t>(px);
    if (projection_state.sample_depth > 0.0 && projection_state.sample_depth <= map_renderer_work.camera_depth[at]) {
        pixels[at] = colour;
        map_renderer_work.camera_depth[at] = projection_state.sample_depth;
    }
}

// One triangle of a clipped quad's fan around its first vertex, with a non-zero area: its corners' screen position,
// w and texture coordinates.
struct FanTriangle {
    double x[3];
    double y[3];
    double w[3];
    double u[3];
    double v[3];
    double area;
    // The sign of the area (+1 or -1) when the signs of the weights' numerators tell whether a pixel lies inside,
    // else 0 (see fan_triangle_signs).
    double sign;
};

// Whether the signs of a triangle's weight numerators give the signs of the weights (numerator / area): true when
// every corner coordinate is 0 or of a magnitude in 2^-200 .. 2^200 and the area's magnitude lies in
// 2^-400 .. 2^400. A pixel's x and y (pixel / S, S = 1 or 3) are 0 or in 1/3 .. 776, so a difference of a corner's
// and a pixel's coordinate is 0 or of a magnitude in 2^-252 .. 2^201 (a multiple of the smaller operand's unit in
// the last place), a numerator (a difference of two products of those) 0 or in 2^-556 .. 2^403, and its quotient
// by the area 0 or in 2^-956 .. 2^803: a non-zero numerator never gives a quotient that rounds to zero or
// overflows, so the quotient is negative exactly when numerator x sign is.
bool fan_triangle_signs(const FanTriangle& triangle)
{
    const auto moderate = [](double value, double low, double high) {
        const double magnitude = std::fabs(value);
        return magnitude == 0.0 || (magnitude >= low && magnitude <= high);
    };
    for (int k = 0; k < 3; ++k)
        if (!moderate(triangle.x[k], 0x1p-200, 0x1p200) || !moderate(triangle.y[k], 0x1p-200, 0x1p200))
            return false;
    return triangle.area != 0.0 && moderate(triangle.area, 0x1p-400, 0x1p400);
}

// What one row of a quad works from: the row's y and the pixels x0 .. x1 - 1 of its box (lower-screen pixels).
struct QuadRowInputs {
    const FanTriangle* fan;
    int32_t triangles;
    int32_t x0;
    int32_t x1;
    double y;
};

// Per pixel column of the row being sampled: which triangle takes the pixel (1 + its number in the fan, 0 for
// none); after that, whether the pixel is drawn, its depth and texture coordinates.

// The numerators of a pixel's three weights in a triangle: each the area (times 2) of the triangle the pixel makes
// with the opposite edge; row_y holds the corners' y less the pixel's.
[[gnu::always_inline]] inline void weight_numerators(
    const double corner_x[3], const double row_y[3], double x, double numerators[3])
{
#if defined(__clang__)
    // Every product and sum rounded on its own, in every form.
#pragma clang fp contract(off)
#endif
    for (int k = 0; k < 3; ++k) {
        const int a = (k + 1) % 3;
        const int b = (k + 2) % 3;
        numerators[k] = (corner_x[a] - x) * row_y[b] - (corner_x[b] - x) * row_y[a];
    }
}

// One triangle's part of quad_row_arithmetic: the pixels x0 .. end - 1 it takes (those inside it that no earlier
// triangle took). A pixel is inside when none of its weights (numerator / area) is negative; with by_sign that is
// told from numerator x sign (fan_triangle_signs), without a division.
template <bool by_sign>
[[gnu::always_inline]] inline void quad_triangle_arithmetic(
    const FanTriangle& tri, int64_t number, double y, int32_t x0, int32_t end, QuadRow& r)
{
#if defined(__clang__)
    // Every product, quotient and sum rounded on its own, in every form.
#pragma clang fp contract(off)
#endif
    const double row_y[3] = { tri.y[0] - y, tri.y[1] - y, tri.y[2] - y };
    KEST_INDEPENDENT_ITERATIONS
    for (int32_t px = x0; px < end; ++px) {
        double numerators[3];
        weight_numerators(tri.x, row_y, r.x[px], numerators);
        bool inside = true;
        for (int k = 0; k < 3; ++k)
            inside &= !((by_sign ? numerators[k] * tri.sign : numerators[k] / tri.area) < 0.0);
        r.taken[px] = ((r.taken[px] == 0) & inside) ? number : r.taken[px];
    }
}

// The most triangles of a clipped quad's fan.
constexpr int32_t kFanCapacity = kClippedQuadCapacity - 2;

// The depth, texture coordinates and drawing of the pixels first .. end - 1 of a row from the triangles that took
// them (quad_row_arithmetic); fan_size covers the fan's triangles (the others are never taken).
template <int32_t fan_size>
[[gnu::always_inline]] inline void quad_span_arithmetic(
    const FanTriangle* fan, double y, int32_t first, int32_t end, QuadRow& r)
{
#if defined(__clang__)
    // Every product, quotient and sum rounded on its own, in every form.
#pragma clang fp contract(off)
#endif
    // Read once: the stores to the row could otherwise alias them.
    FanTriangle triangles[fan_size];
    std::copy(fan, fan + fan_size, triangles);
    KEST_INDEPENDENT_ITERATIONS
    for (int32_t px = first; px < end; ++px) {
        // The taken triangle's corners (the first one's where none is).
        const int64_t number = r.taken[px];
        FanTriangle tri = triangles[0];
#if defined(__clang__)
#pragma clang loop unroll(full)
#endif
        for (int32_t t = 1; t < fan_size; ++t) {
            const bool taker = number == t + 1;
            for (int k = 1; k < 3; ++k) {
                tri.x[k] = taker ? triangles[t].x[k] : tri.x[k];
                tri.y[k] = taker ? triangles[t].y[k] : tri.y[k];
                tri.w[k] = taker ? triangles[t].w[k] : tri.w[k];
                tri.u[k] = taker ? triangles[t].u[k] : tri.u[k];
                tri.v[k] = taker ? triangles[t].v[k] : tri.v[k];
            }
            tri.area = taker ? triangles[t].area : tri.area;
        }
        const double row_y[3] = { tri.y[0] - y, tri.y[1] - y, tri.y[2] - y };
        double numerators[3];
        weight_numerators(tri.x, row_y, r.x[px], numerators);
        double inverse_depth = 0.0;
        double u_sum = 0.0;
        double v_sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double weight = numerators[k] / tri.area / tri.w[k];
            inverse_depth += weight;
            u_sum += weight * tri.u[k];
            v_sum += weight * tri.v[k];
        }
        const double u = u_sum / inverse_depth;
        const double v = v_sum / inverse_depth;
        r.depth[px] = 1.0 / inverse_depth;
        r.texture_u[px] = u;
        r.texture_v[px] = v;
        r.drawn[px] = (number != 0 && u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0 ? 1 : 0);
    }
}

// quad_uv's arithmetic for the pixels of one row, without branches (the compiler runs it a few pixels at a time): a
// pixel belongs to the first triangle of the fan whose three weights (each the area of the triangle the pixel makes
// with the opposite edge, over the whole) are not negative; there its depth is the interpolated w and its texture
// coordinates are interpolated in perspective; it is drawn when they lie in 0 .. 1.
[[gnu::always_inline]] inline void quad_row_arithmetic(const QuadRowInputs& in, QuadRow& r)
{
#if defined(__clang__)
    // Every product, quotient and sum rounded on its own, in every form.
#pragma clang fp contract(off)
#endif
    // Read once: the stores to the row could otherwise alias them.
    const double y = in.y;
    const int32_t x0 = in.x0;
    const int32_t x1 = in.x1;
    const int32_t triangles = in.triangles;
    const FanTriangle* const fan = in.fan;
    const int32_t end = form_blocks_end(x0, x1);
    for (int32_t px = x0; px < end; ++px)
        r.taken[px] = 0;
    for (int32_t t = 0; t < triangles; ++t) {
        if (fan[t].sign != 0.0)
            quad_triangle_arithmetic<true>(fan[t], t + 1, y, x0, end, r);
        else
            quad_triangle_arithmetic<false>(fan[t], t + 1, y, x0, end, r);
    }
    // The taken pixels' span.
    int32_t first = x1;
    int32_t last = x0 - 1;
    for (int32_t px = x0; px < x1; ++px) {
        first = r.taken[px] != 0 && px < first ? px : first;
        last = r.taken[px] != 0 ? px : last;
    }
    r.first = first;
    r.end = first <= last ? last + 1 : first;
    const int32_t span_end = first <= last ? form_blocks_end(first, last + 1) : first;
    // A fan of a whole quad has two triangles; a clipped one up to kFanCapacity.
    if (triangles <= 2)
        quad_span_arithmetic<2>(fan, y, first, span_end, r);
    else
        quad_span_arithmetic<kFanCapacity>(fan, y, first, span_end, r);
}

// The pixels of a quad's box that lie inside it, with their texture coordinates and depth (sample_depth), row by
// row: quad_uv's arithmetic, with the triangles' areas worked out once per quad.
template <class Sample> void for_quad(const ProjectedPoint corners[4], Sample sample)
{
    static const auto row_arithmetic = form_for_processor<quad_row_arithmetic, const QuadRowInputs&, QuadRow&>();
    ClippedQuad quad;
    int32_t y0 = 0;
    int32_t y1 = 0;
    QuadRowInputs in {};
    if (quad_bounds(corners, &quad, &in.x0, &y0, &in.x1, &y1) == 0)
        return;
    // Unused entries stay zero: quad_span_arithmetic reads kFanCapacity of them.
    FanTriangle fan[kFanCapacity] = {};
    const ClippedVertex& first = quad.vertices[0];
    for (int32_t index = 2; index < quad.count; ++index) {
        const ClippedVertex* triangle[3] = { &first, &quad.vertices[index - 1], &quad.vertices[index] };
        const double area = (triangle[1]->screen_x - first.screen_x) * (triangle[2]->screen_y - first.screen_y)
            - (triangle[2]->screen_x - first.screen_x) * (triangle[1]->screen_y - first.screen_y);
        if (area == 0.0)
            continue;
        FanTriangle& f = fan[in.triangles++];
        for (int k = 0; k < 3; ++k) {
            f.x[k] = triangle[k]->screen_x;
            f.y[k] = triangle[k]->screen_y;
            f.w[k] = triangle[k]->w;
            f.u[k] = triangle[k]->u;
            f.v[k] = triangle[k]->v;
        }
        f.area = area;
        f.sign = !fan_triangle_signs(f) ? 0.0 : area > 0.0 ? 1.0 : -1.0;
    }
    if (in.triangles == 0)
        return;
    in.fan = fan;
    const double scale = projection_state.camera_scale;
    for (int32_t px = in.x0; px < form_blocks_end(in.x0, in.x1); ++px)
        map_renderer_work.quad_row.x[px] = px / scale;
    const QuadRow& r = map_renderer_work.quad_row;
    y1 = std::min(y1, map_renderer_state.camera_quad_rows);
    for (int32_t py = y0; py < y1; ++py) {
        in.y = py / scale;
        row_arithmetic(in, map_renderer_work.quad_row);
        for (int32_t px = r.first; px < r.end; ++px)
            if (r.drawn[px] != 0) {
                projection_state.sample_depth = r.depth[px];
                sample(px, py, r.texture_u[px], r.texture_v[px]);
            }
    }
}
// A flat image lying at height z over map pixels left .. right, top .. bottom, no depth test.
void flat_image(uint32_t* pixels, double left, double top, double right, double bottom, double z, uint32_t width,
    uint32_t height, uint32_t stride, uint32_t flags, const uint8_t* image, const uint32_t* colours)
{
    ProjectedPoint corners[4];
    port_camera_project(right, bottom, z, &corners[0]);
    port_camera_project(right, top, z, &corners[1]);
    port_camera_project(left, top, z, &corners[2]);
    port_camera_project(left, bottom, z, &corners[3]);
    const int32_t row_pixels = 256 * projection_state.camera_scale;
    for_quad(corners, [&](int32_t px, int32_t py, double u, double v) {
        uint32_t column = static_cast<uint32_t>(u * width);
        uint32_t row = static_cast<uint32_t>(v * height);
        if ((flags & 0x1000u) != 0)
            column = width - 1 - column;
        if ((flags & 0x2000u) != 0)
            row = height - 1 - row;
        const uint32_t index = nibble(image, stride, column, row);
        if (index != 0)
            pixels[static_cast<size_t>(py) * static_cast<size_t>(row_pixels) + static_cast<size_t>(px)]
                = colours[index];
    });
}

// The effect images of the map effects, with their own 16-colour palette.
void world_cell(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
    const uint8_t* image, const uint16_t* colours16, double z, double lift)
{
    if (pixels == nullptr || image == nullptr || colours16 == nullptr || width <= 0 || height <= 0)
        return;
    uint32_t colours[16];
    for (uint32_t i = 0; i < 16; ++i)
        colours[i] = bgr555_repeated(colours16[i]);
    flat_image(pixels, x, y - lift, x + width + 0.125, y - lift + height, z, static_cast<uint32_t>(width),
        static_cast<uint32_t>(height), static_cast<uint32_t>(width) / 2, flags, image, colours);
}

// --- Frame set-up ----------------------------------------------------------------------------------------------

bool setup_frame(int32_t row, int32_t scale, int32_t own)
{
    map_renderer_draw.current_frame.state = port_current_battle();
    if (map_renderer_draw.current_frame.state == nullptr)
        return false;
    map_renderer_draw.current_frame.header = map_renderer_draw.current_frame.state->map_header_ptr;
    map_renderer_draw.current_frame.grid = map_renderer_draw.current_frame.state->map_grid_ptr;
    const MapHeader& header = *map_renderer_draw.current_frame.header;
    const int32_t view_height = port_camera_view_height();
    map_renderer_state.camera_scroll = view_height < header.height ? std::min(row, header.height - view_height) : 0;
    projection_state.camera_scale = scale;
    map_renderer_draw.current_frame.scale = scale;
    map_renderer_draw.current_frame.width = 256 * scale;
    map_renderer_draw.current_frame.height = 192 * scale;
    map_renderer_state.camera_scroll_x = header.scroll_x > 0 ? header.scroll_x / 16 : 0;
    if (map_renderer_state.recap_camera)
        port_camera_prepare_recap(
            map_renderer_state.recap_camera_x, map_renderer_state.recap_camera_y, map_renderer_state.recap_camera_z);
    else
        port_camera_prepare(own != 0 ? -1 : map_renderer_state.camera_scroll * 16);
    if (map_palette_prepare() != 0)
        return false;
    const BattleViewHooks& hooks = battle_view_hooks();
    map_renderer_draw.current_frame.terrain = hooks.port_map_animation_terrain();
    map_renderer_draw.current_frame.tall = hooks.port_map_animation_tall();
    map_renderer_draw.current_frame.units = hooks.port_map_animation_units();
    map_renderer_draw.current_frame.marks = hooks.port_map_animation_marks();
    if (map_renderer_draw.current_frame.terrain == nullptr || map_renderer_draw.current_frame.tall == nullptr
        || map_renderer_draw.current_frame.units == nullptr || map_renderer_draw.current_frame.marks == nullptr)
        return false;
    map_renderer_draw.current_frame.store_tiles = port_map_view_binding().tiles;
    map_renderer_draw.current_frame.frame_number = hooks.MainLoop_GetFrameCount();
    if (!map_renderer_state.camera_editor_scene)
        port_feedback_prepare();

    // The frame palette: the map palette with this frame's animated colours over its first 224 entries.
    uint8_t animated[kCameraPaletteSize] = {};
    std::memcpy(animated + 2 * kAnimatedPaletteStart, map_renderer_draw.camera_palette, 2 * kAnimatedPaletteEntries);
    hooks.port_map_animation_palette(animated, kCameraPaletteSize);
    for (uint32_t i = 0; i < 256; ++i) {
        const uint16_t colour = i < kAnimatedPaletteEntries ? read_u16(animated, kAnimatedPaletteStart + i)
                                                            : read_u16(map_renderer_draw.camera_palette, i);
        map_renderer_draw.current_frame.frame_colours[i] = bgr555_repeated(colour);
        map_renderer_draw.current_frame.store_colours[i]
            = bgr555_repeated(read_u16(port_map_view_binding().palette, i));
    }
    const MapCatalogRow* catalog = header.map_id <= kLastBorderMapId ? catalog_row(header.map_id) : nullptr;
    map_renderer_draw.current_frame.alt_border = catalog != nullptr && catalog->alt_border == 1;
    map_renderer_draw.current_frame.fogged = header.fog != 0 || header.weather == kWeatherRain;

    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x) {
            const uint32_t cell = map_renderer_draw.current_frame.grid->row_starts[y] + static_cast<uint32_t>(x);
            map_renderer_work.cell_code[cell] = static_cast<uint16_t>(camera_cell(x, y));
            const uint32_t model = hooks.port_map_ground_model(map_renderer_work.cell_code[cell]);
            map_renderer_work.cell_model[cell] = static_cast<uint16_t>(model);
            const uint32_t number = model & kModelMask;
            // A tall model stands on plain ground: flat tile 0 in the plain's palette row.
            const uint32_t palette_row
                = kind_row(number <= kLastTallModel ? kKindPlain : map_renderer_draw.current_frame.grid->terrain[cell]);
            uint32_t texture = 0;
            if (number >= kFirstFlatModel && number <= kLastFlatModel)
                texture = number - kFirstFlatModel;
            else if (number >= kFirstAnimatedModel && number <= kLastAnimatedModel)
                texture = kFlatTextures + number - kFirstAnimatedModel;
            const uint32_t mirror
                = ((model & kModelMirrorY) != 0 ? 0xF0u : 0u) | ((model & kModelMirrorX) != 0 ? 0x0Fu : 0u);
            map_renderer_work.look_word[static_cast<uint32_t>(y) * kLookStride + static_cast<uint32_t>(x)]
                = palette_row << 24 | mirror << 16 | texture * 256;
        }
    const uint32_t border_texture = map_renderer_draw.current_frame.alt_border ? 0 : kFlatTextures;
    map_renderer_work.look_word[kBorderLook]
        = (map_renderer_draw.current_frame.alt_border ? kAltBorderRow : kBorderRow) << 24 | border_texture * 256;
    return true;
}

// --- Passes ----------------------------------------------------------------------------------------------------

// The index of cloud_drawn's last texel, always 0.
constexpr int32_t kCloudNone = static_cast<int32_t>(kCloudImageSize);

void setup_clouds()
{
    CloudLayer& c = map_renderer_work.cloud_layer;
    c = {};
    const MapHeader& header = *map_renderer_draw.current_frame.header;
    c.enabled
        = !map_renderer_state.camera_editor_scene && header.weather == kWeatherClear && (header.land & 0x7Fu) == 0;
    if (!c.enabled)
        return;
    const double eye_height = map_camera_state.data_022a7d5c.eye_z / 32.0;
    c.via_ground = eye_height > kCloudHeight;
    c.scale = c.via_ground ? (eye_height - kCloudHeight) / eye_height : 0.0;
    const int32_t(&m)[4][4] = map_camera_state.data_022a7d5c.view_projection;
    const double g[3][3] = {
        { m[0][0] / 128.0, m[0][1] / 128.0, m[0][3] / 128.0 },
        { -m[1][0] / 128.0, -m[1][1] / 128.0, -m[1][3] / 128.0 },
        { m[3][0] + kCloudHeight * m[2][0] / 128.0, m[3][1] + kCloudHeight * m[2][1] / 128.0,
            m[3][3] + kCloudHeight * m[2][3] / 128.0 },
    };
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1])
        - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) + g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    if (det != 0.0) {
        c.inverse_valid = true;
        c.inverse[0][0] = (g[1][1] * g[2][2] - g[1][2] * g[2][1]) / det;
        c.inverse[0][1] = (g[0][2] * g[2][1] - g[0][1] * g[2][2]) / det;
        c.inverse[0][2] = (g[0][1] * g[1][2] - g[0][2] * g[1][1]) / det;
        c.inverse[1][0] = (g[1][2] * g[2][0] - g[1][0] * g[2][2]) / det;
        c.inverse[1][1] = (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / det;
        c.inverse[1][2] = (g[0][2] * g[1][0] - g[0][0] * g[1][2]) / det;
        c.inverse[2][0] = (g[1][0] * g[2][1] - g[1][1] * g[2][0]) / det;
        c.inverse[2][1] = (g[0][1] * g[2][0] - g[0][0] * g[2][1]) / det;
        c.inverse[2][2] = (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / det;
    }
    const CameraPreset& preset = gCameraPresets[map_camera_state.gCameraPresetIndex];
    c.eye_x = map_camera_state.data_022a7d5c.eye_x / 32.0;
    c.eye_y = -map_camera_state.data_022a7d5c.eye_y / 32.0;
    const int32_t t = static_cast<int32_t>((map_renderer_draw.current_frame.frame_number / 2) % 1024);
    const double ox = std::clamp(
        std::floor((map_camera_state.data_022a7d5c.eye_x - preset.x - 512.0) / 4.0), -1000000.0, 1000000.0);
    const double oy
        = std::clamp(std::floor((preset.y - map_camera_state.data_022a7d5c.eye_y) / 4.0), -1000000.0, 1000000.0);
    c.shift_x = 64.0 + (ox + t) / 16.0;
    c.shift_y = 64.0 + (oy - t) / 16.0;
    for (uint32_t i = 0; i < kCloudImageSize; ++i) {
        const uint8_t texel = map_renderer_draw.cloud_image[i];
        map_renderer_work.cloud_drawn[i] = texel >= kCloudMinValue && (texel & 7u) != 0 ? texel : 0u;
    }
}

// The cloud texel at (dx, dy) from the point under the eye, 0 outside the layer or below the drawing threshold.
uint8_t cloud_at(const CloudLayer& c, double dx, double dy)
{
    if (!(dx >= -128.0 && dx <= 128.125 && dy >= -128.0 && dy <= 128.125))
        return 0;
    // floor(value) mod 64 through the lift (a multiple of 64): |dx / 2 + shift| stays far below it.
    const int32_t column = static_cast<int32_t>(dx / 2.0 + c.shift_x + kFloorLift) & 63;
    const int32_t row = static_cast<int32_t>(dy / 2.0 + c.shift_y + kFloorLift) & 63;
    const uint8_t texel = map_renderer_draw.cloud_image[row * 64 + column];
    // Without a branch: the texels vary from pixel to pixel.
    const uint32_t drawn = static_cast<uint32_t>(texel >= kCloudMinValue) & static_cast<uint32_t>((texel & 7u) != 0);
    return static_cast<uint8_t>(texel * drawn);
}

// The cloud texel of a pixel through the plane's own inverse (an eye at or below the plane).
uint8_t cloud_by_plane(const CloudLayer& c, double a, double b)
{
    if (!c.inverse_valid)
        return 0;
    const double k = a * c.inverse[0][2] + b * c.inverse[1][2] + c.inverse[2][2];
    if (!(k > 0.0))
        return 0;
    const double reciprocal = 1.0 / k;
    return cloud_at(c, (a * c.inverse[0][0] + b * c.inverse[1][0] + c.inverse[2][0]) * reciprocal - c.eye_x,
        (a * c.inverse[0][1] + b * c.inverse[1][1] + c.inverse[2][1]) * reciprocal - c.eye_y);
}

// A ground coordinate is limited to +-1000000 map pixels before it is floored.
constexpr double kGroundLimit = 1000000.0;

// A ground coordinate limited without a branch: NaN and anything below -1000000 give -1000000, above 1000000 gives
// 1000000. A limited value is whole, so its sub-pixel part (value - floor) is 0.
inline double ground_limited(double value)
{
    const double low = value >= -kGroundLimit ? value : -kGroundLimit;
    return low > kGroundLimit ? kGroundLimit : low;
}

// floor() of a limited value, through truncation.
inline int32_t floor_of_limited(double value)
{
    const int32_t truncated = static_cast<int32_t>(value);
    return truncated - (static_cast<double>(truncated) > value ? 1 : 0);
}

constexpr uint32_t kGroundCloud = 0x80000000u;
constexpr uint32_t kGroundCloudNear = 0x40000000u;
constexpr uint32_t kGroundLookMask = 0xFFFFu;
constexpr int32_t kRowClouded = 1;
constexpr int32_t kRowCloudNear = 2;

// The cloud texel column (or row) of a drifted layer is floor(h + shift) mod 64, where shift = 64 + J / 16 for an
// integer J, worked out as (int)(h + shift + 2^21) & 63 (cloud_at). With F = floor(16 h) and K = 16 shift that is
// ((F + K) >> 4) & 63 (floor((16 h + K) / 16) = floor((F + K) / 16)), unless the two roundings of the sums carry
// h + shift up onto an integer: |h + shift| < 2^16, so the sum rounds by at most 2^-37 and the sum with 2^21 by
// 2^-32, which can only happen when 16 h lies less than 2^-27 below an integer. Such pixels ("near", with a margin:
// 2^-20) take the full arithmetic.
struct CloudSixteenths {
    int16_t floor;
    bool near;
};
[[gnu::always_inline]] inline CloudSixteenths cloud_sixteenths(double half)
{
#if defined(__clang__)
    // Every product and sum rounded on its own, in every form.
#pragma clang fp contract(off)
#endif
    const double sixteenths = half * 16.0; // exact
    const auto truncated = static_cast<int32_t>(sixteenths);
    const int32_t floor = truncated - (static_cast<double>(truncated) > sixteenths ? 1 : 0);
    // Exact: both lie within 1026 of 0.
    const double fraction = sixteenths - floor;
    return { static_cast<int16_t>(floor), fraction > 1.0 - 0x1p-20 };
}

// floor(h + shift) mod 64 from F = floor(16 h) and K = 16 shift (cloud_sixteenths).
[[gnu::always_inline]] inline int32_t cloud_column_of_sixteenths(int32_t sixteenths, int32_t shift_sixteenths)
{
    return ((sixteenths + shift_sixteenths) >> 4) & 63;
}

// What one row of the ground works from.
struct GroundRowInputs {
    GroundKey key;
    double row_x; // X k, Y k and k of the row's first pixel
    double row_y;
    double row_k;
    double step_a; // a per pixel
};

// The arithmetic of every pixel of a ground row, without branches (the compiler runs it a few pixels at a time): the
// floored ground point, its cell look and texel, and the cloud point over it.
// What ground_pixel works out for one pixel.
struct GroundPixel {
    int32_t fx; // the floored ground point
    int32_t fy;
    uint32_t texel; // as ground_texel, without kGroundCloudNear
    double half_x; // the cloud point's offset from the point under the eye, halved (0 without the cloud)
    double half_y;
};

// The arithmetic of pixel x of a ground row: the floored ground point, its cell look and texel, and the cloud point
// over it.
[[gnu::always_inline]] inline GroundPixel ground_pixel(const GroundRowInputs& c, int32_t x)
{
#if defined(__clang__)
    // Every product and sum rounded on its own, in every form.
#pragma clang fp contract(off)
#endif
    const double(&inverse)[3][3] = c.key.inverse;
    const double a = x * c.step_a;
    const double k = c.row_k + a * inverse[0][2];
    const double reciprocal = 1.0 / k;
    const bool hit = c.key.valid != 0 && k != 0.0;
    const double gx = hit ? (c.row_x + a * inverse[0][0]) * reciprocal : kBehindEye;
    const double gy = hit ? (c.row_y + a * inverse[0][1]) * reciprocal : kBehindEye;
    const double lx = ground_limited(gx);
    const double ly = ground_limited(gy);
    const int32_t fx = floor_of_limited(lx);
    const int32_t fy = floor_of_limited(ly);
    // Off the map, the border's texel is the ground point's pixel within its cell.
    const bool on_map = fx >= 0 && fy >= 0 && fx < c.key.map_right && fy < c.key.map_bottom;
    const uint32_t look
        = on_map ? static_cast<uint32_t>(fy >> 4) * kLookStride + static_cast<uint32_t>(fx >> 4) : kBorderLook;
    const auto column
        = static_cast<uint32_t>(on_map ? static_cast<int32_t>(((fx & 15) + (lx - fx)) * kTexelsPerPixel) : fx & 15);
    const auto row
        = static_cast<uint32_t>(on_map ? static_cast<int32_t>(((fy & 15) + (ly - fy)) * kTexelsPerPixel) : fy & 15);
    // The cloud point through the ground point (the eye above the plane); cloud_at() without branches.
    const double dx = (gx - c.key.eye_x) * c.key.cloud_scale;
    const double dy = (gy - c.key.eye_y) * c.key.cloud_scale;
    const bool over = c.key.clouds_by_ground != 0 && c.key.valid != 0 && k > 0.0 && dx >= -128.0 && dx <= 128.125
        && dy >= -128.0 && dy <= 128.125;
    return { fx, fy, look << 8 | row << 4 | column | (over ? kGroundCloud : 0u), (over ? dx : 0.0) / 2.0,
        (over ? dy : 0.0) / 2.0 };
}

// ground_pixel for every pixel of a row, without branches (the compiler runs it a few pixels at a time); kind gets
// the row's cloud_row_kind.
[[gnu::always_inline]] inline void ground_row_arithmetic(const GroundRowInputs& in, int32_t* __restrict out_x,
    int32_t* __restrict out_y, uint32_t* __restrict texel, int16_t* __restrict cloud_x, int16_t* __restrict cloud_y,
    int32_t* __restrict kind)
{
    const GroundRowInputs c = in;
    int32_t row_kind = 0;
    for (int32_t x = 0; x < c.key.width; ++x) {
        const GroundPixel pixel = ground_pixel(c, x);
        out_x[x] = pixel.fx;
        out_y[x] = pixel.fy;
        const CloudSixteenths sixteenths_x = cloud_sixteenths(pixel.half_x);
        const CloudSixteenths sixteenths_y = cloud_sixteenths(pixel.half_y);
        cloud_x[x] = sixteenths_x.floor;
        cloud_y[x] = sixteenths_y.floor;
        const bool full = (pixel.texel & kGroundCloud) != 0 && (sixteenths_x.near || sixteenths_y.near);
        texel[x] = pixel.texel | (full ? kGroundCloudNear : 0u);
        row_kind |= ((pixel.texel & kGroundCloud) != 0 ? kRowClouded : 0) | (full ? kRowCloudNear : 0);
    }
    *kind = row_kind;
}

// The inputs of ground row y for a key.
GroundRowInputs ground_row_inputs(const GroundKey& key, int32_t y)
{
    const double half_height = kHalfScreenHeight * map_renderer_draw.current_frame.scale;
    const double(&inverse)[3][3] = key.inverse;
    GroundRowInputs in {};
    in.key = key;
    in.step_a = 1.0 / (kHalfScreenWidth * map_renderer_draw.current_frame.scale);
    const double b = 1.0 - y / half_height;
    in.row_x = -inverse[0][0] + b * inverse[1][0] + inverse[2][0];
    in.row_y = -inverse[0][1] + b * inverse[1][1] + inverse[2][1];
    in.row_k = -inverse[0][2] + b * inverse[1][2] + inverse[2][2];
    return in;
}

// Works out the ground under every output pixel for a key.
void ground_points(const GroundKey& key)
{
    static const auto row_arithmetic = form_for_processor<ground_row_arithmetic, const GroundRowInputs&, int32_t*,
        int32_t*, uint32_t*, int16_t*, int16_t*, int32_t*>();
    // The ground point of each pixel from the ground inverse: along a row, X k, Y k and k grow linearly.
    for (int32_t y = 0; y < key.height; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(key.width);
        int32_t kind = 0;
        row_arithmetic(ground_row_inputs(key, y), map_renderer_work.ground_x + at, map_renderer_work.ground_y + at,
            map_renderer_work.ground_texel + at, map_renderer_work.cloud_sixteenths_x + at,
            map_renderer_work.cloud_sixteenths_y + at, &kind);
        map_renderer_work.cloud_row_kind[y] = static_cast<uint8_t>(kind);
    }
}

// The depth row of the camera's matrix: the depth of a ground point is depth_x X - depth_y Y + depth_w.
struct GroundDepth {
    double depth_x;
    double depth_y;
    double depth_w;
};

// The depth of each pixel's ground point over one row of the kept ground, without branches (the compiler runs it a
// few pixels at a time).
[[gnu::always_inline]] inline void ground_depth_arithmetic(const GroundDepth& in, size_t first, int32_t width)
{
#if defined(__clang__)
    // Every product and sum rounded on its own, in every form.
#pragma clang fp contract(off)
#endif
    const GroundDepth c = in;
    for (int32_t x = 0; x < width; ++x) {
        const size_t at = first + static_cast<size_t>(x);
        map_renderer_work.camera_depth[at]
            = c.depth_x * map_renderer_work.ground_x[at] - c.depth_y * map_renderer_work.ground_y[at] + c.depth_w;
    }
}

// Copies the flat and the animated tiles into ground_texture_words.
void update_ground_textures()
{
    for (uint32_t texture = 0; texture < kGroundTextures; ++texture) {
        const uint8_t* source = texture < kFlatTextures
            ? map_renderer_draw.camera_flat + texture * 128
            : map_renderer_draw.current_frame.terrain + (texture - kFlatTextures) * 128;
        uint32_t* words = map_renderer_work.ground_texture_words + texture * 32;
        for (uint32_t i = 0; i < 32; ++i)
            words[i] = source[4 * i] | source[4 * i + 1] << 8 | source[4 * i + 2] << 16
                | static_cast<uint32_t>(source[4 * i + 3]) << 24;
    }
}

// Whether a look of the map's cells or the border may show other colours than those kept (true when none are), and
// keeps what this frame's colours come from.
bool looks_changed(const GroundKey& key)
{
    bool texture_changed[kGroundTextures];
    for (uint32_t texture = 0; texture < kGroundTextures; ++texture)
        texture_changed[texture] = std::memcmp(map_renderer_work.ground_texture_words + texture * 32,
                                       map_renderer_work.kept_texture_words + texture * 32, 32 * sizeof(uint32_t))
            != 0;
    bool row_changed[16];
    for (uint32_t row = 0; row < 16; ++row)
        row_changed[row] = std::memcmp(map_renderer_draw.current_frame.frame_colours + row * 16,
                               map_renderer_work.kept_colours + row * 16, 16 * sizeof(uint32_t))
            != 0;
    // Only the looks of the map's cells and the border are read.
    const auto cells_wide = static_cast<uint32_t>(key.map_right / 16);
    const auto cells_high = static_cast<uint32_t>(key.map_bottom / 16);
    bool changed = !map_renderer_draw.ground_colour_valid;
    const auto mark = [&](uint32_t look) {
        const uint32_t word = map_renderer_work.look_word[look];
        changed = changed || word != map_renderer_work.kept_look_word[look] || texture_changed[(word & 0xFFFFu) / 256]
            || row_changed[word >> 24];
        map_renderer_work.kept_look_word[look] = word;
    };
    for (uint32_t y = 0; y < cells_high; ++y)
        for (uint32_t x = 0; x < cells_wide; ++x)
            mark(y * kLookStride + x);
    mark(kBorderLook);
    std::memcpy(map_renderer_work.kept_texture_words, map_renderer_work.ground_texture_words,
        sizeof(map_renderer_work.kept_texture_words));
    std::memcpy(map_renderer_work.kept_colours, map_renderer_draw.current_frame.frame_colours,
        sizeof(map_renderer_work.kept_colours));
    map_renderer_draw.ground_colour_valid = true;
    return changed;
}

// The ground colour of each pixel of one row of the kept ground, without branches (the compiler runs it a few
// pixels at a time): the pixel's texel in its cell look, through the look's mirroring and palette row.
[[gnu::always_inline]] inline void ground_colour_arithmetic(size_t first, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        const size_t at = first + static_cast<size_t>(x);
        const uint32_t texel = map_renderer_work.ground_texel[at];
        const uint32_t look = map_renderer_work.look_word[(texel >> 8) & kGroundLookMask];
        const uint32_t index = (look & 0xFFFFu) + ((texel & 0xFFu) ^ ((look >> 16) & 0xFFu));
        const uint32_t nibble = (map_renderer_work.ground_texture_words[index >> 3] >> (4 * (index & 7u))) & 15u;
        map_renderer_work.ground_colour[at] = map_renderer_draw.current_frame.frame_colours[(look >> 24) * 16 + nibble];
    }
}

void ground_pass(uint32_t* pixels)
{
    static const auto depth_arithmetic
        = form_for_processor<ground_depth_arithmetic, const GroundDepth&, size_t, int32_t>();
    static const auto colour_arithmetic = form_for_processor<ground_colour_arithmetic, size_t, int32_t>();
    const CloudLayer& clouds = map_renderer_work.cloud_layer;
    const int32_t(&m)[4][4] = map_camera_state.data_022a7d5c.view_projection;
    GroundKey key {};
    key.valid = port_camera_ground_inverse(key.inverse) ? 1 : 0;
    key.depth_x = m[0][3] / 128.0;
    key.depth_y = m[1][3] / 128.0;
    key.depth_w = m[3][3];
    key.clouds_by_ground = clouds.enabled && clouds.via_ground ? 1 : 0;
    key.eye_x = clouds.eye_x;
    key.eye_y = clouds.eye_y;
    key.cloud_scale = clouds.scale;
    key.width = map_renderer_draw.current_frame.width;
    key.height = map_renderer_draw.current_frame.height;
    key.map_right = 16 * map_renderer_draw.current_frame.header->width;
    key.map_bottom = 16 * map_renderer_draw.current_frame.header->height;
    if (!map_renderer_draw.ground_cached || std::memcmp(&key, &map_renderer_work.ground_key, sizeof(key)) != 0) {
        ground_points(key);
        map_renderer_work.ground_key = key;
        map_renderer_draw.ground_cached = true;
        map_renderer_draw.ground_colour_valid = false;
    }
    update_ground_textures();
    const bool colours_changed = looks_changed(key);
    const GroundDepth depth { key.depth_x, key.depth_y, key.depth_w };
    size_t at = 0;
    for (int32_t y = 0; y < key.height; ++y, at += static_cast<size_t>(key.width)) {
        depth_arithmetic(depth, at, key.width);
        if (colours_changed)
            colour_arithmetic(at, key.width);
    }
    std::memcpy(
        pixels, map_renderer_work.ground_colour, static_cast<size_t>(key.width) * static_cast<size_t>(key.height) * 4);
}

void tall_pass(uint32_t* pixels)
{
    const MapHeader& header = *map_renderer_draw.current_frame.header;
    const bool survival = map_renderer_draw.current_frame.state->rules.game_kind == GAME_SURVIVAL;
    for (int32_t cy = 0; cy < header.height; ++cy)
        for (int32_t cx = 0; cx < header.width; ++cx) {
            const uint32_t cell = map_renderer_draw.current_frame.grid->row_starts[cy] + static_cast<uint32_t>(cx);
            const uint32_t number = map_renderer_work.cell_model[cell] & kModelMask;
            if (number > kLastTallModel)
                continue;
            const uint8_t draw = art_data_02157b24_u8_2[number][0];
            const uint8_t kind = attribute_kind(map_renderer_draw.current_frame.grid->terrain[cell]);
            if (draw == kDrawTall || draw == kDrawTallRaised) {
                ProjectedPoint corners[4];
                // Draw kind 1 raises its quad one map pixel: the lift is all that tells the two tall kinds apart.
                port_camera_quad(16.0 * cx + 8, 16.0 * cy + 16, 16, 32, draw == kDrawTallRaised ? 1 : 0, corners);
                if (kind == kKindMinicannon) {
                    const uint8_t* image = map_renderer_draw.current_frame.tall + number * 256;
                    const uint32_t* colours
                        = map_renderer_draw.current_frame.frame_colours + 16 * kind_row(kKindMinicannon);
                    for_quad(corners, [&](int32_t px, int32_t py, double u, double v) {
                        const uint32_t index
                            = nibble(image, 8, static_cast<uint32_t>(u * 16), static_cast<uint32_t>(v * 32));
                        if (index != 0)
                            depth_write(pixels, px, py, colours[index]);
                    });
                    continue;
                }
                const uint32_t code = map_renderer_work.cell_code[cell];
                // Fixed: a shown code beyond the 1024 codes of the cell tile tables (a mountain variant of the
                // prepared data is not checked) draws nothing instead of reading past the tables.
                if (code >= kCellTileCodes)
                    continue;
                for_quad(corners, [&](int32_t px, int32_t py, double u, double v) {
                    const uint32_t c = static_cast<uint32_t>(u * 16);
                    const uint32_t r = static_cast<uint32_t>(v * 32);
                    const uint8_t* table = r <= 15 ? gMapCellOverhangTiles : gMapCellGroundTiles;
                    const uint16_t entry = read_u16(table, code * 4 + c / 8 + ((r % 16) >= 8 ? 2 : 0));
                    const uint32_t row = (entry >> 12) + 2u;
                    if (row > 15)
                        return;
                    uint32_t tx = c % 8;
                    uint32_t ty = r % 8;
                    if ((entry & 0x400u) != 0)
                        tx = 7 - tx;
                    if ((entry & 0x800u) != 0)
                        ty = 7 - ty;
                    const uint32_t index = nibble(
                        map_renderer_draw.current_frame.store_tiles + (entry & 0x3FFu) * kTileBytes, 4, tx, ty);
                    if (index != 0)
                        depth_write(pixels, px, py, map_renderer_draw.current_frame.store_colours[16 * row + index]);
                });
            } else if (draw == kDrawObjectOverlay) {
                const MapObject* object = Map_FindObjectCovering(cx, cy);
                const uint16_t object_kind = object != nullptr ? object->shape & kObjectKindBits : 0;
                uint32_t overlay_kind = 0;
                if (kind == kKindSurvivalObject && survival && object_kind == kObjectKindSurvival)
                    overlay_kind = kKindSurvivalObject;
                else if (kind == kKindVolcano && object_kind == kObjectKindVolcano)
                    overlay_kind = kKindVolcano;
                // Fixed: a 64 x 64 overlay whose image would run past the tall bank is left out.
                if (overlay_kind == 0 || number * 256 + 2048 > kTallBankSize)
                    continue;
                flat_image(pixels, 16.0 * cx - 16, 16.0 * cy - 32, 16.0 * cx + 48.125, 16.0 * cy + 32.125, 0.25, 64, 64,
                    32, 0, map_renderer_draw.current_frame.tall + number * 256,
                    map_renderer_draw.current_frame.frame_colours + 16 * kind_row(overlay_kind));
            }
        }
}

// The 6-bit value of an 8-bit channel: exact for a widened 5-bit value, else rounded.
[[gnu::always_inline]] inline uint32_t channel6(uint32_t value)
{
    const uint32_t c = value >> 3;
    const uint32_t exact = c * 2 + (c != 0 ? 1 : 0);
    // n / 255 as (n x 32897) >> 23: the same for every n up to 255 x 63 + 127, in 32 bits.
    return widen5_repeated(c) == value ? exact : ((value * 63 + 127) * 32897) >> 23;
}

// The division by 255 of channel6 holds for every channel value.
constexpr bool channel6_division_holds()
{
    for (uint32_t n = 0; n <= 255 * 63 + 127; ++n)
        if ((n * 32897) >> 23 != n / 255)
            return false;
    return true;
}
static_assert(channel6_division_holds());

// What the cloud texels of a row of the kept ground work from: the drift of the layer in sixteenths of a texel.
struct CloudRowInputs {
    int32_t shift_x;
    int32_t shift_y;
};

// The cloud texel over each pixel of one row of the kept ground (the eye above the cloud plane), without branches
// (the compiler runs it a few pixels at a time).
[[gnu::always_inline]] inline void cloud_row_arithmetic(
    const CloudRowInputs& in, size_t first, int32_t width, uint32_t* __restrict texels, uint32_t* __restrict any)
{
    const CloudRowInputs c = in;
    uint32_t drawn = 0;
    for (int32_t x = 0; x < width; ++x) {
        const size_t at = first + static_cast<size_t>(x);
        const int32_t column = cloud_column_of_sixteenths(map_renderer_work.cloud_sixteenths_x[at], c.shift_x);
        const int32_t line = cloud_column_of_sixteenths(map_renderer_work.cloud_sixteenths_y[at], c.shift_y);
        texels[x] = map_renderer_work
                        .cloud_drawn[(map_renderer_work.ground_texel[at] & kGroundCloud) != 0 ? line * 64 + column
                                                                                              : kCloudNone];
        drawn |= texels[x];
    }
    *any = drawn;
}

// Blends the cloud texels of a row over its pixels, without branches (the compiler runs it a few pixels at a time),
// and adds the pixels it changed to *changed. terms: per texel value the cloud's 6-bit channels times (alpha + 1),
// red in bits 0..9, green 10..19, blue 20..29.
[[gnu::always_inline]] inline void cloud_blend_arithmetic(const uint32_t* __restrict texels,
    const uint32_t* __restrict terms, int32_t width, uint32_t* __restrict pixels, int32_t* __restrict changed)
{
    int32_t count = 0;
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t texel = texels[x];
        const uint32_t pixel = pixels[x];
        const uint32_t keep = 31 - (((texel >> 3) * 9u + 8u) >> 5);
        const uint32_t term = terms[texel];
        uint32_t blended = 0xFF000000u;
        for (uint32_t channel = 0; channel < 3; ++channel) {
            const uint32_t old6 = channel6((pixel >> (16 - 8 * channel)) & 0xFFu);
            const uint32_t r6 = (old6 * keep + ((term >> (10 * channel)) & 1023u)) >> 5;
            blended |= ((r6 << 2) | (r6 >> 4)) << (16 - 8 * channel);
        }
        const bool drawn = texel != 0;
        count += drawn && blended != pixel ? 1 : 0;
        pixels[x] = drawn ? blended : pixel;
    }
    *changed += count;
}

// The cloud texels of the pixels of kept ground row y that take the full arithmetic (cloud_sixteenths).
void cloud_near_pixels(int32_t y, size_t first, uint32_t* texels)
{
    const GroundRowInputs in = ground_row_inputs(map_renderer_work.ground_key, y);
    for (int32_t x = 0; x < map_renderer_work.ground_key.width; ++x)
        if ((map_renderer_work.ground_texel[first + static_cast<size_t>(x)] & kGroundCloudNear) != 0) {
            const GroundPixel pixel = ground_pixel(in, x);
            texels[x] = map_renderer_work
                            .cloud_drawn[cloud_column_in_full(pixel.half_y, map_renderer_work.cloud_layer.shift_y) * 64
                                + cloud_column_in_full(pixel.half_x, map_renderer_work.cloud_layer.shift_x)];
        }
}

void overlay_pass(uint32_t* pixels)
{
    static const auto row_arithmetic
        = form_for_processor<cloud_row_arithmetic, const CloudRowInputs&, size_t, int32_t, uint32_t*, uint32_t*>();
    static const auto blend_arithmetic
        = form_for_processor<cloud_blend_arithmetic, const uint32_t*, const uint32_t*, int32_t, uint32_t*, int32_t*>();
    const MapHeader& header = *map_renderer_draw.current_frame.header;
    const int32_t map_right = 16 * header.width;
    const int32_t map_bottom = 16 * header.height;
    // Per cloud texel value: its colour's 6-bit channels (red, green, blue) times alpha + 1.
    uint32_t cloud_terms[256];
    for (uint32_t texel = 0; texel < 256; ++texel) {
        const uint16_t colour = read_u16(map_renderer_draw.cloud_palette, texel & 7u);
        const uint32_t alpha = ((texel >> 3) * 9u + 8u) >> 5;
        cloud_terms[texel] = 0;
        for (uint32_t channel = 0; channel < 3; ++channel) {
            const uint32_t c5 = (colour >> (5 * channel)) & 31u;
            cloud_terms[texel] |= (c5 * 2 + (c5 != 0 ? 1 : 0)) * (alpha + 1) << (10 * channel);
        }
    }
    map_renderer_draw.cloud_pixels = 0;
    // The range tints and the route arrows, when the frame shows any.
    const bool feedback = !map_renderer_state.camera_editor_scene && port_feedback_ground_changes();
    // Read once: the loop's pixel stores could otherwise alias them.
    const int32_t width = map_renderer_draw.current_frame.width;
    const int32_t height = map_renderer_draw.current_frame.height;
    const bool fogged = map_renderer_draw.current_frame.fogged;
    const CloudLayer& clouds = map_renderer_work.cloud_layer;
    // With the eye at or below the cloud plane, the cloud texels come through the plane's own inverse.
    const bool clouds_by_plane = clouds.enabled && !clouds.via_ground;
    // Exact: the shifts are 64 + J / 16 for an integer |J| <= 1001023.
    const CloudRowInputs drift { static_cast<int32_t>(clouds.shift_x * 16.0),
        static_cast<int32_t>(clouds.shift_y * 16.0) };
    const double step_a = 1.0 / (kHalfScreenWidth * map_renderer_draw.current_frame.scale);
    const double half_height = kHalfScreenHeight * map_renderer_draw.current_frame.scale;
    const uint8_t* const seen = map_renderer_draw.current_frame.grid->vision[1];
    const uint16_t* const row_starts = map_renderer_draw.current_frame.grid->row_starts;
    int32_t changed = 0;
    size_t first = 0;
    for (int32_t y = 0; y < height; ++y, first += static_cast<size_t>(width)) {
        uint32_t* const row = pixels + first;
        if (feedback || fogged)
            for (int32_t x = 0; x < width; ++x) {
                const size_t at = first + static_cast<size_t>(x);
                const int32_t fx = map_renderer_work.ground_x[at];
                const int32_t fy = map_renderer_work.ground_y[at];
                uint32_t pixel = row[x];
                if (feedback)
                    pixel = port_feedback_ground(fx, fy, pixel);
                if (fogged && fx >= 0 && fy >= 0 && fx < map_right && fy < map_bottom
                    && seen[row_starts[fy / 16] + static_cast<uint32_t>(fx / 16)] == 0)
                    pixel = ((pixel >> 1) & 0x7F7F7Fu) | 0xFF000000u;
                row[x] = pixel;
            }
        if (!clouds.enabled)
            continue;
        // Any texel drawn in the row (a row without one is left as it is).
        uint32_t any = 0;
        if (clouds_by_plane) {
            const double b = 1.0 - y / half_height;
            for (int32_t x = 0; x < width; ++x) {
                map_renderer_work.cloud_row[x] = cloud_by_plane(clouds, x * step_a - 1.0, b);
                any |= map_renderer_work.cloud_row[x];
            }
        } else {
            // A row outside the cloud layer has no cloud texel.
            if ((map_renderer_work.cloud_row_kind[y] & kRowClouded) == 0)
                continue;
            row_arithmetic(drift, first, width, map_renderer_work.cloud_row, &any);
            if ((map_renderer_work.cloud_row_kind[y] & kRowCloudNear) != 0) {
                cloud_near_pixels(y, first, map_renderer_work.cloud_row);
                any = 1;
            }
        }
        if (any != 0)
            blend_arithmetic(map_renderer_work.cloud_row, cloud_terms, width, row, &changed);
    }
    map_renderer_draw.cloud_pixels = changed;
}

// The 16 colours of a unit: its army's row (the greyed row when it has acted), colour 15 glowing while its CO's
// power runs.
void unit_colours(uint32_t player, const UnitRecord& unit, uint32_t out[16])
{
    const uint32_t army = map_renderer_draw.current_frame.state->players_ptr[player].army;
    const uint32_t row = (unit.flags & 1u) != 0 ? army + 4 : army - 1;
    for (uint32_t i = 0; i < 16; ++i)
        out[i] = bgr555_repeated(read_u16(gArmyPalettes, row * 16 + i));
    if (!map_renderer_state.camera_editor_scene && Player_GetPowerState(player) != 0)
        out[15] = bgr555_repeated(art_data_02139450_u16[(map_renderer_draw.current_frame.frame_number / 4) % 16]);
}

// One 8 x 8 badge of the mark bank, scaled by S, its top left at (sx S - 4 S, sy S - 8 S).
void unit_badge(uint32_t* pixels, int32_t offset, int32_t sx, int32_t sy, const uint32_t colours[16])
{
    if (offset < 0 || static_cast<uint32_t>(offset) > kLastMarkOffset)
        return;
    const int32_t s = map_renderer_draw.current_frame.scale;
    const uint8_t* icon = map_renderer_draw.current_frame.marks + offset;
    for (uint32_t row = 0; row < 8; ++row)
        for (uint32_t column = 0; column < 8; ++column) {
            const uint32_t index = nibble(icon, 4, column, row);
            if (index == 0)
                continue;
            for (int32_t dy = 0; dy < s; ++dy)
                for (int32_t dx = 0; dx < s; ++dx) {
                    const int32_t px = sx * s - 4 * s + static_cast<int32_t>(column) * s + dx;
                    const int32_t py = sy * s - 8 * s + static_cast<int32_t>(row) * s + dy;
                    if (px >= 0 && py >= 0 && px < map_renderer_draw.current_frame.width
                        && py < map_renderer_draw.current_frame.height)
                        pixels[static_cast<size_t>(py) * static_cast<size_t>(map_renderer_draw.current_frame.width)
                            + static_cast<size_t>(px)]
                            = colours[index];
                }
        }
}

void camera_unit_marks(uint32_t* pixels, const UnitRecord& unit, uint32_t player, double x, double y)
{
    const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[unit.type < kUnitTypeCount ? unit.type : 0];
    const PlayerRecord& record = map_renderer_draw.current_frame.state->players_ptr[player];
    const uint32_t hp = unit.status & 127u;
    const uint32_t ammo = (unit.status >> 7) & 15u;
    const uint32_t max_fuel = stats.max_fuel & 127u;
    const uint32_t max_ammo = stats.max_ammo & 15u;
    uint32_t mask = 0;
    if (max_fuel != 0 && (unit.fuel & 127u) <= max_fuel / 2)
        mask |= 1u << 1;
    if (max_ammo != 0 && ammo <= max_ammo / 2)
        mask |= 1u << 2;
    if ((unit.flags & 0x40u) != 0)
        mask |= 1u << 3;
    if ((unit.flags & 0x20u) != 0)
        mask |= 1u << 4;
    if ((unit.status >> 11) != 0)
        mask |= 1u << 5;
    if ((unit.cargo[0] | unit.cargo[1]) != 0)
        mask |= 1u << 6;
    if (UnitType_HidesCargo(unit.type, map_renderer_draw.current_frame.state->current_player, player) != 0)
        mask |= 1u << 7;
    if ((record.vision_mask & 2u) == 0 && CheckSkillsEquipped(record.skills[0], 1) != 0)
        mask |= 1u;
    uint32_t colours[16];
    // The badges take the unit palette as the unit has it, colour 15 glowing too: both are drawn in that one palette.
    unit_colours(player, unit, colours);
    int32_t sx = 0;
    int32_t sy = 0;
    port_map_camera_point(static_cast<float>(x - 4), static_cast<float>(y), &sx, &sy);
    unit_badge(pixels, KeyIcon_GetTextureOffset(mask), sx, sy, colours);
    const uint32_t shown = (hp + 9) / 10;
    if ((shown >= 1 && shown <= 9) || (mask & 1u) != 0) {
        port_map_camera_point(static_cast<float>(x + 4), static_cast<float>(y), &sx, &sy);
        unit_badge(pixels, Digit3d_GetTextureOffset(shown, mask), sx, sy, colours);
    }
}

// Draws the move animation of a unit type at one frame as an upright 48 x 48 quad; false when it cannot be drawn.
bool camera_moving_pose(uint32_t* pixels, uint32_t type, uint32_t player, uint32_t direction, uint32_t frame_count,
    bool uncapped, double x, double y)
{
    // Only the pose window is read back: clearing just its rows leaves the rest of the scratch screen untouched.
    for (int32_t row = 0; row < kPoseSize; ++row)
        std::memset(map_renderer_work.temporary + (kPoseTop + row) * 256 + kPoseLeft, 0, kPoseSize * sizeof(uint32_t));
    const BattleViewHooks& hooks = battle_view_hooks();
    // The move animations know the colour slots 1..5: a slot of 6 is refused, and the frame fails with the pose.
    const uint32_t slot
        = player <= kPlayerCount ? map_renderer_draw.current_frame.state->players_ptr[player].colour_slot : 0;
    const int drawn = uncapped ? hooks.port_map_moving_draw_retail(
                          map_renderer_work.temporary, type, slot, direction, kPoseFoot, kPoseFoot, frame_count)
                               : hooks.port_map_moving_draw(map_renderer_work.temporary, type, slot, direction,
                                   kPoseFoot, kPoseFoot, frame_count);
    if (drawn < 0)
        return false;
    ProjectedPoint corners[4];
    port_camera_quad(x, y, kPoseSize, kPoseSize, 0, corners);
    for_quad(corners, [&](int32_t px, int32_t py, double u, double v) {
        const int32_t column = static_cast<int32_t>(u * kPoseSize);
        const int32_t row = static_cast<int32_t>(v * kPoseSize);
        const uint32_t texel = map_renderer_work.temporary[(kPoseTop + row) * 256 + kPoseLeft + column];
        if (texel != 0)
            depth_write(pixels, px, py, texel);
    });
    return true;
}

// Draws a standing unit's quad.
void standing_unit(
    uint32_t* pixels, const UnitRecord& unit, uint32_t player, int32_t offset, bool mirrored, double x, double y)
{
    uint32_t colours[16];
    unit_colours(player, unit, colours);
    const uint8_t* image = map_renderer_draw.current_frame.units + offset;
    ProjectedPoint corners[4];
    port_camera_quad(x, y, 16, 16, 0, corners);
    for_quad(corners, [&](int32_t px, int32_t py, double u, double v) {
        uint32_t column = static_cast<uint32_t>(u * 32);
        if (mirrored)
            column = 31 - column;
        const uint32_t index = nibble(image, 16, column, static_cast<uint32_t>(v * 32));
        if (index != 0)
            depth_write(pixels, px, py, colours[index]);
    });
}

bool unit_pass(uint32_t* pixels)
{
    const MapHeader& header = *map_renderer_draw.current_frame.header;
    const BattleViewHooks& hooks = battle_view_hooks();
    const uint32_t current = map_renderer_draw.current_frame.state->current_player;
    const bool computer_turn = current <= kPlayerCount
        && map_renderer_draw.current_frame.state->players_ptr[current].controller == kControllerComputer;
    for (int32_t cy = 0; cy < header.height; ++cy)
        for (int32_t cx = 0; cx < header.width; ++cx) {
            const uint32_t cell = map_renderer_draw.current_frame.grid->row_starts[cy] + static_cast<uint32_t>(cx);
            const uint32_t slot = map_renderer_draw.current_frame.grid->all_units[cell];
            if (slot == 0 || UnitSlot_IsVisible(slot) == 0
                || map_renderer_draw.current_frame.grid->vision[1][cell] == 0)
                continue;
            const UnitRecord& unit = map_renderer_draw.current_frame.state->units_ptr[slot];
            if ((unit.flags & 4u) != 0)
                continue;
            const uint32_t player = slot / kUnitSlotsPerPlayer + 1;
            // Fixed: a player without an army 1..5 has no palette row; its units are left out.
            const uint32_t army = map_renderer_draw.current_frame.state->players_ptr[player].army;
            if (army < 1 || army > 5)
                continue;
            const uint32_t offset = hooks.Unit3d_GetTextureOffset(player, unit.type);
            if (offset > kLastUnitOffset)
                return false;
            double x = 16.0 * cx + 8;
            double y = 16.0 * (cy + 1);
            bool mirrored = player == 1 || player == 3;
            if (!map_renderer_state.camera_editor_scene) {
                float fx = 0.0F;
                float fy = 0.0F;
                const bool walked = port_battle_motion_position(slot, &fx, &fy) != 0;
                if (walked) {
                    x = 16.0 * fx + 8;
                    y = 16.0 * fy + 16;
                    const int facing = port_battle_motion_facing(slot);
                    if (facing != 0)
                        mirrored = facing > 0;
                }
                // Fixed: only the walked unit takes the walking pose, and only with a step direction; every other
                // unit (and a walk of one cell, which has none) stands as usual instead of failing the frame.
                if (walked && port_battle_motion_active() != 0 && port_battle_motion_direction(slot) >= 0) {
                    const int direction = port_battle_motion_direction(slot);
                    if (!camera_moving_pose(pixels, unit.type, player, static_cast<uint32_t>(direction),
                            port_battle_motion_clock(), computer_turn, x, y))
                        return false;
                    continue;
                }
                int32_t facing = 0;
                uint32_t frames = 0;
                if (port_battle_selected_pose(slot, &facing, &frames) != 0) {
                    if (!camera_moving_pose(
                            pixels, unit.type, player, static_cast<uint32_t>(facing), frames, true, x, y))
                        return false;
                    camera_unit_marks(pixels, unit, player, x, y);
                    continue;
                }
            }
            standing_unit(pixels, unit, player, offset, mirrored, x, y);
            if (!map_renderer_state.camera_editor_scene)
                camera_unit_marks(pixels, unit, player, x, y);
        }
    return true;
}

} // namespace

int camera_draw(int32_t row, uint32_t* pixels, int32_t scale, int32_t own)
{
    if (pixels == nullptr || (scale != 1 && scale != 3))
        return -1;
    if (!setup_frame(row, scale, own))
        return -1;
    setup_clouds();
    ground_pass(pixels);
    if (map_renderer_draw.current_frame.header->height > 0)
        tall_pass(pixels);
    overlay_pass(pixels);
    if (map_renderer_draw.current_frame.header->height > 0 && !unit_pass(pixels))
        return -1;
    if (map_renderer_state.camera_editor_scene)
        return 0;
    const BattleViewHooks& hooks = battle_view_hooks();
    for (int32_t slot = 0; slot < 2; ++slot) {
        int32_t type = 0;
        int32_t player = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t direction = 0;
        int32_t pose_frame = 0;
        if (hooks.PortRetailAi_CargoPose(slot, &type, &player, &x, &y, &direction, &pose_frame) == 0)
            continue;
        if (!camera_moving_pose(pixels, static_cast<uint32_t>(type), static_cast<uint32_t>(player),
                static_cast<uint32_t>(direction), static_cast<uint32_t>(pose_frame), true, x + 8.0, y + 16.0))
            return -1;
    }
    port_weather_draw(pixels, static_cast<uint32_t>(scale), map_renderer_draw.current_frame.header->scroll_x,
        own != 0 ? map_renderer_draw.current_frame.header->scroll_y : map_renderer_state.camera_scroll * 16);
    return 0;
}

int port_map_camera_draw_current(uint32_t* pixels)
{
    const BattleState* state = port_current_battle();
    if (state == nullptr)
        return -1;
    return camera_draw(state->map_header_ptr->scroll_y / 16, pixels, 1, 1);
}

int port_map_camera_draw(int32_t row, uint32_t* pixels)
{
    return camera_draw(row, pixels, 1, 0);
}

int port_map_camera_draw_hd(int32_t row, uint32_t* pixels)
{
    return camera_draw(row, pixels, 3, 0);
}

int port_map_camera_init()
{
    port_camera_reset();
    const BattleState* state = port_current_battle();
    if (state == nullptr)
        return -1;
    const MapHeader& header = *state->map_header_ptr;
    const uint32_t land = header.land & 3u;
    port_file_register(map_renderer_draw.camera_flat, kCameraFlatSize);
    (void)File_UnpackKept(map_renderer_draw.camera_flat, battle_art.land_flat[land]);
    const bool special = current_front() == 0 && header.map_id == kSpecialMapId;
    if (port_map_read_raw(
            special ? kSpecialPalette : battle_art.land_pal[land], map_renderer_draw.camera_palette, kCameraPaletteSize)
        != 0)
        return -1;
    port_file_register(map_renderer_draw.cloud_image, kCloudImageSize);
    if (File_UnpackKept(map_renderer_draw.cloud_image, kCloudImageFile) != kCloudImageSize)
        return -1;
    if (port_map_read_raw(kCloudPaletteFile, map_renderer_draw.cloud_palette, kCloudPaletteSize) != 0)
        return -1;
    return port_weather_init();
}

uint32_t camera_cell(int32_t x, int32_t y)
{
    const BattleState* state = port_current_battle();
    if (state == nullptr)
        return 0;
    const MapHeader& header = *state->map_header_ptr;
    const MapGrid& grid = *state->map_grid_ptr;
    if (x < 0 || y < 0 || x >= header.width || y >= header.height)
        return 0;
    const uint32_t cell = grid.row_starts[y] + static_cast<uint32_t>(x);
    uint32_t code = grid.tile_codes[cell];
    const uint8_t kind = attribute_kind(grid.terrain[cell]);
    if ((header.fog != 0 || header.weather == kWeatherRain) && grid.vision[1][cell] == 0 && kind != kKindHq) {
        const int32_t group = owner_group(code);
        if (group >= 0)
            code = art_gOwnerCellCodes_u16[static_cast<uint32_t>(group) * kOwnerGroupSize];
    }
    if (kind == kKindMountain) {
        const uint32_t ux = static_cast<uint32_t>(x);
        const uint32_t uy = static_cast<uint32_t>(y);
        code = read_u16(gMountainCellVariants, (ux + ux / 4 + 2 * uy + uy / 8) % 16);
    }
    return code;
}

void port_map_camera_effect_cell(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
    const uint8_t* image, const uint16_t* colours16)
{
    world_cell(pixels, x, y, width, height, flags, image, colours16, 0.25, 0.0);
}

void port_map_camera_airborne_cell(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
    uint32_t flags, const uint8_t* image, const uint16_t* colours16, int32_t altitude)
{
    world_cell(pixels, x, y, width, height, flags, image, colours16, altitude, altitude);
}

int port_map_border_kind()
{
    const BattleState* state = port_current_battle();
    if (state == nullptr)
        return 0;
    const uint16_t id = state->map_header_ptr->map_id;
    const MapCatalogRow* catalog = id <= kLastBorderMapId ? catalog_row(id) : nullptr;
    return catalog != nullptr && catalog->alt_border == 1 ? 1 : 0;
}

int32_t cloud_column_in_full(double half, double shift)
{
    // floor(value) mod 64 through the lift (a multiple of 64), as cloud_at().
    return static_cast<int32_t>(half + shift + kFloorLift) & 63;
}

int32_t cloud_column_by_sixteenths(double half, double shift)
{
    return cloud_column_of_sixteenths(cloud_sixteenths(half).floor, static_cast<int32_t>(shift * 16.0));
}

bool cloud_column_near(double half)
{
    return cloud_sixteenths(half).near;
}

int32_t port_map_cloud_pixels()
{
    return map_renderer_draw.cloud_pixels;
}

int32_t port_map_camera_scroll_x()
{
    return map_renderer_state.camera_scroll_x;
}

int32_t port_map_camera_scroll_y()
{
    return map_renderer_state.camera_scroll;
}

void port_map_renderer_reset()
{
    map_renderer_state = MapRendererState {};
    map_renderer_draw = MapRendererDrawState {};
}

KEST_MODULE_RESET(Subsystem, port_map_renderer_reset)
