// The crystals' and obelisk's heal presentation: its refusals, the camera and the sound on the first frame after the
// camera stops, the sprite at the projected point or only advanced off screen, the heal on the 40th frame, the
// objects one after another in list order, and the task's end.
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/heal_view.h"
#include "game/rules/map_objects.h"
#include "game/shell/base/fault_latch.h"
#include "tests/game/rules/combat_fixture.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/heal_art.h"
#include "tools/fixture_kit/object_data.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace heal_view_test {
namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// What the hooks saw: camera scrolls, sounds with the frame they came in, and the camera's state and projection.
struct HealLog {
    Cells scrolls;
    std::vector<std::pair<uint32_t, int>> sounds; // {sound, frame}
    int32_t camera_busy = 0;
    int32_t shift_x = 0; // added to the projected x
    int frame = 0; // frames stepped
};
HealLog healLog;

int32_t heal_scroll(int32_t x, int32_t y, int32_t centre)
{
    (void)centre;
    healLog.scrolls.emplace_back(x, y);
    return 1;
}

int32_t heal_camera_busy()
{
    return healLog.camera_busy;
}

void heal_sound(uint32_t id)
{
    healLog.sounds.emplace_back(id, healLog.frame);
}

// The map point itself, moved right by the shift.
void heal_point(float x, float y, int32_t* screen_x, int32_t* screen_y)
{
    *screen_x = static_cast<int32_t>(x) + healLog.shift_x;
    *screen_y = static_cast<int32_t>(y);
}

class HealViewTest : public combat_test::Fixture<> {
protected:
    void SetUp() override
    {
        combat_test::Fixture<>::SetUp();
        kit::ObjectData::bind(); // area pattern 2 is the cross, 4 the four cells two away
        EffectsHooks hooks = effects_hooks();
        hooks.port_camera_scroll_tile = heal_scroll;
        hooks.port_camera_busy = heal_camera_busy;
        hooks.port_unit_audio_effect = heal_sound;
        hooks.port_map_camera_point = heal_point;
        effects_install_hooks(&hooks);
        healLog = HealLog {};
        port_fault_set_current(&latch_);
        kit::BattleBuilder battle(std::vector<std::string>(12, std::string(16, '.')));
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).current(2);
        battle.unit(2, kit::kTank, 3, 3).hp(30); // above the crystal at (3, 4)
        battle.unit(2, kit::kTank, 12, 6).hp(30); // two right of the obelisk's centre (10, 6)
        battle.unit(1, kit::kTank, 2, 4).hp(30); // beside the crystal, not an invader
        build(kit::CombatData(), battle);
        for (uint32_t n = 0; n < 3; ++n)
            slots_.push_back(battle.slot(n));
        state().players_ptr[2].army = 5;
        state().rules.battle_animations = 1;
        ASSERT_EQ(PortRetailAi_CaptureViewInit(), 1);
    }
    void TearDown() override
    {
        PortRetailAi_CaptureViewReset();
        port_heal_view_set_animation(kObjectBlackCrystal, nullptr, 0);
        port_heal_view_set_animation(kObjectBlackObelisk, nullptr, 0);
        kit::ObjectData::clear();
        port_fault_set_current(nullptr);
        combat_test::Fixture<>::TearDown();
    }
    // One frame of the effect layer's driver.
    void step(int frames = 1)
    {
        for (int n = 0; n < frames; ++n) {
            ++healLog.frame;
            ASSERT_EQ(PortRetailAi_CaptureViewDraw(pixels.data()), 0) << latched();
        }
    }
    std::string latched() const { return latch_.flag != 0 && latch_.text != nullptr ? latch_.text : ""; }

    kit::TempDir romDir { "heal_rom" };
    kit::ScopedEnv files { "KEST_FILES", romDir.path().c_str() };
    FaultLatch latch_ {};
    std::vector<uint32_t> slots_; // the three units' slots
    std::vector<uint32_t> pixels = std::vector<uint32_t>(256 * 192, 0);
};

TEST_F(HealViewTest, ACrystalSoundsAfterTheCameraStopsHealsOnTheFortiethFrameAndEnds)
{
    kit::RomTree tree(romDir.path());
    kit::HealArt::write_rom(tree);
    const kit::Bytes animation = kit::HealArt::animation(10);
    port_heal_view_set_animation(kObjectBlackCrystal, animation.data(), static_cast<uint32_t>(animation.size()));
    Map_AddBlackCrystalObject(3, 4);

    healLog.camera_busy = 1;
    ASSERT_EQ(port_campaign_heal_view_start(), 1);
    EXPECT_EQ(port_campaign_heal_view_pending(), 1);
    step(3);
    EXPECT_EQ(healLog.scrolls, (Cells { { 3, 4 } }));
    EXPECT_TRUE(healLog.sounds.empty()) << "the camera still moves";

    healLog.camera_busy = 0;
    step();
    EXPECT_EQ(healLog.sounds, (std::vector<std::pair<uint32_t, int>> { { kSoundCrystalHeal, 4 } }));
    ASSERT_EQ(PortCapture_DrawCount(), 1u);
    EXPECT_EQ(PortCapture_Draws()[0].x, 16u * 3 + 8) << "the anchor cell's projected point";
    EXPECT_EQ(PortCapture_Draws()[0].y, 16u * (4 + 1));
    EXPECT_EQ(PortCapture_Draws()[0].base, kHealPalette << 12 | kHealTile);

    step(38); // frame 39 of the heal
    EXPECT_EQ(hp(slots_.at(0)), 30);
    EXPECT_EQ(PortCapture_DrawCount(), 0u) << "the ten-tick animation has ended";
    step(); // frame 40
    EXPECT_EQ(hp(slots_.at(0)), 50) << "two steps";
    EXPECT_EQ(hp(slots_.at(2)), 30) << "not an invader";
    EXPECT_EQ(hp(slots_.at(1)), 30) << "outside the crystal's area";
    EXPECT_EQ(port_campaign_heal_view_pending(), 1);
    step();
    EXPECT_EQ(port_campaign_heal_view_pending(), 0) << "no object left";
    EXPECT_EQ(healLog.sounds.size(), 1u);
    EXPECT_EQ(latched(), "");
}

