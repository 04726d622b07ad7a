// The geometry model: the matrix stack and its fixed-point products, and the quad rasteriser with its depth buffer
// and textures against small reference frames.
#include "game/intro/intro_errors.h"
#include "game/intro/intro_geometry.h"
#include "game/shell/base/module_resets.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/sample_random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace intro_geometry_test {
namespace {

class IntroGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        // Texture at offset 0: 16 x 16 texels (size exponents 1), quadrants of colours 1, 2, 3, 4; palette 0:
        // 1 red, 2 green, 3 blue, 4 white, 0 grey.
        for (uint32_t t = 0; t < 16; ++t)
            for (uint32_t s = 0; s < 16; ++s) {
                const uint32_t texel = 1 + (s >= 8 ? 1 : 0) + (t >= 8 ? 2 : 0);
                intro_geometry.intro_tex[t * 8 + s / 2] |= static_cast<uint8_t>(texel << ((s & 1) * 4));
            }
        put_colour(0, 0x4210);
        put_colour(1, 0x001F);
        put_colour(2, 0x03E0);
        put_colour(3, 0x7C00);
        put_colour(4, 0x7FFF);
        port_intro_geometry_frame_reset();
        B_GxWrite(kGxColour, 0x7FFF);
        B_GxWrite(kGxTexImage, kTexture16);
    }
    void TearDown() override { port_reset_modules(); }

    static void put_colour(uint32_t index, uint16_t bgr)
    {
        intro_geometry.intro_texpal[index * 2] = static_cast<uint8_t>(bgr);
        intro_geometry.intro_texpal[index * 2 + 1] = static_cast<uint8_t>(bgr >> 8);
    }

    static uint32_t pack(int32_t low, int32_t high)
    {
        return static_cast<uint16_t>(low) | static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16;
    }

    // One vertex with its texture coordinates in texels.
    static void vertex(int32_t x, int32_t y, int32_t z, int32_t s, int32_t t)
    {
        B_GxWrite(kGxTexCoord, pack(s * 16, t * 16));
        B_GxWrite(kGxVertex, pack(x, y));
        B_GxWrite(kGxVertex, pack(z, 0));
    }

    // A quad from (x0, y0) to (x1, y1) at depth z showing the whole 16 x 16 texture; `vertices` of them given.
    static void quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z, uint32_t vertices = 4)
    {
        B_GxWrite(kGxBegin, 0);
        const int32_t corners[4][4] = { { x0, y0, 0, 0 }, { x1, y0, 16, 0 }, { x1, y1, 16, 16 }, { x0, y1, 0, 16 } };
        for (uint32_t i = 0; i < vertices; ++i)
            vertex(corners[i][0], corners[i][1], z, corners[i][2], corners[i][3]);
        B_GxWrite(kGxEnd, 0);
    }

    static uint32_t drawn()
    {
        return static_cast<uint32_t>(std::count_if(std::begin(intro_geometry.intro_canvas),
            std::end(intro_geometry.intro_canvas), [](uint32_t p) { return p != 0; }));
    }

    // Size exponents 1 and 1 (16 x 16 texels).
    static constexpr uint32_t kTexture16 = (1u << 20) | (1u << 23);
    static constexpr uint32_t kRed = 0xFFFF0000u;
    static constexpr uint32_t kGreen = 0xFF00FF00u;
    static constexpr uint32_t kBlue = 0xFF0000FFu;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
};

TEST_F(IntroGeometryTest, TheStackHolds32MatricesAndPopsBackToThem)
{
    for (int i = 0; i < 32; ++i)
        B_GxWrite(kGxPush, 0);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    EXPECT_EQ(port_intro_geometry_stack_count(), 32u);
    B_GxWrite(kGxPush, 0);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro matrix stack overflow");
    EXPECT_EQ(port_intro_geometry_stack_count(), 32u);

    intro_error_clear();
    B_G3X_Reset();
    B_GxWrite(kGxPop, 1);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro matrix stack underflow");

    intro_error_clear();
    B_GxWrite(kGxPush, 0);
    for (uint32_t v : { 10u, 20u, 30u })
        B_GxWrite(kGxTranslate, v);
    double m[16];
    port_intro_geometry_matrix(m);
    EXPECT_EQ(m[12], 10.0);
    B_func_ov004_022ada10();
    port_intro_geometry_matrix(m);
    EXPECT_EQ(m[12], 0.0);
    EXPECT_EQ(m[0], 1.0);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
}

