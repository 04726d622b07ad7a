// The developers' two-front self-check run, in this process with the real SDL2 runtime on its dummy drivers, on the
// folder `kest_fixture prepared-folder` writes. Its linked maps are campaign maps, whose preparation needs the
// campaign event layout: a value that a build gets only from a verified preparation of real data, so the test pins
// the folder's own pin file first (the runs on Versus maps go as processes through self_check_test.sh).
#include "game/shell/port/sdl_pacer.h"
#include "game/shell/program/startup.h"
#include "game/shell/runtime/pinned_values.h"
#include "shell_main_fixture.h"
#include "tests/case_name.h"
#include "tests/game/shell/port/sdl_test_support.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace self_check_run_test {
namespace {

// The run on the standard folder and on the one with other battle data (`--other-battle-data`).
class SelfCheckRun : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        shelltest::reset_program();
        sdltest::reset_layer();
        port_sdl_set_clock(&shelltest::kInstantClock);
        std::string root = dir_.path();
        std::string other = "--other-battle-data";
        char* argv[] = { other.data(), root.data() };
        ASSERT_EQ(
            GetParam() ? kit::run_prepared_folder_command(2, argv) : kit::run_prepared_folder_command(1, argv + 1), 0);
        std::istringstream pins(kit::read_text(dir_ / "pinned-values.txt"));
        std::string name;
        std::string value;
        while (pins >> name >> value)
            ASSERT_TRUE(port_pin_set(name.c_str(), value)) << name;
    }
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

TEST_P(SelfCheckRun, TwoFrontRunPassesWithItsLine)
{
    KEST_REQUIRE_SDL();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--two-front-smoke", "--log" });
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::string log;
    for (const std::string& line : shelltest::log_lines())
        log += line + "\n";
    EXPECT_EQ(status, 0) << err << "--- kest-debug.log\n" << log;
    if (status != 0) {
        const std::filesystem::path kept = start_ / "self-check-dumps" / "two-front-smoke";
        std::error_code error;
        std::filesystem::remove_all(kept, error);
        std::filesystem::create_directories(kept, error);
        std::filesystem::copy("build/native", kept, error);
        ADD_FAILURE() << "Frame dumps kept in " << kept.string();
    }
    EXPECT_EQ(out,
        "PASS: SDL two-front linked turns, active bottom/other top map handoff, secondary merge and main result\n");
    // Both screens of run frames 1 and 3: a P6 header and 256 x 384 RGB pixels.
    const std::string header = "P6\n256 384\n255\n";
    for (const char* dump : { "build/native/two-front-live-1.ppm", "build/native/two-front-live-3.ppm" }) {
        kit::Bytes bytes = kit::read_file(dump);
        ASSERT_EQ(bytes.size(), header.size() + 256u * 384u * 3u) << dump;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, SelfCheckRun, ::testing::Bool(),
    [](const auto& folder) { return std::string(folder.param ? "OtherData" : "Standard"); });

// The audio run on a folder whose sound driver pack is missing: the menu part plays through, silent, and the run
// ends with its guard line and status 1 instead of a success line.
class AudioRunGuard : public ::testing::Test {
protected:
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

    kit::TempDir dir_ { "audio-run-guard" };
    kit::ScopedCwd cwd_ { dir_.path() };
    kit::ScopedEnv data_ { "KEST_DATA", nullptr };
    kit::ScopedEnv files_ { "KEST_FILES", nullptr };
    kit::ScopedEnv pack_ { "KEST_AUDIO_DRIVER_PACK", "missing/kest.bin" };
    kit::ScopedEnv workdir_ { "KEST_LAUNCHER_WORKDIR", nullptr };
    kit::ScopedEnv video_ { "SDL_VIDEODRIVER", "dummy" };
    kit::ScopedEnv audio_ { "SDL_AUDIODRIVER", "dummy" };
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

// The menu runs on a folder whose Versus maps all have three players: the four-player run finds no map of its count
// on the list and the two-map run no map at all on the two-map list, so neither reaches its battle and each ends
// with the menu runs' guard line and status 1.
struct MenuGuardCase {
    const char* name;
    const char* option;
};

class MenuRunGuard : public AudioRunGuard, public ::testing::WithParamInterface<MenuGuardCase> {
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

TEST_P(MenuRunGuard, WithoutAMapToPickTheRunFailsWithItsGuardLine)
{
    KEST_REQUIRE_SDL();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = shelltest::run_program({ GetParam().option });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.find("PASS"), std::string::npos) << out;
    EXPECT_NE(err.find("menu smoke did not reach battle\n"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Runs, MenuRunGuard, ::testing::ValuesIn(kMenuGuards), kest_test::CaseName());

} // namespace
} // namespace self_check_run_test
