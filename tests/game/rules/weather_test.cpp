/*
 * Checks how the weather is chosen, how long it stays, what it changes in play and how its overlay
 * is drawn. The turn tests share one path: port_weather_prepare_next queues next_weather for the
 * player ending its turn, the test moves current_player on, and port_weather_apply_next makes the
 * queued weather current. These steps must keep that order, since the days left in special_days
 * are counted by player. The map header holds the current, base and queued weather, while the
 * weather record holds the chances and the days. For the overlay, OverlayModel computes the
 * expected picture on its own, and the test compares it with what port_weather_draw paints.
 */
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/range_map.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/rules/weather.h"
#include "rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/weather_writer.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace weather_test {
namespace {

using rules_test::CaseName;

class WeatherTest : public rules_test::Fixture<> {
protected:
    // Both accessors fetch their record again at each call, so a test holds no reference from
    // before its battle was built.
    MapHeader& header() { return *state().map_header_ptr; }
    WeatherState& weather() { return *port_current_weather(); }
};

std::vector<std::string> plain_map(uint32_t width, uint32_t height)
{
    return std::vector<std::string>(height, std::string(width, '.'));
}

// --- Chances and settings ---------------------------------------------------------------------------------------

struct ChanceCase {
    const char* name;
    // Player p sits at index p - 1 here, whereas players_ptr is indexed by the player number
    // itself.
    uint8_t controllers[4];
    uint8_t want; // 2 + the absent players
};

// ThreePlayers leaves its gap at player 2, so the absent players must be counted over all four
// slots: 2 + 1 = 3.
const ChanceCase kChanceCases[] = {
    { "TwoPlayers", { kit::kHuman, kit::kComputer, kit::kAbsent, kit::kAbsent }, 4 },
    { "ThreePlayers", { kit::kHuman, kit::kAbsent, kit::kComputer, kit::kHuman }, 3 },
    { "FourPlayers", { kit::kHuman, kit::kComputer, kit::kComputer, kit::kHuman }, 2 },
};

class WeatherChanceTest : public rules_test::Fixture<kest_test::TableTest<ChanceCase>> { };

KEST_TABLE_TEST(WeatherChanceTest, EachChanceIsTwoPlusTheAbsentPlayers)
{
    const ChanceCase& c = table_row();
    kit::BattleBuilder battle(plain_map(4, 4));
    for (uint32_t p = 1; p <= 4; ++p)
        battle.player(p, c.controllers[p - 1], static_cast<uint8_t>(p));
    battle.build();
    WeatherState& record = *port_current_weather();
    // The 9s are marks: without them the zeros expected after the reset could simply be left over
    // from the build.
    std::fill(std::begin(record.special_days), std::end(record.special_days), 9);
    port_weather_reset();
    EXPECT_EQ(record.sand_chance, c.want);
    EXPECT_EQ(record.rain_chance, c.want);
    EXPECT_EQ(record.snow_chance, c.want);
    for (uint8_t days : record.special_days)
        EXPECT_EQ(days, 0);
}

KEST_TABLE(Weather, WeatherChanceTest, kest_test::table_rows(kChanceCases), CaseName());

TEST_F(WeatherTest, VersusSettingsFixOrRandomiseTheWeather)
{
    kit::BattleBuilder battle(plain_map(4, 4));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).build();
    // Settings 0 to 3 are the weather values themselves: clear, snow, rain and sand.
    for (uint32_t setting = 0; setting <= 3; ++setting) {
        // Set again in each round, because the previous configure cleared it and the check below
        // would then prove nothing.
        header().random_weather = 1;
        port_weather_configure(setting);
        EXPECT_EQ(header().weather, setting);
        EXPECT_EQ(header().base_weather, setting);
        EXPECT_EQ(header().next_weather, setting);
        EXPECT_EQ(header().random_weather, 0);
        // Configuring also works out the chances again: two of the four players are absent, so 2 +
        // 2 = 4.
        EXPECT_EQ(weather().snow_chance, 4);
    }
    // The loop ended on sand, so finding clear here shows that random weather starts from clear
    // and does not keep the last setting.
    port_weather_configure(kWeatherRandom);
    EXPECT_EQ(header().weather, kWeatherClear);
    EXPECT_EQ(header().base_weather, kWeatherClear);
    EXPECT_EQ(header().random_weather, 1);
    EXPECT_EQ(fault(), "");

    // 50 is a value the reset cannot give for this battle (it would give 4), so it shows whether
    // the rejected setting touched the record.
    weather().rain_chance = 50;
    port_weather_configure(5);
    EXPECT_EQ(fault(), "invalid native weather setting");
    EXPECT_EQ(header().random_weather, 1) << "an invalid setting changes nothing";
    EXPECT_EQ(weather().rain_chance, 50);
}

// --- The daily pick ---------------------------------------------------------------------------------------------

