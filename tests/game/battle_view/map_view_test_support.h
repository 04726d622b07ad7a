// Shared set-up of the map renderer and flat view tests: the rules fixture (the kit's rules data with the map views'
// graphics, a fresh task runtime with both fronts), the battle view's hooks bound to the map animation stand-ins as
// the game binds them, and helpers that build a battle, set up its map graphics and draw frames.
#pragma once

#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/map_renderer.h"
#include "game/battle_view/map_view.h"
#include "game/effects/cargo_view.h"
#include "game/effects/map_animation.h"
#include "game/effects/unit_moves.h"
#include "game/effects/volcano.h"
#include "game/rules/co_select.h"
#include "tests/game/rules/rules_fixture.h"
#include "tools/fixture_kit/golden.h"

#include <cstdint>
#include <vector>

namespace map_view_test {

// The battle view's hooks of the map animation, bound to the effects' stand-ins as in the game.
inline void bind_view_hooks()
{
    BattleViewHooks h = battle_view_neutral_hooks();
    h.port_map_animation_bind = port_map_animation_bind;
    h.port_map_animation_init = port_map_animation_init;
    h.port_map_animation_tick = port_map_animation_tick;
    h.MainLoop_GetFrameCount = MainLoop_GetFrameCount;
    h.port_map_animation_terrain = port_map_animation_terrain;
    h.port_map_animation_units = port_map_animation_units;
    h.port_map_animation_tall = port_map_animation_tall;
    h.port_map_animation_marks = port_map_animation_marks;
    h.port_map_animation_palette = port_map_animation_palette;
    h.port_map_animation_hq_tiles = port_map_animation_hq_tiles;
    h.port_map_animation_ground_tiles = port_map_animation_ground_tiles;
    h.port_map_ground_model = port_map_ground_model;
    h.Unit3d_GetTextureOffset = Unit3d_GetTextureOffset;
    h.port_map_moving_draw = port_map_moving_draw;
    h.port_map_moving_draw_retail = port_map_moving_draw_retail;
    h.port_unit_animation_sprites = port_unit_animation_sprites;
    h.PortVolcano_DrawOther = PortVolcano_DrawOther;
    h.PortRetailAi_CargoPose = PortRetailAi_CargoPose;
    battle_view_install_hooks(&h);
}

template <class Base = ::testing::Test> class Fixture : public rules_test::Fixture<Base> {
protected:
    using Parent = rules_test::Fixture<Base>;
    void SetUp() override
    {
        Parent::SetUp();
        bind_view_hooks();
    }
    void TearDown() override
    {
        battle_view_install_hooks(nullptr);
        Parent::TearDown();
    }

    // Builds the battle on the current front and sets up its map graphics (0 when they are ready).
    int prepare(const kit::BattleBuilder& battle)
    {
        this->build(battle);
        return port_map_view_init();
    }
    // One lower-screen frame at the map's own scroll.
    int draw(std::vector<uint32_t>& pixels)
    {
        pixels.assign(256 * 192, 0);
        return port_map_camera_draw_current(pixels.data());
    }
    uint32_t at(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) const
    {
        return pixels[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)];
    }
};

} // namespace map_view_test
