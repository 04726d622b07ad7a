#include "game/cutscene/battle_effects.h"
#include "game/cutscene/battle_reaction.h"
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/battle_timeline.h"
#include "game/cutscene/cutscene_driver.h"
#include "tests/game/cutscene/cutscene_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/golden.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cutscene_driver_test {
namespace {

using cutscene_test::calls;
using kit::CutsceneImageBuilder;

// The fight of these tests: a tank (kind 5, slot 1, player 1, human) on (6, 4) attacks a recon (kind 6, slot 65,
// player 2) on (3, 4) with its primary weapon; nobody loses HP and the recon does not fire. The attacker stands
// right (column 6 > 3).
//
// Both use shot profile 3 (the weapon word of weapon 0 is set): shotBase 30, hitBase 40, lossBase 46. The tank's
// five shots fall at timeline frames 30..46, the hits at 40..56 and, the tank's hit-effect script being present,
// the impacts at 46..62. Nothing drains (no damage). Everything is played out at timeline frame 62, cutscene frame
// 74: the reaction starts there and the scene ends after frame 74 + 74 = 148, 149 scene frames in all.
class CutsceneDriverTest : public cutscene_test::Fixture<> {
protected:
    void SetUp() override
    {
        cutscene_test::Fixture<>::SetUp();
        attacker_ = unit(1, 5, 6, 4, 100);
        defender_ = unit(65, 6, 3, 4, 100);
        state().acting_unit = attacker_;
        attack_ = fight(attacker_, 1, 10, 100, 1);
        defence_ = fight(defender_, 1, 10, 100, 0);
        port_cutscene_enable(1);
    }
    int32_t begin()
    {
        testing::internal::CaptureStderr();
        const int32_t result = port_cutscene_begin(attacker_, defender_, &attack_, &defence_);
        err_ = testing::internal::GetCapturedStderr();
        return result;
    }
    // Draws frames until the cutscene ends (at most 1000); the phase of each frame, run-length coded as
    // "phase x frames" entries.
    std::vector<std::string> run_to_idle()
    {
        std::vector<std::string> runs;
        uint32_t last = 99;
        uint32_t count = 0;
        for (int i = 0; i < 1000 && port_cutscene_active() != 0; ++i) {
            const uint32_t phase = port_cutscene_phase();
            EXPECT_EQ(port_cutscene_draw(pixels_.data()), 1);
            if (phase != last && count != 0) {
                runs.push_back(std::to_string(last) + "x" + std::to_string(count));
                count = 0;
            }
            last = phase;
            ++count;
        }
        runs.push_back(std::to_string(last) + "x" + std::to_string(count));
        return runs;
    }
    UnitRecord* attacker_ = nullptr;
    UnitRecord* defender_ = nullptr;
    Combatant attack_ {};
    Combatant defence_ {};
    std::string err_;
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(256 * 192);
};

TEST_F(CutsceneDriverTest, BeginLoadsBothSidesAndStartsTheScene)
{
    ASSERT_EQ(begin(), 0) << err_;
    EXPECT_EQ(err_, "");
    EXPECT_EQ(port_cutscene_active(), 1);
    EXPECT_EQ(port_cutscene_phase(), 2u); // no map frame captured yet: straight into the scene
    EXPECT_EQ(calls(), (std::vector<std::string> { "cancel", "stop", "move 6" })); // the reset, the left unit's sound
    const BattleScene& scene = *battle_scene_state.Ov002_gBattleScene;
    EXPECT_EQ(scene.attackerOnRight, 1);
    EXPECT_EQ(scene.sceneSides[0].unitKind, 6);
    EXPECT_EQ(scene.sceneSides[1].unitKind, 5);
    for (uint32_t side = 0; side < 2; ++side) {
        const CutsceneSide& s = *port_cutscene_side(side);
        EXPECT_EQ(s.typeRecord, CutsceneImageBuilder::record(side == 0 ? 6 : 5));
        EXPECT_EQ(s.cellGroupCount, 5u);
        EXPECT_EQ(s.fighterScale, 256);
        for (const BattleResource* set : { &s.spriteSets[0], &s.spriteSets[1], &s.spriteSets[2], &s.weaponSet,
                 &s.scriptSet, &s.impactSet, &s.hitEffectSet }) {
            EXPECT_NE(set->data, nullptr) << side;
            EXPECT_EQ(set->script, CutsceneImageBuilder::kScript) << side;
        }
        EXPECT_EQ(s.smokeSet.data, nullptr); // kinds 4, 9 and 26 only
        EXPECT_EQ(s.spriteSets[0].fireAnim, 4u); // matchup 0
        EXPECT_EQ(s.scriptSet.fireAnim, 1u); // low nibble of 0x21 for matchup 0
        // The kit's army palettes "pa2" (the recon, left) and "pa1" (the tank), colour 0, and its flash colour
        // (c + 31) / 2 per channel: left r 26, g 30, b 22 -> r 28, g 30, b 26; right r 21, g 27, b 11 -> r 26,
        // g 29, b 21.
        const uint16_t colour[2] = { 26 | 30 << 5 | 22 << 10, 21 | 27 << 5 | 11 << 10 };
        const uint16_t flash[2] = { 28 | 30 << 5 | 26 << 10, 26 | 29 << 5 | 21 << 10 };
        EXPECT_EQ(s.palette[0], colour[side]);
        EXPECT_EQ(s.flashPalette[0], flash[side]);
        EXPECT_EQ(s.shownHp, 100u);
    }
    // The kit's formation: cell c at (20 c - 40, 0, 16 c); the attacking tank (flash kind 1) walks in from 50 further
    // right. Every cell shows two figures: the second stands at the formation entry of loss-order field c (frame
    // count 0: 4 0 1 2 3) + 128 (+ 50).
    const CutsceneSide& right = *port_cutscene_side(1);
    const CutsceneSide& left = *port_cutscene_side(0);
    EXPECT_EQ(right.cells[2].x, 50);
    EXPECT_EQ(right.cells[2].z, 32);
    EXPECT_EQ(right.cells[0].twinEntry, 4);
    EXPECT_EQ(right.cells[0].x2, 40 + 128 + 50);
    EXPECT_EQ(right.cells[0].z2, 64);
    EXPECT_EQ(left.cells[0].x, -40);
    EXPECT_EQ(left.cells[0].x2, 40 + 128);
    EXPECT_EQ(right.cellActors[0][1].anim, 2u); // the advance animation of a cell walking in
    EXPECT_EQ(left.cellActors[0][1].anim, 1u); // the stand animation
    EXPECT_EQ(right.cellActors[0][1].x2, 218);
    // The tank shoots first at timeline frame 30 (cutscene frame 42); the recon never shoots.
    EXPECT_EQ(right.firstShotFrame, 42u);
    EXPECT_EQ(left.firstShotFrame, kTimelineNoFrame);
    EXPECT_EQ(port_cutscene_hud_size(), 3600u);
}

TEST_F(CutsceneDriverTest, FighterSideIsOneCellWithTheFormationScale)
{
    defender_->type = UnitType { 16 };
    ASSERT_EQ(begin(), 0) << err_;
    const CutsceneSide& s = *port_cutscene_side(0);
    EXPECT_EQ(s.fighter, 1u);
    EXPECT_EQ(s.cellGroupCount, 1u);
    EXPECT_EQ(s.fighterScale, CutsceneImageBuilder::kFighterScale);
    EXPECT_EQ(s.cells[0].y, 8);
    EXPECT_EQ(s.cells[0].twin, 0);
}

// A fighter firing its secondary weapon (mode 2) places every weapon sprite at cell 0 plus shot offset 5 times the
// fighter scale / 256. The kit's fighter stands at (0, 8, 0) with scale 320; its formation gets shot pair 5 = (12,
// -20) in the words after the fighter's position, offsets, scale, base, five impact pairs and shot pairs 0..4.
TEST_F(CutsceneDriverTest, FighterModeTwoShotsUseTheSixthShotPair)
{
    constexpr uint32_t kPairFive = CutsceneImageBuilder::kFighterFormation + 2 * (3 + 3 + 1 + 1 + 10 + 10);
    image_.u16(kPairFive, 12).u16(kPairFive + 2, static_cast<uint16_t>(-20));
    ASSERT_TRUE(load_image(image_));
    defender_->type = UnitType { 16 };
    ASSERT_EQ(begin(), 0) << err_;
    CutsceneSide& s = *cutscene_side_record(0);
    ASSERT_EQ(s.fighter, 1u);
    battle_scene_state.Ov002_gBattleScene->sceneSides[0].secondaryWeapon = 1;
    port_battle_fighter_start(0);
    ASSERT_EQ(battle_effects_state.port_battle_fighters[0].mode, 2u);
    port_battle_fighter_tick(); // the set-up: the firing sprite
    BattleActor* sprite = battle_effects_state.port_battle_fighters[0].sprite;
    ASSERT_NE(sprite, nullptr);
    sprite->signal = 5;
    port_battle_fighter_tick();
    const BattleActor& shot = s.scriptActors[0];
    ASSERT_NE(shot.script, 0u);
    EXPECT_EQ(shot.x, 0 + 12 * 320 / 256);
    EXPECT_EQ(shot.y, 8 - 20 * 320 / 256);
    EXPECT_EQ(port_cutscene_failed(), 0u);
}

TEST_F(CutsceneDriverTest, SettingsDecideWhetherACutscenePlays)
{
    port_cutscene_enable(0);
    EXPECT_EQ(begin(), 0);
    EXPECT_EQ(port_cutscene_active(), 0);
    port_cutscene_enable(1);
    state().rules.battle_animations = 4;
    state().current_player = 2; // the computer moves
    EXPECT_EQ(begin(), 0);
    EXPECT_EQ(port_cutscene_active(), 0);
    state().current_player = 1; // a human moves
    EXPECT_EQ(begin(), 0);
    EXPECT_EQ(port_cutscene_active(), 1);
    // A second begin is refused and leaves the running cutscene alone.
    EXPECT_EQ(begin(), -1);
    EXPECT_EQ(err_, "Runtime fault: battle cutscene already active (the game goes on)\n");
    EXPECT_EQ(port_cutscene_active(), 1);
}

struct DamageCase {
    const char* name;
    void (*damage)(CutsceneImageBuilder& image, kit::RomTree& tree);
    const char* text;
};

const DamageCase kDamageCases[] = {
    { "FormationOutsideTheImage",
        [](CutsceneImageBuilder& i, kit::RomTree&) { i.u32(CutsceneImageBuilder::record(6) + 24, 0x0236BBF0); },
        "battle resource reference out of range" },
    { "PaletteTableOutsideTheImage",
        [](CutsceneImageBuilder& i, kit::RomTree&) { i.u32(CutsceneImageBuilder::record(5) + 20, 0x02000000); },
        "battle resource reference out of range" },
    { "SpriteFileMissing", [](CutsceneImageBuilder& i, kit::RomTree&) { i.name(CutsceneImageBuilder::kSpriteB, "zz"); },
        "battle asset missing or invalid" },
    { "SpriteNameWithoutNul",
        [](CutsceneImageBuilder& i, kit::RomTree&) { i.name(CutsceneImageBuilder::kSpriteC, "abcd"); },
        "invalid battle filename" },
    { "TableNameWithoutNul",
        [](CutsceneImageBuilder& i, kit::RomTree&) { i.name(CutsceneImageBuilder::kBase + 0x3C0, "abcd"); },
        "invalid battle filename" },
    { "GroundTextureUndecodable",
        [](CutsceneImageBuilder&, kit::RomTree& t) {
            t.add_raw("battle/" + CutsceneImageBuilder::table_name(0x3B0), { 1, 2, 3 });
        },
        "battle asset missing or invalid" },
    { "HudFileTooShort",
        [](CutsceneImageBuilder&, kit::RomTree& t) { t.add_raw("battle/res_battle", kit::cutscene_hud_file(3151)); },
        "battle HUD assets invalid" },
};

class DamageTest : public cutscene_test::Fixture<kest_test::TableTest<DamageCase>> { };

// Damaged data: the fault's text kept by the fault latch as one the game survives (the runtime is not halted), no
// cutscene, and begin answers 0 so that the attack goes on.
KEST_TABLE_TEST(DamageTest, RefusesTheCutsceneWithTheFaultText)
{
    const DamageCase& c = table_row();
    c.damage(image_, tree_);
    ASSERT_TRUE(load_image(image_));
    UnitRecord* attacker = unit(1, 5, 6, 4, 100);
    UnitRecord* defender = unit(65, 6, 3, 4, 100);
    state().acting_unit = attacker;
    Combatant a = fight(attacker, 1, 10, 100, 1);
    Combatant d = fight(defender, 1, 10, 100, 0);
    port_cutscene_enable(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_cutscene_begin(attacker, defender, &a, &d), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("Runtime fault: ") + c.text + " (the game goes on)\n"), std::string::npos) << err;
    EXPECT_STREQ(port_cutscene_fault_text(), c.text);
    EXPECT_EQ(runtime_->latch.survived, 1u) << "kept by the fault latch";
    EXPECT_EQ(runtime_->latch.flag, 0u) << "the game is not halted";
    EXPECT_EQ(port_cutscene_active(), 0);
    EXPECT_EQ(port_cutscene_side(0)->spriteSets[0].data, nullptr); // buffers released
}

