// The campaign's mission CO picker drawn with the front end's art (this program links the front end, which the
// campaign's own test programs do not): goldens of both screens in the normal campaign's list mode and of the
// hard-campaign picker in a battle, the animated cursor's glide and pulse, the units' blinking marks on the
// miniature, the info view's hand-over, and missing art failing the drawing until it is there again.
#include "game/battle_view/battle_command.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/ui_text.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/game_flags.h"
#include "game/front/front_assets.h"
#include "game/front/front_skin.h"
#include "game/rules/map_load.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/golden.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace campaign_picker_screen_test {
namespace {

constexpr uint32_t kMission = 5; // map 229
constexpr uint32_t kMap = 224 + kMission;

uint32_t pickerFrame = 0;

struct Corners {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    bool operator==(const Corners&) const = default;
};
std::vector<Corners> cornersDrawn;

struct Preview {
    uint32_t co;
    uint32_t page;
    uint32_t slot;
    uint32_t players;
    std::array<uint8_t, 8> cos;
    std::array<uint8_t, 4> countries;
    bool operator==(const Preview&) const = default;
};
std::vector<Preview> previews;

class PickerScreenTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        open_front();
        std::memcpy(savedCos_.data(), campaign_header_cos, savedCos_.size());
        std::memcpy(savedPicks_.data(), campaign_picks, savedPicks_.size());
        std::memcpy(savedOrder_.data(), art_data_0215abe4_u8, savedOrder_.size());
        row_ = const_cast<MapCatalogRow*>(MapHeader_Get(kMap));
        savedRow_ = *row_;
        row_->player_count = 3;
        row_->linked_map_id = 0;
        row_->army[0] = 1;
        row_->army[1] = 2;
        row_->army[2] = 3;
        CampaignHooks hooks = campaign_neutral_hooks();
        hooks.port_input_update = port_input_update;
        hooks.port_front_frame = [] { return pickerFrame; };
        hooks.port_front_frame_step = [] { ++pickerFrame; };
        hooks.wall_layer_at = wall_layer_at;
        hooks.mode_heading = mode_heading;
        hooks.selector_window = selector_window;
        hooks.selector_corners = selector_corners;
        hooks.selector_icon = selector_icon;
        hooks.campaign_cells = campaign_cells;
        hooks.extra_co_portrait_at_flip = extra_co_portrait_at_flip;
        hooks.port_front_icon = port_front_icon;
        hooks.port_ui_text = port_ui_text;
        hooks.front_back_button = front_back_button;
        hooks.Text_GetPrintWidth = Text_GetPrintWidth;
        campaign_install_hooks(&hooks);
        // The kit's name plates have no cell list: one of a 32 x 16 piece (tiles 0..7) and a 16 x 16 piece (8..11).
        std::memcpy(savedNameCells_.data(), co_info_name_oam, savedNameCells_.size());
        const uint16_t cells[7] = { 2, 0x4000, 0x8000, 0, 0x0000, 0x4000 | 32, 8 };
        std::memcpy(co_info_name_oam, cells, sizeof(cells));
        // Army 0: CO and partner open; army 1: CO 3 fixed, partner open. Offered: 20, 21, 3, 5.
        const uint8_t header[8] = { 28, 28, 3, 28, 0, 0, 0, 0 };
        std::memcpy(campaign_header_cos + 8 * kMission, header, 8);
        std::vector<uint32_t> offer = { 20, 21, 3, 5 };
        offer.resize(28, 0);
        std::memcpy(campaign_picks + 4 * 28 * kMission, offer.data(), 4 * 28);
        for (uint32_t co = 0; co < 28; ++co)
            save_records_state.gPlayRecords[59 + 28 * co] = 0;
        std::memset(save_records_state.data_02290118 + 130, 0, 8);
        Co_SetExperience(20, 3000); // rank 3 under the kit's table: three open skill slots
        Co_SetExperience(21, 3000);
        pickerFrame = 8;
        cornersDrawn.clear();
        previews.clear();
    }
    void TearDown() override
    {
        std::memcpy(co_info_name_oam, savedNameCells_.data(), savedNameCells_.size());
        if (row_ != nullptr) {
            std::memcpy(campaign_header_cos, savedCos_.data(), savedCos_.size());
            std::memcpy(campaign_picks, savedPicks_.data(), savedPicks_.size());
            std::memcpy(art_data_0215abe4_u8, savedOrder_.data(), savedOrder_.size());
            *row_ = savedRow_;
        }
        campaign_install_hooks(nullptr);
        front_test::Fixture::TearDown();
    }
    static void load(uint8_t hard)
    {
        save_records_state.data_02290118[kCampaignProfileHardByte] = hard;
        port_front_campaign_loaded(kMap);
    }
    static void record_corners()
    {
        CampaignHooks hooks = campaign_hooks();
        hooks.selector_corners = [](uint32_t*, int32_t left, int32_t right, int32_t top, int32_t bottom) {
            cornersDrawn.push_back({ left, right, top, bottom });
        };
        campaign_install_hooks(&hooks);
    }

    MapCatalogRow* row_ = nullptr;
    MapCatalogRow savedRow_ {};
    std::array<uint8_t, 224> savedCos_ {};
    std::array<uint8_t, 3136> savedPicks_ {};
    std::array<uint8_t, 32> savedOrder_ {};
    std::array<uint8_t, 40> savedNameCells_ {};
};

