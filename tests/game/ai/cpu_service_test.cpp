// Service popups: the popup's timeline by amount, the daily service queue filled by the turn change and played
// frame by frame, its capacity, the supply action's neighbours in table order, a repair on a hidden cell and the
// held-unit popup slots; the popups drawn from the view's sheet and palette, and the view refused without them.
#include "game/ai/ai_hooks.h"
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/effects/sprite_anim.h"
#include "game/rules/turn.h"
#include "playback_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/service_popup_art.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cpu_service_test {
namespace {

using ai_test::latched_fault;
using rules_test::CaseName;

class ServiceTest : public ai_test::PlaybackFixture<> {
protected:
    kit::BattleBuilder field()
    {
        kit::BattleBuilder b({ "......", "......", "......" });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(2, kit::kTank, 5, 2);
        return b;
    }
};

// The frames of one popup: hold frames (16 - amount below 16, then one more to start counting) and count frames
// (amount / step).
struct PopupCase {
    const char* name;
    int32_t amount;
    int32_t want_step;
    uint32_t want_hold_frames;
    uint32_t want_count_frames;
};
const PopupCase kPopupCases[] = {
    { "Five", 5, 1, 12, 5 }, // holds 11, counts 5 x 1
    { "OneSixty", 160, 10, 1, 16 }, // 160 / 16 = 10 a frame
    { "TwoThousand", 2000, 50, 1, 40 }, // above 999: 50 a frame
};
class PopupTest : public ai_test::PlaybackFixture<kest_test::TableTest<PopupCase>> { };
KEST_TABLE_TEST(PopupTest, HoldsAndCountsByAmount)
{
    const PopupCase& c = table_row();
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b);
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_ServicePopupStart(2, 1, c.amount, 0, 1);
    ASSERT_EQ(popup_tick(), 1); // begin: camera, sound, the view's begin
    EXPECT_EQ(PortRetailAi_ServicePopup().step, c.want_step);
    EXPECT_EQ(PortRetailAi_ServiceViewActive(), 1);
    uint32_t hold = 0;
    uint32_t count = 0;
    int result = 1;
    for (int frame = 0; frame < 200 && result == 1; ++frame) {
        bool counting = PortRetailAi_ServicePopupStage() == kPopupCount;
        result = popup_tick();
        ++(counting ? count : hold);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(hold, c.want_hold_frames);
    EXPECT_EQ(count, c.want_count_frames);
    EXPECT_EQ(PortRetailAi_ServiceViewActive(), 0) << "the view's end ran";
    EXPECT_EQ(ai_test::views.sub_sounds, (std::vector<int32_t> { 65541, -1 })) << "counting sound on, then off";
    EXPECT_EQ(ai_test::views.scrolls, (std::vector<std::pair<int32_t, int32_t>> { { 2, 1 } }));
}
KEST_TABLE(Service, PopupTest, kest_test::table_rows(kPopupCases), CaseName());

// The service view's popup sprite shrinks from twice its size: 512, 384, 320, 288, 272, 264, then 256.
TEST_F(ServiceTest, ViewScaleShrinksToFullSize)
{
    build_ai(kit::TurnData(), field());
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_ServicePopupStart(2, 1, 50, 0, 1);
    popup_tick();
    std::vector<int32_t> scales;
    std::vector<uint32_t> screen(256 * 192, 0);
    for (int frame = 0; frame < 8; ++frame) {
        scales.push_back(PortRetailAi_ServiceViewScale());
        EXPECT_EQ(PortRetailAi_ServiceViewDraw(screen.data()), 0);
    }
    EXPECT_EQ(scales, (std::vector<int32_t> { 512, 384, 320, 288, 272, 264, 256, 256 }));
}

// The turn change repairs a tank on its base and resupplies a unit next to the supplier; the queue then shows one
// popup per unit, one after the other, and is empty afterwards. The repair itself is already done when the popup
// plays.
TEST_F(ServiceTest, DailyQueueShowsTheTurnChangesRepairsAndSupplies)
{
    kit::BattleBuilder b({ "B.....", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).unit(2, kit::kTank, 5, 2);
    b.unit(1, kit::kTank, 0, 0).hp(35).fuel(10);
    b.unit(1, kit::kSupplyType, 2, 1).unit(1, kit::kTank, 3, 1).fuel(10);
    kit::TurnData data;
    data.repairs_on(kit::kTank, { kit::kBase }).combat().cost(kit::kTank, 60);
    build_ai(data, b);
    player(1).funds = 1000;
    rules_hooks().PortRetailAi_DailyQueue = PortRetailAi_DailyQueue;
    rules_hooks().PortRetailAi_DailyPending = PortRetailAi_DailyPending;
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_DailyEnable(1);

    port_turn_repair();
    port_turn_supply();
    EXPECT_EQ(PortRetailAi_DailyCount(), 2u);
    EXPECT_EQ(nth(b, 1).status & 0x7F, 60) << "repaired by the turn change";
    EXPECT_EQ(nth(b, 3).fuel & 0x7F, 70) << "resupplied by the turn change";
    EXPECT_EQ(rules_hooks().PortRetailAi_DailyPending(), 1);

    uint32_t frames = 0;
    while (PortRetailAi_DailyPending() != 0 && frames < 500) {
        ASSERT_EQ(PortRetailAi_DailyTick(), 1);
        ++frames;
    }
    EXPECT_EQ(PortRetailAi_DailyPending(), 0);
    EXPECT_EQ(PortRetailAi_DailyCount(), 0u);
    EXPECT_EQ(ai_test::views.scrolls, (std::vector<std::pair<int32_t, int32_t>> { { 0, 0 }, { 3, 1 } }))
        << "one popup per unit, in queue order";
    EXPECT_EQ(latched_fault(), "");
}

// The 129th popup of one turn change faults.
TEST_F(ServiceTest, QueueHoldsOneHundredTwentyEight)
{
    build_ai(kit::TurnData(), field());
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_DailyEnable(1);
    for (int n = 0; n < 128; ++n)
        PortRetailAi_DailyQueue(n % 6, n % 3, 10, 1);
    EXPECT_EQ(latched_fault(), "");
    EXPECT_EQ(PortRetailAi_DailyCount(), 128u);
    PortRetailAi_DailyQueue(1, 1, 10, 1);
    EXPECT_EQ(latched_fault(), "daily service queue exhausted");
    EXPECT_EQ(PortRetailAi_DailyCount(), 128u);
}

// A daily popup while a unit's service runs is a fault.
TEST_F(ServiceTest, DailyTickDuringAServiceFaults)
{
    kit::BattleBuilder b = field();
    b.unit(1, kit::kTank, 1, 1).unit(1, kit::kTank, 1, 0);
    build_ai(kit::TurnData(), b);
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_DailyEnable(1);
    PortRetailAi_DailyQueue(1, 1, 10, 1);
    state().destination_x = 1;
    state().destination_y = 1;
    ASSERT_EQ(PortRetailAi_ServiceStart(24, 0), 1); // repair the unit above
    EXPECT_EQ(PortRetailAi_DailyTick(), -1);
    EXPECT_EQ(latched_fault(), "daily service overlaps unit action");
}

// A supplier's action serves its neighbours in table order (up, then down), one popup each; a neighbour on a cell
// the screen side does not see is resupplied without a popup.
TEST_F(ServiceTest, SupplyActionServesNeighboursInOrder)
{
    for (bool hide_lower : { false, true }) {
        SCOPED_TRACE(hide_lower ? "lower neighbour hidden" : "both seen");
        kit::BattleBuilder b = field();
        b.unit(1, kit::kSupplyType, 2, 1).unit(1, kit::kTank, 2, 2).fuel(10).unit(1, kit::kTank, 2, 0).fuel(20);
        build_ai(kit::TurnData(), b);
        ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
        ai_test::views.scrolls.clear();
        state().acting_slot = static_cast<uint8_t>(b.slot(1));
        state().acting_unit = &unit(b.slot(1));
        cpu_turn_state.gUnitAction = UnitAction {};
        cpu_turn_state.gUnitAction.kind = kAiActionSupply;
        cpu_turn_state.gUnitAction.unit = static_cast<uint8_t>(b.slot(1));
        cpu_turn_state.gUnitAction.start_x = cpu_turn_state.gUnitAction.destination_x = 2;
        cpu_turn_state.gUnitAction.start_y = cpu_turn_state.gUnitAction.destination_y = 1;
        cpu_turn_state.gUnitAction.packed_path[0] = 0x4F;
        cpu_turn_state.gUnitAction.fuel_left = static_cast<uint8_t>(unit(b.slot(1)).fuel & 0x7F);
        cpu_turn_state.gUnitAction.valid = 1;
        uint32_t next = 0;
        int result = 0;
        int calls = 0;
        do {
            if (hide_lower)
                state().map_grid_ptr->vision[1][at(2, 2)] = 0;
            result = PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next);
        } while (result == 0 && ++calls < 500);
        EXPECT_EQ(result, 1);
        std::vector<std::pair<int32_t, int32_t>> want { { 2, 1 }, { 2, 0 } };
        if (!hide_lower)
            want.emplace_back(2, 2);
        EXPECT_EQ(ai_test::views.scrolls, want) << "the unit, then one popup per seen neighbour";
        EXPECT_EQ(nth(b, 2).fuel & 0x7F, 70);
        EXPECT_EQ(nth(b, 3).fuel & 0x7F, 70);
        EXPECT_EQ(unit(b.slot(1)).flags & 1, 1) << "the supplier has acted";
        PortRetailAi_ResetPlayback();
    }
}

// A repair of a unit on a hidden cell is done without a popup and completes at once.
TEST_F(ServiceTest, RepairOnAHiddenCellHasNoPopup)
{
    kit::BattleBuilder b = field();
    b.unit(1, kit::kTank, 1, 1).unit(1, kit::kTank, 1, 0).hp(50);
    kit::TurnData data;
    data.combat().cost(kit::kTank, 60);
    build_ai(data, b);
    player(1).funds = 1000;
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    state().destination_x = 1;
    state().destination_y = 1;
    ASSERT_EQ(PortRetailAi_ServiceStart(24, 0), 1);
    state().map_grid_ptr->vision[1][at(1, 0)] = 0;
    EXPECT_EQ(PortRetailAi_ServiceTick(), 1);
    EXPECT_EQ(PortRetailAi_ServicePopupPending(), 0);
    EXPECT_EQ(nth(b, 2).status & 0x7F, 60) << "one repair step of 10";
    EXPECT_EQ(player(1).funds, 940u) << "the step charged at the type's cost of 60";
}

// A repair names its unit by the direction the decision took from the repairer's cell to the unit's; the service
// repairs that neighbour whichever side it stands on (one damaged tank alone next to the repairer each time).
struct RepairSideCase {
    const char* name;
    uint32_t x;
    uint32_t y;
};
const RepairSideCase kRepairSides[] = {
    { "Above", 2, 0 },
    { "Right", 3, 1 },
    { "Below", 2, 2 },
    { "Left", 1, 1 },
};
class RepairSideTest : public ai_test::PlaybackFixture<kest_test::TableTest<RepairSideCase>> { };
KEST_TABLE_TEST(RepairSideTest, RepairsTheNeighbourItsDirectionNames)
{
    const RepairSideCase& c = table_row();
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(2, kit::kTank, 5, 2);
    b.unit(1, kit::kTank, 2, 1).unit(1, kit::kTank, c.x, c.y).hp(50);
    kit::TurnData data;
    data.combat().cost(kit::kTank, 60);
    build_ai(data, b);
    player(1).funds = 1000;
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    state().destination_x = 2;
    state().destination_y = 1;
    uint32_t direction = Tile_GetDirection(2, 1, static_cast<int32_t>(c.x), static_cast<int32_t>(c.y));
    ASSERT_EQ(PortRetailAi_ServiceStart(24, direction - 1), 1);
    state().map_grid_ptr->vision[1][at(c.x, c.y)] = 0; // no popup: the repair completes at once
    EXPECT_EQ(PortRetailAi_ServiceTick(), 1);
    EXPECT_EQ(nth(b, 2).status & 0x7F, 60) << "one repair step of 10 on the named neighbour";
    EXPECT_EQ(latched_fault(), "");
}
KEST_TABLE(Service, RepairSideTest, kest_test::table_rows(kRepairSides), CaseName());

// Two held-unit popups at most; each holds the presentation count until it has shown 60 frames at full size.
TEST_F(ServiceTest, HeldPopupsUseTwoSlots)
{
    build_ai(kit::TurnData(), field());
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    EXPECT_EQ(PortRetailAi_HeldStart(1, 1), 1);
    EXPECT_EQ(PortRetailAi_HeldStart(2, 1), 1);
    EXPECT_EQ(state().presentation_hold, 2);
    EXPECT_EQ(PortRetailAi_HeldStart(3, 1), 0);
    EXPECT_EQ(state().presentation_hold, 2) << "a refused start changes nothing";
    uint32_t frames = 0;
    std::vector<uint32_t> screen(256 * 192, 0);
    while (PortRetailAi_HeldPending() != 0 && frames < 200) {
        EXPECT_EQ(PortRetailAi_HeldDraw(screen.data()), 0);
        ++frames;
    }
    // Started 1; the camera frame draws the first shrink, 5 more reach 256 (which sets 60 frames); 60 frames;
    // ending 1: 1 + 6 + 60 + 1.
    EXPECT_EQ(frames, 68u);
    EXPECT_EQ(state().presentation_hold, 0);
}

// --- Drawing ------------------------------------------------------------------------------------------------------

// The screen's background before a popup is drawn.
constexpr uint32_t kBackground = 0xFF303030u;
// The kit's popup colours, widened from BGR555 (c x 255 / 31): border 3 -> 24; white; red; magenta.
constexpr uint32_t kBorder = 0xFF181818u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;

std::vector<uint32_t> blank_screen()
{
    return std::vector<uint32_t>(256 * 192, kBackground);
}
uint32_t pixel(const std::vector<uint32_t>& screen, int x, int y)
{
    return screen[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)];
}

