// The chain ROM image -> setup worker -> game, in this process (and so, in the Windows build, the Windows worker and
// game under Wine): the fixture kit's ROM image ("kest_fixture rom"), the worker's whole run on it with its real
// writers, then the game's data check on the folder the worker prepared and a start of the game there, to its title.
// The values that only real data could give (the ROM's SHA-1, the symbol, data and field art lists, the digests and
// the campaign event layout) are the kit's, from the kit's folder alone, as a build configured with
// -DKEST_WORKER_DATA=DIR/worker-data -DKEST_PINNED_VALUES=DIR/pinned-values.txt has them: the worker's data files
// from DIR/worker-data (no list of the repository's own added), every pin (the sound pack's size and SHA-256
// included) from DIR/pinned-values.txt through the settings table.
#include "game/front/front_shell.h"
#include "game/port/sdl_input.h"
#include "game/port/sdl_pacer.h"
#include "game/port/sdl_window.h"
#include "game/program/program_services.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"
#include "setup_worker/prepare_release_assets.h"
#include "setup_worker/prepare_writers.h"
#include "setup_worker/worker_data.h"
#include "shell_main_fixture.h"
#include "tests/game/port/sdl_test_support.h"
#include "tests/setup_worker/kit_rom_pins.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/worker_kit_folder.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace worker_chain_test {
namespace {

// The start of the game: the window answers quit at kStartPolls; the front end's screen at each present, and the
// lower screen of the last one.
constexpr uint32_t kStartPolls = 40;
struct StartWatch {
    uint32_t polls = 0;
    std::vector<int32_t> screens;
    std::vector<uint32_t> lower;
};
StartWatch start;

class WorkerChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::reset_program();
        sdltest::reset_layer();
        ASSERT_TRUE(platform::make_dir(kit_) && platform::make_dir(install_));
        std::string folder = kit_;
        char* argv[] = { folder.data() };
        testing::internal::CaptureStdout();
        const int written = kit::run_rom_command(1, argv);
        rom_said_ = testing::internal::GetCapturedStdout();
        ASSERT_EQ(written, 0);
    }
    void TearDown() override
    {
        port_pin_reset();
        shelltest::reset_program();
        sdltest::reset_layer();
    }

    std::string worker_log() const { return kit::read_text(install_ + "/kest-setup.log"); }
    // The worker's whole run on the kit's image into the install folder, the kit's values pinned.
    void prepare()
    {
        std::string rom = kit_ + "/rom.nds";
        ASSERT_EQ(kest_test::pin_kit_rom_values(kit_ + "/pinned-values.txt"), "");
        const setup::WorkerData data = setup::WorkerData::from_folder(kit_ + "/worker-data");
        std::string name = "prepare_release_assets";
        char* args[] = { name.data(), rom.data(), install_.data() };
        ASSERT_EQ(setup::worker_main(3, args, data, setup::prepare_writers()), 0) << worker_log();
    }

    std::string rom_said_; // what "kest_fixture rom" printed
    kit::TempDir dir_ { "worker-chain" };
    std::string kit_ = dir_ / "kit";
    std::string install_ = dir_ / "install";
    kit::ScopedEnv data_ { "KEST_DATA", nullptr };
    kit::ScopedEnv files_ { "KEST_FILES", nullptr };
    kit::ScopedEnv pack_ { "KEST_AUDIO_DRIVER_PACK", nullptr };
    kit::ScopedEnv workdir_ { "KEST_LAUNCHER_WORKDIR", nullptr };
    // The start names SDL's drivers, as every test that starts SDL does: without a display SDL's own probing of the
    // others leaks inside SDL, which a sanitizer build reports.
    kit::ScopedEnv video_ { "SDL_VIDEODRIVER", "dummy" };
    kit::ScopedEnv audio_ { "SDL_AUDIODRIVER", "dummy" };
};

// "kest_fixture rom" names what it wrote (it said nothing on success).
TEST_F(WorkerChain, TheRomCommandSaysWhatItWrote)
{
    EXPECT_EQ(rom_said_, "wrote " + kit_ + "/rom.nds, " + kit_ + "/worker-data and " + kit_ + "/pinned-values.txt\n");
    EXPECT_TRUE(platform::file_exists(kit_ + "/rom.nds"));
    EXPECT_TRUE(platform::dir_exists(kit_ + "/worker-data"));
    EXPECT_TRUE(platform::file_exists(kit_ + "/pinned-values.txt"));
}

TEST_F(WorkerChain, TheKitsWorkerDataFolderIsCompleteAndHoldsTheRepositorysLists)
{
    const setup::WorkerData data = setup::WorkerData::from_folder(kit_ + "/worker-data");
    EXPECT_NO_THROW(data.require_all());
    // The lists only the repository has, as it has them.
    const setup::WorkerData repository = setup::WorkerData::from_folder(KEST_DEFAULT_WORKER_DATA);
    for (const char* list : { "ports/runtime/presentation_layout.inc", "ports/runtime/co_graphics_layout.txt" }) {
        ASSERT_NE(repository.find(list), nullptr) << list;
        EXPECT_EQ(data.text(list), repository.text(list)) << list;
    }
}

TEST_F(WorkerChain, TheGameAcceptsTheFolderTheWorkerPreparedFromTheKitsImage)
{
    ASSERT_NO_FATAL_FAILURE(prepare());

    // The game started in the install folder, as the launcher starts it.
    const kit::ScopedCwd cwd(install_);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = shelltest::run_program({ "--check-data" });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out, "Native UI, startup, presentation, event and sound data loaded successfully.\n") << err;
}

TEST_F(WorkerChain, TheGameStartsToItsTitleOnTheFolderTheWorkerPrepared)
{
    KEST_REQUIRE_SDL();
    ASSERT_NO_FATAL_FAILURE(prepare());

    start = StartWatch {};
    port_sdl_set_clock(&shelltest::kInstantClock);
    ProgramServices services = program_game_services();
    services.port.port_sdl_poll
        = [](uint16_t* keys) { return ++start.polls >= kStartPolls ? 0 : ::port_sdl_poll(keys); };
    services.port.port_sdl_present = [](const uint32_t* lower) {
        start.screens.push_back(port_front_screen());
        start.lower.assign(lower, lower + kScreenPixelCount);
        return ::port_sdl_present(lower);
    };
    program_services_install(&services);
    const kit::ScopedCwd cwd(install_);
    testing::internal::CaptureStderr();
    const int status = shelltest::run_program({});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err.find("Runtime fault"), std::string::npos) << err;
    // The front end shows its title (screen 0) and draws it: not a dark screen.
    ASSERT_FALSE(start.screens.empty()) << err;
    EXPECT_EQ(start.screens.back(), 0) << err;
    EXPECT_EQ(port_front_intro_active(), 0);
    const auto lit
        = std::count_if(start.lower.begin(), start.lower.end(), [](uint32_t pixel) { return pixel != 0xFF000000u; });
    EXPECT_GT(lit, static_cast<std::ptrdiff_t>(kScreenPixelCount / 2)) << err;
}

} // namespace
} // namespace worker_chain_test
