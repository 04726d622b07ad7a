// The intro's 2-D video model: the layer set-up from descriptors, the composition of text, affine, wallpaper and
// 3-D layers with sprites by priority, alpha blending and brightness, against small reference frames.
#include "game/intro/intro_errors.h"
#include "game/intro/intro_geometry.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/module_resets.h"
#include "tools/fixture_kit/golden.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace intro_video_test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

void put_colour(uint8_t* palette, uint32_t index, uint16_t bgr)
{
    palette[index * 2] = static_cast<uint8_t>(bgr);
    palette[index * 2 + 1] = static_cast<uint8_t>(bgr >> 8);
}

void put_entry(uint8_t* map, uint32_t index, uint16_t entry)
{
    map[index * 2] = static_cast<uint8_t>(entry);
    map[index * 2 + 1] = static_cast<uint8_t>(entry >> 8);
}

class IntroVideoTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // Layers 0..3 on backgrounds 0..3, all text layers of 16 colours at character base 0, priorities as given.
    static void plain_layers(const uint16_t priorities[4])
    {
        IntroLayer layers[kIntroLayers] {};
        for (uint32_t i = 0; i < kIntroLayers; ++i)
            layers[i].background = static_cast<uint8_t>(i);
        B_Screen_InitLayers(layers);
        for (uint32_t i = 0; i < kIntroLayers; ++i)
            intro_video.intro_gfx[0].bg_control[i] = priorities[i];
    }

    // Background n shows 4-bit tile `tile` of one colour index everywhere.
    static void solid_text_layer(uint32_t n, uint32_t tile, uint32_t index)
    {
        std::memset(intro_video.intro_bg[0] + tile * 32, static_cast<int>(index * 0x11), 32);
        for (uint32_t e = 0; e < 1024; ++e)
            put_entry(intro_video.intro_gfx[0].layers[n].map, e, static_cast<uint16_t>(tile));
    }
};

TEST_F(IntroVideoTest, LayerSetUpWritesEachBackgroundsControl)
{
    B_Screen_SetBgMode(1);
    IntroLayer layers[kIntroLayers] {};
    for (uint32_t i = 0; i < kIntroLayers; ++i) {
        layers[i].background = static_cast<uint8_t>(3 - i);
        layers[i].character_base = 0x8000u * i; // 16 KiB units 0, 2, 4, 6
        layers[i].screen_size = static_cast<uint8_t>(i);
    }
    layers[1].kind = kIntroLayerKind256;
    intro_video.intro_maps[2][5] = 9;
    B_Screen_InitLayers(layers);
    const IntroGfx& g = intro_video.intro_gfx[0];
    // Layer 0 on background 3: priority 0, base 0, size 0, 16 colours (layer index 0 is not affine in mode 1).
    EXPECT_EQ(g.bg_control[3], 0x0000);
    // Layer 1 on background 2: priority 1, base 2 (<< 2), size 1 (<< 14), 256 colours by its kind.
    EXPECT_EQ(g.bg_control[2], 0x0001 | 0x0008 | 0x4000 | 0x0080);
    // Layer 3 on background 0: priority 3, base 6, size 3, 256 colours because layer index 3 is affine in mode 1.
    EXPECT_EQ(g.bg_control[0], 0x0003 | 0x0018 | 0xC000 | 0x0080);
    EXPECT_EQ(g.layers[2].map, intro_video.intro_maps[2]);
    EXPECT_EQ(intro_video.intro_maps[2][5], 0); // zeroed
    EXPECT_EQ(g.display_control, 0x1F01);
}

