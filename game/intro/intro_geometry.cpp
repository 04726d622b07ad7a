#include "game/intro/intro_geometry.h"

#include "game/intro/intro_errors.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

IntroGeometryState intro_geometry;

namespace {

using GxMatrix = std::array<std::array<double, 4>, 4>;

// Fixed point of the handheld: 12 fraction bits.
constexpr double kGxOne = 4096.0;
// Matrices the stack holds, vertices a quad takes.
constexpr uint32_t kGxStackSize = 32;
constexpr uint32_t kGxQuadVertices = 4;
// The matrix mode after a reset, and the mode in which the identity command does nothing.
constexpr uint32_t kGxModeAfterReset = 2;
constexpr uint32_t kGxModeTexture = 3;
// Perspective: w = z + kGxEyeDistance; the near plane keeps w >= 1 (z = -165); the screen scale and centre.
constexpr double kGxEyeDistance = 166.0;
constexpr double kGxNearZ = -165.0;
constexpr double kGxFocal = 166.265625;
constexpr double kGxCentreX = 128.0;
constexpr double kGxCentreY = 96.0;
// A triangle of a smaller doubled area is skipped.
constexpr double kGxMinArea = 0.00001;
// Polygon attributes bits 6-7: binary 10 culls triangles of negative area, the area being counted positive for a
// triangle that runs counter-clockwise on the screen (y down), as the scenes' quads do facing the viewer: top-left,
// bottom-left, bottom-right, top-right. In gx_edge's terms such a triangle has a negative value.
constexpr uint32_t kGxCullShift = 6;
constexpr uint32_t kGxCullMask = 3;
constexpr uint32_t kGxCullBack = 2;
// Texture image parameter: the 8-byte offset, the size exponents, the transparent-colour-0 bit.
constexpr uint32_t kGxTexOffsetMask = 0xFFFF;
constexpr uint32_t kGxTexSizeSShift = 20;
constexpr uint32_t kGxTexSizeTShift = 23;
constexpr uint32_t kGxTexSizeMask = 7;
constexpr uint32_t kGxTexTransparentBit = 1u << 29;
constexpr uint32_t kGxTexLastByte = 0x1FFFF;
// A 16-colour texture palette takes 32 bytes from base * 16.
constexpr uint32_t kGxPaletteBytes = 32;
constexpr uint32_t kGxPaletteUnit = 16;
// Five-bit channels.
constexpr uint32_t kGxChannelMax = 31;

// One collected vertex: its transformed position and texture coordinates.
struct GxVertex {
    double x, y, z, s, t;
};

// The model's state.
struct GxState {
    uint32_t matrix_mode;
    GxMatrix model;
    GxMatrix stack[kGxStackSize];
    uint32_t stack_count;
    uint32_t colour; // BGR555 vertex colour
    double s, t;
    GxVertex vertices[kGxQuadVertices];
    uint32_t vertex_count;
    uint32_t half_vertex; // 1 after the first half of a vertex command
    int32_t half_x, half_y;
    uint32_t collect_command; // the command collecting three values (0: none)
    uint32_t collect_count;
    int32_t collected[3];
    uint32_t tex_image;
    uint32_t tex_palette;
    uint32_t polygon_attributes;
    uint32_t orthographic; // 0 perspective, 1 orthographic
    // The rows of the canvas and depth buffer written since the last frame reset (none when first > last).
    int32_t dirty_first = 0;
    int32_t dirty_last = kScreenHeight - 1;
};
GxState gx;
// Set by checks, kept by the reset: every triangle is drawn by the plain loop, each pixel of its bounding box tested
// exactly.
struct GxChecksState {
    bool gx_plain_rows = false;
};
GxChecksState gx_checks;

GxMatrix gx_identity()
{
    GxMatrix m {};
    for (uint32_t i = 0; i < 4; ++i)
        m[i][i] = 1.0;
    return m;
}

double gx_fixed(double value)
{
    return std::floor(value * kGxOne) / kGxOne;
}

// current = parameter x current, each element rounded down to 1/4096.
void gx_multiply(const GxMatrix& parameter)
{
    GxMatrix out {};
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (uint32_t k = 0; k < 4; ++k)
                sum += parameter[row][k] * gx.model[k][column];
            out[row][column] = gx_fixed(sum);
        }
    gx.model = out;
}

