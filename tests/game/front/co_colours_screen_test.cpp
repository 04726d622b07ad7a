// The CO colour room (front-end screen 16) hosted by the front end: its opening from the Design Room page of the main
// menu (and the missing art that keeps it closed), the grid, the palette and the save prompt by keys and by taps,
// a failed save, and goldens of the grid, the palette and the failed save's prompt.
#include "game/battle_view/menu_draw.h"
#include "game/design/design_co_colours.h"
#include "game/design/design_hooks.h"
#include "game/front/co_colours.h"
#include "game/front/front_hooks.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/pointer_event.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "tests/game/front/front_test_support.h"
#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace co_colours_screen_test {
namespace {

using ::testing::HasSubstr;

// The Design Room's doubles: the CO colour save and the COs' skill rank.
struct RoomDoubles {
    std::vector<int> saves; // the masks handed to the save
    int save_answer = 1;
    int32_t skill_rank = 9;
};
RoomDoubles doubles;

int save_colours(int changed)
{
    doubles.saves.push_back(changed);
    return doubles.save_answer;
}

int32_t skill_rank(uint32_t)
{
    return doubles.skill_rank;
}

void room_sound(uint32_t id)
{
    front_test::effects.push_back(id);
}

// The shown CO's pictures: CO 20's first name is "a", so the upper portrait reads "syogun/a" and the lower picture
// "syogun/025" (0xa + 27 = 37); both are one 64 x 64 object centred on the picture's point, a diagonal ramp of
// colours 1..15.
constexpr uint32_t kPictureCo = 20;

void write_pictures()
{
    static const bool written = [] {
        kit::Bytes body(64 * kit::kTileBytes, 0);
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                kit::put_tile_pixel(
                    body, (y / 8) * 8 + x / 8, x % 8, y % 8, static_cast<uint8_t>(1 + (x / 8 + y / 8) % 15));
        kit::RomTree tree(front_test::rom_root());
        tree.add_lz77("syogun/a", body);
        tree.add_lz77("syogun/025", body);
        return true;
    }();
    ASSERT_TRUE(written);
}

class CoColoursScreen : public front_test::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        write_pictures();
        doubles = RoomDoubles {};
        ASSERT_EQ(port_diagnostic_open((dir_ / "kest-debug.log").c_str()), 0);
        DesignHooks design = design_neutral_hooks();
        design.port_unit_audio_effect = room_sound;
        design.port_co_custom_progress_save = save_colours;
        design.port_campaign_skill_rank = skill_rank;
        design_install_hooks(&design);
        FrontHooks front = front_hooks();
        front.dc_open = dc_open;
        front.dc_key = dc_key;
        front.dc_tap = dc_tap;
        front.dc_slide_step = dc_slide_step;
        front.dc_slide_offset = dc_slide_offset;
        front.dc_room_state = dc_room_state;
        front.dc_cell_co = dc_cell_co;
        front.dc_co_available = dc_co_available;
        front.port_campaign_skill_rank = skill_rank;
        front.port_front_icon = port_front_icon;
        front_install_hooks(&front);
        // The army icons of the upper screen are factory icons of the battle art.
        ASSERT_EQ(port_native_battle_art_load(), 1);
        // CO 20's picture names, its one-object body cells and name plate cells (one 32 x 16 object at (0, 0)).
        std::memcpy(savedFiles_, co_info_body_files, sizeof savedFiles_);
        std::memcpy(savedCells_, co_info_body_oam, sizeof savedCells_);
        std::memcpy(savedNameCells_, co_info_name_oam, sizeof savedNameCells_);
        std::memset(co_info_name_oam, 0, sizeof co_info_name_oam);
        const uint8_t plate[8] = { 1, 0, 0x00, 0x40, 0x00, 0x80, 0, 0 };
        std::memcpy(co_info_name_oam, plate, sizeof plate);
        std::memset(co_info_body_files + 96 * kPictureCo, 0, 96);
        co_info_body_files[96 * kPictureCo] = 'a';
        std::memset(co_info_body_oam, 0, sizeof co_info_body_oam);
        const uint8_t cell[8] = { 1, 0, 0xE0, 0x00, 0xE0, 0xC1, 0, 0 }; // a 64 x 64 square at (-32, -32)
        std::memcpy(co_info_body_oam, cell, sizeof cell);
        open_front();
    }
    void TearDown() override
    {
        std::memcpy(co_info_body_files, savedFiles_, sizeof savedFiles_);
        std::memcpy(co_info_body_oam, savedCells_, sizeof savedCells_);
        std::memcpy(co_info_name_oam, savedNameCells_, sizeof savedNameCells_);
        design_install_hooks(nullptr);
        port_diagnostic_close();
        Fixture::TearDown();
    }

    // Buys exactly the given COs (flag-block byte 48 + co / 8, bit co mod 8).
    static void buy(std::initializer_list<uint32_t> cos)
    {
        for (uint32_t byte = 48; byte < 52; ++byte)
            save_records_state.gGameFlagsMid[byte] = 0;
        for (uint32_t co : cos)
            save_records_state.gGameFlagsMid[48 + co / 8]
                = static_cast<uint8_t>(save_records_state.gGameFlagsMid[48 + co / 8] | 1u << (co % 8));
    }
    static uint8_t& setting(uint32_t co) { return save_records_state.gPlayRecords[59 + 28 * co]; }
    // The main menu's Design Room page with its first button (CO colours) chosen by A.
    void open_from_menu()
    {
        front_state.screen = FRONT_MAIN_MENU;
        build_page(8);
        bind_buttons();
        press(kKeyA);
    }
    int32_t press(uint16_t keys)
    {
        const int32_t launch = frame(keys);
        frame();
        return launch;
    }
    void tap(int32_t x, int32_t y)
    {
        port_front_pointer(PointerEvent { kPointerPress, x, y });
        frame();
    }
    std::string log() const { return kit::read_text(dir_ / "kest-debug.log"); }

    kit::TempDir dir_ { "co-colours-screen" };
    uint8_t savedFiles_[sizeof co_info_body_files] = {};
    uint8_t savedCells_[sizeof co_info_body_oam] = {};
    uint8_t savedNameCells_[sizeof co_info_name_oam] = {};
};

