#include "game/effects/day_banner.h"
#include "game/effects/day_data.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/day_writer.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/prepared_data.h"

#include <functional>
#include <vector>

namespace day_banner_test {
namespace {

using rules_test::CaseName;

constexpr uint16_t kA = 1;
constexpr uint16_t kUp = 1u << 6;
// A screen colour under the banner: red 0x20, green 0x40, blue 0x60.
constexpr uint32_t kScreen = 0xFF204060u;

class DayBannerTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        screen.assign(256 * 192, kScreen);
    }
    // Player `player` (army = player number unless changed) starts its turn on `day`.
    void start(uint16_t day, uint32_t player = 1, uint8_t army = 0)
    {
        kit::BattleBuilder b({ "....", "...." });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(5 - 1, kit::kComputer, 1).current(player);
        build(b);
        state().day = day;
        if (army != 0)
            state().players_ptr[player].army = army;
        port_day_banner_start();
    }
    // One frame: the map as the main loop draws it (here one colour), then the banner over it.
    int draw()
    {
        screen.assign(256 * 192, kScreen);
        return port_day_banner_draw(screen.data());
    }
    // Draws until the banner is over; the number of frames drawn.
    uint32_t run_to_end()
    {
        uint32_t frames = 0;
        while (port_day_banner_active() != 0 && frames < 1000) {
            EXPECT_EQ(draw(), 0);
            ++frames;
        }
        return frames;
    }
    uint32_t at(int x, int y) const { return screen[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]; }

    std::vector<uint32_t> screen;
};

struct DigitCase {
    const char* name;
    uint16_t day;
    uint32_t count;
    uint32_t digits; // most significant digit in the lowest nibble
    int32_t word_x, digit_x; // 76 - 14n, 180 - 14n
    uint32_t open_frames; // 6n + 34
    uint32_t frames; // 12n + 100
};

const DigitCase kDigitCases[] = {
    { "Day7", 7, 1, 0x7, 62, 166, 40, 112 }, { "Day12", 12, 2, 0x21, 48, 152, 46, 124 },
    { "Day100", 100, 3, 0x001, 34, 138, 52, 136 }, // the zeros are shown
};

class DayDigitsTest : public DayBannerTest, public kest_test::TableRow<DigitCase> { };

KEST_TABLE_TEST(DayDigitsTest, DigitsPlacesAndLength)
{
    const DigitCase& c = table_row();
    start(c.day);
    const DayBannerTask& task = port_day_banner_task();
    EXPECT_EQ(task.digit_count, c.count);
    EXPECT_EQ(task.digits, c.digits);
    EXPECT_EQ(task.word_x, c.word_x);
    EXPECT_EQ(task.digit_x, c.digit_x);
    EXPECT_EQ(port_day_banner_stage(), kDayStageOpen);
    for (uint32_t frame = 1; frame < c.open_frames; ++frame)
        ASSERT_EQ(draw(), 0);
    EXPECT_EQ(port_day_banner_stage(), kDayStageOpen);
    ASSERT_EQ(draw(), 0);
    EXPECT_EQ(port_day_banner_stage(), kDayStageHold) << "after 6n + 34 frames";
    ASSERT_EQ(draw(), 0);
    EXPECT_EQ(port_day_banner_queued(), 3 + c.count) << "the word and every digit";
    EXPECT_EQ(c.open_frames + 1 + run_to_end(), c.frames);
    EXPECT_EQ(port_day_banner_stage(), kDayStageFinished);
    EXPECT_EQ(draw(), 0) << "a finished banner draws nothing";
    EXPECT_EQ(fault(), "");
}

KEST_TABLE(Banner, DayDigitsTest, kest_test::table_rows(kDigitCases), CaseName());

TEST_F(DayBannerTest, GlyphsUnfoldOneAfterAnother)
{
    start(12);
    // Glyph i appears at frame 6i: 1 glyph at frame 1, 2 at frame 6, all 5 from frame 24 on.
    std::vector<uint32_t> queued;
    for (uint32_t frame = 1; frame <= 25; ++frame) {
        ASSERT_EQ(draw(), 0);
        if (frame == 1 || frame == 5 || frame == 6 || frame == 23 || frame == 24)
            queued.push_back(port_day_banner_queued());
    }
    EXPECT_EQ(queued, (std::vector<uint32_t> { 1, 1, 2, 4, 5 }));
}

TEST_F(DayBannerTest, SkipEndsItAtOnceAndSwallowsKeysUntilReleased)
{
    start(3);
    EXPECT_EQ(port_day_banner_input(kUp), 1) << "other keys are swallowed while it runs";
    EXPECT_EQ(port_day_banner_active(), 1);
    EXPECT_EQ(port_day_banner_input(0), 1);
    EXPECT_EQ(port_day_banner_input(kA), 1) << "A skips from the first frame";
    EXPECT_EQ(port_day_banner_active(), 0);
    EXPECT_EQ(port_day_banner_stage(), kDayStageIdle);
    EXPECT_EQ(port_day_banner_input(kA), 1) << "held: still swallowed";
    EXPECT_EQ(port_day_banner_input(kA | kUp), 1);
    EXPECT_EQ(port_day_banner_input(0), 1) << "the release is swallowed too";
    EXPECT_EQ(port_day_banner_input(kA), 0) << "afterwards keys pass";
}

