// The Varovu Duvu shop: the rows its gates offer, purchases with the progress save and the byte-exact rollback when
// that save fails, keys and taps, the missing art, and goldens of both screens.
#include "game/campaign/game_flags.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/shop_catalog.h"
#include "game/front/shop_screen.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_map_catalog.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace shop_screen_test {
namespace {

using ::testing::HasSubstr;

// The progress save: its answer, and the flag block and points it was asked to write.
struct SaveRecorder {
    int answer = 1;
    uint32_t calls = 0;
    std::vector<uint8_t> flags;
    uint32_t points = 0;
};
SaveRecorder saves;

int record_save()
{
    ++saves.calls;
    saves.flags.assign(save_records_state.gGameFlagsMid, save_records_state.gGameFlagsMid + kGameFlagsMidSize);
    saves.points = shop_points();
    return saves.answer;
}

void set_points(uint32_t points)
{
    std::memcpy(save_records_state.gPlayRecords, &points, sizeof(points));
}

bool map_owned(uint32_t map)
{
    return ((save_records_state.gGameFlagsMid[10 + map / 8] >> (map % 8)) & 1u) != 0;
}

class ShopScreen : public front_test::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        saves = SaveRecorder {};
        std::memset(save_records_state.gGameFlagsMid, 0, kGameFlagsMidSize);
        std::memset(save_records_state.gPlayRecords, 0, kPlayRecordsSize);
        ASSERT_NE(port_native_maps_load(), 0);
        FrontHooks hooks = front_hooks();
        hooks.GameFlag_IsSet = GameFlag_IsSet;
        hooks.GameFlag_Set = GameFlag_Set;
        hooks.port_war_progress_save = record_save;
        front_install_hooks(&hooks);
        open_front();
        ASSERT_EQ(port_diagnostic_open((dir_ / "kest-debug.log").c_str()), 0);
    }
    void TearDown() override
    {
        port_diagnostic_close();
        Fixture::TearDown();
    }
    void open_shop()
    {
        ASSERT_EQ(shop_open(), 0);
        ASSERT_EQ(front_state.screen, FRONT_SHOP);
    }
    // The message dismissed with A: browsing.
    void open_and_browse()
    {
        open_shop();
        frame(kKeyA);
        frame();
        ASSERT_EQ(shop.prompt, 0u);
    }
    // Presses `keys` for one frame and releases them for the next.
    void press(uint16_t keys)
    {
        frame(keys);
        frame();
    }
    std::string log()
    {
        port_diagnostic_close();
        return kit::read_text(dir_ / "kest-debug.log");
    }

    kit::TempDir dir_ { "shop-screen" };
};

// On never-seeded progress the shop seeds the sets; then, with no game flag set, it offers the 27 rows of category
// 16 (69..95), the 12 maps of category 17 (57..68: the seeding sets all of byte 8) and the 10 CO-colour rows of
// category 22 whose CO is not sold (bits 2, 4..10, 18, 19): 49 rows, 9 pages. Each gate adds its rows.
struct GateCase {
    const char* name;
    uint32_t flag; // game flag set before opening (0: none)
    uint32_t count;
};

const GateCase kGates[] = {
    { "NoFlag", 0, 49 },
    { "Flag33", 33, 61 }, // categories 0, 10, 13, 21: rows 6, 8, 9 and the nine CO rows 14, 15, 19..25
    { "Flag42", 42, 54 }, // categories 5..9: rows 7 and 53..56
    { "Flag35", 35, 52 }, // category 19: the colours of COs 3, 17 and 21, all three unsold
    { "Flag36", 36, 53 }, // categories 18, 20: row 13 and the three CO rows 16..18
    { "Flag34", 34, 50 }, // category 1: row 26, CO 11
};

class ShopGates : public ShopScreen, public kest_test::TableRow<GateCase> { };

KEST_TABLE_TEST(ShopGates, TheGatesOfferTheirRows)
{
    const GateCase& c = table_row();
    if (c.flag != 0)
        GameFlag_Set(GameFlag_FromId(c.flag), 1);
    open_shop();
    EXPECT_EQ(port_front_shop_count(), c.count);
    EXPECT_EQ(shop.prompt, 1u);
    EXPECT_STREQ(shop.message, "Welcome to Varovu Duvu!");
    for (uint32_t i = 0; i < shop.count; ++i) {
        const uint32_t category = shop_catalog[shop.items[i]].category;
        EXPECT_TRUE(category != 11 && category != 12 && category != 14 && category != 15) << shop.items[i];
    }
}

KEST_TABLE(Shop, ShopGates, kest_test::table_rows(kGates),
    [](const ::testing::TestParamInfo<GateCase>& gate) { return gate.param.name; });