// Three players in play (chances 3 percent each) under random weather, 170 turn ends, each picking the next weather
// as the turn's player ends it and applying it as the next player starts. A clear turn end draws a number (s ->
// ((4s + 3)(4s + 2) mod 2^32) >> 2, from 0x1234567) and rolls its remainder by 100: below 3 snow, below 6 rain, below
// 9 sand, else clear. A rolled weather holds, without a draw, until each player in play has had its day: the turns
// it is rolled on and the two after; the third turn end brings clear back, also without a draw. So 170 - 12 x 3 =
// 134 draws.
// The first draw: 4s = 76354972, 76354975 x 76354974 mod 2^32 = 3328992034, >> 2 = 832248008, remainder 8: sand.
// The remainders of the later draws that roll a weather or come near: turn 34: 7, 47: 1, 53: 8, 58: 10 (clear),
// 62: 2, 69: 2, 92: 10, 98: 8, 103: 10, 109: 0, 125: 9 (clear, just past sand), 135: 11, 136: 8, 144: 1, 148: 10,
// 150: 0, 156: 3 (rain, just past snow); every other draw leaves 12 or more.
struct Rolled {
    uint32_t turn, weather;
};

// Sorted by turn and at least three turns apart, so the three-turn spans do not overlap and a turn
// matches at most one entry. Turns outside the spans are clear.
const Rolled kRolled[] = {
    { 0, kWeatherSand },
    { 34, kWeatherSand },
    { 47, kWeatherSnow },
    { 53, kWeatherSand },
    { 62, kWeatherSnow },
    { 69, kWeatherSnow },
    { 98, kWeatherSand },
    { 109, kWeatherSnow },
    { 136, kWeatherSand },
    { 144, kWeatherSnow },
    { 150, kWeatherSnow },
    { 156, kWeatherRain },
};

TEST_F(WeatherTest, RandomWeatherFollowsTheRollsOverManyDays)
{
    kit::BattleBuilder battle(plain_map(6, 6));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kHuman, 2).build();
    port_weather_configure(kWeatherRandom);
    Rng_SetState(0x1234567u);
    ASSERT_EQ(weather().snow_chance, 3);
    ASSERT_EQ(weather().rain_chance, 3);
    ASSERT_EQ(weather().sand_chance, 3);

    uint32_t draws = 0;
    for (uint32_t turn = 0; turn < 170; ++turn) {
        uint32_t want = kWeatherClear;
        bool rolled_now = false;
        for (const Rolled& rolled : kRolled) {
            // The span is the rolled turn and the two after it, one for each of the three players:
            // a roll on turn 34 covers turns 34, 35 and 36, and turn 37 is clear again.
            if (turn >= rolled.turn && turn < rolled.turn + 3)
                want = rolled.weather;
            rolled_now = rolled_now || turn == rolled.turn;
        }
        // Taken before the two port calls, because they replace the weather. On turn 37 the result
        // is clear but the turn began in sand, so no draw is expected; the next draw comes on turn
        // 38.
        const bool was_clear = header().weather == kWeatherClear;
        const uint32_t rng_before = hw_rng.gRngState;
        const uint32_t current = state().current_player;
        port_weather_prepare_next();
        ASSERT_EQ(header().next_weather, want) << "turn " << turn;
        ASSERT_EQ(hw_rng.gRngState != rng_before, was_clear)
            << "turn " << turn << ": a draw on each clear turn end only";
        draws += was_clear ? 1 : 0;
        // Must come between the two calls: the weather is prepared for the player ending its turn
        // and applied for the one starting. The order is 1, 2, 3, 1.
        state().current_player = static_cast<uint16_t>(current % 3 + 1);
        port_weather_apply_next();
        ASSERT_EQ(header().weather, want) << "turn " << turn;
        const uint8_t day = rolled_now ? 1 : 0; // each player in play gets one day when a weather comes
        // On the two turns after a roll the counters are partly run down, so they are compared
        // just when a weather arrives (1 for each player in play) or when it is clear (0). Player
        // 4 is absent and stays at 0.
        if (rolled_now || want == kWeatherClear) {
            for (uint32_t p = 0; p < 4; ++p)
                ASSERT_EQ(weather().special_days[p], p < 3 ? day : 0) << "turn " << turn << " player " << p + 1;
        }
    }
    EXPECT_EQ(draws, 134u);
    // The final state depends on all the draws before it, so an extra, missing or altered draw
    // shows up here even if the weather happened to match.
    EXPECT_EQ(hw_rng.gRngState, 833258093u);
}