KEST_TABLE(Cutscene, DamageTest, kest_test::table_rows(kDamageCases), cutscene_test::CaseName());

TEST_F(CutsceneDriverTest, ArmyStyleOutsideOneToFiveIsRefused)
{
    state().players_ptr[2].colour_slot = 6;
    EXPECT_EQ(begin(), 0);
    EXPECT_EQ(err_, "Runtime fault: invalid battle army style (the game goes on)\n");
    EXPECT_EQ(port_cutscene_active(), 0);
}

TEST_F(CutsceneDriverTest, BothSidesEffectSetsLoadBeforeEitherWeaponSet)
{
    // The recon (left) names a missing weapon file "zw" and offers the tank (right) a missing impact file "zi". The
    // impact, hit-effect and smoke sets of both sides come before the weapon set of either, so the tank's impact
    // fails first and the recon's weapon set is never asked for.
    image_.u32(CutsceneImageBuilder::record(6) + 36, CutsceneImageBuilder::kBase + 0x680);
    image_.name(CutsceneImageBuilder::kBase + 0x680, "zw");
    image_.u32(CutsceneImageBuilder::record(6) + 44, CutsceneImageBuilder::kBase + 0x6C0);
    image_.name(CutsceneImageBuilder::kBase + 0x6C0, "zi");
    ASSERT_TRUE(load_image(image_));
    EXPECT_EQ(begin(), 0);
    EXPECT_NE(err_.find("Battle asset load failed: zi (capacity 65536, compressed 1)"), std::string::npos) << err_;
    EXPECT_EQ(err_.find("Battle asset load failed: zw"), std::string::npos) << err_;
    EXPECT_EQ(port_cutscene_active(), 0);
}

