// The display screen: which wallpapers may be chosen, the cursor's moves through the grid, a choice saved through
// the wallpaper file and read back by the next start, the fresh start of the wallpaper cycle, failures, preview
// mode with its pan, and goldens.
#include "game/campaign/game_flags.h"
#include "game/front/display_screen.h"
#include "game/front/front_assets.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/saves/play_progress.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_battle_art.h"
#include "tests/game/front/front_test_support.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace display_screen_test {
namespace {

// The wallpaper save's answer, when it is not the real one.
int store_answer = 1;
uint32_t store_calls = 0;

int store_stub(uint32_t index)
{
    ++store_calls;
    return store_answer != 0 ? port_front_wallpaper_store(index) : 0;
}

// Unlocks CO `co` as the ending's awards do: bit 31 of its play record's first word.
void unlock_co_wall(uint32_t co)
{
    kit::play_co_set_bits(save_records_state.gPlayRecords, co, kit::kPlayCoUnlockedBit);
}

class DisplayScreen : public front_test::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        store_answer = 1;
        store_calls = 0;
        std::memset(save_records_state.gGameFlagsMid, 0, kGameFlagsMidSize);
        std::memset(save_records_state.gPlayRecords, 0, kPlayRecordsSize);
        FrontHooks hooks = front_hooks();
        hooks.GameFlag_IsSet = GameFlag_IsSet;
        hooks.port_front_wallpaper_load = port_front_wallpaper_load;
        hooks.port_front_wallpaper_store = store_stub;
        front_install_hooks(&hooks);
        open_front();
    }
    void open_display()
    {
        front_state.screen = FRONT_MAIN_MENU;
        ASSERT_EQ(display_open(), 0);
        ASSERT_EQ(front_state.screen, FRONT_DISPLAY);
    }
    void press(uint16_t keys)
    {
        frame(keys);
        frame();
    }

    kit::TempDir dir_ { "display-screen" };
    std::string save_ = dir_ / "wallpaper.save";
    kit::ScopedEnv save_env_ { "KEST_WALLPAPER_SAVE", save_.c_str() };
};

TEST_F(DisplayScreen, AvailabilityFollowsTheCoBitsAndTheFlags)
{
    unlock_co_wall(5);
    // CO 6's last Versus skill set all ones (its record's last byte 0xFF) and every setting but the unlocked bit: no
    // wallpaper.
    kit::poke_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(6) + kit::kPlayCoVersusSetsAt + 12, ~0u);
    kit::play_co_set_bits(save_records_state.gPlayRecords, 6, ~kit::kPlayCoUnlockedBit);
    GameFlag_Set(kFlagWallpaper29Unlocked, 1);
    struct Case {
        uint32_t index;
        int available;
    };
    const Case cases[] = {
        { 0, 1 }, { 20, 1 }, { 21, 1 }, // always
        { 5, 1 }, { 6, 0 }, { 27, 0 }, // by the CO's bit
        { 28, 0 }, { 29, 1 }, { 30, 0 }, // flags 64, 65, 63
    };
    for (const Case& c : cases)
        EXPECT_EQ(display_available(c.index), c.available) << c.index;
}

TEST_F(DisplayScreen, TheCursorMovesThroughTheGridOverWhatCannotBeChosen)
{
    struct Move {
        const char* name;
        bool every; // every wallpaper available, else 0, 20, 21 and those listed
        std::initializer_list<uint32_t> cos;
        uint32_t from;
        uint16_t key;
        uint32_t to;
    };
    const Move moves[] = {
        { "UpFromColumn1Row0", true, {}, 11, kKeyUp, 21 }, // wraps to row 10
        { "UpFromColumn2Row0", true, {}, 22, kKeyUp, 30 }, // rows 9 and 10 of column 2 do not exist
        { "DownFromTheLast", true, {}, 30, kKeyDown, 22 },
        { "RightToTheNearestRow", false, {}, 5, kKeyRight, 20 }, // column 1 holds rows 9, 10: row 9 is nearer
        { "LeftOnlyRow0", false, {}, 20, kKeyLeft, 0 },
        { "RightOverAnEmptyColumn", false, {}, 20, kKeyRight, 0 }, // column 2 is empty: on to column 0
        { "EqualDistanceTakesTheSmallerRow", false, { 14, 18 }, 5, kKeyRight, 14 }, // rows 3 and 7 round row 5
        { "UpSkipsTheLocked", false, { 3 }, 0, kKeyUp, 3 }, // from row 0 round to row 3, the only other one
    };
    for (const Move& m : moves) {
        std::memset(save_records_state.gPlayRecords, 0, kPlayRecordsSize);
        std::memset(save_records_state.gGameFlagsMid, 0, kGameFlagsMidSize);
        if (m.every) {
            for (uint32_t co = 1; co <= 27; ++co)
                unlock_co_wall(co);
            GameFlag_Set(kFlagWallpaper30Unlocked, 1);
            GameFlag_Set(kFlagWallpaper28Unlocked, 1);
            GameFlag_Set(kFlagWallpaper29Unlocked, 1);
        }
        for (uint32_t co : m.cos)
            unlock_co_wall(co);
        open_display();
        display_screen.cursor = m.from;
        press(m.key);
        EXPECT_EQ(display_screen.cursor, m.to) << m.name;
    }
}