void gx_push()
{
    if (gx.stack_count >= kGxStackSize) {
        port_fault_keep(intro_fault(), "Intro matrix stack overflow");
        return;
    }
    gx.stack[gx.stack_count++] = gx.model;
}

void gx_pop(uint32_t count)
{
    if (count > gx.stack_count) {
        port_fault_keep(intro_fault(), "Intro matrix stack underflow");
        return;
    }
    if (count == 0)
        return;
    gx.stack_count -= count;
    gx.model = gx.stack[gx.stack_count];
}

// Collects three values for `command`; true with all three in gx.collected.
bool gx_collect(uint32_t command, uint32_t parameter)
{
    if (gx.collect_command != command) {
        gx.collect_command = command;
        gx.collect_count = 0;
    }
    gx.collected[gx.collect_count++] = static_cast<int32_t>(parameter);
    if (gx.collect_count < 3)
        return false;
    gx.collect_command = 0;
    gx.collect_count = 0;
    return true;
}

void gx_vertex(uint32_t parameter)
{
    if (gx.half_vertex == 0) {
        gx.half_x = static_cast<int16_t>(parameter & 0xFFFFu);
        gx.half_y = static_cast<int16_t>(parameter >> 16);
        gx.half_vertex = 1;
        return;
    }
    gx.half_vertex = 0;
    if (gx.vertex_count >= kGxQuadVertices) {
        port_fault_keep(intro_fault(), "Intro quad vertex overflow");
        return;
    }
    const double x = gx.half_x;
    const double y = gx.half_y;
    const double z = static_cast<int16_t>(parameter & 0xFFFFu);
    const GxMatrix& m = gx.model;
    GxVertex& v = gx.vertices[gx.vertex_count++];
    v.x = gx_fixed(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]);
    v.y = gx_fixed(x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]);
    v.z = gx_fixed(x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]);
    v.s = gx.s;
    v.t = gx.t;
}

// A vertex on the screen: position, 1 / w and the texture coordinates over w.
struct GxScreenVertex {
    double x, y, w, s, t;
};

// The texture palette colour at byte `at`, each channel multiplied by the vertex colour's, widened.
uint32_t gx_lit_texel(uint32_t at)
{
    const uint32_t bgr = bgr555_entry(intro_geometry.intro_texpal + at, 0);
    uint32_t pixel = 0xFF000000u;
    for (uint32_t channel = 0; channel < 3; ++channel) {
        const uint32_t texture = (bgr >> (5 * channel)) & kGxChannelMax;
        const uint32_t vertex = (gx.colour >> (5 * channel)) & kGxChannelMax;
        const uint32_t c = texture * vertex / kGxChannelMax;
        pixel |= widen5_repeated(c) << (16 - 8 * channel);
    }
    return pixel;
}

// The texel colour of (s, t) through the current texture palette, or -1 when the texture address is out of range
// (latched), or 0 for a transparent texel.
int64_t gx_texel(int32_t s, int32_t t)
{
    const uint32_t s_size = 8u << ((gx.tex_image >> kGxTexSizeSShift) & kGxTexSizeMask);
    const uint32_t t_size = 8u << ((gx.tex_image >> kGxTexSizeTShift) & kGxTexSizeMask);
    const auto sc = static_cast<uint32_t>(std::clamp<int32_t>(s, 0, static_cast<int32_t>(s_size) - 1));
    const auto tc = static_cast<uint32_t>(std::clamp<int32_t>(t, 0, static_cast<int32_t>(t_size) - 1));
    const uint64_t address = 8ull * (gx.tex_image & kGxTexOffsetMask) + sc / 2 + uint64_t { tc } * (s_size / 2);
    if (address > kGxTexLastByte) {
        port_fault_keep(intro_fault(), "Intro texture address range");
        return -1;
    }
    const uint32_t texel = nibble_pixel(intro_geometry.intro_tex[address], sc);
    if (texel == 0 && (gx.tex_image & kGxTexTransparentBit) != 0)
        return 0;
    return gx_lit_texel(gx.tex_palette * kGxPaletteUnit + texel * 2);
}

