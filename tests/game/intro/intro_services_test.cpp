// The intro runtime's services: the resource cache, copies checked against their native region, compressed
// resources, the commander pictures and palettes by id, and the clock.
#include "game/intro/intro_errors.h"
#include "game/intro/intro_services.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_tasks.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace intro_services_test {
namespace {

class IntroServicesTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    kit::TempDir dir_ { "intro-services" };
    kit::RomTree tree_ { dir_.path() };
    kit::ScopedEnv files_ { "KEST_FILES", dir_.path().c_str() };
};

TEST_F(IntroServicesTest, AResourceIsReadOnceAndAMissingOneIsNamed)
{
    tree_.add_raw("quillsen/r10", { 1, 2, 3, 4, 5 });
    tree_.add_raw("pelmar/res_wall_oxil", { 9, 8 });
    uint64_t size = 0;
    const uint8_t* first = B_Ov004_GetResourceData("r10", &size);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(size, 5u);
    // Gone from the tree, still in the cache.
    std::filesystem::remove(tree_.path("quillsen/r10"));
    EXPECT_EQ(B_Ov004_GetResourceData("r10"), first);
    // Wallpapers come from "pelmar".
    const uint8_t* wall = B_Ov004_GetResourceData("res_wall_oxil", &size);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall[0], 9);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");

    // A missing resource names itself over an earlier text.
    port_fault_keep(intro_fault(), "Intro map range");
    EXPECT_EQ(B_Ov004_GetResourceData("r11"), nullptr);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Missing intro resource r11");
    // An id is no name.
    intro_error_clear();
    EXPECT_EQ(B_Ov004_GetResourceData(reinterpret_cast<const char*>(uintptr_t { 4095 })), nullptr);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Invalid intro resource key");
}

TEST_F(IntroServicesTest, CopiesAndFillsStayInsideTheirRegion)
{
    struct Case {
        const char* name;
        void (*operation)();
        const char* error;
    };
    static uint8_t outside[64];
    const Case cases[] = {
        { "CopyFits", [] { B_Mem_Copy32(outside, intro_video.intro_pal[0] + 1024 - 32, 32); }, "" },
        { "CopyPastPalette", [] { B_Mem_Copy32(outside, intro_video.intro_pal[0] + 1024 - 32, 36); },
            "Intro copy outside native buffer" },
        { "CopyOutside", [] { B_Mem_Copy32(intro_video.intro_pal[0], outside, 4); },
            "Intro copy outside native buffer" },
        { "ZeroPastBuffer", [] { B_Mem_Zero32(0, intro_services.intro_bg3_buffer + 65532, 8); },
            "Intro clear outside native buffer" },
        { "AddPastMap", [] { B_TileMap_AddToEntries(intro_video.intro_maps[7] + 12286, 4, 1); }, "Intro map range" },
        // Rows 190 and 191 of a 32-wide map end at byte 12,288, the map's end; a row above the map is refused.
        { "RectangleFits", [] { B_Bg_FillRect(intro_video.intro_maps[7], 1, 190, 2, 2, 7); }, "" },
        { "RectangleAboveMap", [] { B_Bg_FillRect(intro_video.intro_maps[7], 0, -1, 2, 2, 9); },
            "Intro map rectangle range" },
        { "UnpackOutsideResources", [] { B_Data_Unpack(outside, intro_services.intro_bg3_buffer); },
            "Invalid intro compressed resource or destination" },
    };
    for (const Case& c : cases) {
        intro_error_clear();
        c.operation();
        EXPECT_STREQ(port_fault_text(intro_fault()), c.error) << c.name;
    }
    // The rectangle that fits wrote its four entries, the one above the map nothing.
    EXPECT_EQ(
        intro_video.intro_maps[7][(191 * 32 + 2) * 2] | intro_video.intro_maps[7][(191 * 32 + 2) * 2 + 1] << 8, 7);
    EXPECT_EQ(intro_video.intro_maps[7][191 * 64], 0);
    // Fills write whole words of the value, little-endian.
    B_Mem_Zero32(0x11223344, intro_services.intro_block_buffer, 8);
    EXPECT_EQ(intro_services.intro_block_buffer[4], 0x44);
    EXPECT_EQ(intro_services.intro_block_buffer[7], 0x11);
}

