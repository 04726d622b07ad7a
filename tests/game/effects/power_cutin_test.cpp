// The power cut-in: the CO power band's length by the name's letters, the letter layout, the skip, presentations
// switched off, a frame of the band and frames of the super power transition.
#include "game/effects/power_cutin.h"
#include "game/effects/power_draw.h"
#include "game/effects/tag_transition.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_ui.h"
#include "tests/game/effects/power_fixture.h"
#include "tools/fixture_kit/cutin_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/kit_font.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/tag_art.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace power_cutin_test {
namespace {

using namespace power_test;

// The CO that fires: its CO power is BlackWave in the kit's roster.
constexpr uint32_t kFiringCo = 2;

class CutinTest : public PowerFixture {
protected:
    void SetUp() override
    {
        PowerFixture::SetUp();
        dir = std::make_unique<kit::TempDir>("power-cutin");
        tree = std::make_unique<kit::RomTree>(dir->path() + "/files");
        kit::CutinArt::write_portraits(*tree);
        kit::TagArt::write_lower_bodies(*tree);
        files = std::make_unique<kit::ScopedEnv>("KEST_FILES", tree->root().c_str());
        kit::CutinArt::bind();
        kit::TagArt::bind();
        screen.assign(kPowerScreenPixels, 0);
    }
    void TearDown() override
    {
        port_native_ui_reset();
        files.reset();
        PowerFixture::TearDown();
    }
    // Loads ui text holding `name` and makes it the name of the firing CO's CO power (level 1) or super power.
    void name_power(const std::string& name, uint32_t level = 1)
    {
        kit::PreparedFolder folder { dir->path() };
        kit::ScopedEnv data { "KEST_DATA", folder.native_dir().c_str() };
        kit::UiDataBuilder ui;
        kit::readable_font(ui);
        const uint32_t id = ui.add_text(3, name);
        port_native_ui_reset();
        ASSERT_TRUE(ui.write(folder));
        ASSERT_EQ(port_native_ui_load(), 1);
        co_tables.gCoTable[kFiringCo].levels[level].name_text = id;
    }
    // Fires the CO power (or super power) of the standard battle with presentations on.
    void fire(const std::string& name, uint32_t kind = 1)
    {
        name_power(name, kind);
        port_power_present_reset();
        port_power_present_enable(1);
        build_standard(kFiringCo);
        ASSERT_EQ(port_power_activate(kind), 1);
    }
    // Fires a tag power of the firing CO with partner CO 5 (both super meters full), the pair's tag power named
    // `name` and its tag firepower byte `firepower`.
    void fire_tag(const std::string& name, uint8_t firepower)
    {
        name_power(name, 2);
        tagRecord.assign(32, 0);
        const uint32_t id = co_tables.gCoTable[kFiringCo].levels[2].name_text;
        for (uint32_t i = 0; i < 4; ++i)
            tagRecord[16 + i] = static_cast<uint8_t>(id >> (8 * i));
        for (CoTagEntry& entry : co_tables.gCoTable[kFiringCo].tags)
            entry = CoTagEntry { kPartnerCo, 0, tagRecord.data() };
        co_tables.gCoTable[kFiringCo].tag_firepower[kPartnerCo] = firepower;
        port_power_present_reset();
        port_power_present_enable(1);
        build_standard(kFiringCo);
        state().players_ptr[1].co_slot[1] = kPartnerCo;
        set_meter(1, 1, 2047, 0);
        ASSERT_EQ(port_power_activate(3), 1);
    }
    // Draws cut-in frames until the cut-in ends; the frames drawn (at most `limit`).
    int run_cutin(int limit = 1000)
    {
        int frames = 0;
        while (power_cutin().on != 0 && frames < limit) {
            EXPECT_EQ(port_power_present_draw(screen.data()), 1);
            ++frames;
        }
        return frames;
    }