TEST_F(PickerScreenTest, NormalCampaignInListMode)
{
    GameFlag_Set(kFlagSkillsUnlocked, 1);
    load(0);
    campaign_picker_keys(kKeyA, kKeyA); // the list on slot 0's 20
    campaign_picker_keys(kKeyRight, kKeyRight); // 21 under the cursor, shown in slot 0 at once
    // Frame 8: the edited slot's badge shows (bit 5 clear) and the cursor does not pulse (bits 4..5: 0, shake 3).
    ASSERT_EQ(campaign_picker_draw(lower_.data(), 0), 0);
    EXPECT_EQ(kit::golden_check("campaign", "co_picker_normal_lower", lower_.data(), 256, 192), "");
    ASSERT_EQ(campaign_picker_draw(upper_.data(), 1), 0);
    EXPECT_EQ(kit::golden_check("campaign", "co_picker_normal_upper", upper_.data(), 256, 192), "");
}

TEST_F(PickerScreenTest, HardCampaignPickerInABattle)
{
    uint8_t order[32];
    std::memset(order, 255, sizeof(order));
    const uint8_t cos[6] = { 20, 21, 3, 5, 9, 12 };
    std::memcpy(order, cos, sizeof(cos));
    std::memcpy(art_data_0215abe4_u8, order, sizeof(order));
    for (uint32_t co : cos)
        save_records_state.gPlayRecords[59 + 28 * co] = 0x80;
    save_records_state.gPlayRecords[59 + 28 * 12] = 0; // 12 stays locked: a silhouette
    save_records_state.data_02290118[131] = 12; // partners remembered that the list does not offer: the first free
    save_records_state.data_02290118[133] = 12;
    load(1);
    ASSERT_EQ(port_front_hard_picker_open(), 1);
    port_front_hard_picker_input(kKeyRight); // army 1
    port_front_hard_picker_input(0);
    pickerFrame = 40; // the lower screen steps it to 41: bit 5 set, no pulse
    ASSERT_EQ(port_front_hard_picker_draw(lower_.data(), 0), 0);
    EXPECT_EQ(pickerFrame, 41u) << "the lower screen steps the front end's frame";
    EXPECT_EQ(kit::golden_check("campaign", "co_picker_hard_lower", lower_.data(), 256, 192), "");
    ASSERT_EQ(port_front_hard_picker_draw(upper_.data(), 1), 0);
    EXPECT_EQ(pickerFrame, 41u) << "the upper screen does not";
    EXPECT_EQ(kit::golden_check("campaign", "co_picker_hard_upper", upper_.data(), 256, 192), "");
}

struct CursorCase {
    const char* name;
    uint32_t frame;
    int32_t from_x, from_y; // the last drawn place (-1: none yet)
    int32_t to_x, to_y;
    Corners drawn;
};

class PickerCursorTest : public PickerScreenTest, public kest_test::TableRow<CursorCase> { };

