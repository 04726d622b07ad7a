// The battle result screen on the kit's result art: the sides of the faces and the portrait army, the stages of each
// kind of battle with their timings, a key held from the battle, the statistics page's army and list choice, the
// score card's count-up and its skip, damaged art, the digits and the confetti; goldens of stages 0 to 3.
#include "game/battle_view/co_info.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/unit_icons.h"
#include "game/front/result_screen.h"
#include "game/rules/battle_fronts.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/golden.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace result_screen_test {
namespace {

constexpr uint32_t kCampaign = 0;
constexpr uint32_t kWarRoom = 1;
constexpr uint32_t kVersus = 2;
constexpr uint32_t kSurvival = 3;

// The speed score the campaign's hook answers.
int32_t speed_score = 0;
int32_t speed(uint32_t)
{
    return speed_score;
}
uint32_t first_player()
{
    return 1;
}

class ResultTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        FrontHooks hooks = front_hooks();
        hooks.port_front_icon = port_front_icon;
        hooks.port_co_small_face = port_co_small_face;
        hooks.Player_GetUnitIconTile = Player_GetUnitIconTile;
        hooks.BattleScore_Speed = speed;
        hooks.Player_GetCurrentOrFirstInGame = first_player;
        front_install_hooks(&hooks);
        speed_score = 0;
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        open_front(1);
    }
    void TearDown() override
    {
        front_test::Fixture::TearDown();
        port_reset_modules_keeping_data(); // no context is left pointing into the runtime
    }

    // Players 1 (human, CO 1) and 2 (the computer, CO 2) on teams 0 and 1 of a small map, in a battle of `kind`;
    // player 3 (the computer, CO 3, team 1) with `three`.
    void build(uint32_t kind, bool three = false)
    {
        kit::BattleBuilder b({ "HC..CH", "B....." });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, 1).co(2, 2);
        b.owner(0, 0, 1).owner(1, 0, 1).owner(0, 1, 1).owner(4, 0, 2).owner(5, 0, 2);
        if (three)
            b.player(3, kit::kComputer, 1).co(3, 3);
        b.build();
        BattleState& state = *port_current_battle();
        state.rules.game_kind = static_cast<uint8_t>(kind);
        state.day = 12;
        std::strcpy(state.map_header_ptr->name, kit::kMap1Name);
        state.players_ptr[1].units_built[1] = 3;
        state.players_ptr[1].units_built[4] = 12;
        state.players_ptr[1].units_lost[1] = 2;
        state.players_ptr[1].funds_spent = 9000;
        state.players_ptr[1].damage_taken = 140;
        state.players_ptr[1].unit_count = 13;
    }

    // One frame as the main loop runs it: the keys, then the lower and the upper screen; the input's answer.
    int step(uint16_t keys)
    {
        const int left = port_front_result_input(keys);
        if (result_view.stage != kResultScore) {
            EXPECT_EQ(port_front_result_draw(lower_.data(), 0), 1);
            EXPECT_EQ(port_front_result_draw(upper_.data(), 1), 1);
        }
        return left;
    }
    // Steps with no keys until the stage's frame reaches `frame` (the stage's own count).
    void idle_to(uint32_t frame)
    {
        while (result_view.frame < frame)
            step(0);
    }

    std::unique_ptr<TaskRuntime> runtime_;
};

// --- Opening -----------------------------------------------------------------------------------------------------

struct SideCase {
    const char* name;
    uint32_t kind;
    int32_t winner;
    bool three;
    uint32_t happy; // face counts
    uint32_t sad;
    uint32_t portraits;
    uint32_t co; // the portrait army's CO byte
};