double gx_edge(const GxScreenVertex& a, const GxScreenVertex& b, double px, double py)
{
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// What a triangle's pixels read, fixed once per triangle: the texture's size and first byte, and the 16 texel
// colours already multiplied by the vertex colour (0 for a transparent texel).
struct GxTexture {
    int32_t s_last, t_last;
    uint32_t row_bytes;
    const uint8_t* texels;
    uint32_t colours[16];
    bool checked; // the largest address lies beyond texture memory: each texel goes through gx_texel
};

GxTexture gx_texture_setup()
{
    GxTexture tex {};
    const uint32_t s_size = 8u << ((gx.tex_image >> kGxTexSizeSShift) & kGxTexSizeMask);
    const uint32_t t_size = 8u << ((gx.tex_image >> kGxTexSizeTShift) & kGxTexSizeMask);
    tex.s_last = static_cast<int32_t>(s_size) - 1;
    tex.t_last = static_cast<int32_t>(t_size) - 1;
    tex.row_bytes = s_size / 2;
    const uint64_t first = 8ull * (gx.tex_image & kGxTexOffsetMask);
    const uint64_t last = first + (s_size - 1) / 2 + uint64_t { t_size - 1 } * (s_size / 2);
    tex.checked = last > kGxTexLastByte;
    tex.texels = tex.checked ? nullptr : intro_geometry.intro_tex + first;
    const uint32_t palette = gx.tex_palette * kGxPaletteUnit;
    if (tex.checked || palette + kGxPaletteBytes > kIntroTexturePaletteBytes)
        return tex;
    for (uint32_t texel = 0; texel < 16; ++texel) {
        if (texel == 0 && (gx.tex_image & kGxTexTransparentBit) != 0)
            continue;
        tex.colours[texel] = gx_lit_texel(palette + texel * 2);
    }
    return tex;
}

// A texture coordinate taken down to a texel index and clamped to 0..last (NaN gives 0). The floor of a value in
// 0..last is its truncation, so no rounding call is needed. Written as a clamp of the double, which takes no branch.
int32_t gx_texel_index(double value, int32_t last)
{
    return static_cast<int32_t>(std::min(std::max(0.0, value), static_cast<double>(last)));
}

// A value interpolated over a triangle: its value at the first vertex and its steps per pixel in x and y.
struct GxGradient {
    double origin, dx, dy;
};

GxGradient gx_gradient(double fa, double fb, double fc, double dx1, double dy1, double dx2, double dy2, double det)
{
    const double df1 = fb - fa;
    const double df2 = fc - fa;
    return { fa, (df1 * dy2 - df2 * dy1) / det, (dx1 * df2 - dx2 * df1) / det };
}

// The columns of a row to scan, and within them those that lie inside every edge with room to spare, which need
// no exact test.
struct GxSpan {
    int32_t first, last;
    int32_t sure_first, sure_last;
};

// Narrows `span` for edge u -> v at row centre `py` (`sign` the triangle's orientation). The exact test of each
// pixel decides; this only skips columns that lie clearly outside, and marks those clearly inside, with pixels of
// margin on both sides of the computed crossing.
void gx_edge_span(const GxScreenVertex& u, const GxScreenVertex& v, double sign, double py, GxSpan& span)
{
    // Inside: sign * ((v.x - u.x) * (py - u.y) - (v.y - u.y) * (px - u.x)) >= 0.
    const double slope = -(v.y - u.y) * sign;
    if (std::fabs(slope) < 1e-6) {
        // Nearly level: the edge's value hardly changes along the row.
        const double left = gx_edge(u, v, span.first + 0.5, py) * sign;
        const double right = gx_edge(u, v, span.last + 0.5, py) * sign;
        if (left < -1e-3 && right < -1e-3)
            span.last = span.first - 1;
        else if (!(left > 1e-3 && right > 1e-3))
            span.sure_last = span.sure_first - 1;
        return;
    }
    const double edge_x = u.x - (v.x - u.x) * (py - u.y) * sign / slope;
    if (!(std::fabs(edge_x) < 1e6)) {
        span.sure_last = span.sure_first - 1;
        return;
    }
    const auto column = static_cast<int32_t>(std::floor(edge_x - 0.5));
    if (slope > 0) {
        span.first = std::max(span.first, column - 1);
        span.sure_first = std::max(span.sure_first, column + 2);
    } else {
        span.last = std::min(span.last, column + 2);
        span.sure_last = std::min(span.sure_last, column - 1);
    }
}

// What a triangle's rows read when every texel address lies in texture memory and the palette fits, so that no
// pixel can fail: the triangle, its orientation, its gradients and texture.
struct GxRowSetup {
    const GxScreenVertex& a;
    const GxScreenVertex& b;
    const GxScreenVertex& c;
    double sign;
    GxGradient gp, gs, gt;
    double level_depth;
    const GxTexture& tex;
};

// Draws columns first..last of `row`, with the same arithmetic per pixel as the checked loop of gx_triangle; only
// the columns outside span.sure_first..sure_last take the exact inside test. kLevel: the triangle's one depth
// (P the same at every pixel). kRowT: no x gradient of t on a level triangle, so t's texel row is found once per
// row: rx * 0 is a zero at every column (rx is finite), and a sum with a zero differs at most in the sign of a
// zero, which the texel index does not see.
template <bool kLevel, bool kRowT>
void gx_row(const GxRowSetup& r, int32_t row, const GxSpan& span, int32_t first, int32_t last)
{
    // Everything the pixels read is copied to locals: the stores to the canvas and depth buffer could otherwise
    // alias it and have it read again at every pixel.
    const double py = row + 0.5;
    const double ax = r.a.x;
    const double ry = py - r.a.y;
    const double p_row = r.gp.origin + ry * r.gp.dy;
    const double s_row = r.gs.origin + ry * r.gs.dy;
    const double t_row = r.gt.origin + ry * r.gt.dy;
    const double p_dx = r.gp.dx;
    const double s_dx = r.gs.dx;
    const double t_dx = r.gt.dx;
    const double level_depth = r.level_depth;
    const int32_t s_last = r.tex.s_last;
    const int32_t t_last = r.tex.t_last;
    const uint32_t row_bytes = r.tex.row_bytes;
    const uint8_t* const texels = r.tex.texels;
    uint32_t colours[16];
    std::copy(std::begin(r.tex.colours), std::end(r.tex.colours), colours);
    uint32_t* const canvas = intro_geometry.intro_canvas + static_cast<uint32_t>(row) * kScreenWidth;
    double* const nearness = intro_geometry.intro_nearness + static_cast<uint32_t>(row) * kScreenWidth;
    const uint8_t* texel_row = nullptr;
    if constexpr (kRowT) {
        const double rx = first + 0.5 - ax;
        texel_row
            = texels + static_cast<uint32_t>(gx_texel_index((t_row + rx * t_dx) * level_depth, t_last)) * row_bytes;
    }
    const auto draw = [&](int32_t column) __attribute__((always_inline))
    {
        // kRowT: P's x gradient is a zero too, so P is the row's value (any sign of zero it could take is never
        // drawn: the nearness is never below 0).
        if constexpr (kRowT) {
            if (!(p_row > nearness[column]))
                return;
        }
        const double rx = column + 0.5 - ax;
        const double p = kRowT ? p_row : p_row + rx * p_dx;
        if constexpr (!kRowT) {
            if (!(p > nearness[column]))
                return;
        }
        const double depth = kLevel ? level_depth : 1.0 / p;
        const auto s = static_cast<uint32_t>(gx_texel_index((s_row + rx * s_dx) * depth, s_last));
        const uint8_t* from = texel_row;
        if constexpr (!kRowT)
            from = texels + static_cast<uint32_t>(gx_texel_index((t_row + rx * t_dx) * depth, t_last)) * row_bytes;
        const uint32_t pixel = colours[nibble_pixel(from[s / 2], s)];
        if (pixel == 0)
            return;
        canvas[column] = pixel;
        nearness[column] = p;
    };
    // The inside tests of gx_edge with the row's terms taken once: (v.x - u.x) * (py - u.y) - (v.y - u.y) * (px - u.x).
    const double sign = r.sign;
    const GxScreenVertex* const ends[3][2] = { { &r.b, &r.c }, { &r.c, &r.a }, { &r.a, &r.b } };
    double edge_row[3], edge_step[3], edge_x[3];
    for (uint32_t e = 0; e < 3; ++e) {
        const GxScreenVertex& u = *ends[e][0];
        const GxScreenVertex& v = *ends[e][1];
        edge_row[e] = (v.x - u.x) * (py - u.y);
        edge_step[e] = v.y - u.y;
        edge_x[e] = u.x;
    }
    const auto draw_tested = [&](int32_t from, int32_t to) __attribute__((always_inline))
    {
        for (int32_t column = from; column <= to; ++column) {
            const double px = column + 0.5;
            if ((edge_row[0] - edge_step[0] * (px - edge_x[0])) * sign < 0
                || (edge_row[1] - edge_step[1] * (px - edge_x[1])) * sign < 0
                || (edge_row[2] - edge_step[2] * (px - edge_x[2])) * sign < 0)
                continue;
            draw(column);
        }
    };
    const int32_t sure_first = std::max(span.sure_first, first);
    const int32_t sure_last = std::min(span.sure_last, last);
    if (sure_first > sure_last) {
        draw_tested(first, last);
        return;
    }
    draw_tested(first, sure_first - 1);
    for (int32_t column = sure_first; column <= sure_last; ++column)
        draw(column);
    draw_tested(sure_last + 1, last);
}

// Draws one triangle; false when the quad must be abandoned. Each pixel inside (every barycentric weight >= 0 at
// its centre) takes the depth 1 / P, P being the weights' sum of 1 / w, and the texel of the perspective-correct
// coordinates; the weighted sums are linear over the screen, so they are stepped by their gradients. The depth test
// keeps P itself (a nearer pixel has the larger P), so a hidden pixel costs no division.
bool gx_triangle(const GxScreenVertex& a, const GxScreenVertex& b, const GxScreenVertex& c)
{
    const double area = gx_edge(a, b, c.x, c.y);
    if (std::fabs(area) < kGxMinArea)
        return true;
    if (((gx.polygon_attributes >> kGxCullShift) & kGxCullMask) == kGxCullBack && area > 0)
        return true;
    const double min_y = std::min({ a.y, b.y, c.y });
    const double max_y = std::max({ a.y, b.y, c.y });
    const double min_x = std::min({ a.x, b.x, c.x });
    const double max_x = std::max({ a.x, b.x, c.x });
    const auto first_row = static_cast<int32_t>(std::clamp(std::floor(min_y), 0.0, kScreenHeight - 1.0));
    const auto last_row = static_cast<int32_t>(std::clamp(std::ceil(max_y), 0.0, kScreenHeight - 1.0));
    const auto first_column = static_cast<int32_t>(std::clamp(std::floor(min_x), 0.0, kScreenWidth - 1.0));
    const auto last_column = static_cast<int32_t>(std::clamp(std::ceil(max_x), 0.0, kScreenWidth - 1.0));
    const bool palette_fits = gx.tex_palette * kGxPaletteUnit + kGxPaletteBytes <= kIntroTexturePaletteBytes;
    const GxTexture tex = gx_texture_setup();
    const double sign = area > 0 ? 1.0 : -1.0;
    const double dx1 = b.x - a.x;
    const double dy1 = b.y - a.y;
    const double dx2 = c.x - a.x;
    const double dy2 = c.y - a.y;
    const GxGradient gp = gx_gradient(a.w, b.w, c.w, dx1, dy1, dx2, dy2, area);
    const GxGradient gs = gx_gradient(a.s, b.s, c.s, dx1, dy1, dx2, dy2, area);
    const GxGradient gt = gx_gradient(a.t, b.t, c.t, dx1, dy1, dx2, dy2, area);
    // A triangle whose three vertices lie at one depth (orthographic, or facing the eye) has P = its first vertex's
    // 1 / w at every pixel, exactly: its depth is divided out once.
    const bool level = gp.dx == 0.0 && gp.dy == 0.0;
    const double level_depth = 1.0 / gp.origin;
    gx.dirty_first = std::min(gx.dirty_first, first_row);
    gx.dirty_last = std::max(gx.dirty_last, last_row);
    // The rows that cannot fail take the fast forms; the plain loop below keeps the checks.
    const bool unchecked = palette_fits && !tex.checked && !gx_checks.gx_plain_rows;
    const bool row_t = level && gt.dx == 0.0 && std::isfinite(a.x);
    const GxRowSetup setup { a, b, c, sign, gp, gs, gt, level_depth, tex };
    for (int32_t row = first_row; row <= last_row; ++row) {
        const double py = row + 0.5;
        GxSpan span { first_column, last_column, first_column, last_column };
        if (gx_checks.gx_plain_rows) {
            // Every column of the bounding box takes the exact test.
            span.sure_last = span.sure_first - 1;
        } else {
            gx_edge_span(a, b, sign, py, span);
            gx_edge_span(b, c, sign, py, span);
            gx_edge_span(c, a, sign, py, span);
        }
        const int32_t first = std::max(span.first, first_column);
        const int32_t last = std::min(span.last, last_column);
        if (unchecked) {
            if (row_t)
                gx_row<true, true>(setup, row, span, first, last);
            else if (level)
                gx_row<true, false>(setup, row, span, first, last);
            else
                gx_row<false, false>(setup, row, span, first, last);
            continue;
        }
        const double ry = py - a.y;
        const double p_row = gp.origin + ry * gp.dy;
        const double s_row = gs.origin + ry * gs.dy;
        const double t_row = gt.origin + ry * gt.dy;
        const uint32_t row_index = static_cast<uint32_t>(row) * kScreenWidth;
        for (int32_t column = first; column <= last; ++column) {
            const double px = column + 0.5;
            const bool sure = column >= span.sure_first && column <= span.sure_last;
            if (!sure
                && (gx_edge(b, c, px, py) * sign < 0 || gx_edge(c, a, px, py) * sign < 0
                    || gx_edge(a, b, px, py) * sign < 0))
                continue;
            const double rx = px - a.x;
            const double p = p_row + rx * gp.dx;
            const uint32_t index = row_index + static_cast<uint32_t>(column);
            // depth = 1 / p < the stored depth, for a positive p: p above the stored nearness.
            if (!(p > intro_geometry.intro_nearness[index]))
                continue;
            const double depth = level ? level_depth : 1.0 / p;
            if (!palette_fits) {
                port_fault_keep(intro_fault(), "Intro texture address range");
                return false;
            }
            const int32_t s = gx_texel_index((s_row + rx * gs.dx) * depth, tex.s_last);
            const int32_t t = gx_texel_index((t_row + rx * gt.dx) * depth, tex.t_last);
            uint32_t pixel = 0;
            if (tex.checked) {
                const int64_t texel = gx_texel(s, t);
                if (texel < 0)
                    return false;
                pixel = static_cast<uint32_t>(texel);
            } else {
                const auto su = static_cast<uint32_t>(s);
                const uint8_t byte = tex.texels[su / 2 + static_cast<uint32_t>(t) * tex.row_bytes];
                pixel = tex.colours[nibble_pixel(byte, su)];
            }
            if (pixel == 0)
                continue;
            intro_geometry.intro_canvas[index] = pixel;
            intro_geometry.intro_nearness[index] = p;
        }
    }
    return true;
}

// Clips the quad against the near plane (perspective) and draws it as a fan of triangles.
void gx_draw_quad()
{
    GxVertex clipped[kGxQuadVertices * 2];
    uint32_t count = 0;
    if (gx.orthographic != 0) {
        std::copy(gx.vertices, gx.vertices + kGxQuadVertices, clipped);
        count = kGxQuadVertices;
    } else {
        for (uint32_t i = 0; i < kGxQuadVertices; ++i) {
            const GxVertex& from = gx.vertices[i];
            const GxVertex& to = gx.vertices[(i + 1) % kGxQuadVertices];
            const bool from_in = from.z + kGxEyeDistance >= 1.0;
            const bool to_in = to.z + kGxEyeDistance >= 1.0;
            if (from_in)
                clipped[count++] = from;
            if (from_in != to_in) {
                const double k = (kGxNearZ - from.z) / (to.z - from.z);
                clipped[count++] = { from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, kGxNearZ,
                    from.s + (to.s - from.s) * k, from.t + (to.t - from.t) * k };
            }
        }
    }
    if (count < 3)
        return;
    GxScreenVertex screen[kGxQuadVertices * 2];
    for (uint32_t i = 0; i < count; ++i) {
        const GxVertex& v = clipped[i];
        if (gx.orthographic != 0) {
            screen[i] = { v.x, v.y, 1.0, v.s, v.t };
            continue;
        }
        const double w = v.z + kGxEyeDistance;
        screen[i] = { v.x * kGxFocal / w + kGxCentreX, v.y * kGxFocal / w + kGxCentreY, 1.0 / w, v.s / w, v.t / w };
    }
    for (uint32_t k = 2; k < count; ++k)
        if (!gx_triangle(screen[0], screen[k - 1], screen[k]))
            return;
}

} // namespace