TEST_F(IntroVideoTest, BrightnessBlendingAndClippingEdges)
{
    const uint16_t priorities[4] = { 0, 1, 2, 3 };
    struct Case {
        const char* name;
        int8_t brightness;
        uint16_t colour; // background 0's only colour
        uint32_t expected;
    };
    const Case cases[] = {
        { "BlackAt-16", -16, 0x7FFF, kBlack },
        { "WhiteAt16", 16, 0x0000, kWhite },
        // 0 leaves the colour: red 16, green 8, blue 4 widen to 0x84, 0x42, 0x21.
        { "UnchangedAt0", 0, 0x1110, 0xFF844221u },
        // -8 halves 16 to 16 - (16 * 8 >> 4) = 8 -> 0x42.
        { "HalfDarkAt-8", -8, 0x0010, 0xFF420000u },
    };
    for (const Case& c : cases) {
        port_reset_modules();
        plain_layers(priorities);
        intro_video.intro_gfx[0].display_control = kIntroBgEnable0;
        put_colour(intro_video.intro_pal[0], 1, c.colour);
        solid_text_layer(0, 1, 1);
        intro_video.intro_gfx[0].brightness = c.brightness;
        compose();
        EXPECT_STREQ(port_fault_text(intro_fault()), "") << c.name;
        EXPECT_EQ(intro_video.intro_cached[100 * 256 + 100], c.expected) << c.name;
    }

    // Two white layers blended with EVA 16 and EVB 16: 31 * 32 >> 4 = 62, held at 31.
    port_reset_modules();
    plain_layers(priorities);
    IntroGfx& g = intro_video.intro_gfx[0];
    g.display_control = kIntroBgEnable0 * 3;
    put_colour(intro_video.intro_pal[0], 1, 0x7FFF);
    solid_text_layer(0, 1, 1);
    solid_text_layer(1, 1, 1);
    g.blend_control = kIntroBlendAlpha;
    g.first_target[0] = 1;
    g.second_target[1] = 1;
    g.eva = 16;
    g.evb = 16;
    compose();
    EXPECT_EQ(intro_video.intro_cached[0], kWhite);
    // EVA 8, EVB 8 of white over black: (8 * 31 + 0) >> 4 = 15 -> 0x7B.
    put_colour(intro_video.intro_pal[0], 2, 0x0000);
    put_colour(intro_video.intro_pal[0], 1, 0x7FFF);
    std::memset(intro_video.intro_bg[0] + 2 * 32, 0x22, 32);
    for (uint32_t e = 0; e < 1024; ++e)
        put_entry(g.layers[1].map, e, 2);
    g.eva = 8;
    g.evb = 8;
    compose();
    EXPECT_EQ(intro_video.intro_cached[0], 0xFF7B7B7Bu);

    // A 16 x 16 sprite cell at x = 250 shows its 6 left columns only.
    port_reset_modules();
    intro_video.intro_gfx[0].display_control = kIntroObjEnable;
    put_colour(intro_video.intro_pal[0], 0, 0x0000);
    put_colour(intro_video.intro_pal[0] + 512, 1, 0x7FFF);
    std::memset(intro_video.intro_obj[0], 0x11, 4 * 32);
    static const uint16_t cells[] = { 1, 0, 0x4000, 0 }; // square, size 1 (16 x 16), tile 0, priority 0
    B_Sprite_Queue(nullptr, 250, 10, cells, 0, 0);
    compose();
    uint32_t lit = 0;
    for (uint32_t x = 0; x < 256; ++x)
        lit += intro_video.intro_cached[10 * 256 + x] == kWhite ? 1 : 0;
    EXPECT_EQ(lit, 6u);
    EXPECT_EQ(intro_video.intro_cached[10 * 256 + 255], kWhite);
    EXPECT_EQ(intro_video.intro_cached[26 * 256 + 255], kBlack); // row 26 is below the cell
}

TEST_F(IntroVideoTest, TheSpriteQueueHolds256AFrame)
{
    static const uint16_t cells[] = { 1, 0, 0, 0 };
    for (int i = 0; i < 256; ++i)
        B_Sprite_Queue(nullptr, 0, 0, cells, 0, 0);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    B_func_0200270c(10, 160, 1024, 0, 1);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro sprite queue overflow");
    EXPECT_EQ(intro_video.intro_sprite_count, 256u);
    port_intro_video_frame_reset();
    intro_error_clear();
    // The portrait: x bits 0-8 with the flip bit, 32 pixels higher.
    B_func_0200270c(-20, 160, 1024, 0, 1);
    EXPECT_EQ(intro_video.intro_sprites[0].x_flags, (static_cast<uint32_t>(-20) & 0x1FF) | 0x1000);
    EXPECT_EQ(intro_video.intro_sprites[0].y, 128);
    EXPECT_EQ(intro_video.intro_sprites[0].cells, intro_video.intro_portrait_cells);
}