// Rain rolled on one turn stays, without drawing a random number, until every player in play has had its day;
// then clear weather returns and the next turn end rolls again.
TEST_F(WeatherTest, RolledWeatherStaysUntilEveryPlayerHadItsDay)
{
    kit::BattleBuilder battle(plain_map(6, 6));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).build();
    port_weather_configure(kWeatherRandom);
    // Chances of 0, 100 and 0 make the roll certain: any remainder by 100 lies past snow and below
    // the limit for rain.
    weather().snow_chance = 0;
    weather().rain_chance = 100;
    weather().sand_chance = 0;
    Rng_SetState(77);
    port_weather_prepare_next();
    EXPECT_EQ(header().next_weather, kWeatherRain);
    EXPECT_EQ(hw_rng.gRngState, 24102u) << "one draw: 311 x 310 / 4";
    state().current_player = 2;
    port_weather_apply_next();
    EXPECT_EQ(header().weather, kWeatherRain);
    EXPECT_EQ(Map_IsFoggy(), 1) << "rain counts as fog";

    // Player 1 rolled the rain and player 2 started in it. When player 2 ends its turn, player 1
    // still has its day, so the rain holds; when player 1 ends its turn, both have had theirs and
    // clear returns.
    const uint32_t expect_after[] = { kWeatherRain, kWeatherClear }; // after player 2's, then player 1's turn end
    uint32_t current = 2;
    for (uint32_t want : expect_after) {
        port_weather_prepare_next();
        current = current % 2 + 1;
        state().current_player = static_cast<uint16_t>(current);
        port_weather_apply_next();
        EXPECT_EQ(header().weather, want);
        EXPECT_EQ(hw_rng.gRngState, 24102u) << "no roll while the weather is not clear";
    }
    // From 24102: 4s = 96408, 96411 x 96410 mod 2^32 = 705049918, and >> 2 gives 176262479.
    port_weather_prepare_next();
    EXPECT_EQ(hw_rng.gRngState, 176262479u) << "clear again: the next turn end rolls, 24102 -> 176262479";
}

struct PowerSnowCase {
    const char* name;
    uint8_t controller3; // a third player: absent, in play, or defeated
    uint16_t defeat_day3;
    // Two days for each player in play, less the turn on which the power was used, which had
    // already started: 2 x 2 - 1 = 3 and 2 x 3 - 1 = 5.
    uint32_t snowy_turns; // turns after the activating player's that start in snow
};

const PowerSnowCase kPowerSnowCases[] = {
    { "TwoPlayers", kit::kAbsent, 0, 3 },
    { "ThreePlayers", kit::kComputer, 0, 5 },
    { "DefeatedPlayerDoesNotCount", kit::kComputer, 4, 3 },
};

class PowerSnowTest : public rules_test::Fixture<kest_test::TableTest<PowerSnowCase>> { };

// The snow of a CO power (254) gives every player in play two days: it lasts through two turns of every other
// player and the activating player's next turn, then the map's clear weather returns.
KEST_TABLE_TEST(PowerSnowTest, PowerSnowLastsTwoDays)
{
    const PowerSnowCase& c = table_row();
    kit::BattleBuilder battle(plain_map(6, 6));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, c.controller3, 2).build();
    BattleState& s = *port_current_battle();
    // Defeat is written straight into the player table and has to be there before the power is
    // used, since that is when the days are handed out.
    s.players_ptr[3].defeat_day = c.defeat_day3;
    // A defeated third player is left out of the turn order below as well as out of the days.
    const uint32_t players = c.controller3 != kit::kAbsent && c.defeat_day3 == 0 ? 3 : 2;

    // The special value 254 is stored in the header as plain snow. The base weather is left alone,
    // and that is what the map returns to when the days run out.
    port_weather_power(kWeatherPowerSnow);
    EXPECT_EQ(s.map_header_ptr->weather, kWeatherSnow);
    EXPECT_EQ(s.map_header_ptr->next_weather, kWeatherSnow);
    EXPECT_EQ(s.map_header_ptr->base_weather, kWeatherClear);
    const WeatherState& record = *port_current_weather();
    EXPECT_EQ(record.special_days[0], 2);
    EXPECT_EQ(record.special_days[1], 2);
    EXPECT_EQ(record.special_days[2], players == 3 ? 2 : 0);

    uint32_t snowy = 0;
    uint32_t current = 1;
    // Three rounds are one more than the two days, so the loop also runs through the return to
    // clear. With two players it has six turns: player 2, 1, 2 start in snow and the last three in
    // clear.
    for (uint32_t turn = 0; turn < 3 * players; ++turn) {
        port_weather_prepare_next();
        current = current % players + 1;
        s.current_player = static_cast<uint16_t>(current);
        port_weather_apply_next();
        if (s.map_header_ptr->weather == kWeatherSnow)
            ++snowy;
        else
            EXPECT_EQ(s.map_header_ptr->weather, kWeatherClear);
    }
    EXPECT_EQ(snowy, c.snowy_turns);
    EXPECT_EQ(snowy, 2 * players - 1);
}

KEST_TABLE(Weather, PowerSnowTest, kest_test::table_rows(kPowerSnowCases), CaseName());

