// The developers' two-front self-check run, in this process with the real SDL2 runtime on its dummy drivers, on the
// folder `kest_fixture prepared-folder` writes. Its linked maps are campaign maps, whose preparation needs the
// campaign event layout: a value that a build gets only from a verified preparation of real data, so the test pins
// the folder's own pin file first (the runs on Versus maps go as processes through self_check_test.sh).
#include "game/campaign/campaign_picker.h"
#include "game/front/front_state.h"
#include "game/port/sdl_pacer.h"
#include "game/program/program_services.h"
#include "game/program/self_check.h"
#include "game/program/startup.h"
#include "game/shell/runtime/pinned_values.h"
#include "shell_main_fixture.h"
#include "tests/case_name.h"
#include "tests/game/port/sdl_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/cutscene_scene_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace self_check_run_test {
namespace {

// Writes the prepared folder (with other battle data when `other`) and pins its pin file's values.
void prepare_pinned_folder(std::string root, bool other)
{
    std::string option = "--other-battle-data";
    char* argv[] = { option.data(), root.data() };
    ASSERT_EQ(other ? kit::run_prepared_folder_command(2, argv) : kit::run_prepared_folder_command(1, argv + 1), 0);
    for (const auto& [name, value] : shelltest::pin_file_entries(kit::read_text(root + "/pinned-values.txt")))
        ASSERT_TRUE(port_pin_set(name.c_str(), value)) << name;
}

// The standard output, standard error, debug log and status of one run of the program.
struct RunOutput {
    int status;
    std::string out, err, log;
};

RunOutput run_captured(const std::vector<std::string>& args)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RunOutput output;
    output.status = shelltest::run_program(args);
    output.out = testing::internal::GetCapturedStdout();
    output.err = testing::internal::GetCapturedStderr();
    for (const std::string& line : shelltest::log_lines())
        output.log += line + "\n";
    return output;
}

// Keeps a failed run's frame dumps below the test's own folder.
void keep_dumps(const std::filesystem::path& start, const std::string& name)
{
    const std::filesystem::path kept = start / "self-check-dumps" / name;
    std::error_code error;
    std::filesystem::remove_all(kept, error);
    std::filesystem::create_directories(kept, error);
    std::filesystem::copy("build/native", kept, error);
    ADD_FAILURE() << "Frame dumps kept in " << kept.string();
}

// A run in a prepared folder whose pins are set.
class PinnedRun : public ::testing::Test {
protected:
    void prepare(bool other)
    {
        shelltest::reset_program();
        sdltest::reset_layer();
        port_sdl_set_clock(&shelltest::kInstantClock);
        prepare_pinned_folder(dir_.path(), other);
    }
    void SetUp() override { prepare(false); }
    void TearDown() override
    {
        port_pin_reset();
        shelltest::reset_program();
        sdltest::reset_layer();
    }

    // The test's own folder: a failing run's frame dumps are kept below it, in self-check-dumps/two-front-smoke.
    std::filesystem::path start_ = std::filesystem::current_path();
    kit::TempDir dir_ { "self-check-run" };
    // The game finds its data in the folder it starts in, as a developer starts it.
    kit::ScopedCwd cwd_ { dir_.path() };
    kit::ScopedEnv data_ { "KEST_DATA", nullptr };
    kit::ScopedEnv files_ { "KEST_FILES", nullptr };
    kit::ScopedEnv pack_ { "KEST_AUDIO_DRIVER_PACK", nullptr };
    kit::ScopedEnv workdir_ { "KEST_LAUNCHER_WORKDIR", nullptr };
    kit::ScopedEnv video_ { "SDL_VIDEODRIVER", "dummy" };
    kit::ScopedEnv audio_ { "SDL_AUDIODRIVER", "dummy" };
};

// The run on the standard folder and on the one with other battle data (`--other-battle-data`).
class SelfCheckRun : public PinnedRun, public kest_test::TableRow<bool> {
protected:
    void SetUp() override { prepare(table_row()); }
};