// Category 17 (the 12 maps of rows 57..68) is offered by bit 7 of flag-block byte 8 alone.
TEST_F(ShopScreen, CategorySeventeenFollowsBitSevenOfByteEight)
{
    shop_seed_flags();
    save_records_state.gGameFlagsMid[8] = 0x7F;
    open_shop();
    EXPECT_EQ(port_front_shop_count(), 37u);
    save_records_state.gGameFlagsMid[8] = 0x80;
    open_shop();
    EXPECT_EQ(port_front_shop_count(), 49u);
}

TEST_F(ShopScreen, ABuyWithExactlyThePriceSavesAndLeavesNoPoints)
{
    open_and_browse();
    // The first row on offer is catalogue row 28: CO 2's colours, 150 points.
    ASSERT_EQ(shop.items[0], 28u);
    set_points(150);
    press(kKeyA); // the question, Yes highlighted
    ASSERT_EQ(shop.prompt, 2u);
    press(kKeyA);
    EXPECT_EQ(saves.calls, 1u);
    EXPECT_EQ(saves.points, 0u);
    EXPECT_EQ(shop_points(), 0u);
    EXPECT_EQ((save_records_state.gGameFlagsMid[48] >> 2) & 1u, 1u); // CO 2's colours
    EXPECT_EQ(shop.prompt, 3u);
    EXPECT_STREQ(shop.message, "Thanks for your business!");
    EXPECT_EQ(shop.count, 48u);
    EXPECT_NE(shop.items[0], 28u);
}

TEST_F(ShopScreen, AFailedSaveRestoresFlagsAndPointsByteForByte)
{
    map_tables.Ov000_gMapHeaders[180].linked_map_id = 200;
    open_and_browse();
    // Row 66 sells map 180 (kind 2, 1,000 points), linked to map 200.
    uint32_t at = 0;
    while (at < shop.count && shop.items[at] != 66)
        ++at;
    ASSERT_LT(at, shop.count);
    shop.page = at / 6;
    shop.row = at % 6;
    set_points(1234);
    save_records_state.gPlayRecords[100] = 0x5A;
    const std::vector<uint8_t> flags(
        save_records_state.gGameFlagsMid, save_records_state.gGameFlagsMid + kGameFlagsMidSize);
    const std::vector<uint8_t> records(
        save_records_state.gPlayRecords, save_records_state.gPlayRecords + kPlayRecordsSize);
    const uint32_t count = shop.count;
    saves.answer = 0;
    press(kKeyA);
    press(kKeyA);
    // The save was asked for with the purchase made: both maps unlocked, 234 points left.
    ASSERT_EQ(saves.calls, 1u);
    EXPECT_EQ(saves.points, 234u);
    EXPECT_EQ((saves.flags[10 + 180 / 8] >> (180 % 8)) & 1u, 1u);
    EXPECT_EQ((saves.flags[10 + 200 / 8] >> (200 % 8)) & 1u, 1u);
    // Then everything was put back, and the list kept.
    EXPECT_EQ(
        std::vector<uint8_t>(save_records_state.gGameFlagsMid, save_records_state.gGameFlagsMid + kGameFlagsMidSize),
        flags);
    EXPECT_EQ(std::vector<uint8_t>(save_records_state.gPlayRecords, save_records_state.gPlayRecords + kPlayRecordsSize),
        records);
    EXPECT_EQ(shop.count, count);
    EXPECT_EQ(shop.prompt, 3u);
    EXPECT_STREQ(shop.message, "Could not save your purchase.");
    // With the save working the same purchase unlocks both maps.
    saves.answer = 1;
    press(kKeyA);
    press(kKeyA);
    press(kKeyA);
    EXPECT_TRUE(map_owned(180));
    EXPECT_TRUE(map_owned(200));
    EXPECT_EQ(shop_points(), 234u);
}

TEST_F(ShopScreen, TooFewPointsChangeNothing)
{
    open_and_browse();
    set_points(149);
    const std::vector<uint8_t> flags(
        save_records_state.gGameFlagsMid, save_records_state.gGameFlagsMid + kGameFlagsMidSize);
    press(kKeyA);
    press(kKeyA);
    EXPECT_EQ(saves.calls, 0u);
    EXPECT_EQ(shop_points(), 149u);
    EXPECT_EQ(
        std::vector<uint8_t>(save_records_state.gGameFlagsMid, save_records_state.gGameFlagsMid + kGameFlagsMidSize),
        flags);
    EXPECT_EQ(shop.prompt, 3u);
    EXPECT_STREQ(shop.message, "You don't have enough points.");
}

TEST_F(ShopScreen, BuyingTheLastEntryOfTheLastPageMovesTheHighlight)
{
    open_and_browse();
    set_points(100000);
    // 49 rows: the last page (8) holds one entry; buying it empties the page, so the highlight goes to the new
    // last page, 7, keeping row 0.
    press(kKeyL);
    ASSERT_EQ(shop.page, 8u);
    press(kKeyA);
    press(kKeyA);
    EXPECT_EQ(shop.count, 48u);
    EXPECT_EQ(shop.page, 7u);
    EXPECT_EQ(shop.row, 0u);
    // Page 7 now ends the list with six entries: buying row 5 leaves five, and the highlight moves up to row 4.
    press(kKeyA);
    press(kKeyUp);
    ASSERT_EQ(shop.row, 5u);
    press(kKeyA);
    press(kKeyA);
    EXPECT_EQ(shop.count, 47u);
    EXPECT_EQ(shop.page, 7u);
    EXPECT_EQ(shop.row, 4u);
}