TEST_F(IntroGeometryTest, ProductsRoundDownToTwelveFractionBits)
{
    struct Case {
        const char* name;
        void (*commands)();
        uint32_t element; // row * 4 + column
        double value;
    };
    const Case cases[] = {
        // 1365 / 4096 twice: 1,863,225 / 4096^2 = 454.88 / 4096, rounded down to 454 / 4096.
        { "ScaleTwice",
            [] {
                for (int n = 0; n < 2; ++n)
                    for (uint32_t v : { 1365u, 4096u, 4096u })
                        B_GxWrite(kGxScale, v);
            },
            0, 454.0 / 4096 },
        // A translation by (10, -120, 0) over a scale of 0.5: the translation row is taken through the scale.
        { "TranslateOverScale",
            [] {
                for (uint32_t v : { 2048u, 2048u, 2048u })
                    B_GxWrite(kGxScale, v);
                for (uint32_t v : { 10u, static_cast<uint32_t>(-120), 0u })
                    B_GxWrite(kGxTranslate, v);
            },
            13, -60.0 },
        // A quarter turn about y: row 0 is (0, 0, -1), row 2 (1, 0, 0).
        { "QuarterTurnRowZero", [] { B_G3_RotY(4096, 0); }, 2, -1.0 },
        { "QuarterTurnRowTwo", [] { B_G3_RotY(4096, 0); }, 8, 1.0 },
        // sin = cos = 2896 / 4096 twice: row 0, column 2 is -2cs = -0.99979 (-4095.125 / 4096), which rounds
        // down to -4096 / 4096 = -1 (towards zero it would be -4095 / 4096).
        { "EighthTurnTwice",
            [] {
                B_G3_RotY(2896, 2896);
                B_G3_RotY(2896, 2896);
            },
            2, -1.0 },
        // The identity command does nothing in matrix mode 3.
        { "IdentityKeptInMode3",
            [] {
                B_GxWrite(kGxScale, 8192);
                B_GxWrite(kGxScale, 4096);
                B_GxWrite(kGxScale, 4096);
                B_GxWrite(kGxMatrixMode, 3);
                B_GxWrite(kGxIdentity, 0);
            },
            0, 2.0 },
    };
    for (const Case& c : cases) {
        port_intro_geometry_frame_reset();
        c.commands();
        double m[16];
        port_intro_geometry_matrix(m);
        EXPECT_EQ(m[c.element], c.value) << c.name;
    }
}

TEST_F(IntroGeometryTest, AnOrthographicQuadMatchesItsReferenceFrame)
{
    B_G3i_OrthoW_(0, 0, 0, 0, 0, 0, 0, nullptr);
    // 16 x 16 texels over 32 x 32 pixels from (100, 50).
    quad(100, 50, 132, 82, 0);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    EXPECT_EQ(intro_geometry.intro_canvas[50 * 256 + 100], kRed);
    EXPECT_EQ(intro_geometry.intro_canvas[50 * 256 + 131], kGreen);
    EXPECT_EQ(intro_geometry.intro_canvas[81 * 256 + 100], kBlue);
    EXPECT_EQ(intro_geometry.intro_canvas[81 * 256 + 131], kWhite);
    EXPECT_EQ(intro_geometry.intro_canvas[50 * 256 + 99], 0u);
    EXPECT_EQ(intro_geometry.intro_canvas[82 * 256 + 100], 0u);
    EXPECT_EQ(drawn(), 32u * 32u);
    EXPECT_EQ(kit::golden_check("intro", "gx-ortho-quad", intro_geometry.intro_canvas, 256, 192), "");
}

TEST_F(IntroGeometryTest, APerspectiveSceneMatchesItsReferenceFrame)
{
    B_G3i_PerspectiveW_(0, 0, 0, 0, 0, 0, nullptr);
    // A flat quad behind, then a quad turned an eighth about y in front of it, crossing it.
    quad(-60, -40, 20, 40, 60);
    B_GxWrite(kGxPush, 0);
    for (uint32_t v : { 20u, 0u, 20u })
        B_GxWrite(kGxTranslate, v);
    B_G3_RotY(2896, 2896);
    B_GxWrite(kGxColour, 0x3DEF); // half bright
    quad(-40, -30, 40, 30, 0);
    B_GxWrite(kGxPop, 1);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    EXPECT_EQ(kit::golden_check("intro", "gx-depth-projection", intro_geometry.intro_canvas, 256, 192), "");
}