TEST_F(DayBannerTest, DisabledBannerNeverStartsNorSwallows)
{
    port_day_banner_enable(0);
    start(3);
    EXPECT_EQ(port_day_banner_active(), 0);
    EXPECT_EQ(port_day_banner_input(kA), 0);
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(at(0, 100), kScreen);
    port_day_banner_enable(1);
    start(3);
    EXPECT_EQ(port_day_banner_active(), 1);
    port_day_banner_enable(1);
    EXPECT_EQ(port_day_banner_active(), 0) << "enabling again stops a running banner";
}

TEST_F(DayBannerTest, ArmyOutsideOneToFiveFaults)
{
    for (uint8_t army : { 6, 255 }) {
        SCOPED_TRACE(army);
        runtime_->latch = FaultLatch {};
        start(3, 1, army);
        EXPECT_EQ(fault(), "day banner army invalid");
        EXPECT_EQ(port_day_banner_active(), 0);
    }
}

TEST_F(DayBannerTest, NoBannerWithoutDayData)
{
    port_native_day_reset();
    start(3);
    EXPECT_EQ(port_day_banner_active(), 0);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(port_native_day_load(), 1) << "the kit's day.bin again";
}

TEST_F(DayBannerTest, HoldFrameBlendsTheBandAndDrawsPlainGlyphs)
{
    start(12);
    for (uint32_t frame = 0; frame < 47; ++frame)
        ASSERT_EQ(draw(), 0);
    ASSERT_EQ(port_day_banner_stage(), kDayStageHold);
    const DayBannerGfx& gfx = port_day_banner_gfx();
    EXPECT_EQ(gfx.eva, 12);
    EXPECT_EQ(gfx.evb, 4);
    EXPECT_EQ(gfx.scroll_x, 0);
    EXPECT_EQ(gfx.scroll_y, 32);
    // Above the band (map row 11): the screen as it was.
    EXPECT_EQ(at(0, 60), kScreen);
    // The edge row (map row 12, screen y 64..71): colour (31, 31, 24) -> 255, 255, 198 by the background rule;
    // (12 x 255 + 4 x 0x20) / 16 = 199, (12 x 255 + 4 x 0x40) / 16 = 207, (12 x 198 + 4 x 0x60) / 16 = 172.
    EXPECT_EQ(at(0, 66), 0xFFC7CFACu);
    // The band (army 1: (31, 6, 4) -> 255, 49, 33): 199, (588 + 256) / 16 = 52, (396 + 384) / 16 = 48.
    EXPECT_EQ(at(0, 100), 0xFFC73430u);
    // The "D" of glyph 0 at (48, 80): its letter starts at (6, 2) in white (31 x 255 / 31 = 255); the pixel left of
    // it is outline (3, 3, 6) -> 24, 24, 49.
    EXPECT_EQ(at(54, 82), 0xFFFFFFFFu);
    EXPECT_EQ(at(53, 82), 0xFF181831u);
    EXPECT_EQ(kit::golden_check("effects", "day_banner_hold_day12", screen.data(), 256, 192), "");
}

TEST_F(DayBannerTest, OpeningFrameOfTheInvaderArmy)
{
    start(100, 4, 5);
    for (uint32_t frame = 0; frame < 14; ++frame)
        ASSERT_EQ(draw(), 0);
    EXPECT_EQ(port_day_banner_queued(), 3u) << "glyphs 0, 1 and 2 have started by frame 14";
    EXPECT_EQ(kit::golden_check("effects", "day_banner_open_invader", screen.data(), 256, 192), "");
}

TEST_F(DayBannerTest, GlyphBeyondTheObjTilesFaults)
{
    {
        kit::NativeDataFolder other("day-short");
        kit::DayWriter writer;
        writer.obj_tiles.resize(32 * 64); // the word and digit 0 only
        ASSERT_TRUE(writer.write(other.folder()));
        port_native_day_reset();
        ASSERT_EQ(port_native_day_load(), 1);
        start(10); // digits 1 and 0: digit 1's tiles start at tile 64
        EXPECT_EQ(draw(), 0) << "frame 1 shows glyph 0 only";
        for (uint32_t frame = 2; frame < 18; ++frame)
            ASSERT_EQ(draw(), 0);
        EXPECT_EQ(draw(), -1) << "frame 18: glyph 3, digit 1";
        EXPECT_EQ(fault(), "day banner OBJ raster failed");
        port_native_day_reset();
    }
    EXPECT_EQ(port_native_day_load(), 1) << "the kit's day.bin again";
}

} // namespace
} // namespace day_banner_test
