#include "game/battle_view/projection.h"
#include "game/cutscene/battle_actor.h"
#include "game/cutscene/battle_camera.h"
#include "game/cutscene/battle_effects.h"
#include "game/cutscene/battle_paint.h"
#include "game/cutscene/battle_reaction.h"
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/shell/base/pixels.h"
#include "tests/game/cutscene/cutscene_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace battle_stage_test {
namespace {

using kit::CutsceneImageBuilder;

// A free place of the kit's image for the tests' own scripts: a script descriptor (frame table, animation 0), its
// frame table (frames 0 and 1) and the animation's words.
constexpr uint32_t kTestScript = CutsceneImageBuilder::kBase + 0x1400;
constexpr uint32_t kTestTable = kTestScript + 0x10;
constexpr uint32_t kTestAnim = kTestScript + 0x40;
constexpr uint32_t kTestFrame0 = CutsceneImageBuilder::kBase + 0x1480;
constexpr uint32_t kTestFrame1 = CutsceneImageBuilder::kBase + 0x1490;

class BattleStageTest : public cutscene_test::Fixture<> {
protected:
    void SetUp() override
    {
        cutscene_test::Fixture<>::SetUp();
        for (uint32_t side = 0; side < 2; ++side) {
            BattleSceneSide& s = battle_scene_state.Ov002_gBattleScene->sceneSides[side];
            s.unitKind = kTypeTank;
            s.armyStyle = s.army = 1;
            s.fires = 1;
            cutscene_side_record(side)->typeRecord = CutsceneImageBuilder::record(kTypeTank);
        }
    }
    // Loads the kit's image with a test script whose animation 0 is `words`.
    void script(const std::vector<uint16_t>& words)
    {
        image_.u32(kTestScript, kTestTable).u32(kTestScript + 4, kTestAnim);
        image_.u32(kTestTable, kTestFrame0).u32(kTestTable + 4, kTestFrame1);
        for (size_t i = 0; i < words.size(); ++i)
            image_.u16(kTestAnim + 2 * static_cast<uint32_t>(i), words[i]);
        ASSERT_TRUE(load_image(image_));
    }
    // The frames an actor shows over `ticks` ticks (0 for frame 0, 1 for frame 1, 9 for none).
    static std::string shown(BattleActor& actor, int ticks)
    {
        std::string out;
        for (int i = 0; i < ticks; ++i) {
            port_battle_actor_tick(&actor);
            out += actor.frame == kTestFrame0 ? '0' : actor.frame == kTestFrame1 ? '1' : '9';
        }
        return out;
    }
};

TEST_F(BattleStageTest, FrameWordsHoldForTheirDuration)
{
    // Frame 0 for 3 ticks (shown 4 ticks right after the start or a restart), frame 1 for 3 ticks, frame 0 for 0
    // ticks (the next tick goes on), restart.
    script({ 0x0003, 0x0103, 0x0000, 0xFD00 });
    BattleActor actor {};
    actor_set(&actor, kTestScript, 0);
    EXPECT_EQ(shown(actor, 13), "0000111000001");
    EXPECT_EQ(port_cutscene_failed(), 0u);
}

TEST_F(BattleStageTest, ScriptsPauseEndAndLoopSafely)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> words;
        uint8_t paused, ended;
        const char* err;
    } cases[] = {
        { "Pause", { 0x0001, 0xFE00 }, 1, 0, "" },
        { "End", { 0x0001, 0xFF00 }, 0, 1, "" },
        // A restart without a frame word: 256 reads, then the word reads as an end.
        { "Loop", { 0xFD00 }, 0, 1,
            "Runtime fault: battle sprite command loop or missing reader (the game goes on)\n" },
    };
    for (const Case& c : cases) {
        script(c.words);
        BattleActor actor {};
        actor_set(&actor, kTestScript, 0);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 4; ++i)
            port_battle_actor_tick(&actor);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.name;
        EXPECT_EQ(actor.paused, c.paused) << c.name;
        EXPECT_EQ(actor.ended, c.ended) << c.name;
        EXPECT_EQ(actor.visible, c.ended == 0 ? 1 : 0) << c.name;
    }
}