TEST_F(IntroVideoTest, LayerFaultsAbandonTheLayer)
{
    const uint16_t priorities[4] = { 0, 1, 2, 3 };
    plain_layers(priorities);
    IntroGfx& g = intro_video.intro_gfx[0];
    g.display_control = kIntroBgEnable0;
    intro_video.intro_display_char_base = 8; // 8 * 64 KiB: past the character memory
    compose();
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro BG character base range");

    // A wallpaper entry naming extended palette slot 8.
    port_reset_modules();
    plain_layers(priorities);
    intro_video.intro_gfx[0].display_control = kIntroBgEnable0 << 3;
    intro_video.intro_gfx[0].bg_control[3] = 3 | kIntroBg256Colours;
    put_entry(intro_video.intro_gfx[0].layers[3].map, 0, 0x8000);
    compose();
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro wallpaper palette range");
}

// The reference frame: a wallpaper on layer 3 at the back (scrolled, two palette slots), an affine picture on
// background 2 turned a quarter, a 16-colour text layer in front of both, blended over the wallpaper at half
// weight, a portrait of two cells between them, the 3-D canvas in front, everything darkened by 4.
TEST_F(IntroVideoTest, AComposedFrameMatchesItsReference)
{
    IntroGfx& g = intro_video.intro_gfx[0];
    B_Screen_SetBgMode(1); // background 3 is affine
    IntroLayer layers[kIntroLayers] {};
    layers[0] = { kIntroLayerKind3d, 0, 0, 0, nullptr, 0 };
    layers[1] = { 0, 2, 0, 0, nullptr, 0 }; // text, 16 colours, characters at 0
    layers[2] = { 0, 3, 0x10000, 0, nullptr, 0 }; // affine (mode 1, background 3), characters at 64 KiB
    layers[3] = { kIntroLayerKind256, 1, 0x18000, 0, nullptr, 1 }; // wallpaper, 512 x 256, characters at 96 KiB
    B_Screen_InitLayers(layers);
    // Priorities: canvas 0, text 1, affine 2, wallpaper 3.

    // Palette: backdrop dark blue; text colours 1 (yellow) and 2 (cyan).
    put_colour(intro_video.intro_pal[0], 0, 0x2800);
    put_colour(intro_video.intro_pal[0], 1, 0x03FF);
    put_colour(intro_video.intro_pal[0], 2, 0x7FE0);
    // Affine: 8 x 8 checker of colours 3 (red) and 4 (white) in tile 1; 128 x 128 map of tiles 1 with stripes of 0.
    put_colour(intro_video.intro_pal[0], 3, 0x001F);
    put_colour(intro_video.intro_pal[0], 4, 0x7FFF);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            intro_video.intro_bg[0][0x10000 + 64 + y * 8 + x]
                = static_cast<uint8_t>(((x / 4 + y / 4) & 1) != 0 ? 3 : 4);
    for (uint32_t i = 0; i < 16 * 16; ++i)
        g.layers[2].map[i] = static_cast<uint8_t>((i / 16) % 4 == 3 ? 0 : 1);
    // A quarter turn about the picture's centre (64, 64) placed at the screen's (180, 96): source = ref + M * (x, y)
    // with M = (0, 1; -1, 0), so ref = (64 - 96, 64 + 180) in 1/256 pixels.
    g.pa = 0;
    g.pb = 256;
    g.pc = -256;
    g.pd = 0;
    g.ref_x = (64 - 96) * 256;
    g.ref_y = (64 + 180) * 256;
    // Text layer: a diagonal band of tile 1 (colour 1) and tile 2 (colour 2, every fourth row), scrolled by (4, 0).
    std::memset(intro_video.intro_bg[0] + 32, 0x11, 32);
    std::memset(intro_video.intro_bg[0] + 64, 0x22, 32);
    for (uint32_t ty = 0; ty < 32; ++ty)
        for (uint32_t tx = 0; tx < 32; ++tx)
            if (tx >= ty && tx < ty + 6)
                put_entry(g.layers[1].map, ty * 32 + tx, static_cast<uint16_t>(ty % 4 == 0 ? 2 : 1));
    g.scroll_x[2] = 4;
    // Wallpaper: 256-colour tile 1 is a horizontal gradient of indices 1..8; slot 0 greens, slot 1 purples; the left
    // 256 columns use slot 0, the right ones slot 1 (mirrored), scrolled by 128.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            intro_video.intro_bg[0][0x18000 + 64 + y * 8 + x] = static_cast<uint8_t>(1 + x);
    for (uint32_t i = 1; i <= 8; ++i) {
        put_colour(intro_video.intro_extpal, i, static_cast<uint16_t>((i * 3) << 5));
        put_colour(intro_video.intro_extpal + 512, i, static_cast<uint16_t>(i * 3 | (i * 3) << 10));
    }
    for (uint32_t e = 0; e < 1024; ++e) {
        put_entry(g.layers[3].map, e, 1);
        put_entry(g.layers[3].map, 1024 + e, 0x1000 | 0x400 | 1);
    }
    g.scroll_x[1] = 128;
    // The text layer blends at half weight over the wallpaper and the backdrop.
    g.blend_control = kIntroBlendAlpha;
    g.first_target[2] = 1;
    g.second_target[1] = 1;
    g.backdrop_flags = kIntroBackdropSecond;
    g.eva = 8;
    g.evb = 8;
    // Sprites: a 32 x 32 cell and a 16 x 32 tall cell beside it, priority 2 (behind the text, before the affine),
    // character offset 4 tiles; colours of sprite bank 1 (+ 0x1000 in attribute 2).
    put_colour(intro_video.intro_pal[0] + 512 + 32, 1, 0x03E0);
    put_colour(intro_video.intro_pal[0] + 512 + 32, 2, 0x7C1F);
    for (uint32_t tile = 4; tile < 4 + 24; ++tile)
        std::memset(intro_video.intro_obj[0] + tile * 32, tile % 2 != 0 ? 0x11 : 0x22, 32);
    static const uint16_t cells[] = { 2, 0x0000, 0x8000, 0x1800, 0x8000, 0x8000 | 32, 0x1810 };
    B_Sprite_Queue(nullptr, 20, 120, cells, 4, 0);
    // The 3-D canvas: an orthographic quad of texture colour 1 (grey) at the top left.
    intro_geometry.intro_texpal[2] = 0x10;
    intro_geometry.intro_texpal[3] = 0x42;
    std::memset(intro_geometry.intro_tex, 0x11, 64);
    port_intro_geometry_frame_reset();
    B_G3i_OrthoW_(0, 0, 0, 0, 0, 0, 0, nullptr);
    B_GxWrite(kGxColour, 0x7FFF);
    B_GxWrite(kGxTexImage, (1u << 20) | (1u << 23));
    B_GxWrite(kGxBegin, 0);
    const int32_t corners[4][2] = { { 8, 8 }, { 8, 40 }, { 56, 40 }, { 56, 8 } };
    for (const auto& c : corners) {
        B_GxWrite(kGxTexCoord, 0);
        B_GxWrite(kGxVertex, static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 16);
        B_GxWrite(kGxVertex, 0);
    }
    B_GxWrite(kGxEnd, 0);
    g.brightness = -4;
    compose();
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    EXPECT_EQ(kit::golden_check("intro", "compose-layers", intro_video.intro_cached, 256, 192), "");
}

