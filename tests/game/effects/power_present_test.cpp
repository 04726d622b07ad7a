// The CO swap view (quote window, presses, the computer player's advance, the slide and flash, the handoff) and the
// power field effects on the map (one cell effect every 5 frames, strikes after the cell effects).
#include "game/effects/co_swap_view.h"
#include "game/effects/effect_files.h"
#include "game/effects/effect_scripts.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/power_cutin.h"
#include "game/effects/power_draw.h"
#include "game/effects/power_field_view.h"
#include "game/rules/co_select.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_ui.h"
#include "tests/game/effects/power_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/blast_scripts.h"
#include "tools/fixture_kit/cutin_art.h"
#include "tools/fixture_kit/effect_anim_writer.h"
#include "tools/fixture_kit/kit_font.h"
#include "tools/fixture_kit/map_effect_art.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace power_present_test {
namespace {

using namespace power_test;

// What the presentation asked of the event window and the camera.
struct Calls {
    std::vector<uint32_t> quote_texts;
    std::vector<uint32_t> event_keys;
    int closes = 0;
    int scrolls = 0;
    int busy_frames = 0; // the camera reports busy this many more times
    int fades = 0;
};
Calls& calls()
{
    static Calls recorded;
    return recorded;
}

void event_text(uint32_t, uint32_t text)
{
    calls().quote_texts.push_back(text);
}
int event_input(uint32_t keys)
{
    calls().event_keys.push_back(keys);
    return (keys & 1u) != 0 ? 1 : 0;
}
void event_close()
{
    ++calls().closes;
}
int draw_map(uint32_t* pixels)
{
    std::fill(pixels, pixels + kPowerScreenPixels, 0xFF305030u);
    return 0;
}
int32_t scroll_tile(int32_t, int32_t, int32_t)
{
    ++calls().scrolls;
    return 1;
}
int32_t camera_busy()
{
    if (calls().busy_frames > 0) {
        --calls().busy_frames;
        return 1;
    }
    return 0;
}
void camera_point(float x, float y, int32_t* sx, int32_t* sy)
{
    *sx = static_cast<int32_t>(x);
    *sy = static_cast<int32_t>(y);
}
void music_fade(int32_t, int32_t, int32_t)
{
    ++calls().fades;
}

class PresentTest : public PowerFixture {
protected:
    void SetUp() override
    {
        PowerFixture::SetUp();
        dir = std::make_unique<kit::TempDir>("power-present");
        tree = std::make_unique<kit::RomTree>(dir->path() + "/files");
        kit::CutinArt::write_portraits(*tree);
        files = std::make_unique<kit::ScopedEnv>("KEST_FILES", tree->root().c_str());
        kit::CutinArt::bind();
        EffectsHooks hooks = effects_hooks();
        hooks.port_front_event_text = event_text;
        hooks.port_front_event_input = event_input;
        hooks.port_front_event_close = event_close;
        hooks.port_map_camera_draw_current = draw_map;
        hooks.port_camera_scroll_tile = scroll_tile;
        hooks.port_camera_busy = camera_busy;
        hooks.port_map_camera_point = camera_point;
        hooks.port_audio_music_fade = music_fade;
        effects_install_hooks(&hooks);
        calls() = Calls {};
        screen.assign(kPowerScreenPixels, 0);
        port_power_present_reset();
        port_power_present_enable(1);
    }
    void TearDown() override
    {
        port_native_ui_reset();
        files.reset();
        PowerFixture::TearDown();
    }
    // Player 1 with CO 2 and partner CO 5, swapped already; the two swap quotes of CO 5 are 0x100 and 0x101.
    void build_swap(uint8_t controller = 1)
    {
        build_standard(2);
        state().players_ptr[1].co_slot[0] = (state().players_ptr[1].co_slot[0] & ~0xFFu) | 5;
        state().players_ptr[1].co_slot[1] = 2;
        state().players_ptr[1].controller = PlayerController { controller };
        const uint32_t quotes[2] = { 0x100, 0x101 };
        std::memcpy(co_tables.gCoTable[5].swap_quotes, quotes, sizeof(quotes));
    }
    int draw() { return port_power_present_draw(screen.data()); }