TEST_F(IntroGeometryTest, QuadEdgeCases)
{
    B_G3i_PerspectiveW_(0, 0, 0, 0, 0, 0, nullptr);
    // Three vertices draw nothing and are no error.
    quad(-20, -20, 20, 20, 0, 3);
    EXPECT_EQ(drawn(), 0u);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    // Entirely behind the near plane (w = z + 166 < 1).
    quad(-20, -20, 20, 20, -200);
    EXPECT_EQ(drawn(), 0u);
    // Crossing it: the quad is cut at z = -165 and its nearer part drawn (an eighth turn puts its right end at z =
    // -283).
    B_GxWrite(kGxPush, 0);
    B_G3_RotY(2896, 2896);
    quad(-100, -10, 400, 10, 0);
    B_GxWrite(kGxPop, 1);
    EXPECT_GT(drawn(), 0u);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    // A fifth vertex overflows.
    B_GxWrite(kGxBegin, 0);
    for (int i = 0; i < 5; ++i)
        vertex(i, i, 0, 0, 0);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro quad vertex overflow");
}

TEST_F(IntroGeometryTest, DepthAndTransparency)
{
    B_G3i_OrthoW_(0, 0, 0, 0, 0, 0, 0, nullptr);
    quad(0, 0, 16, 16, 0);
    // The same quad again, through the green colour alone: at the same depth it does not overwrite.
    B_GxWrite(kGxColour, 0x03E0);
    quad(0, 0, 16, 16, 0);
    EXPECT_EQ(intro_geometry.intro_canvas[0], kRed);

    // Texel 0 (the texture's byte at offset 0x800 is zero) is opaque grey with bit 29 clear, transparent with it.
    port_intro_geometry_frame_reset();
    B_GxWrite(kGxColour, 0x7FFF);
    B_GxWrite(kGxTexImage, kTexture16 | 0x100);
    quad(0, 0, 16, 16, 0);
    EXPECT_EQ(intro_geometry.intro_canvas[0], 0xFF848484u); // 16 -> (16 << 3) | (16 >> 2)
    port_intro_geometry_frame_reset();
    B_GxWrite(kGxTexImage, kTexture16 | 0x100 | (1u << 29));
    quad(0, 0, 16, 16, 0);
    EXPECT_EQ(drawn(), 0u);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");

    // A texture beyond the 128 KiB abandons the quad with the range text.
    B_GxWrite(kGxTexImage, kTexture16 | 0xFFFF);
    quad(0, 0, 16, 16, 0);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro texture address range");
    EXPECT_EQ(drawn(), 0u);
}