TEST_F(CutsceneDriverTest, SceneWithoutTransitionsRunsToIdle)
{
    ASSERT_EQ(begin(), 0) << err_;
    EXPECT_EQ(run_to_idle(), (std::vector<std::string> { "2x149" }));
    EXPECT_EQ(port_cutscene_end_frame(), 149u);
    EXPECT_EQ(port_cutscene_frame(), 149u);
    EXPECT_EQ(port_cutscene_phase(), 0u);
    EXPECT_EQ(port_cutscene_draw(pixels_.data()), 0); // nothing runs any more
}

TEST_F(CutsceneDriverTest, StruckCellsFlashFromTheirHitFrame)
{
    // The recon (left, side 0) is hit at timeline frames 40..56, cutscene frames 52..68; the tank's weapon has flash
    // kind 1, so each hit lights the struck cell for four frames (one blink). The tank is never hit.
    ASSERT_EQ(begin(), 0) << err_;
    std::vector<uint32_t> lit;
    while (port_cutscene_active() != 0) {
        const uint32_t frame = port_cutscene_frame();
        ASSERT_EQ(port_cutscene_draw(pixels_.data()), 1);
        if (port_cutscene_flash_mask(0) != 0)
            lit.push_back(frame);
        EXPECT_EQ(port_cutscene_flash_mask(1), 0u) << frame;
    }
    ASSERT_FALSE(lit.empty());
    EXPECT_EQ(lit.front(), 52u);
    EXPECT_EQ(lit.back(), 71u) << "the last hit's blink";
    EXPECT_EQ(port_cutscene_flash_mask(0), 0u) << "nothing flashes once the cutscene has ended";
}