// A 16-colour text layer (background 2, tile 0 transparent) over a wallpaper (background 1), tiles, entries and
// colours all different.
void held_scene()
{
    IntroLayer layers[kIntroLayers] {};
    layers[0] = { 0, 0, 0, 0, nullptr, 0 };
    layers[1] = { 0, 2, 0, 0, nullptr, 0 };
    layers[2] = { 0, 3, 0, 0, nullptr, 0 };
    layers[3] = { kIntroLayerKind256, 1, 0x18000, 0, nullptr, 1 };
    B_Screen_InitLayers(layers);
    IntroGfx& g = intro_video.intro_gfx[0];
    g.display_control = static_cast<uint16_t>((kIntroBgEnable0 << 2) | (kIntroBgEnable0 << 1));
    g.scroll_x[2] = 200;
    for (uint32_t i = 0; i < 4 * 32; ++i)
        intro_video.intro_bg[0][32 + i] = static_cast<uint8_t>(i * 7 + 1);
    for (uint32_t i = 0; i < 4 * 64; ++i)
        intro_video.intro_bg[0][0x18000 + i] = static_cast<uint8_t>(i * 5 + 1);
    for (uint32_t i = 1; i < 32; ++i)
        put_colour(intro_video.intro_pal[0], i, static_cast<uint16_t>(i * 0x0421));
    for (uint32_t i = 1; i < 256; ++i) {
        put_colour(intro_video.intro_extpal, i, static_cast<uint16_t>(i * 3));
        put_colour(intro_video.intro_extpal + 512, i, static_cast<uint16_t>(i << 7));
    }
    for (uint32_t e = 0; e < 1024; ++e)
        put_entry(g.layers[1].map, e, static_cast<uint16_t>(e % 3 + (e % 2 << 12) + (e % 5 == 0 ? 0x400 : 0)));
    for (uint32_t e = 0; e < 2048; ++e)
        put_entry(g.layers[3].map, e, static_cast<uint16_t>(e % 4 + ((e / 7) % 2 << 12) + (e % 3 == 0 ? 0x800 : 0)));
}