void B_GxWrite(uint32_t command, uint32_t parameter)
{
    switch (command) {
    case kGxMatrixMode: gx.matrix_mode = parameter; break;
    case kGxPush: gx_push(); break;
    case kGxPop: gx_pop(parameter); break;
    case kGxIdentity:
        if (gx.matrix_mode != kGxModeTexture)
            gx.model = gx_identity();
        break;
    case kGxTranslate:
        if (gx_collect(command, parameter)) {
            GxMatrix m = gx_identity();
            m[3][0] = gx.collected[0];
            m[3][1] = gx.collected[1];
            m[3][2] = gx.collected[2];
            gx_multiply(m);
        }
        break;
    case kGxScale:
        if (gx_collect(command, parameter)) {
            GxMatrix m = gx_identity();
            for (uint32_t i = 0; i < 3; ++i)
                m[i][i] = gx.collected[i] / kGxOne;
            gx_multiply(m);
        }
        break;
    case kGxColour: gx.colour = parameter; break;
    case kGxTexCoord:
        // The intro packs both coordinates, signed, into one word: s in its low half (cast to 16 bits signed) and t
        // in its high half, which the shift of the signed word brings down with its sign; as the parameter arrives
        // unsigned here, t takes the same 16-bit signed cast.
        gx.s = static_cast<int16_t>(parameter & 0xFFFFu) / 16.0;
        gx.t = static_cast<int16_t>(parameter >> 16) / 16.0;
        break;
    case kGxVertex: gx_vertex(parameter); break;
    case kGxTexImage: gx.tex_image = parameter; break;
    case kGxTexPalette: gx.tex_palette = parameter; break;
    case kGxBegin:
        gx.vertex_count = 0;
        gx.half_vertex = 0;
        break;
    case kGxEnd:
        if (gx.vertex_count == kGxQuadVertices)
            gx_draw_quad();
        gx.vertex_count = 0;
        break;
    case kGxPolygonAttributes: gx.polygon_attributes = parameter; break;
    default: break;
    }
}