KEST_TABLE_TEST(SelfCheckRun, TwoFrontRunPassesWithItsLine)
{
    KEST_REQUIRE_SDL();
    const RunOutput run = run_captured({ "--two-front-smoke", "--log" });
    EXPECT_EQ(run.status, 0) << run.err << "--- kest-debug.log\n" << run.log;
    if (run.status != 0)
        keep_dumps(start_, "two-front-smoke");
    EXPECT_EQ(run.out,
        "PASS: SDL two-front linked turns, active bottom/other top map handoff, secondary merge and main result\n");
    // Both screens of run frames 1 and 3: a P6 header and 256 x 384 RGB pixels.
    const std::string header = "P6\n256 384\n255\n";
    for (const char* dump : { "build/native/two-front-live-1.ppm", "build/native/two-front-live-3.ppm" }) {
        kit::Bytes bytes = kit::read_file(dump);
        ASSERT_EQ(bytes.size(), header.size() + 256u * 384u * 3u) << dump;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    }
}

KEST_TABLE(Folders, SelfCheckRun, kest_test::table_values(false, true),
    [](const auto& folder) { return std::string(folder.param ? "OtherData" : "Standard"); });

// The campaign runs on the standard folder (its missions 1..10 are playable; their maps need the campaign event
// layout, pinned as above): each plays its mission from the title to the win and back to the world map, prints its
// line and dumps both screens (one in single-screen mode) at its end.
struct CampaignCase {
    const char* name;
    std::vector<std::string> args;
    uint32_t mission;
    bool dual;
};

class CampaignRun : public PinnedRun, public kest_test::TableRow<CampaignCase> { };

const CampaignCase kCampaignCases[] = {
    { "Mission1", { "--campaign-smoke" }, 1, true },
    { "Mission2", { "--campaign-smoke-2" }, 2, true },
    { "Mission4", { "--campaign-smoke-4" }, 4, true },
    { "Mission5", { "--campaign-smoke-5" }, 5, true },
    { "Mission6", { "--campaign-smoke-6" }, 6, true },
    { "Mission7SingleScreen", { "-s", "--campaign-smoke-7" }, 7, false },
    { "Mission8", { "--campaign-smoke-8" }, 8, true },
    { "Mission9TwoFronts", { "--campaign-smoke-9" }, 9, true },
    { "Mission10", { "--campaign-smoke-10" }, 10, true },
};

KEST_TABLE_TEST(CampaignRun, PlaysItsMissionToTheWinAndBackToTheWorldMap)
{
    KEST_REQUIRE_SDL();
    const CampaignCase& c = table_row();
    std::vector<std::string> args = c.args;
    args.push_back("--log");
    const RunOutput run = run_captured(args);
    EXPECT_EQ(run.status, 0) << run.err << "--- kest-debug.log\n" << run.log;
    if (run.status != 0)
        keep_dumps(start_, std::string("campaign-") + c.name);
    EXPECT_EQ(run.out,
        std::string("PASS: SDL ") + (c.dual ? "dual" : "single") + "-screen campaign mission "
            + std::to_string(c.mission) + ", original briefing, CO setup, deployment and tutorial completion\n");
    const std::string dump = std::string(c.dual ? "build/native/campaign-live-" : "build/native/campaign-live-single-")
        + std::to_string(c.mission) + ".ppm";
    const uint32_t height = c.dual ? 384 : 192;
    const std::string header = "P6\n256 " + std::to_string(height) + "\n255\n";
    kit::Bytes bytes = kit::read_file(dump);
    ASSERT_EQ(bytes.size(), header.size() + 256u * height * 3u) << dump;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
}

KEST_TABLE(Missions, CampaignRun, kest_test::table_rows(kCampaignCases), kest_test::CaseName());