TEST_F(HealViewTest, ObjectsHealInListOrderAndALongAnimationHoldsTheNext)
{
    kit::RomTree tree(romDir.path());
    kit::HealArt::write_rom(tree);
    const kit::Bytes animation = kit::HealArt::animation(60);
    port_heal_view_set_animation(kObjectBlackObelisk, animation.data(),
        static_cast<uint32_t>(animation.size())); // the crystal has none: no sprite
    Map_AddBlackObeliskObject(10, 6);
    Map_AddBlackCrystalObject(3, 4);

    ASSERT_EQ(port_campaign_heal_view_start(), 1);
    step(41); // the camera's frame, then frames 1..40 of the obelisk
    EXPECT_EQ(hp(slots_.at(1)), 70) << "four steps on the obelisk's area";
    EXPECT_EQ(hp(slots_.at(0)), 30);
    EXPECT_EQ(healLog.scrolls, (Cells { { 10, 6 } }));
    // The sprite plays its 60 ticks before the crystal's turn comes.
    int frames = 0;
    while (healLog.scrolls.size() < 2 && frames < 100) {
        step();
        ++frames;
    }
    EXPECT_EQ(healLog.scrolls, (Cells { { 10, 6 }, { 3, 4 } }));
    EXPECT_GE(frames, 19);
    step(40); // the crystal's frames 1..40, no sprite queued
    EXPECT_EQ(PortCapture_DrawCount(), 0u);
    EXPECT_EQ(hp(slots_.at(0)), 50);
    step();
    EXPECT_EQ(port_campaign_heal_view_pending(), 0);
    ASSERT_EQ(healLog.sounds.size(), 2u);
    EXPECT_EQ(healLog.sounds[0], std::make_pair(kSoundObeliskHeal, 2));
    EXPECT_EQ(healLog.sounds[1].first, kSoundCrystalHeal);
    EXPECT_EQ(latched(), "");
}

TEST_F(HealViewTest, OffScreenTheSpriteOnlyAdvances)
{
    kit::RomTree tree(romDir.path());
    kit::HealArt::write_rom(tree);
    const kit::Bytes animation = kit::HealArt::animation(10);
    port_heal_view_set_animation(kObjectBlackCrystal, animation.data(), static_cast<uint32_t>(animation.size()));
    Map_AddBlackCrystalObject(3, 4);
    healLog.shift_x = 320 - (16 * 3 + 8); // one pixel right of the window

    ASSERT_EQ(port_campaign_heal_view_start(), 1);
    step(2);
    EXPECT_EQ(healLog.sounds.size(), 1u);
    EXPECT_EQ(PortCapture_DrawCount(), 0u);
    step(39);
    EXPECT_EQ(hp(slots_.at(0)), 50);
    step();
    EXPECT_EQ(port_campaign_heal_view_pending(), 0) << "the animation ran out meanwhile";
}

// The start is refused, and the caller heals at once, with the battle animations off, without a standing crystal
// or obelisk, or with the art of a standing kind missing.
TEST_F(HealViewTest, RefusedStartsCreateNoTask)
{
    const struct {
        const char* name;
        uint8_t animations;
        bool destroyed;
        bool obelisk_art;
    } cases[] = {
        { "battle animations off", 0, false, true },
        { "the crystal destroyed", 1, true, true },
        { "the obelisk's art missing", 1, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::TempDir dir { "heal_rom_case" };
        kit::ScopedEnv root { "KEST_FILES", dir.path().c_str() };
        kit::RomTree tree(dir.path());
        kit::HealArt::write_rom(tree, true, c.obelisk_art);
        std::memset(state().map_objects, 0, sizeof(state().map_objects));
        Map_AddBlackCrystalObject(3, 4);
        if (!c.destroyed)
            Map_AddBlackObeliskObject(10, 6);
        else
            state().map_objects[0].hp = 0;
        state().rules.battle_animations = c.animations;
        EXPECT_EQ(port_campaign_heal_view_start(), 0);
        EXPECT_EQ(port_campaign_heal_view_pending(), 0);
        EXPECT_EQ(PortCapture_Root()->first_child, nullptr);
    }
    EXPECT_EQ(latched(), "");
}

} // namespace
} // namespace heal_view_test