// One frame with two popups: a repair popup at cell (2, 3) on its first frame (twice the size, the picture drawn
// as it is) and a supply popup at cell (12, 6), in the right half of the screen (mirrored), shrunk to full size.
TEST_F(ServiceTest, RepairAndSupplyPopupsDrawn)
{
    build_ai(kit::TurnData(), field());
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    std::vector<uint32_t> screen = blank_screen();
    std::vector<uint32_t> scratch = blank_screen();
    PortRetailAi_ServicePopupStart(2, 3, 40, 1, 1);
    ASSERT_EQ(popup_tick(), 1);
    ASSERT_EQ(PortRetailAi_ServiceViewDraw(screen.data()), 0);
    // Scale 512 at point (40, 64): cell offset (-16, -48), 32 x 32 pixels; the repair mark (magenta, picture rows
    // and columns 2..5) covers screen columns 28..35 and rows 20..27.
    EXPECT_EQ(pixel(screen, 28, 20), 0xFFFF00FFu);
    EXPECT_EQ(pixel(screen, 35, 27), 0xFFFF00FFu);
    EXPECT_EQ(pixel(screen, 24, 16), kBackground) << "the transparent corner";
    EXPECT_EQ(pixel(screen, 26, 16), kBorder);
    for (int frame = 0; frame < 100 && popup_tick() != 0; ++frame) { }
    ASSERT_EQ(PortRetailAi_ServiceViewActive(), 0);
    PortRetailAi_ServicePopupStart(12, 6, 40, 0, 1);
    ASSERT_EQ(popup_tick(), 1);
    for (int frame = 0; frame < 6; ++frame)
        ASSERT_EQ(PortRetailAi_ServiceViewDraw(scratch.data()), 0);
    EXPECT_EQ(PortRetailAi_ServiceViewScale(), 256);
    ASSERT_EQ(PortRetailAi_ServiceViewDraw(screen.data()), 0);
    // Full size at point (200, 112): columns 192..207, rows 88..103; mirrored, the green mark lies at the right
    // (picture columns 2..5 -> screen columns 202..205).
    EXPECT_EQ(pixel(screen, 202, 90), 0xFF00FF00u);
    EXPECT_EQ(pixel(screen, 194, 90), 0xFF0083FFu) << "the supply fill where the unmirrored mark would be";
    EXPECT_EQ(kit::golden_check("ai", "service_popups_repair_supply", screen.data(), 256, 192), "");
}