// Mission 4 linked to a map id past the catalog cannot be played: the world map's key cycle passes over it, the run
// never leaves the world map and ends with the front end's guard line, naming the campaign screen and its phase.
using CampaignRunGuard = PinnedRun;

TEST_F(CampaignRunGuard, ARunThatCannotReachItsMissionEndsAtTheFrontGuard)
{
    KEST_REQUIRE_SDL();
    kit::MapCatalog catalog;
    catalog.set_u16(227, kit::map_row::kLinkedMap, 999);
    ASSERT_TRUE(catalog.write(kit::PreparedFolder(dir_.path())));
    const RunOutput run = run_captured({ "--campaign-smoke-4" });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.find("PASS"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("campaign front smoke exceeded guard: screen " + std::to_string(FRONT_CAMPAIGN) + " phase "
                  + std::to_string(kCampaignPhaseWorld) + "\n"),
        std::string::npos)
        << run.err;
}

// A run in the folder that `kest_fixture prepared-folder` writes, with the sound driver pack named by `pack` (the
// folder's own when null).
class KitFolderRun : public ::testing::Test {
protected:
    explicit KitFolderRun(const char* pack = nullptr)
        : pack_("KEST_AUDIO_DRIVER_PACK", pack)
    {
    }
    void SetUp() override
    {
        shelltest::reset_program();
        sdltest::reset_layer();
        port_sdl_set_clock(&shelltest::kInstantClock);
        std::string root = dir_.path();
        char* argv[] = { root.data() };
        ASSERT_EQ(kit::run_prepared_folder_command(1, argv), 0);
    }
    void TearDown() override
    {
        shelltest::reset_program();
        sdltest::reset_layer();
    }

    kit::TempDir dir_ { "kit-folder-run" };
    kit::ScopedCwd cwd_ { dir_.path() };
    kit::ScopedEnv data_ { "KEST_DATA", nullptr };
    kit::ScopedEnv files_ { "KEST_FILES", nullptr };
    kit::ScopedEnv pack_;
    kit::ScopedEnv workdir_ { "KEST_LAUNCHER_WORKDIR", nullptr };
    kit::ScopedEnv video_ { "SDL_VIDEODRIVER", "dummy" };
    kit::ScopedEnv audio_ { "SDL_AUDIODRIVER", "dummy" };
};

// The audio run on a folder whose sound driver pack is missing: the menu part plays through, silent, and the run
// ends with its guard line and status 1 instead of a success line.
class AudioRunGuard : public KitFolderRun {
protected:
    AudioRunGuard()
        : KitFolderRun("missing/kest.bin")
    {
    }
};

TEST_F(AudioRunGuard, WithoutTheSoundPackTheRunFailsWithItsGuardLine)
{
    KEST_REQUIRE_SDL();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = shelltest::run_program({ "--audio-smoke" });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("SDAT audio driver unavailable\n"), std::string::npos) << err;
}

// The battle run with the battle cutscene on, on a folder whose cutscene HUD file (battle/res_battle) is cut short
// below its smallest size: each attack's cutscene is refused with the reader's text and the attack goes on without
// it. The battle plays to the end of the run's script, and the run fails with the reader's text instead of its
// success line.
using CutsceneRunGuard = KitFolderRun;