TEST_F(BattleStageTest, BadScriptAddressesReportOnceAndFail)
{
    // A script whose frame table lies above the image: reported with size 4 when the actor starts.
    image_.u32(kTestScript, 0x0236BBBDu).u32(kTestScript + 4, kTestAnim);
    ASSERT_TRUE(load_image(image_));
    BattleActor actor {};
    testing::internal::CaptureStderr();
    actor_set(&actor, kTestScript, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Battle bad resource 0236bbbd size 4 types 5/5\nRuntime fault: battle resource reference out of range (the "
        "game goes on)\n");
    EXPECT_EQ(port_cutscene_failed(), 1u);
    // Frames: inside the image, and the blank frames past its end; anything else maps to 0.
    EXPECT_EQ(actor_frame(0x0236BBBEu), 0x0236BBBEu);
    EXPECT_EQ(actor_frame(0x0236BBDCu), 0x0236BBDCu);
    EXPECT_EQ(actor_frame(0x0236BC88u), 0x0236BC88u);
    EXPECT_EQ(actor_frame(0x0236BC8Au), 0u);
    EXPECT_EQ(actor_frame(0x0236BBBFu), 0u);
}

TEST_F(BattleStageTest, SlotGroupCuesFollowTheFiguresThatShoot)
{
    // Code 38 raises the fire sound only when 4 slot groups shoot: 7 or 8 figures (HP 61..80) on the attacking side.
    // The recorded sound is the tank's primary fire entry of the kit's sound table, 0x30001.
    static std::vector<uint32_t> sounds;
    hooks_.port_unit_audio_effect = [](uint32_t id) { sounds.push_back(id); };
    cutscene_install_hooks(&hooks_);
    script({ 0xFC26, 0x0001, 0xFE00 });
    struct Case {
        uint32_t hp;
        size_t sounds;
    } cases[] = { { 60, 0 }, { 61, 1 }, { 80, 1 }, { 81, 0 } };
    for (const Case& c : cases) {
        sounds.clear();
        battle_scene_state.Ov002_gBattleScene->attackerOnRight = 0;
        battle_scene_state.Ov002_gBattleScene->sceneSides[0].hpBefore = static_cast<uint16_t>(c.hp);
        EXPECT_EQ(script_events(kTestScript, 0, 0), c.sounds != 0 ? 2u : 0u) << c.hp;
        BattleActor actor {};
        actor_set(&actor, kTestScript, 0);
        port_battle_actor_tick(&actor);
        EXPECT_EQ(sounds.size(), c.sounds) << c.hp;
        if (!sounds.empty()) {
            EXPECT_EQ(sounds[0], 0x30001u);
        }
    }
}

TEST_F(BattleStageTest, CueScanWithoutTerminatorFails)
{
    // 4095 frame words and no end: the scan stops with the fault and keeps the bits found (the fire sound first).
    std::vector<uint16_t> words(4096, 0x0001);
    words[0] = 0xFC20;
    script(words);
    testing::internal::CaptureStderr();
    EXPECT_EQ(script_events(kTestScript, 0, 0), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Runtime fault: battle sound cue script lacks terminator (the game goes on)\n");
    EXPECT_EQ(port_cutscene_failed(), 1u);
}

TEST_F(BattleStageTest, ImpactPoolHoldsSixteenActors)
{
    CutsceneSide& s = *cutscene_side_record(0);
    for (uint32_t i = 0; i < 16; ++i)
        ASSERT_NE(effect_impact(0, 0, CutsceneImageBuilder::kScript), nullptr) << i;
    testing::internal::CaptureStderr();
    EXPECT_EQ(effect_impact(0, 0, CutsceneImageBuilder::kScript), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Runtime fault: battle impact task pool exhausted (the game goes on)\n");
    EXPECT_EQ(s.impactActorCount, 16u);
    EXPECT_EQ(effect_impact(1, 0, 0), nullptr) << "script 0 takes no actor";
}

TEST_F(BattleStageTest, CameraProjectionOfTheRightSide)
{
    port_battle_camera_reset();
    port_battle_camera_begin(1, cutscene_side_record(1)->cameraBlock, 0, nullptr, nullptr);
    // Frustum left 2, right 10, top 3, bottom -3, near 8, far 4096 (fx units): m00 = 2 near / (right - left) = 2.0,
    // m20 = (right + left) / (right - left) = 1.5, m11 = 2 near / (top - bottom) = 2.667 (10923 after rounding),
    // m22 = (far + near) / (near - far) = -4104 / 4088 (-4112), m23 = -4096, m32 = 16 / (near - far) x 4096 (-16).
    const int32_t(*p)[4] = PortBattleCamera_ProjectionMatrix();
    EXPECT_EQ(p[0][0], 8192);
    EXPECT_EQ(p[2][0], 6144);
    EXPECT_EQ(p[1][1], 10923);
    EXPECT_EQ(p[2][2], -4112);
    EXPECT_EQ(p[2][3], -4096);
    EXPECT_EQ(p[3][2], -16);
    // Without sway (no tick yet) the translation column: x 64 (the right side's offset), y -48 + 8 (the camera's
    // -48, then -8 through the half turn), z -4096 + 3840.
    const int32_t(*m)[4] = PortBattleCamera_Matrix();
    EXPECT_EQ(m[0][3], 64);
    EXPECT_EQ(m[1][3], -40);
    EXPECT_EQ(m[2][3], -256);
    EXPECT_EQ(m[0][0], 8192) << "the scale of 2 on x";
}

TEST_F(BattleStageTest, MatrixStackKeepsEightAndPointsAtTheEyeProjectToTheOrigin)
{
    port_battle_camera_begin(0, cutscene_side_record(0)->cameraBlock, 0, nullptr, nullptr);
    for (int32_t i = 1; i <= 9; ++i) {
        PortBattleCamera_Translate(i, 0, 0);
        PortBattleCamera_Push(); // the ninth is ignored
    }
    const int32_t top = PortBattleCamera_Matrix()[0][3];
    PortBattleCamera_Translate(100, 0, 0);
    PortBattleCamera_Pop();
    // Translations 1..8 were saved; the first pop restores the eighth (1 + ... + 8 = 36 x 2 on x past the base).
    EXPECT_EQ(PortBattleCamera_Matrix()[0][3], top - 2 * 9);
    // A point whose w is 0 projects to (0, 0): every row of the matrix zero except w's.
    ProjectedPoint point {};
    std::memset(const_cast<int32_t(*)[4]>(PortBattleCamera_Matrix()), 0, sizeof(int32_t) * 16);
    project(5, 5, 5, &point);
    EXPECT_EQ(point.w, 0.0);
    EXPECT_EQ(point.screen_x, 0.0);
    EXPECT_EQ(point.screen_y, 0.0);
}

TEST_F(BattleStageTest, SpritePartsOutsideTheTextureStopTheCutscene)
{
    // A frame of one part of width code 4 (or palette half 2) is refused by the rasteriser.
    struct Case {
        const char* name;
        uint32_t word1, word3;
    } cases[] = { { "WidthCode4", 0x4000, 0 }, { "PaletteHalf2", 0x1000, 0x2000 } };
    for (const Case& c : cases) {
        image_.u16(kTestFrame0, 1)
            .u16(kTestFrame0 + 2, c.word1)
            .u16(kTestFrame0 + 4, 0x1000)
            .u16(kTestFrame0 + 6, c.word3);
        ASSERT_TRUE(load_image(image_));
        cutscene_test::clear_fault();
        std::vector<uint8_t> data(4096, 0x11);
        BattleResource set { data.data(), data.size(), 0, 0, 0, 0, 0, 0 };
        const uint16_t palette[32] = {};
        std::vector<uint32_t> pixels(256 * 192, 0);
        std::fill(cutscene_depth_buffer(), cutscene_depth_buffer() + 256 * 192, 1.0e30);
        BattleActor actor {};
        actor.drawCount = 1;
        actor.draws[0] = BattleActorDraw { kTestFrame0, 40, 0, 0, 0, 0, 0, 256, 256, 0, 1 };
        testing::internal::CaptureStderr();
        draw_actor(1, &set, &actor, 0, palette, pixels.data());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Runtime fault: battle projected texture out of range (the game goes on)\n")
            << c.name;
        EXPECT_EQ(port_cutscene_failed(), 1u) << c.name;
    }
}

TEST_F(BattleStageTest, TransparentTexelsWriteNeitherPixelNorDepth)
{
    // A 16 x 16 part of texels 0 draws nothing; the same part of texels 1 draws and stores depths.
    image_.u16(kTestFrame0, 1).u16(kTestFrame0 + 2, 0x1000 | (0x1F8 & 0x1FF)).u16(kTestFrame0 + 4, 0x1000 | 0xF0);
    image_.u16(kTestFrame0 + 6, 0);
    ASSERT_TRUE(load_image(image_));
    const uint16_t palette[32] = { 0, 0x7FFF };
    for (const uint8_t fill : { uint8_t { 0x00 }, uint8_t { 0x11 } }) {
        std::vector<uint8_t> data(4096, fill);
        BattleResource set { data.data(), data.size(), 0, 0, 0, 0, 0, 0 };
        std::vector<uint32_t> pixels(256 * 192, 0);
        double* depth = cutscene_depth_buffer();
        std::fill(depth, depth + 256 * 192, 1.0e30);
        BattleActor actor {};
        actor.drawCount = 1;
        actor.draws[0] = BattleActorDraw { kTestFrame0, 40, 0, 0, 0, 0, 0, 256, 256, 0, 1 };
        draw_actor(1, &set, &actor, 0, palette, pixels.data());
        uint32_t drawn = 0;
        uint32_t depths = 0;
        for (uint32_t i = 0; i < 256 * 192; ++i) {
            drawn += pixels[i] != 0 ? 1 : 0;
            depths += depth[i] != 1.0e30 ? 1 : 0;
        }
        EXPECT_EQ(drawn, depths) << int(fill);
        EXPECT_EQ(drawn == 0, fill == 0) << int(fill);
        for (uint32_t i = 0; i < 256 * 192; ++i)
            if (pixels[i] != 0) {
                ASSERT_EQ(pixels[i], 0xFFFFFFFFu) << "colour 0x7FFF widened";
            }
    }
}

TEST_F(BattleStageTest, BackdropRowsStopAtATilePaletteOutOfRange)
{
    // Tile 1's rows hold texels 1 .. 8 from the left; every map entry shows it with palette 0, map column 2 mirrored
    // (texels 8 .. 1), and one column of map row 0 may name palette 5. Colour i of palette 0 is 0x000i. Side 0 shows
    // backdrop columns u = offset + x from the left, side 1 u = offset + 255 - x; each scans its row from the left
    // and stops the cutscene at the first pixel of a bad tile, the pixels before it painted, the rows after not.
    struct Case {
        const char* name;
        uint32_t side;
        int16_t offset;
        int32_t badColumn; // -1: none
        int32_t painted; // pixels of row 0 painted, from the half's left edge on
        uint32_t firstTexel, lastTexel; // the texels of the first and the last of them
    };
    const Case cases[] = {
        { "LeftWhole", 0, 0, -1, 128, 1, 8 }, // x 127: u 127, tile 15, texel 8
        { "LeftBadColumn3", 0, 0, 3, 24, 1, 1 }, // u 0 .. 23; x 23 is the mirrored tile's last texel
        { "RightWhole", 1, 0, -1, 128, 8, 1 }, // x 128: u 127; x 255: u 0
        { "RightBadColumn1", 1, 0, 1, 112, 8, 8 }, // u 127 down to 16, the mirrored tile's first texel
        { "LeftOffset3", 0, 3, -1, 128, 4, 3 }, // u 3 .. 130: tile 16's third texel last
        { "LeftOffset3BadColumn16", 0, 3, 16, 125, 4, 8 }, // u 3 .. 127
        { "RightOffset3BadColumn16", 1, 3, 16, 0, 0, 0 }, // u 130 first: its tile is the bad one
    };
    constexpr uint32_t kUnpainted = 0xDEADBEEF;
    for (const Case& c : cases) {
        port_battle_camera_reset();
        port_battle_camera_global.backdropOffset[c.side] = c.offset;
        cutscene_test::clear_fault();
        CutsceneSide& s = *cutscene_side_record(c.side);
        for (uint32_t row = 0; row < 8; ++row) {
            const uint8_t pairs[4] = { 0x21, 0x43, 0x65, 0x87 };
            std::copy(pairs, pairs + 4, &s.backdropTiles[32 + 4 * row]);
        }
        for (uint16_t i = 0; i < 64; ++i)
            s.backdropPalettes[i] = i;
        for (uint32_t i = 0; i < 32 * 32; ++i)
            s.backdropMap[i] = (i & 31) == 2 ? 0x0401 : 0x0001;
        if (c.badColumn >= 0)
            s.backdropMap[c.badColumn] = 0x5001;
        std::vector<uint32_t> pixels(256 * 192, kUnpainted);
        testing::internal::CaptureStderr();
        battle_paint_backdrop(c.side, pixels.data());
        const std::string report = testing::internal::GetCapturedStderr();
        const bool bad = c.badColumn >= 0;
        EXPECT_EQ(report, bad ? "Runtime fault: battle background palette out of range (the game goes on)\n" : "")
            << c.name;
        EXPECT_EQ(port_cutscene_failed(), bad ? 1u : 0u) << c.name;
        const uint32_t left = 128 * c.side;
        int32_t painted = 0;
        for (uint32_t x = left; x < left + 128; ++x)
            painted += pixels[x] != kUnpainted ? 1 : 0;
        EXPECT_EQ(painted, c.painted) << c.name;
        if (c.painted > 0) {
            EXPECT_EQ(pixels[left], bgr555_scaled(static_cast<uint16_t>(c.firstTexel))) << c.name;
            EXPECT_EQ(pixels[left + c.painted - 1], bgr555_scaled(static_cast<uint16_t>(c.lastTexel))) << c.name;
        }
        // Row 191 (map row 23, no bad entry) is painted only when the scan got there.
        EXPECT_EQ(pixels[191 * 256 + left + 127] != kUnpainted, !bad) << c.name;
    }
}

TEST_F(BattleStageTest, SwayEasesOutAndShakesRunToTheirZeroEntry)
{
    // The kit's sway entry 0 is (16, -8, 24) (frame count 0: both sides pick entry 0); eased as value x (50 - n)^2 /
    // 2500: n 0 -> 16, n 25 -> 4, n 50 -> 0. The kit's shake table: 2, -2, 1, -1, 1 from entry 1, then 0.
    port_battle_camera_reset();
    std::vector<int32_t> sway;
    std::vector<int32_t> shake;
    Battle_StartSideShake(1);
    for (int32_t n = 0; n <= 51; ++n) {
        port_battle_camera_tick();
        sway.push_back(PortBattleCamera_State(0)->swayX);
        shake.push_back(port_battle_camera_bg_y(1));
    }
    EXPECT_EQ(sway[0], 16);
    EXPECT_EQ(sway[25], 4);
    EXPECT_EQ(sway[50], 0);
    EXPECT_EQ(sway[51], 0);
    EXPECT_EQ(port_battle_camera_global.backdropOffset[0], 0);
    EXPECT_EQ(std::vector<int32_t>(shake.begin(), shake.begin() + 7), (std::vector<int32_t> { 2, -2, 1, -1, 1, 0, 0 }));
    EXPECT_EQ(port_battle_camera_bg_y(0), 0) << "side 0 never shook";
}

TEST_F(BattleStageTest, ProjectileWithoutAccelerationArrivesAtOnceWhenBehind)
{
    // A target behind the projectile on an axis without acceleration or velocity counts as arrived: with the kit's
    // weapon parameters all 0, a deferred hit's projectile arrives in the next tick, starts the struck cell's impact,
    // flashes the cell and marks it arrived for this frame.
    CutsceneSide& s = *cutscene_side_record(0);
    CutsceneSide& shooter = *cutscene_side_record(1);
    shooter.weaponSet.script = CutsceneImageBuilder::kScript;
    s.impactSet.script = CutsceneImageBuilder::kScript;
    for (uint32_t c = 0; c < 5; ++c) {
        s.cells[c].scale = 256;
        s.cells[c].index = static_cast<uint8_t>(c);
    }
    port_battle_effects_wire();
    battle_timeline_state.port_battle_timeline.hits[0].entry[0] = static_cast<uint8_t>(2 | 1 << kEventShooterShift);
    battle_timeline_state.port_battle_timeline.hits[0].count = 1;
    battle_timeline_state.port_battle_timeline.cells[0][2] = { 2, 2, 2 };
    EXPECT_EQ(port_battle_effects_defer(0, 0), 1);
    EXPECT_EQ(port_battle_projectiles_flying(0), 1);
    port_battle_effects_tick();
    EXPECT_EQ(port_battle_projectiles_flying(0), 0);
    EXPECT_EQ(battle_effects_state.port_battle_effects.arrivedMask[0], 1u << 2);
    EXPECT_EQ(battle_effects_state.port_battle_effects.arrivals[0], 1u);
    EXPECT_EQ(s.impactActorCount, 1u);
    EXPECT_EQ(s.cells[2].stepTail, 1) << "the struck step waits in the cell's ring";
    // Event 4 on that cell in the same frame starts no second impact.
    cell_event(&s, &s.cells[2], kCellStruck);
    EXPECT_EQ(s.impactActorCount, 1u);
    // A loss without a shot is not taken over.
    battle_timeline_state.port_battle_timeline.hits[0].entry[1] = static_cast<uint8_t>(kEventNoShot | 3);
    EXPECT_EQ(port_battle_effects_defer(0, 1), 0);
}

TEST_F(BattleStageTest, FallWithoutDeathSoundPlaysTheDefaultSoundWithoutCountingACue)
{
    // The kit's tank has no death sound (0xFFFF): a fallen cell whose scripts do not play a death sound plays the
    // ground side's default sound 0x2000C itself. That is not a cue of a script, so no cue is counted.
    hooks_.port_unit_audio_effect
        = [](uint32_t id) { cutscene_test::calls().push_back("sound " + std::to_string(id)); };
    cutscene_install_hooks(&hooks_);
    CutsceneSide& s = *cutscene_side_record(0);
    BattleCellTask& cell = s.cells[1];
    cell.side = 0;
    cell.index = 1;
    cell.scale = 256;
    cell.actors = s.cellActors[1];
    cell_event(&s, &cell, kCellFall);
    EXPECT_EQ(s.destroyedMask, 1u << 1);
    EXPECT_EQ(cutscene_test::calls(), (std::vector<std::string> { "sound " + std::to_string(0x2000C) }));
    for (uint32_t kind = 0; kind < 6; ++kind)
        EXPECT_EQ(port_cutscene_script_cues(0, kind), 0u) << kind;
    // When the side's scripts play the death sound, the fall plays nothing.
    cutscene_test::calls().clear();
    s.scriptEventFlags[2] = 1;
    s.cells[2] = cell;
    s.cells[2].index = 2;
    s.cells[2].actors = s.cellActors[2];
    cell_event(&s, &s.cells[2], kCellFall);
    EXPECT_EQ(s.destroyedMask, 1u << 1 | 1u << 2);
    EXPECT_TRUE(cutscene_test::calls().empty());
}

TEST_F(BattleStageTest, FightersAreManagedByKindAndStartOnce)
{
    struct Case {
        uint8_t kind, weapon;
        int managed;
    } cases[] = {
        { kTypeHeavyTank, 1, 1 },
        { kTypeCruiser, 1, 1 },
        { kTypeBattleship, 1, 0 },
        { kTypeBattleship, 0, 1 },
        { kTypeRareraderu, 0, 1 },
        { kTypeCarrier, 0, 1 },
        { kTypeFighter, 0, 0 },
    };
    CutsceneSide& s = *cutscene_side_record(0);
    s.fighter = 1;
    for (const Case& c : cases) {
        battle_scene_state.Ov002_gBattleScene->sceneSides[0].unitKind = c.kind;
        battle_scene_state.Ov002_gBattleScene->sceneSides[0].secondaryWeapon = c.weapon;
        EXPECT_EQ(port_battle_fighter_managed(0), c.managed) << int(c.kind) << "/" << int(c.weapon);
    }
    s.fighter = 0;
    EXPECT_EQ(port_battle_fighter_managed(0), 0) << "a cell side is never managed";
    s.fighter = 1;
    battle_scene_state.Ov002_gBattleScene->sceneSides[0].unitKind = kTypeCruiser;
    battle_scene_state.Ov002_gBattleScene->sceneSides[0].secondaryWeapon = 0;
    port_battle_fighter_start(0);
    EXPECT_EQ(battle_effects_state.port_battle_fighters[0].mode, 1u);
    battle_effects_state.port_battle_fighters[0].mode = 7;
    port_battle_fighter_start(0);
    EXPECT_EQ(battle_effects_state.port_battle_fighters[0].mode, 7u) << "a second start is ignored";
}

// A fighter firing its secondary weapon shoots at every fire signal; its shots take the script actor of the effect
// context's slot, the shot count capped at 4: the first five shots actors 0..4, every later one actor 4 again.
TEST_F(BattleStageTest, LaterFighterShotsKeepTheLastScriptActor)
{
    script({ 0x0003, 0xFD00 }); // frame 0 for 3 ticks, restart: the sprite never pauses
    CutsceneSide& s = *cutscene_side_record(0);
    s.fighter = 1;
    s.spriteSets[1].script = kTestScript;
    s.scriptSet.script = kTestScript;
    battle_scene_state.Ov002_gBattleScene->sceneSides[0].unitKind = kTypeHeavyTank;
    battle_scene_state.Ov002_gBattleScene->sceneSides[0].secondaryWeapon = 1;
    port_battle_fighter_start(0);
    ASSERT_EQ(battle_effects_state.port_battle_fighters[0].mode, 2u);
    port_battle_fighter_tick(); // the set-up: the firing sprite on cell 0's second actor
    BattleActor* sprite = battle_effects_state.port_battle_fighters[0].sprite;
    ASSERT_EQ(sprite, &s.cellActors[0][1]);
    // Which script actors a fire signal starts.
    auto fire = [&]() {
        for (BattleActor& actor : s.scriptActors)
            actor = BattleActor {};
        sprite->signal = 5;
        port_battle_fighter_tick();
        std::string started;
        for (const BattleActor& actor : s.scriptActors)
            started += actor.script != 0 ? '1' : '0';
        return started;
    };
    EXPECT_EQ(fire(), "10000");
    EXPECT_EQ(fire(), "01000");
    EXPECT_EQ(fire(), "00100");
    EXPECT_EQ(fire(), "00010");
    EXPECT_EQ(fire(), "00001");
    EXPECT_EQ(fire(), "00001") << "the sixth shot";
    EXPECT_EQ(fire(), "00001") << "the seventh shot";
    EXPECT_EQ(battle_effects_state.port_battle_fighters[0].count, 7u);
    EXPECT_EQ(port_cutscene_failed(), 0u);
}

TEST_F(BattleStageTest, PortraitsMustDecodeToThirtyTiles)
{
    // The portrait of a CO with bit 7 set uses picture 0, palette 7; a file of 959 or 961 bytes fails.
    battle_scene_state.Ov002_gBattleScene->sceneSides[0].coByte = 0x80 | 3;
    std::vector<uint8_t> tiles(16384, 0);
    for (const uint32_t size : { 959u, 960u, 961u }) {
        tree_.add_lz77("syogun/po1", kit::Bytes(size, 0x22));
        EXPECT_EQ(reaction_load_portrait(0, 1, 304, tiles.data()), size == 960 ? 0 : -1) << size;
    }
    EXPECT_EQ(tiles[32 * 304], 0x22);
    // Palette 7 of CO 3 in the kit's mood palettes (palette 3 x 8 + 7 = 31 of kit_palette(16, 31)): colour 0 is
    // r (31 x 5) mod 32 = 27, g (31 x 3 + 8) mod 32 = 5, b (31 x 11 + 16) mod 32 = 5.
    EXPECT_EQ(reaction_portrait_palette(0)[0], 27 | 5 << 5 | 5 << 10);
    battle_scene_state.Ov002_gBattleScene->sceneSides[0].coByte = 28;
    EXPECT_EQ(reaction_load_portrait(0, 1, 304, tiles.data()), -1) << "CO id above 27";
}

} // namespace
} // namespace battle_stage_test