// A layer keeps its rows while its inputs stay the same: after each change the held frame is the frame composed
// from scratch, and a change that shows makes a different frame.
TEST_F(IntroVideoTest, AHeldLayerIsDrawnAgainWhenAnyInputChanges)
{
    struct Change {
        const char* name;
        void (*apply)();
        bool shows;
    };
    const Change changes[] = {
        { "nothing", [] {}, false },
        { "text tile byte", [] { intro_video.intro_bg[0][32 + 37] ^= 0x30; }, true },
        { "text map entry", [] { put_entry(intro_video.intro_gfx[0].layers[1].map, 33, 3); }, true },
        { "text colour", [] { put_colour(intro_video.intro_pal[0], 17, 0x7C00); }, true },
        { "text scroll", [] { intro_video.intro_gfx[0].scroll_y[2] = 3; }, true },
        { "text colours", [] { intro_video.intro_gfx[0].bg_control[2] |= kIntroBg256Colours; }, true },
        { "text size", [] { intro_video.intro_gfx[0].bg_control[2] |= 1u << kIntroBgSizeShift; }, true },
        { "text character base", [] { intro_video.intro_gfx[0].bg_control[2] |= 1u << kIntroBgCharShift; }, true },
        { "wallpaper tile byte", [] { intro_video.intro_bg[0][0x18000 + 64 + 9] ^= 0x41; }, true },
        { "wallpaper map entry", [] { put_entry(intro_video.intro_gfx[0].layers[3].map, 34, 0x1002); }, true },
        { "extended colours",
            [] {
                for (uint32_t i = 1; i < 256; ++i)
                    put_colour(intro_video.intro_extpal + 512, i, 0x001F);
            },
            true },
        { "wallpaper scroll", [] { intro_video.intro_gfx[0].scroll_x[1] = 9; }, true },
        { "affine for a frame",
            [] {
                B_Screen_SetBgMode(2);
                compose();
                B_Screen_SetBgMode(0);
            },
            false },
        { "hidden for a frame",
            [] {
                intro_video.intro_gfx[0].display_control &= static_cast<uint16_t>(~(kIntroBgEnable0 << 2));
                compose();
                put_colour(intro_video.intro_pal[0], 17, 0x7C00);
                intro_video.intro_gfx[0].display_control |= static_cast<uint16_t>(kIntroBgEnable0 << 2);
            },
            true },
    };
    static uint32_t before[kScreenPixelCount];
    static uint32_t held[kScreenPixelCount];
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        port_reset_modules();
        held_scene();
        compose();
        std::memcpy(before, intro_video.intro_cached, sizeof(before));
        change.apply();
        compose();
        std::memcpy(held, intro_video.intro_cached, sizeof(held));
        port_reset_modules();
        held_scene();
        change.apply();
        compose();
        EXPECT_STREQ(port_fault_text(intro_fault()), "");
        EXPECT_EQ(std::memcmp(held, intro_video.intro_cached, sizeof(held)), 0);
        EXPECT_EQ(std::memcmp(before, intro_video.intro_cached, sizeof(before)) != 0, change.shows);
    }
}

} // namespace
} // namespace intro_video_test