// The rows' fast forms (the scanned span of each row, the columns sure to be inside, the texel row found once on a
// level quad) against the plain loop, which tests every pixel of each triangle's bounding box exactly: random frames
// of quads of the scenes' kind (upright rectangles, one depth) and of any shape, turned, scaled, behind the near
// plane, off the screen, through textures in and beyond texture memory and palettes past their end, with and
// without culling and transparency, must give the same canvas, depth buffer and error text bit for bit.
TEST_F(IntroGeometryTest, FastRowsDrawWhatThePlainLoopDraws)
{
    struct Command {
        uint32_t command, parameter;
    };
    kit::SampleRandom random { 0x1A7E0 };
    uint32_t drawn_frames = 0;
    uint32_t failed_frames = 0;
    for (uint32_t frame = 0; frame < 160; ++frame) {
        const bool orthographic = random.one_in(3);
        std::vector<Command> commands;
        for (uint32_t quad_index = 0, quads = 1 + random.below(6); quad_index < quads; ++quad_index) {
            const uint32_t s_code = random.below(8);
            const uint32_t t_code = random.below(8);
            const uint32_t offset = random.one_in(8) ? 0xF000 + random.below(0x1000) : random.below(0x3000);
            commands.push_back({ kGxTexImage, offset | s_code << 20 | t_code << 23 | random.below(2) << 29 });
            commands.push_back({ kGxTexPalette, random.one_in(10) ? 14 + random.below(3) : random.below(14) });
            commands.push_back({ kGxColour, random.below(0x8000) });
            commands.push_back({ kGxPolygonAttributes, random.below(4) << 6 });
            commands.push_back({ kGxPush, 0 });
            const bool upright = random.one_in(2);
            if (!upright && random.one_in(2)) {
                const double angle = random.below(3600) * 3.14159265358979 / 1800.0;
                for (uint32_t v : { random.below(200), random.below(200), random.below(200) })
                    commands.push_back({ kGxTranslate, v - 100 });
                const auto sine = static_cast<int32_t>(std::lround(std::sin(angle) * 4096));
                const auto cosine = static_cast<int32_t>(std::lround(std::cos(angle) * 4096));
                commands.push_back({ 1000u, pack(sine, cosine) }); // a turn, sent below through B_G3_RotY
            }
            if (random.one_in(2))
                for (uint32_t i = 0; i < 3; ++i)
                    commands.push_back({ kGxScale, 1024 + random.below(4 * 4096) });
            commands.push_back({ kGxBegin, 0 });
            const int32_t x = random.between(-300, 300);
            const int32_t y = random.between(-250, 250);
            const int32_t w = random.between(1, 300);
            const int32_t h = random.between(1, 300);
            const int32_t z = random.between(-250, 500);
            const int32_t corners[4][2] = { { x, y }, { x, y + h }, { x + w, y + h }, { x + w, y } };
            for (uint32_t v = 0; v < 4; ++v) {
                const bool moved = !upright && random.one_in(2);
                const int32_t vx = moved ? random.between(-400, 400) : corners[v][0];
                const int32_t vy = moved ? random.between(-400, 400) : corners[v][1];
                const int32_t vz = upright ? z : z + random.between(-100, 100);
                const int32_t s = upright ? corners[v][0] - x : random.between(-200, 1200);
                const int32_t t = upright ? corners[v][1] - y : random.between(-200, 1200);
                commands.push_back({ kGxTexCoord, pack(s * 16 / (1 + static_cast<int32_t>(random.below(3))), t * 16) });
                commands.push_back({ kGxVertex, pack(vx, vy) });
                commands.push_back({ kGxVertex, pack(vz, 0) });
            }
            commands.push_back({ kGxEnd, 0 });
            commands.push_back({ kGxPop, 1 });
        }
        const uint64_t texture_seed = random.next();
        struct Frame {
            std::vector<uint32_t> canvas;
            std::vector<double> nearness;
            std::string error;
        };
        const auto draw = [&](bool plain) {
            port_reset_modules();
            kit::SampleRandom bytes { texture_seed };
            for (uint8_t& b : intro_geometry.intro_tex)
                b = bytes.one_in(4) ? 0 : static_cast<uint8_t>(bytes.next());
            for (uint8_t& b : intro_geometry.intro_texpal)
                b = static_cast<uint8_t>(bytes.next());
            port_intro_geometry_plain_rows(plain);
            if (orthographic)
                B_G3i_OrthoW_(0, 0, 0, 0, 0, 0, 0, nullptr);
            else
                B_G3i_PerspectiveW_(0, 0, 0, 0, 0, 0, nullptr);
            for (const Command& c : commands)
                if (c.command == 1000u)
                    B_G3_RotY(static_cast<int16_t>(c.parameter & 0xFFFF), static_cast<int16_t>(c.parameter >> 16));
                else
                    B_GxWrite(c.command, c.parameter);
            port_intro_geometry_plain_rows(false);
            return Frame { std::vector<uint32_t>(
                               std::begin(intro_geometry.intro_canvas), std::end(intro_geometry.intro_canvas)),
                std::vector<double>(std::begin(intro_geometry.intro_nearness), std::end(intro_geometry.intro_nearness)),
                port_fault_text(intro_fault()) };
        };
        const Frame fast = draw(false);
        const Frame plain = draw(true);
        ASSERT_EQ(fast.error, plain.error) << "frame " << frame;
        ASSERT_EQ(fast.canvas, plain.canvas) << "frame " << frame;
        ASSERT_EQ(std::memcmp(fast.nearness.data(), plain.nearness.data(), fast.nearness.size() * sizeof(double)), 0)
            << "frame " << frame;
        drawn_frames += std::count_if(fast.canvas.begin(), fast.canvas.end(), [](uint32_t p) { return p != 0; }) > 0;
        failed_frames += !fast.error.empty();
    }
    // Both kinds of frame occur: drawn ones and ones a texture out of range abandons.
    EXPECT_GT(drawn_frames, 100u);
    EXPECT_GT(failed_frames, 5u);
}

} // namespace
} // namespace intro_geometry_test