TEST_F(CutsceneDriverTest, TransitionsZoomInFadeAndZoomOut)
{
    port_cutscene_map_transitions(1);
    port_cutscene_capture_map(pixels_.data());
    ASSERT_EQ(begin(), 0) << err_;
    EXPECT_EQ(port_cutscene_phase(), 1u);
    EXPECT_EQ(calls().back(), "enter 6 4"); // the right-hand unit's cell
    // The zoom-in darkens the map one sixteenth per frame, a frame showing the level of the step before it:
    // 0x80 x 16 >> 4, 0x80 x 15 >> 4 = 0x78, 0x80 x 14 >> 4 = 0x70.
    const uint32_t want[3] = { 0xFF808080u, 0xFF787878u, 0xFF707070u };
    for (uint32_t frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(port_cutscene_draw(pixels_.data()), 1);
        EXPECT_EQ(pixels_[0], want[frame]) << frame;
    }
    // 16 map frames in (the camera's pan), 149 scene frames, 16 fade-out frames and 32 map frames out.
    EXPECT_EQ(run_to_idle(), (std::vector<std::string> { "1x13", "2x149", "4x16", "3x32" }));
    EXPECT_NE(std::find(calls().begin(), calls().end(), "exit"), calls().end());
}

TEST_F(CutsceneDriverTest, SceneOpensFromBlack)
{
    port_cutscene_map_transitions(1);
    port_cutscene_capture_map(pixels_.data());
    ASSERT_EQ(begin(), 0) << err_;
    while (port_cutscene_phase() == 1)
        port_cutscene_draw(pixels_.data());
    // Scene frame 0 at level 16 (black), frame 1 at 15, ..., frame 16 unchanged.
    // The divider's pixel (column 127) of row 100, 0xFF101018, is the same in every scene frame.
    constexpr uint32_t kDivider = 100 * 256 + 127;
    port_cutscene_draw(pixels_.data());
    EXPECT_EQ(pixels_[kDivider], 0xFF000000u);
    std::vector<uint32_t> frames;
    for (int i = 1; i <= 16; ++i) {
        port_cutscene_draw(pixels_.data());
        frames.push_back(pixels_[kDivider] & 0xFF);
    }
    // Its blue 0x18 = 24: 24 x (16 - level) >> 4 for levels 15..0.
    EXPECT_EQ(frames.front(), 24u * 1 >> 4);
    EXPECT_EQ(frames[7], 24u * 8 >> 4);
    EXPECT_EQ(frames.back(), 24u);
}