TEST_F(WeatherTest, VersusSandUnderFixedClearIsDiscarded)
{
    kit::TempDir dir("weather-log");
    port_diagnostic_close();
    ASSERT_EQ(port_diagnostic_open((dir / "log.txt").c_str()), 0);
    kit::BattleBuilder battle(plain_map(4, 4));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).build();
    port_weather_configure(kWeatherClear);
    // Writing the queue by hand gives the state that fixed clear weather does not lead to itself:
    // base clear, random weather off, sand queued.
    header().next_weather = kWeatherSand;
    port_weather_apply_next();
    EXPECT_EQ(header().weather, kWeatherClear);
    EXPECT_EQ(header().next_weather, kWeatherClear);
    EXPECT_EQ(weather().special_days[0], 0) << "nothing changed, no days given";

    // Here the sand is current and not queued. The restore replaces the current weather alone, so
    // the queued rain has to survive.
    header().weather = kWeatherSand;
    header().next_weather = kWeatherRain;
    port_weather_restore_versus();
    EXPECT_EQ(header().weather, kWeatherClear);
    EXPECT_EQ(header().next_weather, kWeatherRain);
    // The log is closed before it is read back, so the comparison sees the finished file. The
    // numbers in it are the values before the discard: 0 and 3 for the queued sand, 3 and 2 for
    // the current sand.
    port_diagnostic_close();
    EXPECT_EQ(kit::read_text(dir / "log.txt"),
        "Versus weather: discarded Sand under fixed Clear (current 0, queued 3)\n"
        "Versus weather: discarded Sand under fixed Clear (current 3, queued 2)\n");

    // Random weather, another game kind or another base weather keep their sand.
    struct Keep {
        uint8_t random, kind, base;
    };
    // Each row breaks just one of the conditions for discarding: random weather on, a campaign, or
    // a base weather that is not clear.
    for (Keep keep :
        { Keep { 1, kGameKindFreeBattle, 0 }, Keep { 0, kGameKindCampaign, 0 }, Keep { 0, kGameKindFreeBattle, 2 } }) {
        header().random_weather = keep.random;
        state().rules.game_kind = keep.kind;
        header().base_weather = keep.base;
        // The previous round ended with sand current, so this goes back to clear to make the
        // queued sand visible as a change.
        header().weather = kWeatherClear;
        header().next_weather = kWeatherSand;
        port_weather_apply_next();
        EXPECT_EQ(header().weather, kWeatherSand) << int(keep.random) << int(keep.kind) << int(keep.base);
    }
}

TEST_F(WeatherTest, CampaignWeatherBecomesTheMapsWeather)
{
    // The gap at player 3 shows that days go to a player's own slot: slots 0 and 3 get one, slot 2
    // none.
    kit::BattleBuilder battle(plain_map(4, 4));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(4, kit::kComputer, 1).build();
    header().random_weather = 1;
    Weather_Change(kWeatherRain);
    EXPECT_EQ(header().weather, kWeatherRain);
    EXPECT_EQ(header().base_weather, kWeatherRain);
    EXPECT_EQ(header().next_weather, kWeatherRain);
    EXPECT_EQ(header().random_weather, 0);
    EXPECT_EQ(weather().special_days[0], 1);
    EXPECT_EQ(weather().special_days[2], 0) << "player 3 is absent";
    EXPECT_EQ(weather().special_days[3], 1);
    // The map's own weather stays: no day runs out it.
    port_weather_prepare_next();
    EXPECT_EQ(header().next_weather, kWeatherRain);
    // The power's value turns into plain snow, while an ordinary weather value passes through
    // unchanged.
    EXPECT_EQ(Weather_ResolvePowerSnow(kWeatherPowerSnow), kWeatherSnow);
    EXPECT_EQ(Weather_ResolvePowerSnow(kWeatherSand), kWeatherSand);
}

// --- What the weather changes -----------------------------------------------------------------------------------

struct EffectCase {
    const char* name;
    uint32_t setting;
    uint32_t co; // commanding CO of player 1
    // Movement is capped by fuel. In snow 9 fuel allows 9 / 2 = 4, below the tank's 6; otherwise 9
    // covers all 6.
    int32_t move_points; // tank with 9 fuel, 6 movement
    int32_t fuel_for_four; // fuel a move of cost 4 burns
    int32_t foot_vision; // foot vision 2
    int foggy;
    int32_t artillery_range; // maximum range 3
    int32_t rockets_range; // maximum range 5
};

const EffectCase kEffectCases[] = {
    { "Clear", kWeatherClear, 0, 6, 4, 2, 0, 3, 5 },
    { "Snow", kWeatherSnow, 0, 4, 8, 2, 0, 3, 5 },
    { "SnowUnderCo4", kWeatherSnow, 4, 6, 4, 2, 0, 3, 5 },
    { "Rain", kWeatherRain, 0, 6, 4, 1, 1, 3, 5 },
    { "Sand", kWeatherSand, 0, 6, 4, 2, 0, 2, 4 },
};

class WeatherEffectTest : public rules_test::Fixture<kest_test::TableTest<EffectCase>> { };