TEST_F(DisplayScreen, AChoiceIsSavedShownFromAFreshCycleAndReadBackAtTheNextStart)
{
    unlock_co_wall(7);
    open_display();
    for (int i = 0; i < 40; ++i)
        frame();
    display_screen.cursor = 7;
    const uint32_t frame_before = front_state.frame;
    press(kKeyA);
    EXPECT_EQ(store_calls, 1u);
    EXPECT_EQ(front_art.wallpaper_selection, 7u);
    EXPECT_EQ(front_art.wallpaper_phase_offset, 256u);
    EXPECT_EQ(front_state.wallpaper_origin, frame_before); // the frame of the press
    EXPECT_EQ(kit::read_file(save_), kit::Bytes({ 7 }));
    TiledBackground expected {};
    ASSERT_EQ(wallpaper_read(7, expected), 0);
    EXPECT_EQ(std::memcmp(front_art.wall_layers[2].tiles, expected.tiles, sizeof(expected.tiles)), 0);
    EXPECT_EQ(std::memcmp(front_art.wall_layers[2].palette, expected.palette, sizeof(expected.palette)), 0);
    // The same choice again reads and saves nothing.
    press(kKeyA);
    EXPECT_EQ(store_calls, 1u);
    // B leaves; the next start shows the saved wallpaper.
    press(kKeyB);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    port_front_close();
    front_art.wallpaper_selection = 0;
    open_front();
    EXPECT_EQ(front_art.wallpaper_selection, 7u);
    open_display();
    EXPECT_EQ(display_screen.cursor, 7u);
}

TEST_F(DisplayScreen, AFailedSaveOrAMissingFileKeepsTheShownWallpaper)
{
    unlock_co_wall(7);
    open_display();
    const uint32_t offset = front_art.wallpaper_phase_offset;
    store_answer = 0;
    display_select(7);
    EXPECT_EQ(display_screen.save_failed, 1u);
    EXPECT_EQ(display_screen.cursor, 7u);
    EXPECT_EQ(front_art.wallpaper_selection, 0u);
    EXPECT_EQ(front_art.wallpaper_phase_offset, offset);
    EXPECT_TRUE(kit::read_file(save_).empty());
    // A choice of an available wallpaper clears the line; a wallpaper whose file is gone sets it again.
    display_select(20);
    EXPECT_EQ(display_screen.save_failed, 1u); // saving still fails
    store_answer = 1;
    display_select(0);
    EXPECT_EQ(display_screen.save_failed, 0u);
    kit::TempDir empty { "display-empty" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    display_select(21);
    EXPECT_EQ(display_screen.save_failed, 1u);
    EXPECT_EQ(front_art.wallpaper_selection, 0u);
    EXPECT_EQ(store_calls, 2u); // the missing file is never saved
}

TEST_F(DisplayScreen, TouchesChooseOnlyAvailableEntriesAndPreviewPans)
{
    open_display();
    const int32_t x5 = art_data_ov005_0236a5a0_u8_4[5][0];
    const int32_t y5 = art_data_ov005_0236a5a0_u8_4[5][1];
    port_front_click(x5 + 10, y5 + 5); // locked: not even the cursor moves
    EXPECT_EQ(display_screen.cursor, 0u);
    EXPECT_EQ(store_calls, 0u);
    port_front_click(230, 140); // preview on
    EXPECT_EQ(display_screen.preview, 1u);
    press(kKeyLeft); // the pan stops at 0
    EXPECT_EQ(display_screen.scroll, 0u);
    press(kKeyRight);
    EXPECT_EQ(display_screen.scroll, 1u);
    display_screen.scroll = 64;
    press(kKeyRight); // and stops at 64
    EXPECT_EQ(display_screen.scroll, 64u);
    port_front_click(100, 100); // nothing else answers in preview mode
    EXPECT_EQ(display_screen.preview, 1u);
    port_front_click(240, 170); // the back corner leaves preview mode only
    EXPECT_EQ(display_screen.preview, 0u);
    EXPECT_EQ(front_state.screen, FRONT_DISPLAY);
    press(kKeyR); // R: preview again, B leaves it
    EXPECT_EQ(display_screen.preview, 1u);
    press(kKeyB);
    EXPECT_EQ(display_screen.preview, 0u);
    port_front_click(240, 170);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
}

TEST_F(DisplayScreen, AMissingWindowMapIsAFault)
{
    kit::TempDir empty { "display-no-map" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    front_state.screen = FRONT_MAIN_MENU;
    EXPECT_EQ(display_open(), -1);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    ASSERT_EQ(latch_.flag, 1u);
    EXPECT_STREQ(latch_.text, "Display window map unavailable");
}

TEST_F(DisplayScreen, Goldens)
{
    unlock_co_wall(3);
    unlock_co_wall(12);
    GameFlag_Set(kFlagWallpaper30Unlocked, 1);
    open_display();
    display_select(12);
    display_screen.cursor = 3;
    frame();
    EXPECT_EQ(kit::golden_check("front", "display_list_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "display_upper", upper_.data(), 256, 192), "");
    store_answer = 0;
    display_select(30);
    press(kKeyR);
    display_screen.scroll = 40;
    frame();
    EXPECT_EQ(kit::golden_check("front", "display_preview_lower", lower_.data(), 256, 192), "");
}

} // namespace
} // namespace display_screen_test