// The held-unit popup: plain in the left half, mirrored in the right half; drawn at full size from its eighth
// frame on, where the camera's origin moves it on the screen.
TEST_F(ServiceTest, HeldPopupsDrawnPlainAndMirrored)
{
    build_ai(kit::TurnData(), field());
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    ASSERT_EQ(PortRetailAi_HeldStart(1, 1), 1);
    ASSERT_EQ(PortRetailAi_HeldStart(9, 1), 1);
    std::vector<uint32_t> screen = blank_screen();
    for (int frame = 0; frame < 7; ++frame)
        ASSERT_EQ(PortRetailAi_HeldDraw(screen.data()), 0);
    screen = blank_screen();
    ai_test::views.camera_origin = { 0, 4 };
    ASSERT_EQ(PortRetailAi_HeldDraw(screen.data()), 0);
    // Slot 0 at point (24, 32) - (0, 4): columns 16..31, rows 4..19; the red mark at columns 18..21, rows 6..9.
    EXPECT_EQ(pixel(screen, 18, 6), kRed);
    EXPECT_EQ(pixel(screen, 21, 9), kRed);
    EXPECT_EQ(pixel(screen, 26, 9), kWhite);
    EXPECT_EQ(pixel(screen, 23, 4), kBorder);
    EXPECT_EQ(pixel(screen, 16, 4), kBackground);
    EXPECT_EQ(pixel(screen, 18, 16), kWhite) << "the bar starts at column 6";
    EXPECT_EQ(pixel(screen, 22, 16), kRed);
    // Slot 1 at point (152, 28): columns 144..159; mirrored, the mark at columns 154..157 and the bar at 147..153.
    EXPECT_EQ(pixel(screen, 154, 6), kRed);
    EXPECT_EQ(pixel(screen, 146, 6), kWhite);
    EXPECT_EQ(pixel(screen, 153, 16), kRed);
    EXPECT_EQ(pixel(screen, 155, 16), kWhite);
}