KEST_TABLE_TEST(PickerCursorTest, GlidesHalfWayAndPulsesInward)
{
    const CursorCase& c = table_row();
    load(0);
    record_corners();
    pickerFrame = 16; // no pulse while placing the start
    if (c.from_x >= 0)
        hard_picker_cursor(lower_.data(), c.from_x, c.from_y, 1);
    pickerFrame = c.frame;
    cornersDrawn.clear();
    hard_picker_cursor(lower_.data(), c.to_x, c.to_y, 1);
    ASSERT_EQ(cornersDrawn.size(), 1u);
    EXPECT_EQ(cornersDrawn[0], c.drawn);
}

// Corners at (x + i - 4, x - i + 44) and (y + i - 4, y - i + 12), i the pulse's inset.
KEST_TABLE(Picker, PickerCursorTest,
    kest_test::table_values(
        // First drawing: straight at the target; frame 16 has bit 4 set, so no inset.
        CursorCase { "FirstDrawingAtTheTarget", 16, -1, -1, 100, 50, { 96, 144, 46, 62 } },
        // From (60, 16) to (100, 50): half-way, (80, 33); frame 70 (bits 4..5 clear, 70 mod 16 = 6): inset 3.
        CursorCase { "HalfWayAndPulsing", 70, 60, 16, 100, 50, { 79, 121, 32, 42 } },
        // From (99, 20) to (100, 10): x within one pixel takes the target, y half-way toward it (-5); frame 64: 0.
        CursorCase { "CloseAxisSnaps", 64, 99, 20, 100, 10, { 96, 144, 11, 27 } },
        // From (100, 50) to (90, 50), frame 0x20 + 6: bit 5 set, no pulse; (-10) / 2 = -5.
        CursorCase { "LeftwardWithoutPulse", 38, 100, 50, 90, 50, { 91, 139, 46, 62 } }),
    kest_test::CaseName());

struct UnitMarksCase {
    const char* name;
    uint8_t hard;
    struct Mark {
        int32_t x, y; // the marked cell's top-left corner on the screen
        uint32_t country;
    };
    std::vector<Mark> marks;
};

class PickerUnitMarksTest : public PickerScreenTest, public kest_test::TableRow<UnitMarksCase> { };

// The miniature marks the cells of the mission's predeployed units while bit 5 of the frame is set: the upper screen
// at frame 0x60 differs from the one at frame 0x40 exactly by the marks (the wallpaper is kept still). Map 229 is 30 x
// 20 cells of plain land without headquarters (its hard stream is made the same), so army 0's window of 16 x 8 cells
// starts at the centre (15, 10) less (8, 4): cell (7 + c, 6 + r) at (96 + 4c, 152 + 4r). Players 1..4 have the
// countries 2, 5, 7 and 1. The normal list: a unit before any player record (no army); player 1's units at (7, 6),
// (9, 7) with flag bit 3 (left out), (22, 13) (the window's last cell), (23, 13) (right of the window) and (37, 6) (off
// the map, where its index would fall on cell (7, 7)); player 2's at (10, 8); player 3's at (11, 8) (country 7 has no
// unit colours); player 4's at (12, 9). The hard list: player 2's unit at (14, 10). The kit's mark is a 2 x 2 block of
// colour 3 at (1, 1) of the cell with a pixel of colour 1 at (3, 2).
KEST_TABLE_TEST(PickerUnitMarksTest, UnitsBlinkAsTheirCountrysMarks)
{
    const UnitMarksCase& c = table_row();
    kit::PredeployedRecords normal;
    normal.unit({ .x = 8, .y = 6 })
        .player(1)
        .unit({ .x = 7, .y = 6 })
        .unit({ .x = 9, .y = 7, .flags = 0x08 })
        .unit({ .x = 22, .y = 13 })
        .unit({ .x = 23, .y = 13 })
        .unit({ .x = 37, .y = 6 })
        .player(2)
        .unit({ .x = 10, .y = 8 })
        .player(3)
        .unit({ .x = 11, .y = 8 })
        .player(4)
        .unit({ .x = 12, .y = 9 });
    const kit::Bytes normalList = normal.take();
    kit::PredeployedRecords hard;
    hard.player(2).unit({ .x = 14, .y = 10 });
    const kit::Bytes hardList = hard.take();
    row_->predeployed = normalList.data();
    row_->hard_predeployed = hardList.data();
    row_->hard_map_data = row_->map_data;
    const uint8_t countries[4] = { 2, 5, 7, 1 };
    std::memcpy(row_->army, countries, sizeof(countries));
    CampaignHooks hooks = campaign_hooks();
    hooks.wall_layer_at = [](uint32_t* screen, int32_t) {
        std::fill_n(screen, 256 * 192, 0xFF102030u);
        return 0;
    };
    campaign_install_hooks(&hooks);
    load(c.hard);
    pickerFrame = 0x40;
    ASSERT_EQ(campaign_picker_draw(lower_.data(), 1), 0);
    pickerFrame = 0x60;
    ASSERT_EQ(campaign_picker_draw(upper_.data(), 1), 0);

    std::map<std::pair<int32_t, int32_t>, uint32_t> changed;
    for (int32_t i = 0; i < 256 * 192; ++i)
        if (upper_[i] != lower_[i])
            changed[{ i % 256, i / 256 }] = upper_[i];
    std::map<std::pair<int32_t, int32_t>, uint32_t> want;
    for (const UnitMarksCase::Mark& mark : c.marks) {
        const auto colour
            = [&](uint32_t n) { return bgr555_scaled(bgr555_entry(gArmyPalettes + 32 * (mark.country - 1), n)); };
        for (const auto& [dx, dy] : { std::pair { 1, 1 }, { 2, 1 }, { 1, 2 }, { 2, 2 } })
            want[{ mark.x + dx, mark.y + dy }] = colour(3);
        want[{ mark.x + 3, mark.y + 2 }] = colour(1);
    }
    EXPECT_EQ(changed, want);
}