    static constexpr uint32_t kPartnerCo = 5;
    std::vector<uint8_t> tagRecord;
    std::unique_ptr<kit::TempDir> dir;
    std::unique_ptr<kit::RomTree> tree;
    std::unique_ptr<kit::ScopedEnv> files;
    std::vector<uint32_t> screen;
};

TEST_F(CutinTest, BandLengthFollowsTheNameAndItsHold)
{
    struct Case {
        const char* name;
        int frames;
    };
    // length H = 3n + 8, hold A = 96 - 6n up to 15 letters, else 0; the band lasts 2H + A frames.
    const Case cases[] = {
        { "A", 112 }, // 2 x 11 + 90
        { "ABCDEFGHIJKLMNO", 112 }, // 2 x 53 + 6
        { "ABCDEFGHIJKLMNOP", 112 }, // 2 x 56 + 0: no hold from 16 letters on
        { "ABCDEFGHIJKLMNOPQRST", 136 }, // 2 x 68 + 0
        { "A?B", 112 }, // a letter the font lacks still counts: 2 x 17 + 78
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fire(c.name);
        ASSERT_EQ(power_cutin().on, 1u);
        EXPECT_EQ(power_cutin().kind, static_cast<uint32_t>(kCutinBand));
        EXPECT_EQ(port_power_present_active(), 1);
        EXPECT_EQ(run_cutin(), c.frames);
        EXPECT_EQ(power_cutin().on, 0u);
    }
}

TEST_F(CutinTest, SuperPowerTransitionRunsNameLengthPlus318WithItsSounds)
{
    // "Storm": H = 3 x 5 + 8 = 23; the transition lasts 23 + 318 = 341 frames.
    fire("Storm", 2);
    ASSERT_EQ(power_cutin().on, 1u);
    EXPECT_EQ(power_cutin().kind, static_cast<uint32_t>(kCutinSuper));
    EXPECT_EQ(power_cutin().total, 341u);
    sounds().clear();
    EXPECT_EQ(run_cutin(), 341);
    // One zoom sound per letter from frame 192, then the flash at frame 96 + 23 + 164 = 283.
    EXPECT_EQ(sounds(), (std::vector<uint32_t> { 186, 186, 186, 186, 186, 188 }));
}

TEST_F(CutinTest, SuperPowerWithoutItsWallpaperFaults)
{
    std::remove(tree->path("syogun/kitwall").c_str());
    name_power("Storm", 2);
    port_power_present_enable(1);
    build_standard(kFiringCo);
    EXPECT_EQ(port_power_activate(2), 0) << "the fault halts the task system";
    EXPECT_EQ(fault(), "power transition resource decode failed");
    EXPECT_EQ(power_cutin().on, 0u);
}

TEST_F(CutinTest, TagTransitionLastsFirepowerPlusFourPerLetterPlus370)
{
    struct Case {
        uint8_t firepower;
        uint32_t frames;
        size_t count_sounds; // sound 236 while the gauge counts
    };
    // "Duo": 3 letters. Firepower 0: the gauge shows 0 at once, 4 x 3 + 370 = 382 frames. Firepower 20: 402 frames;
    // 236 sounds at frame 210 and at the shown values 2, 4, ... 18.
    for (const Case c : { Case { 0, 382, 0 }, Case { 20, 402, 10 } }) {
        SCOPED_TRACE(static_cast<int>(c.firepower));
        fire_tag("Duo", c.firepower);
        ASSERT_EQ(power_cutin().on, 1u);
        EXPECT_EQ(power_cutin().kind, static_cast<uint32_t>(kCutinTag));
        EXPECT_EQ(power_cutin().total, c.frames);
        sounds().clear();
        EXPECT_EQ(run_cutin(), static_cast<int>(c.frames));
        EXPECT_EQ(std::count(sounds().begin(), sounds().end(), 236u), static_cast<std::ptrdiff_t>(c.count_sounds));
        EXPECT_EQ(std::count(sounds().begin(), sounds().end(), 234u), 3) << "thunder at frames 0, 36 and 46";
        EXPECT_EQ(std::count(sounds().begin(), sounds().end(), 187u), 3) << "one per letter";
    }
}

TEST_F(CutinTest, TagBackgroundFollowsHowManyCosAreInvaders)
{
    struct Case {
        uint8_t main_army;
        uint8_t partner_army;
        uint32_t colour;
    };
    // At frame 250 the lower screen's top rows show the background alone.
    for (const Case c : { Case { 1, 2, 0xFF0000FFu }, Case { 5, 2, 0xFF00FF00u }, Case { 2, 5, 0xFF00FF00u },
             Case { 5, 5, 0xFFFF0000u } }) {
        SCOPED_TRACE(std::to_string(c.main_army) + " " + std::to_string(c.partner_army));
        co_tables.gCoTable[kFiringCo].army = c.main_army;
        co_tables.gCoTable[kPartnerCo].army = c.partner_army;
        fire_tag("Duo", 0);
        for (int frame = 0; frame <= 250; ++frame)
            ASSERT_EQ(port_power_present_draw(screen.data()), 1);
        EXPECT_EQ(screen[8 * 256 + 128], c.colour);
    }
}

TEST_F(CutinTest, TagSparksFollowTheSharedRandomStateWithoutChangingIt)
{
    // s -> ((4s + 3)(4s + 2)) >> 2 from the state, keeping s & 15: 12345 gives 2, 11, 12, 13, 6; 1 gives 10, 3, ...
    struct Case {
        uint32_t seed;
        uint8_t styles[5];
    };
    for (const Case& c : { Case { 12345, { 2, 11, 12, 13, 6 } }, Case { 1, { 10, 3, 4, 5, 14 } } }) {
        hw_rng.gRngState = c.seed;
        fire_tag("Duo", 0);
        EXPECT_EQ(hw_rng.gRngState, c.seed);
        for (uint32_t index = 0; index < 5; ++index)
            EXPECT_EQ(transition_tag_spark_style(0, index), c.styles[index]) << index;
    }
}

TEST_F(CutinTest, TagTransitionCanBeSkippedAfterFrame12)
{
    fire_tag("Duo", 0);
    for (int frame = 0; frame < 13; ++frame)
        ASSERT_EQ(port_power_present_draw(screen.data()), 1);
    port_power_present_input(0);
    port_power_present_input(kPresentKeyB);
    EXPECT_EQ(power_cutin().on, 0u);
}

TEST_F(CutinTest, TagTransitionDrawsTheUpperScreenWithBothScreens)
{
    port_power_present_dual(1);
    fire_tag("Duo", 0);
    std::vector<uint32_t> upper(kPowerScreenPixels, 0);
    EXPECT_EQ(port_power_present_draw_upper(upper.data()), 0) << "nothing drawn yet";
    ASSERT_EQ(port_power_present_draw(screen.data()), 1);
    EXPECT_EQ(port_power_present_draw_upper(upper.data()), 1);
    EXPECT_EQ(upper[0], kPresentBackdrop) << "no snapshot: the backdrop";
    EXPECT_EQ(port_power_present_draw_upper(upper.data()), 0) << "shown once";
    port_power_present_dual(0);
}

TEST(TagPixel, CompositionRule)
{
    struct Case {
        uint32_t background, frame, object, detail;
        int32_t layer, base;
        uint32_t want;
    };
    const Case cases[] = {
        { 0xFF102030, 0, 0, 0, 14, 4, 0xFF102030 }, // nothing over the background
        { 0xFF102030, 0xFF808080, 0, 0, 8, 8, 0xFF485058 }, // frame blended: (8 x 16 + 8 x 128) / 16 = 72
        { 0xFF102030, 0xFF808080, 0xFF0000FF, 0, 8, 8, 0xFF0000FF }, // the object covers the frame
        { 0xFF102030, 0, 0, 0xFFFFFFFF, 16, 16, 0xFFFFFFFF }, // detail alone blended, clamped at 255
        { 0xFF102030, 0, 0xFF0000FF, 0xFF00FF00, 8, 8, 0xFF00FF00 }, // detail over an object replaces it
    };
    for (const Case& c : cases)
        EXPECT_EQ(port_power_tag_pixel(c.background, c.frame, c.object, c.detail, c.layer, c.base), c.want);
}

TEST_F(CutinTest, LettersAreLaidOutByTheirAdvance)
{
    // A at 0 (advance 15), i at 15 - 4 (8), W at 23 (15), the space at 38 - 6 (4), '?' (not in the font) at 42
    // without advance, B at 42 (15).
    fire("AiW ?B");
    ASSERT_EQ(power_cutin().letter_count, 6u);
    const int32_t want[6] = { 0, 11, 23, 32, 42, 42 };
    for (uint32_t letter = 0; letter < 6; ++letter)
        EXPECT_EQ(power_cutin().letter_x[letter], want[letter]) << letter;
    EXPECT_EQ(power_cutin().name_width, 57u);
    EXPECT_EQ(power_cutin().letter_valid[4], 0u) << "no glyph for '?'";
    EXPECT_EQ(power_cutin().letter_valid[5], 1u);
}

TEST_F(CutinTest, LetterScalesAroundItsBox)
{
    struct Case {
        const char* what;
        int32_t sx, sy;
        int x0, y0, x1, y1; // bounding box of the drawn pixels (x1, y1 exclusive); x0 = -1: nothing drawn
    };
    // The kit's 'A' (its 7 x 9 outlined glyph doubled) covers columns 0..13 and rows 6..23 of its 16 x 32 box.
    // At (100, 80):
    const Case cases[] = {
        { "full size", 256, 256, 100, 86, 114, 104 },
        // 8 x 16 from (104, 88): column c samples 2c (0..6 lie inside), row r samples 2r (3..11)
        { "half size, centred", 128, 128, 104, 91, 111, 100 },
        // 64 rows from 80 - (64 - 32) / 2 = 64: row r samples r / 2 (12..47)
        { "double height", 256, 512, 100, 76, 114, 112 },
        { "16 x 15 = 240 columns: nothing", 15, 256, -1, 0, 0, 0 },
        { "under 8 rows: nothing", 256, 7, -1, 0, 0, 0 },
    };
    fire("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> frame(kPowerScreenPixels, 0);
        present_letter_scaled(frame.data(), 0, c.sx, c.sy, 100, 80);
        int x0 = 256, y0 = 192, x1 = -1, y1 = -1;
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                if (frame[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)] != 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1);
                    y1 = std::max(y1, y + 1);
                }
        if (c.x0 < 0) {
            EXPECT_EQ(x1, -1);
            continue;
        }
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(y0, c.y0);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y1, c.y1);
    }
}