TEST_F(CoColoursScreen, TheDesignRoomPageOpensTheRoomOrLogsItsMissingArt)
{
    buy({ 21, 2 });
    {
        kit::TempDir empty("co-colours-no-art");
        kit::ScopedEnv files("KEST_FILES", empty.path().c_str());
        open_from_menu();
        EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
        EXPECT_THAT(log(), HasSubstr("CO editor resources unavailable"));
    }
    open_from_menu();
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_CO_COLOURS));
    EXPECT_EQ(design_co.dc_cell, 1u) << "the first bought CO row by row";
    EXPECT_EQ(port_front_music(), 7) << "the menu's music plays on";
    press(kKeyB); // no change: leaves at once
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
    EXPECT_EQ(port_front_page(), 8u);
}

// Keys, one press a step: the cell, palette mode, chosen button, prompt, its cursor and the save error after each.
struct KeyStep {
    const char* what;
    uint16_t key;
    uint32_t cell;
    uint32_t palette;
    uint32_t variant;
    uint32_t prompt;
    uint32_t yes;
    uint32_t error;
};

TEST_F(CoColoursScreen, KeysChooseAColourAndTheSavePromptSurvivesAFailedSave)
{
    buy({ 20, 21, 2 });
    open_from_menu();
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_CO_COLOURS));
    doubles.save_answer = 0;
    static constexpr KeyStep kSteps[] = {
        { "right to CO 21", kKeyRight, 1, 0, 0, 0, 0, 0 },
        { "A opens its palette", kKeyA, 1, 1, 0, 0, 0, 0 },
        { "right chooses colour 1", kKeyRight, 1, 1, 1, 0, 0, 0 },
        { "A applies it", kKeyA, 1, 1, 1, 0, 0, 0 },
        { "no picture button below rank 10", kKeyDown, 1, 1, 1, 0, 0, 0 },
        { "B back to the grid", kKeyB, 1, 0, 1, 0, 0, 0 },
        { "B with a change asks, on no", kKeyB, 1, 0, 1, 1, 0, 0 },
        { "left to yes", kKeyLeft, 1, 0, 1, 1, 1, 0 },
        { "the save fails: the prompt stays", kKeyA, 1, 0, 1, 1, 1, 1 },
        { "B closes the prompt", kKeyB, 1, 0, 1, 0, 1, 0 },
        { "B asks again", kKeyB, 1, 0, 1, 1, 0, 0 },
    };
    for (const KeyStep& step : kSteps) {
        press(step.key);
        EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_CO_COLOURS)) << step.what;
        EXPECT_EQ(design_co.dc_cell, step.cell) << step.what;
        EXPECT_EQ(design_co.dc_palette_mode, step.palette) << step.what;
        EXPECT_EQ(design_co.dc_variant, step.variant) << step.what;
        EXPECT_EQ(design_co.dc_prompt, step.prompt) << step.what;
        EXPECT_EQ(design_co.dc_yes, step.yes) << step.what;
        EXPECT_EQ(design_co.dc_error, step.error) << step.what;
    }
    EXPECT_EQ(setting(21), 0x08) << "colour 1 in bits 3-5";
    EXPECT_EQ(doubles.saves, std::vector<int>({ 1 << 21 }));
    press(kKeyA); // no: nothing written, the choice dropped, the room left for the menu's page 8
    EXPECT_EQ(doubles.saves.size(), 1u);
    EXPECT_EQ(setting(21), 0x00) << "the declined colour is dropped from memory";
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
    EXPECT_EQ(port_front_page(), 8u);
}