// The drawing refuses what it cannot draw, and the view's drawing fails with it.
TEST_F(ServiceTest, SpriteDrawingRefusesWhatItCannotDraw)
{
    build_ai(kit::TurnData(), field());
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    const kit::ServicePopupArt art;
    std::vector<uint8_t> tiles(64 * 1024, 0);
    std::copy(art.tiles.begin(), art.tiles.end(), tiles.begin());
    std::vector<uint8_t> colours;
    for (uint16_t colour : art.palette) {
        colours.push_back(static_cast<uint8_t>(colour));
        colours.push_back(static_cast<uint8_t>(colour >> 8));
    }
    std::vector<uint32_t> screen = blank_screen();
    const uint8_t* data = art.animation.data();
    struct Case {
        const char* name;
        void (*change)(PortRetailAiSprite& sprite, uint32_t*& screen, int32_t& scale, uint32_t& length);
    };
    const Case cases[] = {
        { "NoScreen", [](PortRetailAiSprite&, uint32_t*& to, int32_t&, uint32_t&) { to = nullptr; } },
        { "ScaleZero", [](PortRetailAiSprite&, uint32_t*&, int32_t& scale, uint32_t&) { scale = 0; } },
        { "FreeSprite", [](PortRetailAiSprite& sprite, uint32_t*&, int32_t&, uint32_t&) { sprite.data = nullptr; } },
        { "NoFrame", [](PortRetailAiSprite& sprite, uint32_t*&, int32_t&, uint32_t&) { sprite.cells = nullptr; } },
        { "AffineFrame",
            [](PortRetailAiSprite& sprite, uint32_t*&, int32_t&, uint32_t&) { sprite.affine = sprite.cells; } },
        // Animation 0's frame starts at byte 76 (4 + 12 + 12 + 48): 77 bytes leave no room for its count.
        { "FramePastData", [](PortRetailAiSprite&, uint32_t*&, int32_t&, uint32_t& length) { length = 77; } },
        // Its one cell needs bytes 78..83.
        { "CellPastData", [](PortRetailAiSprite&, uint32_t*&, int32_t&, uint32_t& length) { length = 83; } },
    };
    PortRetailAiSprite plain {};
    PortRetailAiSprite_Init(&plain, data, static_cast<uint32_t>(art.animation.size()), 1, 30);
    ASSERT_EQ(plain.cells, data + 76);
    uint32_t* to = screen.data();
    int32_t scale = 256;
    uint32_t length = 84;
    EXPECT_EQ(PortRetailAiSprite_Draw(to, &plain, data, length, tiles.data(), 65536, colours.data(), 24, 32, scale), 0)
        << "the whole frame";
    EXPECT_EQ(pixel(screen, 18, 10), kRed) << "point (24, 32): the mark at columns 18..21, rows 10..13";
    for (const Case& c : cases) {
        PortRetailAiSprite sprite = plain;
        to = screen.data();
        scale = 256;
        length = 84;
        c.change(sprite, to, scale, length);
        EXPECT_EQ(
            PortRetailAiSprite_Draw(to, &sprite, data, length, tiles.data(), 65536, colours.data(), 24, 32, scale), -1)
            << c.name;
    }
    EXPECT_EQ(PortRetailAiSprite_Draw(screen.data(), &plain, data, 84, tiles.data(), 65536, nullptr, 24, 32, 256), -1)
        << "no palette";
    // Without the sprite player the view's sprite never starts: its drawing fails and the scale stays.
    ai_hooks().PortRetailAiSprite_Init
        = [](PortRetailAiSprite* sprite, const void*, uint32_t, uint16_t, uint8_t) { return sprite; };
    PortRetailAi_ServicePopupStart(2, 1, 40, 0, 1);
    ASSERT_EQ(popup_tick(), 1);
    EXPECT_EQ(PortRetailAi_ServiceViewDraw(screen.data()), -1);
    EXPECT_EQ(PortRetailAi_ServiceViewScale(), 512);
}

