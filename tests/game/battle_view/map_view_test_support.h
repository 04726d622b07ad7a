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
#include "tests/game/battle_view/map_view_hooks.h"
#include "tests/game/rules/rules_fixture.h"
#include "tools/fixture_kit/golden.h"

#include <cstdint>
#include <vector>

namespace map_view_test {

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
