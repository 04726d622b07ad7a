// The scene's projected quads (battle_quad) against the plain per-pixel rule: random sprites and ground windows at
// random places, partly off the side's half and across the view volume's planes (fans of more than two triangles),
// draw exactly the pixels, colours and depths the plain rule gives, quad over quad.
#include "game/battle_view/projection.h"
#include "game/cutscene/battle_camera.h"
#include "game/cutscene/cutscene_data.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/cutscene/cutscene_hooks.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "tools/fixture_kit/sample_random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int32_t kWidth = 256;
constexpr int32_t kHeight = 192;

// A plane p0 + px x + py y over the pixel centre.
struct Plane {
    double p0;
    double px;
    double py;
    double at(double x, double y) const { return p0 + py * y + px * x; }
};

// The texel window and image of one quad.
struct QuadImage {
    const uint8_t* image;
    int32_t rowWidth;
    int32_t uMask;
    int32_t vMask;
    int32_t uFlip;
    int32_t vFlip;
    double uBase;
    double uSpan;
    double vBase;
    double vSpan;
    const uint32_t* colours; // index 0 is transparent
};

// The plain rule, one pixel at a time over the whole box of the clipped quad on the side's half: the quad is a fan
// from its first vertex; a pixel belongs to the first triangle whose weights a, b and 1 - a - b at its centre are
// not negative, its depth is 1 over the interpolated 1/w, s and t come from u/w and v/w, and it is drawn where it
// lies on the image, its texel is not transparent and it is nearer than the depth buffer.
uint32_t plain_quad(const ProjectedPoint corners[4], uint32_t side, const QuadImage& q, std::vector<double>& depth,
    std::vector<uint32_t>& pixels)
{
    ClippedQuad clipped;
    if (port_camera_clip_quad(corners, &clipped) < 3)
        return 0;
    const int32_t half = kWidth / 2;
    double vx[kClippedQuadCapacity];
    double vy[kClippedQuadCapacity];
    double minX = 1e9;
    double maxX = -1e9;
    double minY = 1e9;
    double maxY = -1e9;
    for (int32_t i = 0; i < clipped.count; ++i) {
        vx[i] = clipped.vertices[i].screen_x / 2.0 + side * half;
        vy[i] = clipped.vertices[i].screen_y;
        minX = std::min(minX, vx[i]);
        maxX = std::max(maxX, vx[i]);
        minY = std::min(minY, vy[i]);
        maxY = std::max(maxY, vy[i]);
    }
    struct Triangle {
        Plane a, b, inverseW, uOverW, vOverW;
    };
    std::vector<Triangle> fan;
    const ClippedVertex& q0 = clipped.vertices[0];
    for (int32_t k = 2; k < clipped.count; ++k) {
        const double area = (vx[k - 1] - vx[0]) * (vy[k] - vy[0]) - (vx[k] - vx[0]) * (vy[k - 1] - vy[0]);
        if (area == 0.0)
            continue;
        Triangle f {};
        f.a = { (vx[k - 1] * vy[k] - vx[k] * vy[k - 1]) / area, (vy[k - 1] - vy[k]) / area,
            (vx[k] - vx[k - 1]) / area };
        f.b = { (vx[k] * vy[0] - vx[0] * vy[k]) / area, (vy[k] - vy[0]) / area, (vx[0] - vx[k]) / area };
        const ClippedVertex& q1 = clipped.vertices[k - 1];
        const ClippedVertex& q2 = clipped.vertices[k];
        // The plane with values v0, v1, v2 at the corners: v2 + a (v0 - v2) + b (v1 - v2).
        const auto blend = [&f](double v0, double v1, double v2) {
            const double d0 = v0 - v2;
            const double d1 = v1 - v2;
            return Plane { v2 + f.a.p0 * d0 + f.b.p0 * d1, f.a.px * d0 + f.b.px * d1, f.a.py * d0 + f.b.py * d1 };
        };
        f.inverseW = blend(1.0 / q0.w, 1.0 / q1.w, 1.0 / q2.w);
        f.uOverW = blend(q0.u / q0.w, q1.u / q1.w, q2.u / q2.w);
        f.vOverW = blend(q0.v / q0.w, q1.v / q1.w, q2.v / q2.w);
        fan.push_back(f);
    }
    const int32_t left = static_cast<int32_t>(side) * half;
    const int32_t x0 = std::max(left, static_cast<int32_t>(std::floor(minX)));
    const int32_t x1 = std::min(left + half - 1, static_cast<int32_t>(std::ceil(maxX)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(minY)));
    const int32_t y1 = std::min(kHeight - 1, static_cast<int32_t>(std::ceil(maxY)));
    uint32_t drawnPixels = 0;
    for (int32_t py = y0; py <= y1; ++py)
        for (int32_t px = x0; px <= x1; ++px) {
            const double cx = px + 0.5;
            const double cy = py + 0.5;
            const Triangle* taker = nullptr;
            for (const Triangle& f : fan) {
                const double wa = f.a.at(cx, cy);
                const double wb = f.b.at(cx, cy);
                if (wa >= 0.0 && wb >= 0.0 && 1.0 - wa - wb >= 0.0) {
                    taker = &f;
                    break;
                }
            }
            if (taker == nullptr)
                continue;
            const double inverseW = taker->inverseW.at(cx, cy);
            const double pixelDepth = 1.0 / inverseW;
            const double s = 1.0 - taker->vOverW.at(cx, cy) * pixelDepth;
            const double t = 1.0 - taker->uOverW.at(cx, cy) * pixelDepth;
            if (!(inverseW > 0.0 && s >= 0.0 && s < 1.0 && t >= 0.0 && t < 1.0))
                continue;
            const auto u = static_cast<int32_t>(q.uBase + q.uSpan * s);
            const auto v = static_cast<int32_t>(q.vBase + q.vSpan * t);
            const int32_t texel = ((v & q.vMask) ^ q.vFlip) * q.rowWidth + ((u & q.uMask) ^ q.uFlip);
            const uint32_t index = (q.image[texel / 2] >> (4 * (texel & 1))) & 0xFu;
            const size_t at = static_cast<size_t>(py) * kWidth + static_cast<size_t>(px);
            if (index == 0 || !(depth[at] > pixelDepth))
                continue;
            depth[at] = pixelDepth;
            pixels[at] = q.colours[index];
            ++drawnPixels;
        }
    return drawnPixels;
}

class BattleQuadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        hooks_ = cutscene_neutral_hooks();
        hooks_.port_camera_clip_quad = port_camera_clip_quad;
        cutscene_install_hooks(&hooks_);
    }
    void TearDown() override { port_reset_modules(); }

    CutsceneHooks hooks_ {};
};

TEST_F(BattleQuadTest, MatchesThePlainRule)
{
    kit::SampleRandom random { 23 };
    const auto uniform = [&random](double low, double high) {
        return low + (high - low) * static_cast<double>(random.below(1u << 20)) / (1u << 20);
    };
    // Textures: a sprite set and both sides' ground images of random texels.
    std::vector<uint8_t> set(64 * 1024);
    for (uint8_t& pair : set)
        pair = static_cast<uint8_t>(random.next());
    BattleResource resource {};
    resource.data = set.data();
    resource.size = set.size();
    for (uint32_t side = 0; side < 2; ++side)
        for (uint8_t& pair : cutscene_side_record(side)->groundTexture)
            pair = static_cast<uint8_t>(random.next());
    uint16_t palette[32];
    for (uint16_t& colour : palette)
        colour = static_cast<uint16_t>(random.next() & 0x7FFF);
    uint32_t colours[32];
    for (int i = 0; i < 32; ++i)
        colours[i] = bgr555_scaled(palette[i]);

    std::vector<uint32_t> pixels(kWidth * kHeight, 0xFF000000u);
    double* depth = cutscene_depth_buffer();
    std::fill(depth, depth + kWidth * kHeight, 1.0e30);
    std::vector<uint32_t> expected = pixels;
    std::vector<double> expectedDepth(depth, depth + kWidth * kHeight);
    uint32_t drawn = 0;
    int32_t clipped = 0;
    for (int quad = 0; quad < 400; ++quad) {
        BattleQuadTarget target {};
        target.side = random.below(2);
        target.palette = palette;
        target.resource = &resource;
        target.pixels = pixels.data();
        // Corners in clip space: w from close to the eye to far, x and y mostly on the screen, some well off it
        // and some across the near and far planes.
        ProjectedPoint corners[4];
        const bool wide = random.one_in(3);
        for (ProjectedPoint& corner : corners) {
            corner = ProjectedPoint {};
            corner.w = uniform(0.2, 6.0);
            corner.clip_x = corner.w * uniform(wide ? -3.0 : -1.0, wide ? 3.0 : 1.0);
            corner.clip_y = corner.w * uniform(wide ? -3.0 : -1.0, wide ? 3.0 : 1.0);
            corner.clip_z = corner.w * uniform(wide ? -1.5 : -0.9, wide ? 1.5 : 0.9);
        }
        QuadImage q {};
        const bool sprite = random.below(3) != 0;
        if (sprite) {
            const uint32_t widthCode = random.below(4);
            const uint32_t heightCode = random.below(4);
            const uint32_t paletteHalf = random.below(2);
            const uint32_t flipX = random.below(2);
            const uint32_t flipY = random.below(2);
            const int32_t width = 8 << widthCode;
            const int32_t height = 8 << heightCode;
            const uint32_t tile = random.below(static_cast<uint32_t>((set.size() - width * height / 2) / 32));
            q = { set.data() + tile * 32, width, width - 1, height - 1, flipX != 0 ? width - 1 : 0,
                flipY != 0 ? height - 1 : 0, 0.0, static_cast<double>(width), 0.0, static_cast<double>(height),
                colours + 16 * paletteHalf };
            target.mode = kQuadSprite;
            battle_quad(&target, corners, widthCode, heightCode, tile, paletteHalf, flipX, flipY);
        } else {
            // A ground window that may run backwards and wrap around the image.
            target.uStart = random.between(-300, 300);
            target.vStart = random.between(-300, 300);
            target.uEnd = random.between(-300, 300);
            target.vEnd = random.between(-300, 300);
            q = { cutscene_side_record(target.side)->groundTexture, 128, 127, 127, 0, 0,
                static_cast<double>(target.uStart), static_cast<double>(target.uEnd - target.uStart),
                static_cast<double>(target.vStart), static_cast<double>(target.vEnd - target.vStart), colours + 16 };
            target.mode = kQuadGround;
            battle_quad(&target, corners, 0, 0, 0, 0, 0, 0);
        }
        drawn += plain_quad(corners, target.side, q, expectedDepth, expected);
        ClippedQuad clip;
        clipped += port_camera_clip_quad(corners, &clip) > 4 ? 1 : 0;
        ASSERT_EQ(pixels, expected) << "quad " << quad;
        ASSERT_TRUE(std::equal(expectedDepth.begin(), expectedDepth.end(), depth)) << "quad " << quad;
    }
    // The cases draw many pixels, many of them over others, and many quads are clipped to fans of more than two
    // triangles.
    EXPECT_GT(drawn, 150000u);
    EXPECT_GE(clipped, 40) << clipped;
}

} // namespace