// Snow halves the movement fuel allows and doubles the fuel a move burns (not under CO 4); rain is fog and shortens
// vision by one; sand shortens the range of indirect units by one.
KEST_TABLE_TEST(WeatherEffectTest, WeatherChangesMovementVisionAndRange)
{
    const EffectCase& c = table_row();
    kit::BattleBuilder battle(plain_map(6, 6));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, c.co).unit(1, kit::kTank, 1, 1).fuel(9);
    battle.build();
    port_weather_configure(c.setting);
    UnitRecord& tank = unit(battle.slot(0));
    // Read before the fuel is spent, because less fuel would lower the movement points too.
    EXPECT_EQ(Unit_GetMovePoints(&tank), c.move_points);
    Unit_SubtractMoveFuel(&tank, 4);
    // In snow a move of cost 4 burns 8 and leaves 9 - 8 = 1; in the other cases it leaves 5.
    EXPECT_EQ(tank.fuel, 9 - c.fuel_for_four);
    EXPECT_EQ(Player_GetUnitVision(1, kit::kFoot), c.foot_vision);
    EXPECT_EQ(Player_GetUnitVision(1, kit::kArtillery), 1) << "never below 1";
    EXPECT_EQ(Map_IsFoggy(), c.foggy);
    EXPECT_EQ(GetUnitMaxRange(1, kit::kArtillery), c.artillery_range);
    EXPECT_EQ(GetUnitMaxRange(1, kit::kRockets), c.rockets_range);
}

KEST_TABLE(Weather, WeatherEffectTest, kest_test::table_rows(kEffectCases), CaseName());

// --- The overlay --------------------------------------------------------------------------------------------------

// The overlay written out from its description over the kit's art.
class OverlayModel {
public:
    // The picture is 256 x 192 before scaling, so scale 2 gives 512 x 384 pixels. Scale 0 gives an
    // empty vector, which the test must not compare with a real buffer.
    OverlayModel(uint32_t scale, uint32_t fill)
        : scale_(scale)
        , pixels(256u * 192u * scale * scale, fill)
    {
    }

    // Mixes the bits in unsigned 32-bit arithmetic, where overflow wraps. Equal input gives equal
    // output, so a particle's or bird's place follows from the map, its index and the frame with
    // no stored state.
    static uint32_t hash(uint32_t v)
    {
        v = (v ^ (v >> 16)) * 0x7FEB352Du;
        v = (v ^ (v >> 15)) * 0x846CA68Bu;
        return v ^ (v >> 16);
    }

    // A palette entry has five bits per channel with red lowest; the result is 0xAARRGGBB with
    // full alpha. Copying the top three bits into the low ones stretches 31 to 255 and 16 to 132,
    // and keeps 0 at 0.
    uint32_t colour(uint32_t index) const
    {
        uint32_t c = art_.palette[index];
        auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
        return 0xFF000000u | widen(c & 31) << 16 | widen((c >> 5) & 31) << 8 | widen((c >> 10) & 31);
    }

    // Paints one unscaled pixel as a scale x scale square and adds scale squared to the count. A
    // square painted twice counts twice, so the count is of writes, not of distinct pixels.
    void block(int32_t x, int32_t y, uint32_t colour, uint32_t* count)
    {
        // Sprites may hang over an edge. The cut is made in unscaled coordinates, before negative
        // values meet the unsigned index below.
        if (x < 0 || y < 0 || x >= 256 || y >= 192)
            return;
        // Example at scale 2 for x = 3, y = 1: the first pixel is 2 x 512 + 6 = 1030.
        for (uint32_t by = 0; by < scale_; ++by)
            for (uint32_t bx = 0; bx < scale_; ++bx)
                pixels[(y * scale_ + by) * 256 * scale_ + x * scale_ + bx] = colour;
        *count += scale_ * scale_;
    }