TEST_F(IntroServicesTest, CommanderPicturesAndPalettesByIdAndAPackedResource)
{
    // Commander 21's body file "c21.bin": 1,000 bytes of 5, decoded and zero-filled to 16,384 bytes.
    std::snprintf(reinterpret_cast<char*>(co_info_body_files + 21 * 96), 96, "c21.bin");
    tree_.add_lz77("syogun/c21.bin", kit::Bytes(1000, 5));
    port_co_mood_palettes[20 * 256 + 3] = 0x7C;
    std::memset(intro_video.intro_obj[0], 0xEE, 16384 + 16);
    B_Ov004_CopyResource(0x1015, intro_video.intro_obj[0]);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    EXPECT_EQ(intro_video.intro_obj[0][999], 5);
    EXPECT_EQ(intro_video.intro_obj[0][1000], 0);
    EXPECT_EQ(intro_video.intro_obj[0][16383], 0);
    EXPECT_EQ(intro_video.intro_obj[0][16384], 0xEE);
    // Commander 20's palette row, its first 32 bytes.
    co_copy(0x2014, intro_video.intro_pal[0] + 512);
    EXPECT_EQ(intro_video.intro_pal[0][512 + 3], 0x7C);

    struct Case {
        uint32_t id;
        const char* error;
    };
    const Case cases[] = {
        { 0x101C, "Intro CO resource id" }, // commander 28
        { 0x1003, "Intro CO picture kind" }, // commander 3 has no body file
        { 0x3001, "Intro CO picture kind" },
    };
    for (const Case& c : cases) {
        intro_error_clear();
        co_copy(c.id, intro_video.intro_obj[0]);
        EXPECT_STREQ(port_fault_text(intro_fault()), c.error) << c.id;
    }
    std::snprintf(reinterpret_cast<char*>(co_info_body_files + 4 * 96), 96, "c4.bin");
    intro_error_clear();
    co_copy(0x1004, intro_video.intro_obj[0]);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Missing intro CO picture");

    // A packed resource: 4 bytes of header, then an LZ77 stream unpacked from inside it.
    kit::Bytes packed = { 0xAA, 0xBB, 0xCC, 0xDD };
    tree_.add_lz77("quillsen/r12.tmp", kit::Bytes(300, 6));
    const kit::Bytes stream = kit::read_file(tree_.path("quillsen/r12.tmp"));
    packed.insert(packed.end(), stream.begin(), stream.end());
    tree_.add_raw("quillsen/r12", packed);
    intro_error_clear();
    B_Data_Unpack(B_Ov004_GetResourceData("r12") + 4, intro_services.intro_bg3_buffer);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    EXPECT_EQ(intro_services.intro_bg3_buffer[299], 6);
}

TEST_F(IntroServicesTest, TheClockCountsFramesAndHandheldTicks)
{
    intro_tasks.intro_ticks = 100;
    B_Ov004_StartClock(&intro_state);
    intro_state.events[5] = 1; // a timed event of the scene
    intro_tasks.intro_ticks = 160;
    B_Ov004_UpdateElapsedFrames(&intro_state);
    EXPECT_EQ(intro_state.elapsed, 60);
    B_Ov004_ResetClock(&intro_state);
    EXPECT_EQ(intro_state.elapsed, 0);
    EXPECT_EQ(intro_state.events[5], 0u);
    // 60 frames: 60 * 33,513,982 / 3,840 = 523,655.97, truncated.
    intro_tasks.intro_ticks = 60;
    EXPECT_EQ(B_OS_GetTick(), 523655u);
}

} // namespace
} // namespace intro_services_test