const SideCase kSides[] = {
    // Player 1 won: its CO is happy, player 2's sad; the winner's portrait.
    { "VersusWonByTheHuman", kVersus, 1, false, 1, 1, 1, 1 },
    // Players 2 and 3 share team 1: both happy. In Versus the portrait army is the last human player of the winning
    // team when the map has one; none is on team 1, so no portrait at all.
    { "VersusWonByTheComputerTeam", kVersus, 2, true, 2, 1, 0, 0 },
    // Outside Versus the portrait army is the winner.
    { "WarRoomWonByTheComputer", kWarRoom, 3, true, 2, 1, 1, 3 },
    // A campaign mission lost by player 1: no portrait, so no victory page.
    { "CampaignLost", kCampaign, 2, false, 1, 1, 0, 2 },
    // No winner: every face is sad.
    { "NoWinner", kVersus, 0, true, 0, 3, 0, 0 },
};

class ResultSideTest : public ResultTest, public kest_test::TableRow<SideCase> { };

KEST_TABLE_TEST(ResultSideTest, FacesGoToTheirSidesAndThePortraitArmyIsChosen)
{
    const SideCase& c = table_row();
    build(c.kind, c.three);
    ASSERT_EQ(port_front_result_start(c.winner), 0);
    EXPECT_EQ(result_view.open, 1u);
    EXPECT_EQ(result_view.versus, c.kind == kVersus ? 1u : 0u);
    EXPECT_EQ(result_view.happy_count, c.happy);
    EXPECT_EQ(result_view.sad_count, c.sad);
    EXPECT_EQ(result_view.portrait_count, c.portraits);
    if (c.portraits != 0) {
        EXPECT_EQ(result_view.co, c.co);
    }
    EXPECT_EQ(result_view.army_count, c.three ? 3u : 2u);
    EXPECT_EQ(result_view.previous_keys, 0xFFFFFFFFu);
}
KEST_TABLE(Result, ResultSideTest, kest_test::table_rows(kSides), kest_test::CaseName());

TEST_F(ResultTest, MissingOrDamagedArtFailsTheStartWithItsDiagnostic)
{
    build(kVersus);
    // A face file that does not exist.
    std::memcpy(result_sad_files + 48 * 2, "kitresult_none\0", 15);
    EXPECT_EQ(port_front_result_start(1), -1);
    std::memcpy(result_sad_files + 48 * 2, "kitresult_sad\0", 14);
    // The portrait read as a face: it decodes to more than 1,152 bytes.
    std::memcpy(result_happy_files + 48 * 1, "kitresult_portrait\0", 19);
    EXPECT_EQ(port_front_result_start(1), -1);
    std::memcpy(result_happy_files + 48 * 1, "kitresult_happy\0", 16);
    EXPECT_EQ(port_front_result_start(1), 0);
}

// --- Stages ------------------------------------------------------------------------------------------------------

struct StageCase {
    const char* name;
    uint32_t kind;
    int32_t winner;
    bool three;
    int victory; // the step at which each stage began (-1: never), and the step that left
    int statistics;
    int score;
    int leave;
};

// The script presses A on every odd step (0 on the even ones); a step's input sees the stage's frame before that
// step's draw, and the first step is 0. Two faces (F = 1): D = 18, so the outcome takes a confirm from frame 114:
// step 115. The outro then runs 82 frames (D + 64): its draw at step 115 + 82 = 197 changes the stage. Stages 1 and 2
// take a confirm after frame 23: 24 steps later (221, then 245). A score card that is not ready is made ready by the
// next press (247) and left by the one after (249); one that is ready at once (winner not 1) is left at the next
// press. Survival leaves from the outcome once the frame reaches D + 109 = 127: step 127. Without a winner every face
// is sad (F = 3 with three armies: D = 30, confirm from 126, step 127; outro 94: step 221).
const StageCase kStages[] = {
    { "Versus", kVersus, 1, false, -1, 197, -1, 221 },
    { "CampaignWon", kCampaign, 1, false, 197, 221, 245, 249 },
    { "CampaignLost", kCampaign, 2, false, -1, 197, 221, 223 },
    { "WarRoomWonByPlayerTwo", kWarRoom, 2, false, 197, 221, 245, 247 },
    { "Survival", kSurvival, 1, false, -1, -1, -1, 127 },
    { "VersusWithoutAWinner", kVersus, 0, true, -1, 221, -1, 245 },
};