void B_G3X_Reset()
{
    gx.stack_count = 0;
    gx.vertex_count = 0;
    gx.half_vertex = 0;
    gx.collect_command = 0;
    gx.collect_count = 0;
    gx.matrix_mode = kGxModeAfterReset;
    gx.model = gx_identity();
}

void B_G3i_PerspectiveW_(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*)
{
    gx.orthographic = 0;
}

void B_G3i_OrthoW_(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*)
{
    gx.orthographic = 1;
}

void B_G3_RotY(int32_t sine, int32_t cosine)
{
    const double s = sine / kGxOne;
    const double c = cosine / kGxOne;
    GxMatrix m = gx_identity();
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
    gx_multiply(m);
}

void B_func_ov004_022ada10()
{
    gx_pop(1);
}

void port_intro_geometry_frame_reset()
{
    // Only the rows drawn since the last reset hold anything.
    if (gx.dirty_first <= gx.dirty_last) {
        const auto first = static_cast<uint32_t>(gx.dirty_first) * kScreenWidth;
        const auto end = static_cast<uint32_t>(gx.dirty_last + 1) * kScreenWidth;
        std::fill(intro_geometry.intro_canvas + first, intro_geometry.intro_canvas + end, 0u);
        std::fill(intro_geometry.intro_nearness + first, intro_geometry.intro_nearness + end, 0.0);
    }
    gx.dirty_first = kScreenHeight;
    gx.dirty_last = -1;
    B_G3X_Reset();
}

void port_intro_geometry_matrix(double out[16])
{
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t column = 0; column < 4; ++column)
            out[row * 4 + column] = gx.model[row][column];
}

void port_intro_geometry_plain_rows(bool plain)
{
    gx_checks.gx_plain_rows = plain;
}

uint32_t port_intro_geometry_stack_count()
{
    return gx.stack_count;
}

void port_intro_geometry_reset()
{
    gx = GxState {};
    gx.model = gx_identity();
    gx.matrix_mode = kGxModeAfterReset;
    std::memset(intro_geometry.intro_tex, 0, sizeof(intro_geometry.intro_tex));
    std::memset(intro_geometry.intro_texpal, 0, sizeof(intro_geometry.intro_texpal));
    port_intro_geometry_frame_reset();
}

KEST_MODULE_RESET(Subsystem, port_intro_geometry_reset)
