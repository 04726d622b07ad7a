// The intro runtime: the start on the kit's data, its close, and each start failure's text.
#include "game/intro/boot_sequence.h"
#include "game/intro/intro_hooks.h"
#include "game/intro/intro_runtime.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/shared_ids.h"
#include "tests/game/intro/intro_test_support.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace intro_runtime_test {
namespace {

class IntroRuntimeTest : public intro_test::Fixture {
protected:
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(kScreenPixelCount);
};

TEST_F(IntroRuntimeTest, AStartBeginsSceneFiveAndACloseEndsTheRuntime)
{
    ASSERT_EQ(port_boot_original_begin(), 0) << port_boot_original_error();
    EXPECT_EQ(port_boot_original_scene(), 5u);
    EXPECT_STREQ(port_boot_original_error(), "");
    // The wallpapers are split at their streams: each map follows the tiles, its palette the map.
    EXPECT_GT(intro_wallpapers.RES_WALL_SERETH_MAP, 0u);
    EXPECT_GT(intro_wallpapers.RES_WALL_WIXEL_PALETTE, intro_wallpapers.RES_WALL_WIXEL_MAP);
    // The scenes play in full in intro_scenes_test; here one frame of scene 5.
    EXPECT_EQ(port_boot_original_tick(), 0);
    EXPECT_EQ(port_boot_original_scene(), 5u);
    ASSERT_EQ(port_boot_original_draw(pixels_.data()), 0);
    EXPECT_EQ(port_boot_original_draw(nullptr), -1);
    port_boot_original_close();
    EXPECT_EQ(port_boot_original_tick(), -1);
    EXPECT_EQ(port_boot_original_draw(pixels_.data()), -1);
    EXPECT_EQ(port_boot_original_scene(), 0u);
}

TEST_F(IntroRuntimeTest, AStartFailureKeepsItsTextAndEveryLaterFrameFails)
{
    // The kit's intro data whose portrait cell list claims 13 cells (at most 12 are allowed).
    kit::Bytes thirteen = kit::intro_runtime_data().bytes();
    const kit::Bytes portrait_key = { 0xac, 0x1d, 0x15, 0x02 };
    for (size_t i = 8; i + 10 < thirteen.size(); ++i)
        if (std::equal(portrait_key.begin(), portrait_key.end(), thirteen.begin() + static_cast<long>(i))) {
            thirteen[i + 8] = 13;
            break;
        }
    struct Case {
        const char* name;
        const char* removed; // a file of the ROM tree, or nullptr
        int data; // 0 the kit's data, 1 none, 2 the main program's items only, 3 thirteen portrait cells
        bool presentation;
        const char* error;
    };
    const Case cases[] = {
        { "no intro data", nullptr, 1, true, "Missing or invalid local intro overlay data" },
        { "the main items only", nullptr, 2, true, "Missing or invalid local intro overlay data" },
        { "thirteen portrait cells", nullptr, 3, true, "Missing or invalid local intro overlay data" },
        { "no presentation data", nullptr, 0, false, "Missing local intro presentation data" },
        { "no large texture", "quillsen/0a4", 0, true, "Missing original intro textures" },
        { "no texture palette", "quillsen/0b1", 0, true, "Missing original intro textures" },
        { "no entry texture", "quillsen/0ad", 0, true, "Missing intro entry texture" },
        { "no wallpaper", "pelmar/res_wall_velpo", 0, true, "Missing intro resource res_wall_velpo" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.removed != nullptr)
            std::remove(tree_->path(c.removed).c_str());
        if (c.data == 1)
            remove_intro_data();
        if (c.data == 2)
            replace_intro_data(kit::intro_data().bytes());
        if (c.data == 3)
            replace_intro_data(thirteen);
        if (!c.presentation) {
            IntroHooks hooks = intro_neutral_hooks();
            intro_install_hooks(&hooks);
        }
        EXPECT_EQ(port_boot_original_begin(), -1);
        EXPECT_STREQ(port_boot_original_error(), c.error);
        EXPECT_EQ(port_boot_original_tick(), -1);
        EXPECT_EQ(port_boot_original_draw(pixels_.data()), -1);
        // The boot sequence does not start either and hands the runtime's text on.
        EXPECT_EQ(port_boot_sequence_begin(), -1);
        EXPECT_STREQ(port_boot_sequence_error(), c.error);
    }
    // A damaged wallpaper: a file too short to hold its streams.
    TearDown();
    SetUp();
    tree_->add_raw("pelmar/res_wall_dalt", kit::Bytes(12, 1));
    EXPECT_EQ(port_boot_original_begin(), -1);
    EXPECT_STREQ(port_boot_original_error(), "Invalid intro wallpaper streams");
}

// The opening fails in its own latch: the game's latch stays clear and the log holds none of the opening's text (the
// boot sequence's caller reports it once), only the data opener's line for the missing file; a start after the cause
// is gone runs again with no text.
TEST_F(IntroRuntimeTest, AFailureOfTheOpeningLeavesTheGamesLatchAndLogAlone)
{
    kit::TempDir log_dir;
    const std::string log = log_dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    FaultLatch game {};
    port_fault_set_current(&game);
    const kit::Bytes data = kit::intro_runtime_data().bytes();
    remove_intro_data();
    EXPECT_EQ(port_boot_sequence_begin(), -1);
    EXPECT_STREQ(port_boot_sequence_error(), "Missing or invalid local intro overlay data");
    EXPECT_EQ(game.flag, 0u);
    EXPECT_EQ(port_fault_current(), &game);
    replace_intro_data(data);
    ASSERT_EQ(port_boot_sequence_begin(), 0) << port_boot_sequence_error();
    EXPECT_STREQ(port_boot_sequence_error(), "");
    port_boot_sequence_close();
    port_fault_set_current(nullptr);
    port_diagnostic_close();
    const std::string folder = dir_->path();
    EXPECT_EQ(kit::read_text(log),
        "Native data: could not open intro_data_v2.bin (KEST_DATA=" + folder + "; tried " + folder
            + "): " + std::strerror(ENOENT) + "\n");
}

} // namespace
} // namespace intro_runtime_test