class ResultStageTest : public ResultTest, public kest_test::TableRow<StageCase> { };

KEST_TABLE_TEST(ResultStageTest, StagesAndTheirTimings)
{
    const StageCase& c = table_row();
    build(c.kind, c.three);
    ASSERT_EQ(port_front_result_start(c.winner), 0);
    int began[4] = { 0, -1, -1, -1 };
    int left = -1;
    uint32_t stage = kResultOutcome;
    for (int s = 0; s < 400 && left < 0; ++s) {
        if (step(s % 2 == 1 ? kKeyA : 0) != 0)
            left = s;
        if (result_view.stage != stage) {
            stage = result_view.stage;
            began[stage] = s;
        }
    }
    EXPECT_EQ(began[kResultVictory], c.victory);
    EXPECT_EQ(began[kResultStatistics], c.statistics);
    EXPECT_EQ(began[kResultScore], c.score);
    EXPECT_EQ(left, c.leave);
    EXPECT_EQ(latch_.flag, 0) << (latch_.text != nullptr ? latch_.text : "");
}
KEST_TABLE(Result, ResultStageTest, kest_test::table_rows(kStages), kest_test::CaseName());

TEST_F(ResultTest, AKeyHeldFromTheBattleSkipsNothing)
{
    build(kVersus);
    ASSERT_EQ(port_front_result_start(1), 0);
    for (int s = 0; s < 300; ++s)
        ASSERT_EQ(step(kKeyA | kKeyB), 0);
    EXPECT_EQ(result_view.stage, kResultOutcome);
    EXPECT_EQ(result_view.intro_done, 0u);
    EXPECT_EQ(result_view.frame, 300u);
}

TEST_F(ResultTest, TheStatisticsPageCyclesArmiesAndLists)
{
    build(kVersus, true);
    ASSERT_EQ(port_front_result_start(1), 0);
    result_view.stage = kResultStatistics;
    result_view.frame = 23;
    step(kKeyRight); // frame 23: too early
    EXPECT_EQ(result_view.selected_army, 0u);
    const struct {
        uint16_t key;
        uint32_t army;
        uint32_t page;
    } kPresses[] = { { kKeyRight, 1, 0 }, { kKeyRight, 2, 0 }, { kKeyRight, 0, 0 }, { kKeyLeft, 2, 0 },
        { kKeyDown, 2, 1 }, { kKeyUp, 2, 0 } };
    for (const auto& press : kPresses) {
        step(0);
        step(press.key);
        EXPECT_EQ(result_view.selected_army, press.army);
        EXPECT_EQ(result_view.list_page, press.page);
    }
    // With one army Left and Right stay on it.
    result_view.army_count = 1;
    result_view.selected_army = 0;
    step(0);
    step(kKeyRight);
    step(0);
    step(kKeyLeft);
    EXPECT_EQ(result_view.selected_army, 0u);
}

// The icons the statistics page asked for.
std::vector<int32_t> icons_asked;
void record_icon(uint32_t* pixels, int32_t n, int32_t x, int32_t y)
{
    icons_asked.push_back(n);
    port_front_icon(pixels, n, x, y);
}

// The upper statistics page counts the properties of armies 1..9 only: five "x" icons (193) with their counts, or
// none for an army outside that range.
TEST_F(ResultTest, PropertyCountsBelongToArmiesOneToNine)
{
    FrontHooks hooks = front_hooks();
    hooks.port_front_icon = record_icon;
    front_install_hooks(&hooks);
    const struct {
        uint8_t army;
        size_t times;
    } kCases[] = { { 1, 5 }, { 9, 5 }, { 0, 0 }, { 10, 0 } };
    for (const auto& c : kCases) {
        build(kVersus);
        port_current_battle()->players_ptr[1].army = c.army;
        ASSERT_EQ(port_front_result_start(1), 0);
        result_view.stage = kResultStatistics;
        result_view.upper_frame = 30;
        icons_asked.clear();
        ASSERT_EQ(port_front_result_draw(upper_.data(), 1), 1);
        EXPECT_EQ(std::count(icons_asked.begin(), icons_asked.end(), 193), static_cast<std::ptrdiff_t>(c.times))
            << "army " << int(c.army);
        port_front_result_reset();
    }
}