TEST_F(CoColoursScreen, TapsChooseACoAColourAndThePictureAndSave)
{
    buy({ 6, 20 });
    doubles.skill_rank = 10;
    open_from_menu();
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_CO_COLOURS));
    tap(150, 60); // row 2 (y 56..71), column 2: CO 17, not bought
    EXPECT_EQ(design_co.dc_palette_mode, 0u);
    tap(60, 60); // column 1: CO 6, selected and its palette opened
    EXPECT_EQ(design_co.dc_cell, 9u);
    EXPECT_EQ(design_co.dc_palette_mode, 1u);
    tap(170, 60); // button 5: x 159..186, y 53..80
    EXPECT_EQ(setting(6) >> 3 & 7, 5);
    tap(130, 130); // the picture button: x 115..142, y 117..144
    EXPECT_EQ(setting(6) & 0x40, 0x40);
    EXPECT_EQ(design_co.dc_variant, 8u);
    tap(240, 170); // back: the grid
    tap(240, 170); // back with changes: the prompt
    ASSERT_EQ(design_co.dc_prompt, 1u);
    tap(100, 170); // outside the prompt's choices
    EXPECT_EQ(design_co.dc_prompt, 1u);
    tap(160, 170); // yes
    EXPECT_EQ(doubles.saves, std::vector<int>({ 1 << 6 }));
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
}

TEST_F(CoColoursScreen, GoldensOfTheGridThePaletteAndAFailedSave)
{
    // Every CO but 11, 16 and 25 bought (those show black); CO 20 (cell 0, the picture's CO) in colour 2.
    buy({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27 });
    setting(kPictureCo) = 2 << 3;
    doubles.skill_rank = 10;
    open_from_menu();
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_CO_COLOURS));
    EXPECT_EQ(kit::golden_check("co_colours", "grid_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("co_colours", "grid_upper", upper_.data(), 256, 192), "");
    press(kKeyA); // the palette, colour 2 chosen
    press(kKeyRight); // colour 3
    EXPECT_EQ(kit::golden_check("co_colours", "palette_lower", lower_.data(), 256, 192), "");
    press(kKeyA);
    press(kKeyB);
    press(kKeyB);
    press(kKeyLeft);
    doubles.save_answer = 0;
    press(kKeyA);
    ASSERT_EQ(design_co.dc_error, 1u);
    EXPECT_EQ(kit::golden_check("co_colours", "save_failed_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("co_colours", "save_failed_upper", upper_.data(), 256, 192), "");
}

} // namespace
} // namespace co_colours_screen_test