TEST_F(CutsceneDriverTest, SkipKeysEndTheSceneAfterFrameTwelve)
{
    ASSERT_EQ(begin(), 0) << err_;
    for (int i = 0; i < 12; ++i)
        port_cutscene_draw(pixels_.data());
    port_cutscene_input(0x0001); // A in scene frame 12: ignored
    EXPECT_EQ(port_cutscene_active(), 1);
    port_cutscene_draw(pixels_.data());
    port_cutscene_input(0x0004); // Select: not a skip key
    EXPECT_EQ(port_cutscene_active(), 1);
    calls().clear();
    port_cutscene_input(0x0008); // Start in frame 13
    EXPECT_EQ(port_cutscene_active(), 0);
    EXPECT_EQ(calls(), (std::vector<std::string> { "stop" }));

    // With transitions a skip fades out first.
    port_cutscene_map_transitions(1);
    port_cutscene_capture_map(pixels_.data());
    ASSERT_EQ(begin(), 0) << err_;
    while (port_cutscene_phase() != 2 || port_cutscene_frame() < 20)
        port_cutscene_draw(pixels_.data());
    port_cutscene_input(0x0002);
    EXPECT_EQ(port_cutscene_phase(), 4u);
}

TEST_F(CutsceneDriverTest, ResetAndDisableEndARunningCutscene)
{
    ASSERT_EQ(begin(), 0) << err_;
    port_cutscene_draw(pixels_.data());
    port_cutscene_enable(0);
    EXPECT_EQ(port_cutscene_active(), 0);
    EXPECT_EQ(port_cutscene_frame(), 0u);
    EXPECT_EQ(port_cutscene_side(1)->spriteSets[0].data, nullptr);
    EXPECT_EQ(port_cutscene_enabled(), 0u);
    EXPECT_EQ(begin(), 0);
    EXPECT_EQ(port_cutscene_active(), 0); // disabled

    port_cutscene_enable(1);
    ASSERT_EQ(begin(), 0) << err_;
    port_cutscene_reset();
    EXPECT_EQ(port_cutscene_active(), 0);
    EXPECT_EQ(port_cutscene_enabled(), 1u); // a reset keeps the switch
}

// A map that cannot be drawn during the zoom in (phase 1) or out (phase 3) ends the cutscene and the battle goes on:
// the frame shows the last captured map, and the fault is kept as one the game survived.
class CutsceneMapFailureTest : public CutsceneDriverTest, public kest_test::TableRow<uint32_t> { };