// Drives a won campaign battle to its score card with a speed score of `speed`.
void enter_score(int32_t speed)
{
    speed_score = speed;
    ASSERT_EQ(port_front_result_start(1), 0);
    result_view.stage = kResultStatistics;
    result_view.frame = 24;
    result_view.previous_keys = 0;
    ASSERT_EQ(port_front_result_input(kKeyA), 0);
    ASSERT_EQ(result_view.stage, kResultScore);
}

TEST_F(ResultTest, TheScoreCountsUpThenWaitsAndIsLeftByAPress)
{
    build(kCampaign);
    enter_score(150);
    // Power and technique are 0 here (no player of player 1's team counts as in the game for the rules' hooks).
    EXPECT_EQ(result_view.total, 150u);
    EXPECT_EQ(result_view.largest, 150u);
    EXPECT_EQ(result_view.rank, 2u); // 150 <= 199
    EXPECT_EQ(port_front_result_scorecard(), 1);
    EXPECT_EQ(port_front_result_draw(lower_.data(), 0), 0) << "the match layer draws the score stage";
    front_test::effects.clear();
    // Ready at frame 150 + 24 + 16 = 190 (a total of 100 or more): 189 calls leave it counting.
    for (int i = 0; i < 189; ++i)
        ASSERT_EQ(port_front_result_input(0), 0);
    EXPECT_EQ(port_front_result_score_ready(), 0);
    ASSERT_EQ(port_front_result_input(0), 0);
    EXPECT_EQ(port_front_result_score_ready(), 1);
    // A tick on every even frame 26..174: 75 ticks.
    EXPECT_EQ(std::count(front_test::effects.begin(), front_test::effects.end(), 0x1000cu), 75);
    EXPECT_EQ(port_front_result_input(kKeyA), 1);
}

TEST_F(ResultTest, APressDuringTheCountSkipsToTheEndAndTheNextLeaves)
{
    build(kCampaign);
    enter_score(7);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(port_front_result_input(0), 0);
    EXPECT_EQ(port_front_result_input(kKeyStart), 0);
    EXPECT_EQ(port_front_result_score_ready(), 1);
    EXPECT_EQ(port_front_result_input(0), 0);
    EXPECT_EQ(port_front_result_input(kKeyB), 1);
}

TEST_F(ResultTest, AWarRoomBattleLostShowsZerosReadyAtOnce)
{
    build(kWarRoom);
    speed_score = 90;
    ASSERT_EQ(port_front_result_start(2), 0);
    result_view.stage = kResultStatistics;
    result_view.frame = 24;
    result_view.previous_keys = 0;
    ASSERT_EQ(port_front_result_input(kKeyA), 0);
    EXPECT_EQ(result_view.stage, kResultScore);
    EXPECT_EQ(result_view.total, 0u);
    EXPECT_EQ(result_view.rank, 2u); // "C"
    EXPECT_EQ(port_front_result_score_ready(), 1);
}

TEST_F(ResultTest, TheMusicOfAnOrdinaryBattle)
{
    build(kVersus);
    EXPECT_EQ(port_front_result_music(), 20);
}

// --- Pieces --------------------------------------------------------------------------------------------------------

// The columns in which any pixel was drawn.
std::vector<bool> drawn_columns(const std::vector<uint32_t>& pixels)
{
    std::vector<bool> columns(256, false);
    for (uint32_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] != 0)
            columns[i % 256] = true;
    return columns;
}