// The view's assets on the computer player's first frame: a root path so long that the palette path has 1,024
// characters (the sheet's path, longer still, faults first), a folder without the files, and a folder with the
// sheet but no palette. Each refuses the binding and leaves the held popups unavailable.
struct AssetCase {
    const char* name;
    int root; // 0 long path, 1 empty folder, 2 the sheet only
    const char* want;
};
const AssetCase kAssetCases[] = {
    { "LongPath", 0, "asset path too long" }, // 1,015 characters + "/bmap/0bc"
    { "NoFiles", 1, "asset file could not be opened" },
    { "NoPalette", 2, "retail AI service graphics initialization failed" },
};
class AssetTest : public ai_test::PlaybackFixture<kest_test::TableTest<AssetCase>> { };
KEST_TABLE_TEST(AssetTest, MissingAssetsRefuseTheView)
{
    const AssetCase& c = table_row();
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 1, 1).unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b);
    kit::TempDir folder("popups");
    if (c.root == 2) {
        kit::RomTree tree(folder.path());
        tree.add_lz77(kit::ServicePopupArt::kTilesFile, kit::ServicePopupArt().tiles);
    }
    const std::string root = c.root == 0 ? std::string(1015, 'a') : folder.path();
    kit::ScopedEnv files("KEST_FILES", root.c_str());
    port_cpu_step();
    EXPECT_EQ(latched_fault(), c.want);
    EXPECT_EQ(PortRetailAi_ServicePresentationReady(), 0);
    EXPECT_EQ(PortRetailAi_HeldReady(), 0);
    EXPECT_EQ(PortRetailAi_HeldStart(1, 1), 0);
}
KEST_TABLE(Service, AssetTest, kest_test::table_rows(kAssetCases), CaseName());

} // namespace
} // namespace cpu_service_test