KEST_TABLE(Picker, PickerUnitMarksTest,
    kest_test::table_values(
        UnitMarksCase { "NormalCampaign", 0, { { 96, 152, 2 }, { 156, 180, 2 }, { 108, 160, 5 }, { 116, 164, 1 } } },
        UnitMarksCase { "HardCampaignReadsItsOwnList", 1, { { 124, 168, 5 } } }),
    kest_test::CaseName());

TEST_F(PickerScreenTest, TheInfoViewDrawsThePreviewOfTheInfoSlot)
{
    CampaignHooks hooks = campaign_hooks();
    hooks.port_menu_co_preview_draw = [](uint32_t*, int, uint32_t co, uint32_t page, uint32_t slot, uint32_t players,
                                          const uint8_t* pairs, const uint8_t* armies) {
        Preview p { co, page, slot, players, {}, {} };
        std::memcpy(p.cos.data(), pairs, 2 * players);
        std::memcpy(p.countries.data(), armies, players);
        previews.push_back(p);
        return 0;
    };
    campaign_install_hooks(&hooks);
    row_->cos[3][0] = 8; // the opponent's CO and partner
    row_->cos[3][1] = 0;
    load(0);
    campaign_picker_keys(kKeyRight, kKeyRight); // slot 2: the fixed CO 3
    campaign_picker_keys(kKeyR, 0);
    campaign_picker_keys(0, kKeyDown);
    ASSERT_EQ(campaign_picker_draw(lower_.data(), 0), 0);
    // Slots 0..5: 20, 21, 3, 5 picked or fixed, then the opponent's 8 and none; countries of players 1..3.
    const Preview expected { 3, 1, 2, 3, { 20, 21, 3, 5, 8, 0, 0, 0 }, { 1, 2, 3, 0 } };
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0], expected);
}

TEST_F(PickerScreenTest, MissingArtFailsTheDrawingUntilItIsThere)
{
    load(0);
    const std::string& root = front_test::rom_root();
    const std::string art = root + "/pelmar/res_syogunselect";
    const std::string aside = art + ".aside";
    ASSERT_EQ(std::rename(art.c_str(), aside.c_str()), 0);
    const int missing = campaign_picker_draw(lower_.data(), 0);
    ASSERT_EQ(std::rename(aside.c_str(), art.c_str()), 0);
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(campaign_picker_draw(lower_.data(), 0), 0) << "loaded on the next call";
    CampaignHooks hooks = campaign_hooks();
    hooks.wall_layer_at = [](uint32_t*, int32_t) { return -1; };
    campaign_install_hooks(&hooks);
    EXPECT_EQ(campaign_picker_draw(upper_.data(), 1), -1) << "a wall layer that cannot be drawn";
}

} // namespace
} // namespace campaign_picker_screen_test