TEST_F(CutinTest, SkipNeedsAFreshPressAfterFrame12)
{
    struct Case {
        const char* what;
        int frames_before; // frames drawn before the keys
        uint16_t held_from_start; // keys held when the power fired (and pressed at every input)
        uint16_t keys;
        bool ends;
    };
    const Case cases[] = {
        { "A at frame 12", 12, 0, kPresentKeyA, false },
        { "A at frame 13", 13, 0, kPresentKeyA, true },
        { "B at frame 40", 40, 0, kPresentKeyB, true },
        { "Start at frame 20", 20, 0, kPresentKeyStart, true },
        { "Select does not skip", 20, 0, 1u << 2, false },
        { "A held since the power fired", 20, kPresentKeyA, kPresentKeyA, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fire("ABC");
        port_power_present_input(c.held_from_start);
        for (int frame = 0; frame < c.frames_before; ++frame) {
            ASSERT_EQ(port_power_present_draw(screen.data()), 1);
            port_power_present_input(c.held_from_start);
        }
        port_power_present_input(c.keys);
        EXPECT_EQ(power_cutin().on, c.ends ? 0u : 1u);
    }
}

TEST_F(CutinTest, PowerWithPresentationsOffAppliesItsRulesWithoutCutin)
{
    name_power("ABC");
    port_power_present_enable(0);
    build_standard(kFiringCo);
    state().rules.battle_animations = 1;
    ASSERT_EQ(port_power_activate(1), 1);
    // BlackWave: player 1's foot 55 -> 65, the enemy tank 50 -> 40.
    EXPECT_EQ(hp(kFoot1), 65u);
    EXPECT_EQ(hp(kEnemyTank), 40u);
    EXPECT_EQ(power_cutin().on, 0u);
    EXPECT_EQ(port_power_present_active(), 0);
    EXPECT_EQ(port_power_present_draw(screen.data()), 0);
    EXPECT_EQ(sounds().back(), 186u) << "the power's own sound still plays";
}

TEST_F(CutinTest, MissingPortraitFileFiresWithoutCutin)
{
    name_power("ABC");
    std::remove(tree->path("syogun/" + kit::CutinArt::portrait_name(kFiringCo)).c_str());
    port_power_present_enable(1);
    build_standard(kFiringCo);
    ASSERT_EQ(port_power_activate(1), 1);
    EXPECT_EQ(hp(kFoot1), 65u);
    EXPECT_EQ(power_cutin().on, 0u);
}

TEST_F(CutinTest, DisablingStopsARunningCutin)
{
    fire("ABC");
    ASSERT_EQ(port_power_present_draw(screen.data()), 1);
    port_power_present_enable(0);
    EXPECT_EQ(power_cutin().on, 0u);
    EXPECT_EQ(port_power_present_active(), 0);
}

// Frame 40 of "Rock On" (7 letters: arrival 29 frames, hold 54): the band scrolled by 960 pixels, the portrait at
// rest at (184, 128) and every letter at full size from x 0 on row 80.
TEST_F(CutinTest, GoldenBandWhileHolding)
{
    fire("Rock On");
    for (int frame = 0; frame <= 40; ++frame)
        ASSERT_EQ(port_power_present_draw(screen.data()), 1);
    EXPECT_EQ(kit::golden_check("effects", "power_cutin_band", screen.data(), 256, 192), "");
}

// Frames of the super power transition of "Storm" (5 letters, name length H = 23), over the backdrop (no map
// captured): the banner landed and bouncing with the edge sprites running (52); the wallpaper phase g = frame - 96
// with the wallpaper sliding in under the white fade and the portrait waiting at x 56 (110), the portrait sliding
// to rest over the half-transparent band (150), the letters growing in from g = 96 (200); the flash
// d = g - (23 + 164): the change layer fading in (290, d = 7) and brightening (300, d = 17).
TEST_F(CutinTest, GoldenSuperPowerFrames)
{
    const int frames[] = { 52, 110, 150, 200, 290, 300 };
    fire("Storm", 2);
    int drawn = 0;
    for (int frame : frames) {
        SCOPED_TRACE(frame);
        for (; drawn <= frame; ++drawn)
            ASSERT_EQ(port_power_present_draw(screen.data()), 1);
        const std::string name = "power_cutin_super_" + std::to_string(frame);
        EXPECT_EQ(kit::golden_check("effects", name, screen.data(), 256, 192), "");
    }
}

} // namespace
} // namespace power_cutin_test
