#include "game/battle_view/map_camera.h"
#include "game/battle_view/projection.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tests/game/battle_view/map_view_test_support.h"
#include "tools/fixture_kit/map_art_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdio>

namespace {

using MapRendererTest = map_view_test::Fixture<>;

// The generated battle of the frames: plain, roads, sea (animated), forests and mountains (tall), properties of
// players 1 and 2 and a neutral city; units of players 1, 2 and 3. Player 1 is human, so vision grid 1 is its view.
kit::BattleBuilder generated_battle()
{
    kit::BattleBuilder battle({ "..F..M...~~~~.......", ".C..HM...~~~~..C....", "..=========.........",
        "....M.F....B....H...", "..........F.........", ".....C.......M......", "....................",
        "...........F........", "......M.............", "....................", "..F.................",
        "....................", "..............M.....", "...................." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).player(3, kit::kHuman, 2);
    battle.owner(1, 1, 1).owner(4, 1, 1).owner(15, 1, 2).owner(16, 3, 2).owner(11, 3, 2);
    battle.unit(1, kit::kTank, 3, 2).unit(1, kit::kFoot, 4, 4).hp(45).unit(1, kit::kArtillery, 6, 6).flags(1);
    battle.unit(2, kit::kFoot, 13, 2).unit(2, kit::kTank, 8, 7);
    battle.unit(3, kit::kFoot, 8, 8).unit(3, kit::kScout, 2, 9);
    return battle;
}

// --- Whole frames --------------------------------------------------------------------------------------------------

struct FrameCase {
    const char* name;
    bool fog;
    uint8_t weather;
};

class MapRendererFrames : public map_view_test::Fixture<::testing::TestWithParam<FrameCase>> { };

// Clear: flat and tall cells, the sea, the units of three armies (players 1 and 3 mirrored, the acted artillery
// greyed), the digit 5 over the foot soldier with 45 HP, clouds, and the map border above the first row. Fog: the
// cells player 1 does not see are halved, player 2's city far away shows the neutral roof colours while its
// headquarters keeps player 2's. Rain: the same darkening without fog, and no clouds.
TEST_P(MapRendererFrames, MatchesTheGolden)
{
    const FrameCase& c = GetParam();
    kit::BattleBuilder battle = generated_battle();
    battle.fog(c.fog).weather(c.weather);
    ASSERT_EQ(prepare(battle), 0) << fault();
    std::vector<uint32_t> pixels;
    ASSERT_EQ(draw(pixels), 0) << fault();
    EXPECT_EQ(kit::golden_check("battle_view", c.name, pixels.data(), 256, 192), "");
}

const FrameCase kFrameCases[] = {
    { "clear", false, kWeatherClear },
    { "fog", true, kWeatherClear },
    { "rain", false, kWeatherRain },
};
INSTANTIATE_TEST_SUITE_P(Renderer, MapRendererFrames, ::testing::ValuesIn(kFrameCases), kest_test::CaseName());

} // namespace