KEST_TABLE_TEST(CutsceneMapFailureTest, EndsTheCutsceneAndTheBattleGoesOn)
{
    constexpr uint32_t kCaptured = 0xFF203040u;
    std::fill(pixels_.begin(), pixels_.end(), kCaptured);
    port_cutscene_map_transitions(1);
    port_cutscene_capture_map(pixels_.data());
    ASSERT_EQ(begin(), 0) << err_;
    for (int i = 0; i < 400 && port_cutscene_phase() != table_row(); ++i)
        port_cutscene_draw(pixels_.data());
    ASSERT_EQ(port_cutscene_phase(), table_row());
    cutscene_test::map_draw_result() = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_cutscene_draw(pixels_.data()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Runtime fault: battle map transition render failed (the game goes on)\n");
    EXPECT_EQ(port_cutscene_active(), 0);
    EXPECT_EQ(port_cutscene_phase(), 0u);
    EXPECT_EQ(calls().back(), "cancel");
    EXPECT_EQ(pixels_.front(), kCaptured);
    EXPECT_EQ(pixels_.back(), kCaptured);
    EXPECT_EQ(port_cutscene_draw(pixels_.data()), 0) << "nothing is left to draw";
}

KEST_TABLE(Zoom, CutsceneMapFailureTest, kest_test::table_values(1u, 3u),
    [](const ::testing::TestParamInfo<uint32_t>& phase) { return phase.param == 1 ? "In" : "Out"; });

// Whole scene frames on the kit's art (the backdrops, grounds, figures, effects, HUD and reaction), without map
// transitions over a captured grey map. The fight of these tests: the opening curtain half open (frame 6), the
// first frame of the timeline (12), the tank's shots and the recon's hits (frame 56, timeline frame 44). Then a
// fight in which the tank destroys the recon: its falling figures (frame 64) and, ten frames after the reaction's
// sprites appear (16 frames after its start), the middle frame panel (the kit's recon has attack kind 2 and the tank's
// best base damage against it is at most 20) and the tank CO's quote.
TEST_F(CutsceneDriverTest, SceneFramesMatchTheirGoldens)
{
    struct Shot {
        uint32_t frame;
        const char* name;
    };
    std::vector<uint32_t> map(256 * 192, cutscene_test::kMapColour);
    port_cutscene_capture_map(map.data());
    const auto play = [this](std::initializer_list<Shot> shots) {
        for (const Shot& shot : shots) {
            while (port_cutscene_active() != 0 && port_cutscene_frame() <= shot.frame)
                ASSERT_EQ(port_cutscene_draw(pixels_.data()), 1) << port_cutscene_fault_text();
            EXPECT_EQ(kit::golden_check("cutscene", shot.name, pixels_.data(), 256, 192), "") << shot.name;
        }
    };
    ASSERT_EQ(begin(), 0) << err_;
    play({ { 6, "scene_curtain" }, { 12, "scene_start" }, { 56, "scene_mid_fight" } });

    port_cutscene_reset();
    defence_.hp = 0;
    ASSERT_EQ(begin(), 0) << err_;
    play({ { 64, "scene_destroyed" } });
    while (port_cutscene_reaction_started() == 0)
        ASSERT_EQ(port_cutscene_draw(pixels_.data()), 1);
    EXPECT_EQ(port_cutscene_reaction_kind(), 2u);
    play({ { port_cutscene_frame() + kReactionSpriteDelay + 10, "scene_reaction" } });
    EXPECT_EQ(port_cutscene_reaction_visible(), 1u);

    // With map transitions, the eighth frame of the fade-out of the same fight: the last scene frame (with the
    // reaction) at half brightness.
    port_cutscene_reset();
    port_cutscene_map_transitions(1);
    ASSERT_EQ(begin(), 0) << err_;
    while (port_cutscene_phase() != 4)
        ASSERT_EQ(port_cutscene_draw(pixels_.data()), 1);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(port_cutscene_draw(pixels_.data()), 1);
    EXPECT_EQ(port_cutscene_phase(), 4u);
    EXPECT_EQ(kit::golden_check("cutscene", "scene_fade_out", pixels_.data(), 256, 192), "");
}

} // namespace
} // namespace cutscene_driver_test
