// The chain ROM image -> setup worker -> game, in this process (and so, in the Windows build, the Windows worker and
// game under Wine): the fixture kit's ROM image ("kest_fixture rom"), the worker's whole run on it with its real
// writers, then the game's data check on the folder the worker prepared.
// The values that only real data could give (the ROM's SHA-1, the symbol, data and field art lists, the digests and
// the campaign event layout) are the kit's, from the kit's folder alone, as a build configured with
// -DKEST_WORKER_DATA=DIR/worker-data -DKEST_PINNED_VALUES=DIR/pinned-values.txt has them: the worker's data files
// from DIR/worker-data (no list of the repository's own added), every pin (the sound pack's size and SHA-256
// included) from DIR/pinned-values.txt through the settings table.
#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"
#include "setup_worker/prepare_release_assets.h"
#include "setup_worker/prepare_writers.h"
#include "setup_worker/worker_data.h"
#include "shell_main_fixture.h"
#include "tests/game/shell/port/sdl_test_support.h"
#include "tests/setup_worker/kit_rom_pins.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/worker_kit_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace worker_chain_test {
namespace {

class WorkerChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::reset_program();
        sdltest::reset_layer();
        ASSERT_TRUE(platform::make_dir(kit_) && platform::make_dir(install_));
        std::string folder = kit_;
        char* argv[] = { folder.data() };
        ASSERT_EQ(kit::run_rom_command(1, argv), 0);
    }
    void TearDown() override
    {
        port_pin_reset();
        shelltest::reset_program();
        sdltest::reset_layer();
    }

    std::string worker_log() const { return kit::read_text(install_ + "/kest-setup.log"); }

    kit::TempDir dir_ { "worker-chain" };
    std::string kit_ = dir_ / "kit";
    std::string install_ = dir_ / "install";
    kit::ScopedEnv data_ { "KEST_DATA", nullptr };
    kit::ScopedEnv files_ { "KEST_FILES", nullptr };
    kit::ScopedEnv pack_ { "KEST_AUDIO_DRIVER_PACK", nullptr };
    kit::ScopedEnv workdir_ { "KEST_LAUNCHER_WORKDIR", nullptr };
};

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
    std::string rom = kit_ + "/rom.nds";
    ASSERT_EQ(kest_test::pin_kit_rom_values(kit_ + "/pinned-values.txt"), "");
    const setup::WorkerData data = setup::WorkerData::from_folder(kit_ + "/worker-data");
    std::string name = "prepare_release_assets";
    char* args[] = { name.data(), rom.data(), install_.data() };
    ASSERT_EQ(setup::worker_main(3, args, data, setup::prepare_writers()), 0) << worker_log();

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

} // namespace
} // namespace worker_chain_test