    void particles(uint32_t weather, uint32_t map_id, uint32_t frame, int32_t scroll_x, int32_t scroll_y)
    {
        static const uint32_t kSizes[3][4][2] = {
            { { 8, 8 }, { 16, 16 }, { 32, 32 }, { 64, 64 } },
            { { 16, 8 }, { 32, 8 }, { 32, 16 }, { 64, 32 } },
            { { 8, 16 }, { 8, 32 }, { 16, 32 }, { 32, 64 } },
        };
        const Bytes& image = art_.images[weather - 1];
        // Half of the 32 particles are drawn on each frame: 0 to 15 on even frames, 16 to 31 on
        // odd ones. Both halves share the 16 speed rows through k, but i goes into the hash, so
        // they start at different places.
        for (uint32_t i = frame % 2 * 16; i < frame % 2 * 16 + 16; ++i) {
            const uint32_t k = i % 16;
            uint32_t sx = art_.speeds[k][0];
            uint32_t sy = art_.speeds[k][1];
            const uint32_t variant = art_.speeds[k][2];
            const uint32_t h = hash(map_id * 97 + i);
            const uint16_t* sprite = art_.sand;
            uint32_t x = 0;
            // The variant picks a snow or rain sprite, and values above 2 mean no particle. Sand
            // has a single sprite and ignores the variant.
            if (weather != 3 && variant > 2)
                continue;
            // Positions are in 1/256 pixel, hence the shift by 8. Snow drifts at the table's
            // speed, rain moves 3 times as fast across and 8 times as fast down, and sand 20 times
            // as fast across.
            if (weather == 1) {
                sprite = art_.snow[variant];
                x = (h + sx * frame) >> 8;
            } else if (weather == 2) {
                sprite = art_.rain[variant];
                sy *= 8;
                x = (h + 3 * sx * frame) >> 8;
            } else {
                x = (h + 20 * sx * frame) >> 8;
            }
            // Unsigned wrapping does no harm, as 2^32 is a multiple of 256: x = 10 with scroll 40
            // gives 226. Sand starts 16 pixels further left, so its range is -16 to 239.
            int32_t left = static_cast<int32_t>((x - static_cast<uint32_t>(scroll_x)) % 256) - (weather == 3 ? 16 : 0);
            // The remainder is taken on a signed value and can be negative, so 256 is added: -300
            // leaves -44, which becomes 212.
            int32_t top = static_cast<int32_t>((((h >> 16) + sy * frame) >> 8) - static_cast<uint32_t>(scroll_y)) % 256;
            if (top < 0)
                top += 256;
            // The top two bits of the second and third sprite words select shape and size. Shape 3
            // has no row in kSizes, so it must be skipped before the lookup.
            const uint32_t shape = sprite[1] >> 14;
            if (shape == 3)
                continue;
            const uint32_t w = kSizes[shape][sprite[2] >> 14][0];
            const uint32_t ht = kSizes[shape][sprite[2] >> 14][1];
            for (uint32_t py = 0; py < ht; ++py) {
                for (uint32_t px = 0; px < w; ++px) {
                    // Tiles are 8 x 8 with 32 bytes each, two pixels to a byte, and follow one
                    // another row by row through the sprite. For tile 1 in a sprite 16 wide, pixel
                    // (9, 10) lies in tile 1 + 1 + 2 = 4, at byte 128 + 8 + 0 = 136.
                    uint32_t at = ((sprite[3] & 0x3FF) + px / 8 + py / 8 * (w / 8)) * 32 + py % 8 * 4 + px % 8 / 2;
                    // The image holds 1024 bytes; pixels whose tile lies beyond it are left out.
                    if (at > 1023)
                        continue;
                    // The even pixel is in the low half of the byte and the odd one in the high
                    // half. Colour 0 is transparent and is not counted.
                    uint32_t index = px % 2 == 1 ? image[at] >> 4 : image[at] & 15;
                    if (index != 0)
                        block(left + static_cast<int32_t>(px), top + static_cast<int32_t>(py), colour(index),
                            &particle_count);
                }
            }
        }
    }

    // Bird i's point on the screen; false when the bird is not drawn.
    static bool bird_at(uint32_t i, uint32_t map_id, uint32_t front, uint32_t width, uint32_t height, uint32_t frame,
        int32_t scroll_x, int32_t scroll_y, int32_t* x, int32_t* y)
    {
        // Velocities are in 1/256 pixel per frame, and a negative y flies up: { 128, -32 } moves
        // half a pixel right and an eighth up.
        static const int32_t kVelocity[4][2] = { { 48, -80 }, { 96, -32 }, { 64, -112 }, { 128, -32 } };
        // Wrap and mask differ at a size of exactly 32, where a start can reach 1023 but the path
        // wraps at 512. The final & folds it, so a start of 700 becomes 188.
        const uint32_t wrap_x = width <= 32 ? 512 : 1024;
        const uint32_t wrap_y = height <= 32 ? 512 : 1024;
        const uint32_t mask_x = width < 32 ? 511 : 1023;
        const uint32_t mask_y = height < 32 ? 511 : 1023;
        const uint32_t h = hash(map_id * 97 + i + front * 65536 + 0xB17D0000u);
        // Signed 64-bit keeps long flights exact and lets y go below zero; the & then brings it in
        // from the far side: -80 >> 8 is -1, and & 511 gives 511.
        int64_t fx = int64_t { frame } * kVelocity[i][0] + int64_t { h & mask_x } * 256;
        int64_t fy = int64_t { (h >> 16) & mask_y } * 256 + int64_t { frame } * kVelocity[i][1];
        *x = static_cast<int32_t>((fx >> 8) & (wrap_x - 1)) - scroll_x;
        *y = static_cast<int32_t>((fy >> 8) & (wrap_y - 1)) - scroll_y;
        // y is accepted up to 255, past the 192 visible rows, because birds() folds the lowest
        // positions back over the top edge.
        return *x >= 0 && *x < 256 && *y >= 0 && *y < 256;
    }