    std::unique_ptr<kit::TempDir> dir;
    std::unique_ptr<kit::RomTree> tree;
    std::unique_ptr<kit::ScopedEnv> files;
    std::vector<uint32_t> screen;
};

// --- Swap view --------------------------------------------------------------------------------------------------

TEST_F(PresentTest, SwapViewNeedsPresentations)
{
    build_swap();
    port_power_present_enable(0);
    EXPECT_EQ(port_power_swap_start(1, 0), 0) << "the caller ends the turn itself";
    EXPECT_EQ(port_power_present_active(), 0);
    EXPECT_TRUE(calls().quote_texts.empty()) << "no quote window";
    port_power_present_enable(1);
    EXPECT_EQ(port_power_swap_start(1, 0), 1);
    EXPECT_EQ(port_power_present_active(), 1);
    EXPECT_EQ(port_power_swap_active(), 1);
}

TEST_F(PresentTest, HumanPlainSwapEndsTheTurnAtOnceWithPresentationsOff)
{
    struct Case {
        int enabled;
        uint32_t player_after; // current player once the swap returns
        int view;
    };
    for (const Case c : { Case { 0, 2, 0 }, Case { 1, 1, 1 } }) {
        SCOPED_TRACE(c.enabled);
        port_power_present_enable(c.enabled);
        build_standard(2);
        state().players_ptr[1].co_slot[1] = 5;
        ASSERT_EQ(port_co_swap(), 1);
        EXPECT_EQ(rules::co_id(state().players_ptr[1].co_slot[0]), 5u) << "the COs are swapped either way";
        EXPECT_EQ(state().current_player, c.player_after);
        EXPECT_EQ(port_power_swap_active(), c.view);
        swap_view_stop();
    }
}

TEST_F(PresentTest, QuoteIsOneOfTheCosTwoOrTheFixedText)
{
    struct Case {
        uint32_t rng; // shared random state before the start
        uint32_t flag; // bit 7 of the main CO's slot byte
        uint32_t want;
        uint32_t rng_after;
    };
    // Rng_Next: s -> ((4s + 3)(4s + 2)) >> 2; from 0 it gives 1 (odd: the second quote), from 1 it gives 10 (even:
    // the first). The fixed text draws no number.
    const Case cases[] = {
        { 0, 0, 0x101, 1 },
        { 1, 0, 0x100, 10 },
        { 1, 0x80, 0xF000028A, 1 },
    };
    for (const Case& c : cases) {
        build_swap();
        state().players_ptr[1].co_slot[0] |= c.flag;
        hw_rng.gRngState = c.rng;
        calls().quote_texts.clear();
        ASSERT_EQ(port_power_swap_start(1, 0), 1);
        EXPECT_EQ(calls().quote_texts, std::vector<uint32_t> { c.want });
        EXPECT_EQ(hw_rng.gRngState, c.rng_after);
        swap_view_stop();
    }
}

TEST_F(PresentTest, KeyHeldWhenTheWindowOpensDoesNotAdvanceIt)
{
    build_swap();
    ASSERT_EQ(port_power_swap_start(1, 0), 1);
    port_power_present_input(1); // A held from before
    port_power_present_input(1);
    EXPECT_EQ(calls().event_keys, (std::vector<uint32_t> { 0, 0 }));
    port_power_present_input(0); // released
    port_power_present_input(1); // a fresh press reads the page
    EXPECT_EQ(calls().event_keys.back(), 1u);
    EXPECT_EQ(calls().closes, 1);
    EXPECT_EQ(port_power_swap_active(), 1) << "a plain swap goes on to the slide";
}

TEST_F(PresentTest, ComputerQuoteAdvancesEvery120Frames)
{
    build_swap(2);
    ASSERT_EQ(port_power_swap_start(0, 0), 1);
    for (int frame = 1; frame < 120; ++frame)
        port_power_present_input(0);
    EXPECT_EQ(calls().closes, 0);
    port_power_present_input(0);
    EXPECT_EQ(calls().closes, 1) << "the 120th frame adds a press of A";
}

TEST_F(PresentTest, PlainSwapSlidesForFourPerLetterPlus58FramesThenEndsTheTurn)
{
    // The caption text is missing (no ui text): 0 letters, E = 24; the view ends when h = c - 32 reaches 26.
    build_swap();
    state().day = 3;
    ASSERT_EQ(port_power_swap_start(1, 0), 1);
    port_power_present_input(0);
    port_power_present_input(1);
    int frames = 0;
    while (port_power_swap_active() != 0 && frames < 500) {
        ASSERT_EQ(draw(), 1);
        ++frames;
    }
    EXPECT_EQ(frames, 58);
    EXPECT_EQ(state().current_player, 2u) << "the turn ended";
    EXPECT_EQ(calls().fades, 2) << "down for the slide, back up at the end";
}

// A swap view whose portrait cannot be read fails its first frame after the quote and says which file of which CO
// stopped it: the fault is logged and printed as the game ends.
TEST_F(PresentTest, SwapViewWithoutAPortraitSaysWhichFile)
{
    for (const uint32_t co : { 5u, 2u }) { // the CO swapped in, then its partner
        SCOPED_TRACE("CO " + std::to_string(co));
        const std::string name = kit::CutinArt::portrait_name(co);
        ASSERT_EQ(std::remove((tree->root() + "/syogun/" + name).c_str()), 0);
        build_swap();
        port_fault_clear(port_fault_current());
        port_diagnostic_forget();
        ASSERT_EQ(port_power_swap_start(1, 0), 1);
        port_power_present_input(0);
        port_power_present_input(1);
        EXPECT_EQ(draw(), -1);
        const std::string why
            = "CO swap view: the portrait file \"syogun/" + name + "\" of CO " + std::to_string(co) + " cannot be read";
        EXPECT_EQ(fault(), why);
        EXPECT_EQ(port_diagnostic_last(), "Runtime fault: " + why + " (opcode 0)");
        swap_view_stop();
        kit::CutinArt::write_portraits(*tree);
    }
}

TEST_F(PresentTest, HandoffFiresThePartnersSuperPowerAfterTheQuote)
{
    build_swap();
    set_meter(1, 0, 2047, 0);
    ASSERT_EQ(port_power_swap_start(0, 1), 1);
    port_power_present_input(0);
    port_power_present_input(1);
    EXPECT_EQ(port_power_swap_active(), 0);
    EXPECT_EQ((state().players_ptr[1].co_slot[0] >> 10) & 3u, 2u) << "super power active";
    EXPECT_EQ(fault(), "");
}

TEST_F(PresentTest, RefusedHandoffFaults)
{
    build_swap();
    set_meter(1, 0, 0, 0);
    ASSERT_EQ(port_power_swap_start(0, 1), 1);
    port_power_present_input(0);
    port_power_present_input(1);
    EXPECT_EQ(fault(), "CO handoff power could not activate");
}

// --- Field effects ----------------------------------------------------------------------------------------------

class FieldTest : public PresentTest {
protected:
    // A field of `cells` changed cells (and then the given strikes) of CO 2's power of `kind`.
    void field(uint32_t cells, uint32_t kind, std::vector<uint8_t> strikes = {})
    {
        build_standard(2);
        co_tables.gCoTable[2].levels[kind].effect_file = 0;
        co_tables.gCoTable[2].levels[kind].effect_palette = 0;
        co_tables.gCoTable[2].levels[kind].field_sounds[0] = 0;
        co_tables.gCoTable[2].levels[kind].field_sounds[1] = 0;
        gPowerField.count = 0;
        gPowerField.shown = 0;
        gPowerField.co = 2;
        gPowerField.kind = kind;
        for (uint32_t cell = 0; cell < cells; ++cell)
            gPowerField.entries[gPowerField.count++] = PowerFieldEntry { static_cast<uint8_t>(cell % 8), 1, 0 };
        for (uint8_t strike : strikes)
            gPowerField.entries[gPowerField.count++] = PowerFieldEntry { 7, 2, strike };
    }
};

TEST_F(FieldTest, NoChangedCellNoFieldStage)
{
    field(0, 1);
    EXPECT_EQ(port_power_present_active(), 0);
    EXPECT_EQ(draw(), 0);
}

TEST_F(FieldTest, CellEffectsStartEvery5FramesAndAtMost4Overlap)
{
    // 30 cells of a CO power (20 frames each): starts at frames 0, 5, 10, ...; the last at frame 145 ends after
    // frame 164.
    field(30, 1);
    std::vector<uint32_t> shown;
    uint32_t most = 0;
    int frames = 0;
    while (port_power_present_active() != 0 && frames < 1000) {
        ASSERT_EQ(draw(), 1);
        shown.push_back(gPowerField.shown);
        most = std::max(most, power_field_active_slots());
        ++frames;
    }
    EXPECT_EQ(most, 4u);
    EXPECT_EQ(frames, 165);
    EXPECT_EQ(shown[0], 1u);
    EXPECT_EQ(shown[4], 1u);
    EXPECT_EQ(shown[5], 2u);
    EXPECT_EQ(shown[10], 3u);
    EXPECT_EQ(calls().scrolls, 30);
    EXPECT_EQ(fault(), "");
}

TEST_F(FieldTest, CellEffectWaitsForTheCamera)
{
    field(1, 1);
    calls().busy_frames = 3;
    ASSERT_EQ(draw(), 1);
    ASSERT_EQ(draw(), 1);
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(gPowerField.shown, 0u) << "the camera is still moving";
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(gPowerField.shown, 1u);
    EXPECT_EQ(calls().scrolls, 1) << "the scroll starts once";
}

TEST_F(FieldTest, SuperPowerCellEffectsLastTheirAnimation)
{
    // The kit's animation: three frames of 4, then the end: 12 drawn frames for one cell.
    field(1, 2);
    int frames = 0;
    while (port_power_present_active() != 0 && frames < 100) {
        ASSERT_EQ(draw(), 1);
        ++frames;
    }
    EXPECT_EQ(frames, 12);
}

TEST_F(FieldTest, MissileWaitsForEarlierCellEffects)
{
    // One cell (20 frames), then a missile entry: the missile starts once the cell effect has ended, and the entry
    // lasts while its fall, explosion, shake and flash run under the layer's root.
    field(1, 1, { kFieldMissile });
    kit::MapEffectArt().write_rom(*tree);
    kit::NativeDataFolder native("power_field_missile");
    kit::EffectFileWriter tilefx("tilefx.bin");
    kit::playable_tilefx_scripts(tilefx);
    kit::EffectFileWriter blastfx("blastfx.bin");
    kit::playable_blastfx_scripts(blastfx);
    ASSERT_TRUE(tilefx.write(native.folder()));
    ASSERT_TRUE(blastfx.write(native.folder()));
    const EffectScriptFunctions functions = port_effect_script_functions();
    port_effect_script_functions_install(&functions);
    port_native_effects_reset();
    ASSERT_EQ(port_native_tilefx_load(), 1);
    ASSERT_EQ(port_native_blastfx_load(), 1);
    port_effect_script_functions_install(nullptr);
    sounds().clear();
    int frames = 0;
    int missile_frame = 0;
    while (gPowerField.shown < 2 && frames < 300) {
        ASSERT_EQ(draw(), 1) << fault();
        ++frames;
        if (missile_frame == 0 && PortCapture_Root()->first_child != nullptr)
            missile_frame = frames;
    }
    EXPECT_EQ(missile_frame, 21) << "the first frame after the cell effect's 20";
    // The fall waits a frame, then drops 8 pixels a frame from the view's top (0) until it passes row 2 (32): 5
    // frames; the 60-frame shake it then starts outlasts the explosion: 21 + 1 + 5 + 60 = 87.
    EXPECT_EQ(frames, 87);
    EXPECT_EQ(sounds(), std::vector<uint32_t> { 172 }) << "the explosion";
    EXPECT_EQ(fault(), "");
}

TEST_F(FieldTest, SpecialStrikeLasts90FramesOverTheRowsAboveItsCell)
{
    // The strike at cell (7, 2): its centre projects to (120, 40); the blast is added to rows 0..39 only.
    field(0, 2, { kFieldSpecial });
    // The strike's white flash and shake run the tile effects' scripts of tilefx.bin, as in the game.
    kit::NativeDataFolder native("power_field_strike");
    kit::EffectFileWriter tilefx("tilefx.bin");
    kit::playable_tilefx_scripts(tilefx);
    ASSERT_TRUE(tilefx.write(native.folder()));
    const EffectScriptFunctions functions = port_effect_script_functions();
    port_effect_script_functions_install(&functions);
    port_native_effects_reset(); // the rules data loaded the kit's plain tilefx.bin once already
    ASSERT_EQ(port_native_tilefx_load(), 1);
    port_effect_script_functions_install(nullptr);
    sounds().clear();
    int frames = 0;
    while (port_power_present_active() != 0 && frames < 200) {
        ASSERT_EQ(draw(), 1);
        ++frames;
        if (frames == 40) {
            // After the white flash (4 + 20 frames), under the shake (which moves the frame and leaves black
            // edges): the blast's colours show in rows above the cell only.
            auto blasted = [&](int row) {
                int count = 0;
                for (int x = 0; x < 256; ++x) {
                    const uint32_t pixel = screen[static_cast<size_t>(row) * 256 + static_cast<size_t>(x)];
                    count += pixel != 0xFF305030u && pixel != 0xFF000000u ? 1 : 0;
                }
                return count;
            };
            EXPECT_EQ(blasted(41), 0) << "row 41 keeps the map";
            EXPECT_GT(blasted(38), 0) << "row 38 takes the blast";
        }
    }
    // 90 strike frames; the 90-frame shake started on the first of them still holds the layer for one more.
    EXPECT_EQ(frames, 91);
    EXPECT_EQ(sounds(), std::vector<uint32_t> { 182 });
    EXPECT_EQ(fault(), "");
}

// A later power of the battle (here the super power after the CO power) loads the effect graphics of its own block:
// its file index lies beyond the nine effect files, so its first cell fails instead of drawing with the earlier
// power's tiles.
TEST_F(FieldTest, EachPowerLoadsItsOwnEffectGraphics)
{
    field(1, 1);
    int frames = 0;
    while (port_power_present_active() != 0 && frames < 100) {
        ASSERT_EQ(draw(), 1);
        ++frames;
    }
    ASSERT_EQ(port_power_present_active(), 0);
    power_field_begin(2, 2, 0);
    co_tables.gCoTable[2].levels[2].effect_file = 9;
    gPowerField.entries[gPowerField.count++] = PowerFieldEntry { 3, 1, 0 };
    EXPECT_EQ(draw(), -1);
}

// Field effects that cannot go on fail the frame and say why, naming the CO, the power and the index or file: in the
// latched fault (which the log holds and the game prints as it ends) or, where the file layer latched its own fault
// first, in a line of their own in the log and on standard error.
struct MissingGraphicsCase {
    const char* name;
    uint16_t file;
    uint16_t palette;
    const char* removed; // a file of the tree taken away, or null
    const char* fault; // the latched text
    const char* line; // the last log line
};
class MissingGraphicsTest : public FieldTest, public kest_test::TableRow<MissingGraphicsCase> { };

KEST_TABLE_TEST(MissingGraphicsTest, FailsTheFrameAndSaysWhy)
{
    const MissingGraphicsCase& c = table_row();
    field(3, 1);
    co_tables.gCoTable[2].levels[1].effect_file = c.file;
    co_tables.gCoTable[2].levels[1].effect_palette = c.palette;
    if (c.removed != nullptr) {
        ASSERT_EQ(std::remove((tree->root() + "/" + c.removed).c_str()), 0);
    }
    port_diagnostic_forget();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(draw(), -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fault(), c.fault);
    EXPECT_EQ(port_diagnostic_last(), std::string(c.line));
    // A latched fault is printed as the game ends; the reason beside the file layer's fault at once.
    const bool own = std::string(c.fault).rfind("power field effects", 0) == 0;
    EXPECT_EQ(err, own ? std::string() : std::string(c.line) + "\n");
}

const MissingGraphicsCase kMissingGraphicsCases[] = {
    { "FileIndexBeyondTheNine", 9, 0, nullptr,
        "power field effects of CO 2's CO power: effect file index 9 or palette index 0 is not 0..8",
        "Runtime fault: power field effects of CO 2's CO power: effect file index 9 or palette index 0 is not 0..8 "
        "(opcode 0)" },
    { "PaletteIndexBeyondTheNine", 0, 300, nullptr,
        "power field effects of CO 2's CO power: effect file index 0 or palette index 300 is not 0..8",
        "Runtime fault: power field effects of CO 2's CO power: effect file index 0 or palette index 300 is not "
        "0..8 (opcode 0)" },
    { "MissingEffectFile", 4, 0, "kitfx4", "asset file could not be opened",
        "power field effects of CO 2's CO power: effect file 4 \"/kitfx4\" could not be read or gave 0 bytes (at "
        "least 4096 needed)" },
    { "MissingPaletteFile", 0, 6, "kitfxpal6",
        "power field effects of CO 2's CO power: palette file 6 \"/kitfxpal6\" cannot be read",
        "Runtime fault: power field effects of CO 2's CO power: palette file 6 \"/kitfxpal6\" cannot be read "
        "(opcode 0)" },
};
KEST_TABLE(Graphics, MissingGraphicsTest, kest_test::table_rows(kMissingGraphicsCases), rules_test::CaseName());

} // namespace
} // namespace power_present_test