TEST_F(CutsceneRunGuard, ADamagedCutsceneFileFailsTheRunWhileTheBattleGoesOn)
{
    KEST_REQUIRE_SDL();
    kit::PreparedFolder folder(dir_.path());
    // The intact folder: the run passes after N frames.
    const RunOutput intact = run_captured({ "--battle-smoke" });
    ASSERT_EQ(intact.status, 0) << intact.err;
    const std::string pass = "PASS: native SDL2 move/combat/casualty/turn/sprite/menu-input integration, ";
    const size_t at = intact.out.find(pass);
    ASSERT_NE(at, std::string::npos) << intact.out;
    const unsigned long frames = std::stoul(intact.out.substr(at + pass.size()));
    shelltest::reset_program();
    sdltest::reset_layer();
    port_sdl_set_clock(&shelltest::kInstantClock);

    ASSERT_TRUE(kit::write_file(folder.files_dir() + "/battle/res_battle", kit::cutscene_hud_file(3151)));
    const RunOutput damaged = run_captured({ "--log", "--battle-smoke" });
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.out.find("PASS"), std::string::npos) << damaged.out;
    const std::string fault = "Runtime fault: battle HUD assets invalid (the game goes on)\n";
    EXPECT_NE(damaged.err.find(fault), std::string::npos) << damaged.err;
    EXPECT_NE(damaged.log.find(fault), std::string::npos) << damaged.log;
    // The battle went on to the script's end (the frame after its last, N + 1): day 2 after both players ended day
    // 1, the test unit's fuel spent by its moves (92) and the target destroyed by the attacks (HP 0).
    EXPECT_NE(damaged.err.find("SDL smoke failed at frame " + std::to_string(frames + 1)
                  + ", phase 0, battle frame 0: battle HUD assets invalid (day 2, fuel 92, target HP 0)\n"),
        std::string::npos)
        << damaged.err;
}

// The menu runs on a folder whose Versus maps all have three players: the four-player run finds no map of its count
// on the list and the two-map run no map at all on the two-map list, so neither reaches its battle and each ends
// with the menu runs' guard line and status 1.
struct MenuGuardCase {
    const char* name;
    const char* option;
};

class MenuRunGuard : public AudioRunGuard, public kest_test::TableRow<MenuGuardCase> {
protected:
    void SetUp() override
    {
        AudioRunGuard::SetUp();
        kit::MapCatalog catalog;
        for (uint32_t id = 1; id <= 187; ++id)
            catalog.set_u16(id, kit::map_row::kPlayerCount, 3);
        ASSERT_TRUE(catalog.write(kit::PreparedFolder(dir_.path())));
    }
};

const MenuGuardCase kMenuGuards[] = {
    { "FourPlayers", "--four-player-smoke" },
    { "TwoMaps", "--qv-launch-smoke" },
};

KEST_TABLE_TEST(MenuRunGuard, WithoutAMapToPickTheRunFailsWithItsGuardLine)
{
    KEST_REQUIRE_SDL();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = shelltest::run_program({ table_row().option });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.find("PASS"), std::string::npos) << out;
    EXPECT_NE(err.find("menu smoke did not reach battle\n"), std::string::npos) << err;
}

KEST_TABLE(Runs, MenuRunGuard, kest_test::table_rows(kMenuGuards), kest_test::CaseName());

// The menu run whose battle does not come back to the main menu: its keys reach no battle (no window opens and the
// battle is never left), or the battle is left for a screen other than the main menu. Either way the run ends with
// the guard line of its battle part and status 1, well before the frame guard of the battle runs (6000 frames).
using MenuReturnGuard = KitFolderRun;

// Whether the run's battle has taken keys yet (after that the wrapper below hides the main menu).
bool gLeftForBattle = false;

struct ReturnGuardCase {
    const char* name;
    void (*change)(ProgramServices* services);
};

const ReturnGuardCase kReturnGuards[] = {
    { "KeysReachNoBattle",
        [](ProgramServices* services) { services->battle_view.port_battle_input = [](uint16_t) {}; } },
    { "BattleLeftForAnotherScreen",
        [](ProgramServices* services) {
            services->battle_view.port_battle_input = [](uint16_t keys) {
                gLeftForBattle = true;
                program_game_services().battle_view.port_battle_input(keys);
            };
            services->front.port_front_screen = [] {
                const int32_t screen = program_game_services().front.port_front_screen();
                return gLeftForBattle && screen == FRONT_MAIN_MENU ? int32_t { FRONT_TITLE } : screen;
            };
        } },
};

class MenuReturnGuardRun : public MenuReturnGuard, public kest_test::TableRow<ReturnGuardCase> { };