    void birds(uint32_t map_id, uint32_t front, uint32_t width, uint32_t height, uint32_t frame, int32_t scroll_x,
        int32_t scroll_y)
    {
        for (uint32_t i = 0; i < 4; ++i) {
            int32_t x = 0;
            int32_t y = 0;
            if (!bird_at(i, map_id, front, width, height, frame, scroll_x, scroll_y, &x, &y))
                continue;
            // Must stay the same expression as in bird_at, or a bird's wing phase would belong to
            // another bird's path.
            const uint32_t h = hash(map_id * 97 + i + front * 65536 + 0xB17D0000u);
            // The second hash gives each bird its own offset into the 107-frame cycle, so the
            // birds do not flap together.
            const uint32_t v = (frame + hash(h ^ 0x91A2B3C4u) % 255) % 107;
            // Each picture is two tiles, one above the other. The cycle shows tile 0 for 9 frames,
            // 2 for 6, 4 for 8, 6 for 10, then rests on 4 from 33 to 106.
            const uint32_t tiles = v < 9 ? 0 : v < 15 ? 2 : (v >= 23 && v <= 32) ? 6 : 4;
            // The bird's point is 8 pixels below its top. With y = 255 the top is 247 - 256 = -9,
            // so the last 7 of its 16 rows show at the upper edge.
            const int32_t top = y - 8 >= 192 ? y - 8 - 256 : y - 8;
            for (uint32_t py = 0; py < 16; ++py) {
                for (uint32_t px = 0; px < 8; ++px) {
                    // The last byte read is (6 + 1) x 32 + 28 + 3 = 255, which fits the 256 bytes
                    // of bird art.
                    uint8_t byte = art_.birds[(tiles + py / 8) * 32 + py % 8 * 4 + px / 2];
                    uint32_t index = px % 2 == 1 ? byte >> 4 : byte & 15;
                    if (index != 0)
                        block(x - 8 + static_cast<int32_t>(px), top + static_cast<int32_t>(py), colour(index),
                            &bird_count);
                }
            }
        }
    }

private:
    using Bytes = kit::Bytes;
    kit::WeatherArt art_;
    uint32_t scale_;

public:
    std::vector<uint32_t> pixels;
    uint32_t particle_count = 0;
    uint32_t bird_count = 0;
};

struct OverlayCase {
    const char* name;
    uint8_t weather;
    uint32_t width, height; // map size
    uint8_t land;
    uint8_t game_kind;
    uint32_t scale;
    // For the bird cases this is just where the search for a suitable frame begins.
    uint32_t frame;
    int32_t scroll_x, scroll_y;
    bool drawn; // the case is chosen so that something is drawn
};

// Even and odd frames cover both halves of the particles, and the scrolls include a negative one.
// The large map is 40 x 32, so it takes the wide wrap across and the boundary size 32 down.
const OverlayCase kOverlayCases[] = {
    { "SnowEvenFrame", kWeatherSnow, 10, 8, 0, kGameKindFreeBattle, 1, 1000, 0, 0, true },
    { "SnowOddFrameScaled", kWeatherSnow, 10, 8, 0, kGameKindFreeBattle, 2, 1001, 40, 12, true },
    { "RainScaledByThree", kWeatherRain, 10, 8, 0, kGameKindFreeBattle, 3, 2468, -30, 7, true },
    { "RainOddFrame", kWeatherRain, 10, 8, 0, kGameKindFreeBattle, 1, 77, 0, 0, true },
    { "SandEvenFrame", kWeatherSand, 10, 8, 0, kGameKindFreeBattle, 1, 512, 5, 5, true },
    { "SandOddFrameScaled", kWeatherSand, 10, 8, 0, kGameKindFreeBattle, 2, 99, 0, 0, true },
    { "BirdsOnASmallMap", kWeatherClear, 10, 8, 0, kGameKindFreeBattle, 1, 0, 0, 0, true },
    { "BirdsOnALargeMapScaled", kWeatherClear, 40, 32, 0, kGameKindFreeBattle, 2, 0, 0, 0, true },
    { "NoBirdsOnLand1", kWeatherClear, 10, 8, 1, kGameKindFreeBattle, 1, 0, 0, 0, false },
    { "NoBirdsInGameKind4", kWeatherClear, 10, 8, 0, kGameKindOther, 1, 0, 0, 0, false },
    { "NothingAtScale0", kWeatherSnow, 10, 8, 0, kGameKindFreeBattle, 0, 1000, 0, 0, false },
};

class WeatherOverlayTest : public rules_test::Fixture<kest_test::TableTest<OverlayCase>> { };

