// The native boot scenes: the resource reader's limits, the palette darkening, the scenes' lengths and skips, the
// quad's whitening, and goldens of chosen frames of each scene.
#include "game/intro/boot_scenes.h"
#include "game/shell/base/shared_ids.h"
#include "tests/game/intro/intro_test_support.h"
#include "tools/fixture_kit/boot_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boot_scenes_test {
namespace {

class BootScenesTest : public intro_test::Fixture {
protected:
    std::vector<uint32_t> upper_ = std::vector<uint32_t>(kScreenPixelCount);
    std::vector<uint32_t> lower_ = std::vector<uint32_t>(kScreenPixelCount);
};

TEST_F(BootScenesTest, ReadResourceTakesExactSizesFromTheQuillsenFolder)
{
    replace("t_empty", {});
    replace("t_large", kit::Bytes(65537, 1));
    replace("t_raw32", kit::Bytes(32, 5));
    replace("t_packed", kit::lz77_compress(kit::Bytes(100, 3)));
    struct Case {
        const char* name;
        uint32_t length;
        int compressed;
        int result;
    };
    const Case cases[] = {
        { "t_empty", 0, 0, -1 },
        { "t_large", 65537, 0, -1 },
        { "t_raw32", 31, 0, -1 },
        { "t_raw32", 33, 0, -1 },
        { "t_raw32", 32, 0, 0 },
        { "t_packed", 99, 1, -1 }, // the stream declares one byte more than the capacity
        { "t_packed", 101, 1, -1 }, // it decodes to one byte less than asked
        { "t_packed", 100, 1, 0 },
        { "t_raw32", 32, 1, -1 }, // not a stream
        { "t_missing", 4, 0, -1 },
    };
    std::vector<uint8_t> out(65537);
    for (const Case& c : cases)
        EXPECT_EQ(port_boot_read_resource(c.name, out.data(), c.length, c.compressed), c.result)
            << c.name << " " << c.length;
    ASSERT_EQ(port_boot_read_resource("t_packed", out.data(), 100, 1), 0);
    EXPECT_EQ(out[99], 3);
    // Another root: the same name is read below it.
    kit::TempDir other("intro-other");
    kit::RomTree tree(other.path());
    tree.add_raw("quillsen/t_raw32", kit::Bytes(32, 9));
    kit::ScopedEnv files("KEST_FILES", other.path().c_str());
    ASSERT_EQ(port_boot_read_resource("t_raw32", out.data(), 32, 0), 0);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(port_boot_read_resource("t_packed", out.data(), 100, 1), -1);
}

TEST_F(BootScenesTest, PaletteDarkenScalesEachChannel)
{
    struct Case {
        uint16_t colour;
        int32_t level;
        uint16_t darkened;
    };
    // x - ((x * 2 * level) >> 5): 31 at level 4 -> 31 - 7 = 24; at 8 -> 31 - 15 = 16; at 16 -> 0; 1 at 15 -> 1 - 0.
    const Case cases[] = {
        { 0x7FFF, 0, 0x7FFF }, { 0x001F, 4, 0x0018 }, { 0x03E0, 8, 0x0200 }, { 0x7C00, 16, 0x0000 },
        { 0x8421, 15, 0x8421 }, // bit 15 kept, channels of 1 stay 1
    };
    for (const Case& c : cases) {
        // Bank 1 of two; bank 0 is left alone.
        uint8_t palette[64] = {};
        palette[0] = 0xFF;
        palette[32] = static_cast<uint8_t>(c.colour);
        palette[33] = static_cast<uint8_t>(c.colour >> 8);
        Palette_Darken(palette, 1, 1, c.level);
        EXPECT_EQ(palette[32] | palette[33] << 8, c.darkened) << std::hex << c.colour << " " << c.level;
        EXPECT_EQ(palette[0], 0xFF);
    }
}

TEST_F(BootScenesTest, LogoScenesRunTheirPhasesAndOnlyTheSecondSkips)
{
    ASSERT_EQ(port_boot_logos_begin(), 0);
    EXPECT_EQ(port_boot_logos_skip(1, 0), 0);
    // Scene 1: 31 + 61 + 31 = 123 ticks; scene 2: 31 + 61 + 51 = 143.
    uint32_t ticks = 0;
    while (port_boot_logos_scene() == 1 && ticks < 1000) {
        port_boot_logos_tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 123u);
    EXPECT_EQ(port_boot_logos_skip(0, 0), 0);
    ticks = 0;
    while (port_boot_logos_scene() == 2 && ticks < 1000) {
        port_boot_logos_tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 143u);
    EXPECT_EQ(port_boot_logos_scene(), 3u);

    ASSERT_EQ(port_boot_logos_begin(), 0);
    for (int i = 0; i < 123; ++i)
        port_boot_logos_tick();
    EXPECT_EQ(port_boot_logos_skip(0, 1), 1);
    EXPECT_EQ(port_boot_logos_scene(), 3u);
    ASSERT_EQ(port_boot_logos_draw(upper_.data(), 0), 0);
    EXPECT_EQ(upper_[kScreenPixelCount / 2], 0xFF000000u);
}

TEST_F(BootScenesTest, PictureAndQuadLast223StepsAndAnyInputSkips)
{
    ASSERT_EQ(port_boot_picture_begin(), 0);
    ASSERT_EQ(port_boot_quad_begin(), 0);
    uint32_t ticks = 0;
    while (port_boot_picture_active() != 0 && ticks < 1000) {
        port_boot_picture_tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 223u);
    // The lower view stays drawable after the end.
    EXPECT_EQ(port_boot_picture_draw(lower_.data(), 1), 0);
    EXPECT_EQ(port_boot_quad_skip(0, 0), 0);
    EXPECT_EQ(port_boot_quad_skip(0, 1), 1);
    EXPECT_EQ(port_boot_quad_active(), 0);
    EXPECT_EQ(port_boot_quad_draw(nullptr), -1);
    port_boot_quad_close();
    EXPECT_EQ(port_boot_quad_draw(upper_.data()), -1);
}

TEST_F(BootScenesTest, AnAffineColourAbove15FailsTheQuad)
{
    kit::Bytes tiles = kit::boot_art_contents("075");
    tiles[5000] = 16;
    replace("075", kit::lz77_compress(tiles));
    EXPECT_EQ(port_boot_quad_begin(), -1);
    EXPECT_EQ(port_boot_quad_active(), 0);
    tiles[5000] = 15;
    replace("075", kit::lz77_compress(tiles));
    EXPECT_EQ(port_boot_quad_begin(), 0);
}

TEST_F(BootScenesTest, TheQuadWhitensItsFirstAffineFramesAndItsEnd)
{
    ASSERT_EQ(port_boot_quad_begin(), 0);
    struct Case {
        uint32_t frame;
        uint32_t corner;
    };
    // The corner shows no picture (black, channel 0); whitened by w each channel becomes (31 * w) >> 4, widened:
    // b = 106: w = 16 -> 31 -> 0xFF; b = 118: w = 16 - 16 * 12 / 13 = 2 -> 3 -> 0x18; b = 119: w = 0;
    // b = 222: w = 16 * 22 / 23 = 15 -> 29 -> 0xEF.
    const Case cases[] = {
        { 106, 0xFFFFFFFFu },
        { 118, 0xFF181818u },
        { 119, 0xFF000000u },
        { 222, 0xFFEFEFEFu },
    };
    uint32_t frame = 0;
    for (const Case& c : cases) {
        while (frame < c.frame) {
            port_boot_quad_tick();
            ++frame;
        }
        ASSERT_EQ(port_boot_quad_frame(), c.frame);
        ASSERT_EQ(port_boot_quad_draw(upper_.data()), 0);
        EXPECT_EQ(upper_[0], c.corner) << c.frame;
    }
}

TEST_F(BootScenesTest, ThePictureLowerViewFadesIn)
{
    ASSERT_EQ(port_boot_picture_begin(), 0);
    ASSERT_EQ(port_boot_picture_draw(lower_.data(), 1), 0);
    // Darkness 16 at frame 0: every channel c - ((c * 16) >> 4) = 0.
    for (uint32_t pixel : lower_)
        ASSERT_EQ(pixel, 0xFF000000u);
}

// Goldens of chosen frames: logo 0 in its hold, logos 1 and 2, the picture with photo 1 and its lower view, and
// the quad's background, affine picture, photo, bitmaps A and B and the shrinking picture.
TEST_F(BootScenesTest, ChosenFramesMatchTheirGoldens)
{
    ASSERT_EQ(port_boot_logos_begin(), 0);
    ASSERT_EQ(port_boot_picture_begin(), 0);
    ASSERT_EQ(port_boot_quad_begin(), 0);
    auto check = [](const std::string& name, const std::vector<uint32_t>& pixels) {
        EXPECT_EQ(kit::golden_check("intro", name, pixels.data(), kScreenWidth, kScreenHeight), "") << name;
    };
    uint32_t logo_ticks = 0;
    auto logos_to = [&logo_ticks](uint32_t ticks) {
        for (; logo_ticks < ticks; ++logo_ticks)
            port_boot_logos_tick();
    };
    logos_to(60); // scene 1, hold
    ASSERT_EQ(port_boot_logos_draw(upper_.data(), 0), 0);
    check("boot-logo-1", upper_);
    logos_to(123 + 70); // scene 2, hold
    ASSERT_EQ(port_boot_logos_draw(upper_.data(), 0), 0);
    ASSERT_EQ(port_boot_logos_draw(lower_.data(), 1), 0);
    check("boot-logo-2-upper", upper_);
    check("boot-logo-2-lower", lower_);

    for (uint32_t b = 0; b < 125; ++b)
        port_boot_picture_tick();
    ASSERT_EQ(port_boot_display_draw(1, upper_.data(), lower_.data()), 0);
    check("boot-picture-125-upper", upper_);
    check("boot-picture-125-lower", lower_);

    uint32_t quad = 0;
    for (uint32_t frame : { 40u, 112u, 125u, 132u, 145u, 190u }) {
        for (; quad < frame; ++quad)
            port_boot_quad_tick();
        ASSERT_EQ(port_boot_quad_draw(upper_.data()), 0);
        check("boot-quad-" + std::to_string(frame), upper_);
    }
}

} // namespace
} // namespace boot_scenes_test