KEST_TABLE_TEST(MenuReturnGuardRun, EndsWithTheBattleGuardLine)
{
    KEST_REQUIRE_SDL();
    gLeftForBattle = false;
    ProgramServices services = program_services();
    table_row().change(&services);
    program_services_install(&services);
    const RunOutput run = run_captured({ "--menu-smoke" });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.find("PASS"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("battle popup return smoke timed out\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("frame guard"), std::string::npos) << run.err;
}

KEST_TABLE(Runs, MenuReturnGuardRun, kest_test::table_rows(kReturnGuards), kest_test::CaseName());

// The switches each run sets at start-up: the day banner and the daily services are off in the battle runs, the
// two-front run and the menu runs (the two-map launch is one); battle cutscenes are off in the battle runs but the
// cutscene run; the boot intro is off in the menu, Design Room and campaign runs; the direct battle's COs (20 and 4)
// are given only in the CO run. A normal start (and "--battle") keeps all four on.
struct SwitchCase {
    const char* name;
    const char* option; // nullptr: no run
    int banner, cutscene, intro;
    int cos = 0;
};

const SwitchCase kSwitches[] = {
    { "NoRun", nullptr, 1, 1, 1, 1 },
    { "Smoke", "--smoke", 0, 0, 1 },
    { "SmokeHq", "--smoke-hq", 0, 0, 1 },
    { "AnimationSmoke", "--animation-smoke", 0, 0, 1 },
    { "RouteSmoke", "--route-smoke", 0, 0, 1 },
    { "SmokeCo", "--smoke-co", 0, 0, 1, 1 },
    { "BattleSmoke", "--battle-smoke", 0, 1, 1 },
    { "TwoFrontSmoke", "--two-front-smoke", 0, 1, 1 },
    { "MenuSmoke", "--menu-smoke", 0, 1, 0 },
    { "FourPlayerSmoke", "--four-player-smoke", 0, 1, 0 },
    { "AudioSmoke", "--audio-smoke", 0, 1, 0 },
    { "DisplaySmoke", "--display-smoke", 0, 1, 0 },
    { "QvLaunchSmoke", "--qv-launch-smoke", 0, 1, 0 },
    { "DesignSmoke", "--design-smoke", 1, 1, 0 },
    { "DesignInvalidSmoke", "--design-invalid-smoke", 1, 1, 0 },
    { "BootSmoke", "--boot-smoke", 1, 1, 1 },
    { "CampaignSmoke", "--campaign-smoke", 1, 1, 0 },
    { "CampaignSmoke10", "--campaign-smoke-10", 1, 1, 0 },
};

class RunSwitches : public kest_test::TableTest<SwitchCase> {
protected:
    void SetUp() override { shelltest::reset_program(); }
    void TearDown() override
    {
        shelltest::reset_program();
        sdltest::reset_layer();
    }

    kit::TempDir dir_ { "self-check-switches" };
    kit::ScopedCwd cwd_ { dir_.path() }; // the run makes its dump folder below the current folder
};

KEST_TABLE_TEST(RunSwitches, AreSetAsTheRunWants)
{
    const SwitchCase& c = table_row();
    if (c.option != nullptr) {
        const ::SelfCheckRun* run = self_check_find(c.option);
        ASSERT_NE(run, nullptr) << c.option;
        self_check_begin(run);
    }
    EXPECT_EQ(self_check_banner_on(), c.banner);
    EXPECT_EQ(self_check_cutscene_on(), c.cutscene);
    EXPECT_EQ(self_check_intro_on(), c.intro);
    EXPECT_EQ(self_check_direct_cos_on(), c.cos);
}

KEST_TABLE(Start, RunSwitches, kest_test::table_rows(kSwitches), kest_test::CaseName());

// The match's end a battle run expects, by the victory rules: victory tracking runs on a map of 2..4 players; with
// the rout rule (rule bit 0) a player in play that has built a unit and holds none is defeated; then one team left
// (or none) decides the match, won by the first player still in play (in the campaign player 1 when that player is
// on its team, no winner when no one is left); several teams let the match go on.
constexpr SmokeMatchSide kStanding { true, 1, true, true }; // in play, team 1, built, holds a unit
constexpr SmokeMatchSide kRouted { true, 2, true, false }; // in play, team 2, built, holds none

SmokeMatchSide on_team(SmokeMatchSide side, uint8_t team)
{
    side.team = team;
    return side;
}

struct MatchEndCase {
    const char* name;
    uint32_t player_count;
    uint8_t victory_rules;
    bool campaign;
    std::vector<SmokeMatchSide> sides; // players 1..
    uint8_t finished, winner;
};

const MatchEndCase kMatchEnds[] = {
    { "TargetDestroyedRoutsPlayerTwo", 2, 1, false, { kStanding, kRouted }, 1, 1 },
    { "WithoutTheRoutRuleTheMatchGoesOn", 2, 0, false, { kStanding, kRouted }, 0, 0 },
    { "OnlyTheRoutRuleBitCounts", 2, 2, false, { kStanding, kRouted }, 0, 0 },
    { "NothingBuiltIsNoRout", 2, 1, false, { kStanding, { true, 2, false, false } }, 0, 0 },
    { "BothStandingTheMatchGoesOn", 2, 1, false, { kStanding, on_team(kStanding, 2) }, 0, 0 },
    { "PlayerOneRoutedPlayerTwoWins", 2, 1, false, { on_team(kRouted, 1), on_team(kStanding, 2) }, 1, 2 },
    { "BothRoutedIsADraw", 2, 1, false, { on_team(kRouted, 1), kRouted }, 1, 0 },
    { "OneTeamLeftWithoutARout", 2, 0, false, { kStanding, kStanding }, 1, 1 },
    { "OutOfPlayAlreadyIsNotATeam", 2, 0, false, { kStanding, { false, 2, true, true } }, 1, 1 },
    { "ThreePlayersTwoTeamsLeft", 3, 1, false, { kStanding, kRouted, on_team(kStanding, 3) }, 0, 0 },
    { "CampaignAllyWinIsPlayerOnes", 3, 1, true, { on_team(kRouted, 1), kStanding, kRouted }, 1, 1 },
    { "CampaignEnemyWinIsItsOwn", 2, 1, true, { on_team(kRouted, 1), on_team(kStanding, 2) }, 1, 2 },
    { "NoTrackingOnAOnePlayerMap", 1, 1, false, { kRouted }, 0, 0 },
    { "NoTrackingPastFourPlayers", 5, 1, false, { kStanding, kRouted }, 0, 0 },
};

class MatchEnd : public kest_test::TableTest<MatchEndCase> { };

KEST_TABLE_TEST(MatchEnd, FollowsTheVictoryRules)
{
    const MatchEndCase& c = table_row();
    SmokeMatch match;
    match.player_count = c.player_count;
    match.victory_rules = c.victory_rules;
    match.campaign = c.campaign;
    for (size_t i = 0; i < c.sides.size(); ++i)
        match.sides[i + 1] = c.sides[i];
    self_check_match_check(match);
    EXPECT_EQ(match.finished, c.finished);
    EXPECT_EQ(match.winner, c.winner);
    if (c.finished == 0)
        return;
    // A decided match stays as it was decided, whatever the players hold later.
    const SmokeMatch decided = match;
    for (SmokeMatchSide& side : match.sides)
        side = SmokeMatchSide {};
    self_check_match_check(match);
    EXPECT_EQ(match.finished, decided.finished);
    EXPECT_EQ(match.winner, decided.winner);
}

KEST_TABLE(Rules, MatchEnd, kest_test::table_rows(kMatchEnds), kest_test::CaseName());

} // namespace
} // namespace self_check_run_test