// The overlay drawn from the kit's /bmap files and tables equals the one its description gives, pixel for pixel.
KEST_TABLE_TEST(WeatherOverlayTest, DrawsTheOverlayOfItsDescription)
{
    const OverlayCase& c = table_row();
    kit::BattleBuilder battle(std::vector<std::string>(c.height, std::string(c.width, '.')));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).weather(c.weather).build();
    BattleState& s = *port_current_battle();
    s.map_header_ptr->land = c.land;
    // The map id seeds the hash, so the 77 passed to the model below has to match it.
    s.map_header_ptr->map_id = 77;
    s.rules.game_kind = c.game_kind;
    ASSERT_EQ(port_weather_init(), 0) << fault();

    // Birds fly on frame by frame: the bird cases look for a frame that shows two of them in the upper screen rows
    // (the model decides).
    uint32_t frame = c.frame;
    // With y below 180 the bird's 16 rows end at row 186 at the latest, so none is lost at the
    // lower edge.
    auto shown = [&](uint32_t f) {
        uint32_t count = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            int32_t x = 0;
            int32_t y = 0;
            if (OverlayModel::bird_at(i, 77, 0, c.width, c.height, f, c.scroll_x, c.scroll_y, &x, &y) && y < 180)
                ++count;
        }
        return count;
    };
    // The limit keeps the search finite. The check on drawn pixels below still demands that the
    // chosen frame paints something.
    if (c.weather == kWeatherClear && c.drawn)
        while (frame < 100000 && shown(frame) < 2)
            ++frame;
    rules_test::set_frame(frame);
    // The fill has alpha 0x01, while overlay colours have 0xFF, so an untouched pixel cannot pass
    // for a painted one.
    OverlayModel model(c.scale, 0x01020304u);
    if (c.scale != 0) {
        // Birds need clear weather, land 0 and a game kind other than kGameKindOther; without
        // these the model stays blank and so must the port.
        if (c.weather == kWeatherClear && c.land == 0 && c.game_kind != kGameKindOther)
            model.birds(77, 0, c.width, c.height, frame, c.scroll_x, c.scroll_y);
        if (c.weather != kWeatherClear)
            model.particles(c.weather, 77, frame, c.scroll_x, c.scroll_y);
    }
    EXPECT_EQ(model.particle_count + model.bird_count > 0, c.drawn) << "the case does not check what it says";

    // Scale 0 still gets a full 256 x 192 buffer, so that a stray write would be seen.
    std::vector<uint32_t> pixels(
        256u * 192u * std::max<uint32_t>(c.scale, 1) * std::max<uint32_t>(c.scale, 1), 0x01020304u);
    port_weather_draw(pixels.data(), c.scale, c.scroll_x, c.scroll_y);
    if (c.scale != 0)
        EXPECT_TRUE(pixels == model.pixels) << "the overlay differs from its description";
    else
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0x01020304u; }));
    // Comparing the counts as well catches differences the picture hides, such as a pixel painted
    // twice in one colour.
    EXPECT_EQ(port_weather_pixels(), model.particle_count);
    EXPECT_EQ(port_weather_bird_pixels(), model.bird_count);
}

KEST_TABLE(Weather, WeatherOverlayTest, kest_test::table_rows(kOverlayCases), CaseName());

struct InitCase {
    const char* name;
    uint32_t bird_bytes; // size of bmap/0b3 (0: missing)
    uint32_t image_bytes; // size of bmap/0b1 (0: missing)
    int want;
};

// The bird file must be exactly 256 bytes, as both 200 and 300 fail. For the image a missing file
// and a half-sized one are tried.
const InitCase kInitCases[] = {
    { "Complete", 256, 1024, 0 },
    { "BirdsMissing", 0, 1024, -1 },
    { "BirdsShort", 200, 1024, -1 },
    { "BirdsLong", 300, 1024, -1 },
    { "ImageMissing", 256, 0, -1 },
    { "ImageShort", 256, 512, -1 },
};

class WeatherInitTest : public rules_test::Fixture<kest_test::TableTest<InitCase>> { };

KEST_TABLE_TEST(WeatherInitTest, OverlayFilesMustBeComplete)
{
    const InitCase& c = table_row();
    kit::BattleBuilder battle(plain_map(4, 4));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).build();
    kit::TempDir dir("weather-rom");
    kit::RomTree tree(dir.path());
    kit::WeatherArt art;
    art.birds.resize(c.bird_bytes);
    // Image 1 is the one for rain, since images are indexed by weather - 1.
    art.images[1].resize(c.image_bytes);
    art.write_rom(tree);
    // Removed after the tree is written, so the case tests a file that is absent and not one that
    // is empty.
    if (c.bird_bytes == 0)
        std::remove(tree.path(kit::WeatherArt::kBirdFile).c_str());
    if (c.image_bytes == 0)
        std::remove(tree.path(kit::WeatherArt::kImageFiles[1]).c_str());
    // A named variable, so the setting is still in force when init looks for its files. It is
    // declared after the directory and therefore ends before it.
    kit::ScopedEnv files("KEST_FILES", tree.root().c_str());
    EXPECT_EQ(port_weather_init(), c.want);
}

KEST_TABLE(Weather, WeatherInitTest, kest_test::table_rows(kInitCases), CaseName());

} // namespace
} // namespace weather_test