TEST_F(ResultTest, StatisticsNumbersEndAtTheirColumn)
{
    struct Case {
        uint32_t value;
        int32_t x;
        int first; // the first and last drawn column
        int last;
    };
    // The kit's digits are seven-segment figures 6 pixels wide in their 8-pixel cells.
    const Case kCases[] = {
        { 0, 100, 100, 105 }, // one "0"
        { 123, 100, 88, 105 }, // three digits from 84; the "1" lights only its right strokes (88, 89)
        { 12345, 16, 0, 21 }, // the "1" and "2" fall left of column 0; the "3" starts at 0
    };
    for (const Case& c : kCases) {
        std::vector<uint32_t> pixels(256 * 192, 0);
        result_stats_number(pixels.data(), c.x, 40, c.value);
        const std::vector<bool> columns = drawn_columns(pixels);
        const int first = static_cast<int>(std::find(columns.begin(), columns.end(), true) - columns.begin());
        const int last = 255 - static_cast<int>(std::find(columns.rbegin(), columns.rend(), true) - columns.rbegin());
        EXPECT_EQ(first, c.first) << c.value;
        EXPECT_EQ(last, c.last) << c.value;
    }
}

TEST_F(ResultTest, ConfettiPiecesFallByTheirOwnRules)
{
    std::vector<uint32_t> pixels(256 * 192, 0);
    result_confetti(pixels.data(), 40);
    // Piece 1 at t = 40: age 40 - 11 = 29, y = 3 x 29 / 2 = 43, x = 73 - 29 / 4 = 73 - 7 = 66, width
    // 1 + (1 + 9) mod 4 = 3: a 3 x 3 square of colour 1 over columns 66..68 and rows 38..40.
    EXPECT_EQ(pixels[40 * 256 + 66], 0xffffd95cu);
    EXPECT_EQ(pixels[38 * 256 + 68], 0xffffd95cu);
    EXPECT_EQ(pixels[41 * 256 + 66], 0u);
    EXPECT_EQ(pixels[40 * 256 + 69], 0u);
    // Piece 35 (age 40 - 385 mod 48 = 39): x = 2555 mod 248 - 2 x 39 / 4 = 75 - 19 = 56 (truncated toward zero),
    // y = 5 x 39 / 2 = 97, width 1 + (35 + 13) mod 4 = 1: one pixel of colour 3 at (56, 94).
    EXPECT_EQ(pixels[94 * 256 + 56], 0xff53bc89u);
}

// --- Goldens -------------------------------------------------------------------------------------------------------

TEST_F(ResultTest, TheStagesLookAsDrawn)
{
    for (uint32_t i = 0; i < 28; ++i)
        art_data_0215a51c_u8[i] = static_cast<uint8_t>(i);
    build(kCampaign, true);
    ASSERT_EQ(port_front_result_start(1), 0);
    // Stage 0 with the banner at full weight and every face in: one happy face and two sad ones (F = 2), the second
    // face in from frame 96 + 6 + 18 = 120, as is the prompt (D + 96 = 24 + 96).
    idle_to(130);
    EXPECT_EQ(kit::golden_check("front", "result_outcome_upper", upper_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "result_outcome_lower", lower_.data(), 256, 192), "");
    // Stage 1 once the plates have settled and the confetti falls.
    step(kKeyA);
    while (result_view.stage == kResultOutcome)
        step(0);
    ASSERT_EQ(result_view.stage, kResultVictory);
    idle_to(40);
    EXPECT_EQ(kit::golden_check("front", "result_victory_upper", upper_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "result_victory_lower", lower_.data(), 256, 192), "");
    // Stage 2 after its slide, the units built.
    step(kKeyA);
    ASSERT_EQ(result_view.stage, kResultStatistics);
    idle_to(30);
    EXPECT_EQ(kit::golden_check("front", "result_statistics_upper", upper_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "result_statistics_lower", lower_.data(), 256, 192), "");
    // Stage 3 part-way through the count, drawn over a plain panel.
    speed_score = 150;
    step(kKeyA);
    ASSERT_EQ(result_view.stage, kResultScore);
    for (int i = 0; i < 100; ++i)
        port_front_result_input(0);
    std::fill(lower_.begin(), lower_.end(), 0xff203040u);
    port_front_result_draw_score(lower_.data());
    EXPECT_EQ(kit::golden_check("front", "result_score_lower", lower_.data(), 256, 192), "");
}

} // namespace
} // namespace result_screen_test