TEST_F(ShopScreen, KeysMoveWrapTurnAndLeave)
{
    open_and_browse();
    press(kKeyUp); // from the top to the page's last entry
    EXPECT_EQ(shop.row, 5u);
    press(kKeyDown); // and round to the first
    EXPECT_EQ(shop.row, 0u);
    press(kKeyLeft); // page 0 to the last page (8), whose one entry takes the row
    EXPECT_EQ(shop.page, 8u);
    press(kKeyR);
    EXPECT_EQ(shop.page, 0u);
    press(kKeyX);
    EXPECT_EQ(shop.page, 1u);
    press(kKeyY);
    EXPECT_EQ(shop.page, 0u);
    press(kKeyA);
    ASSERT_EQ(shop.prompt, 2u);
    press(kKeyRight); // No
    EXPECT_EQ(shop.no, 1u);
    press(kKeyA); // No: back to browsing
    EXPECT_EQ(shop.prompt, 0u);
    press(kKeyA);
    press(kKeyB); // B cancels the question
    EXPECT_EQ(shop.prompt, 0u);
    EXPECT_EQ(saves.calls, 0u);
    press(kKeyB);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), 6u);
}

TEST_F(ShopScreen, TapsPickAskAnswerTurnAndLeave)
{
    open_shop();
    port_front_click(100, 100); // any tap closes the message
    EXPECT_EQ(shop.prompt, 0u);
    port_front_click(100, 40 + 16 * 3); // another bar: the highlight only
    EXPECT_EQ(shop.row, 3u);
    EXPECT_EQ(shop.prompt, 0u);
    port_front_click(100, 40 + 16 * 3 + 15); // the highlighted bar again: the question
    EXPECT_EQ(shop.prompt, 2u);
    port_front_click(100, 170); // No
    EXPECT_EQ(shop.prompt, 0u);
    EXPECT_EQ(shop.no, 1u);
    port_front_click(240, 70); // previous page
    EXPECT_EQ(shop.page, 8u);
    port_front_click(100, 40 + 16 * 2); // past the page's one entry: nothing
    EXPECT_EQ(shop.row, 0u);
    port_front_click(240, 100); // next page
    EXPECT_EQ(shop.page, 0u);
    set_points(150);
    port_front_click(100, 40);
    port_front_click(100, 40);
    ASSERT_EQ(shop.prompt, 2u);
    port_front_click(60, 170); // Yes
    EXPECT_EQ(saves.calls, 1u);
    EXPECT_STREQ(shop.message, "Thanks for your business!");
    port_front_click(0, 0);
    port_front_click(240, 150); // back
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
}

TEST_F(ShopScreen, WithNothingOfferedBLeavesFromTheMessage)
{
    // Seeded progress with every catalogue bit and flag owned: nothing is for sale.
    shop_seed_flags();
    for (const ShopCatalogRow& row : shop_catalog)
        shop_row_take(row);
    open_shop();
    EXPECT_EQ(shop.count, 0u);
    EXPECT_STREQ(shop.message, "I'm outta everything.\rMy shelves are bare.");
    EXPECT_EQ(port_front_shop_price(), 0u);
    press(kKeyA); // A closes the message
    press(kKeyA); // and does nothing while browsing
    EXPECT_EQ(shop.prompt, 0u);
    port_front_click(100, 40); // nor does a bar
    EXPECT_EQ(shop.prompt, 0u);
    shop.prompt = 3;
    press(kKeyB);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
}

TEST_F(ShopScreen, MissingArtKeepsTheMenu)
{
    kit::TempDir empty { "shop-empty" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    front_state.screen = FRONT_MAIN_MENU;
    EXPECT_EQ(shop_open(), -1);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(shop.assets_ready, 0u);
    EXPECT_THAT(log(), HasSubstr("Asset read failed: syogun/00f\nShop resources unavailable\n"));
}

TEST_F(ShopScreen, Goldens)
{
    GameFlag_Set(kFlagNormalCampaignCleared, 1);
    open_and_browse();
    set_points(4321);
    press(kKeyDown);
    press(kKeyA); // the question on row 1
    EXPECT_EQ(kit::golden_check("front", "shop_question_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "shop_upper", upper_.data(), 256, 192), "");
    press(kKeyB);
    press(kKeyR);
    EXPECT_EQ(kit::golden_check("front", "shop_browse_lower", lower_.data(), 256, 192), "");
}

} // namespace
} // namespace shop_screen_test
