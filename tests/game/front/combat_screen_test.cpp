// The Combat screen (front-end screen 18) hosted by the front end: opening a run, the CO page, the shop and the
// manual by keys and taps, a stage start and its failures, the arena's keys, committing a won stage, leaving, and
// goldens of every page on both screens.
#include "game/battle_view/ui_text.h"
#include "game/combat/combat_art.h"
#include "game/combat/combat_hooks.h"
#include "game/combat/combat_screen.h"
#include "game/front/front_assets.h"
#include "game/front/front_shell.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/combat_arena_writer.h"
#include "tools/fixture_kit/combat_screen_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace combat_screen_test {
namespace {

using ::testing::HasSubstr;

// The stored checkpoint and the commits asked for.
struct StoredCombat {
    bool present = false;
    uint8_t bytes[kCombatCheckpointBytes] = {};
    int commit_fails = 0;
    std::vector<std::vector<uint8_t>> commits; // the bytes of each commit (empty: the run's clear)
    std::vector<int32_t> difficulties;
    uint32_t flags = 0; // progress flags 50..53 as bits 0..3
};
StoredCombat stored;

int read_checkpoint(uint8_t* checkpoint)
{
    if (!stored.present)
        return 0;
    std::memcpy(checkpoint, stored.bytes, kCombatCheckpointBytes);
    return 1;
}

int commit_checkpoint(const uint8_t* checkpoint, int32_t difficulty)
{
    if (stored.commit_fails != 0) {
        --stored.commit_fails;
        return 0;
    }
    stored.commits.emplace_back(checkpoint != nullptr ? checkpoint : nullptr,
        checkpoint != nullptr ? checkpoint + kCombatCheckpointBytes : nullptr);
    stored.difficulties.push_back(difficulty);
    if (checkpoint != nullptr) {
        std::memcpy(stored.bytes, checkpoint, kCombatCheckpointBytes);
        stored.present = true;
    } else {
        stored.present = false;
    }
    return 1;
}

int flag_set(GameFlag flag)
{
    const uint32_t id = GameFlag_Id(flag);
    return id >= 50 && id <= 53 && (stored.flags >> (id - 50) & 1u) != 0 ? 1 : 0;
}

void record_sound(uint32_t id)
{
    front_test::effects.push_back(id);
}

// The Combat files in the fixture's ROM tree and its rules file in the data folder, written once.
void write_combat_files()
{
    static const bool written = [] {
        kit::RomTree tree(kit::BattleData::folder().files_dir());
        kit::write_combat_art(tree);
        return kit::BattleData::folder().write_native("combat_arena.bin", kit::combat_arena().bytes());
    }();
    ASSERT_TRUE(written);
}

class CombatScreen : public front_test::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        write_combat_files();
        stored = StoredCombat {};
        ASSERT_EQ(port_diagnostic_open((dir_ / "kest-debug.log").c_str()), 0);
        FrontHooks front = front_hooks();
        front.cm_open = cm_open;
        front.cm_keys = cm_keys;
        front.cm_click = cm_click;
        front.cm_draw = cm_draw;
        front.port_combat_checkpoint_read = read_checkpoint;
        front.GameFlag_IsSet = flag_set;
        front_install_hooks(&front);
        CombatHooks hooks = combat_neutral_hooks();
        hooks.port_front_frame = port_front_frame;
        hooks.port_front_leave_combat = port_front_leave_combat;
        hooks.read_file = read_file;
        hooks.wallpaper = wallpaper;
        hooks.mode_heading = mode_heading;
        hooks.campaign_cells = campaign_cells;
        hooks.GameFlag_IsSet = flag_set;
        hooks.port_unit_audio_effect = record_sound;
        hooks.Sound_PlaySe = record_sound;
        hooks.port_combat_checkpoint_read = read_checkpoint;
        hooks.port_combat_checkpoint_commit = commit_checkpoint;
        hooks.port_ui_text = port_ui_text;
        hooks.Text_GetPrintWidth = Text_GetPrintWidth;
        combat_install_hooks(&hooks);
        open_front();
    }
    void TearDown() override
    {
        combat_install_hooks(nullptr);
        port_diagnostic_close();
        Fixture::TearDown();
    }

    // A main-menu entry of the Combat page; the screen is 18 when it opened.
    int open(uint32_t entry)
    {
        const int opened = cm_open(entry);
        if (opened != 0)
            front_state.screen = FRONT_COMBAT;
        return opened;
    }
    void tap(int32_t x, int32_t y)
    {
        port_front_pointer(PointerEvent { kPointerPress, x, y });
        frame();
    }
    std::string log() const { return kit::read_text(dir_ / "kest-debug.log"); }
    // A run opened by `entry` with units of shop columns `columns` bought and the stage started, the shop's cursor
    // moved down `cursor` columns first.
    void start_stage(std::initializer_list<uint32_t> columns, uint32_t entry = kCmEntryNew, uint32_t cursor = 0)
    {
        ASSERT_EQ(open(entry), 1);
        frame(kKeyA);
        for (uint32_t i = 0; i < cursor; ++i) {
            frame(kKeyDown);
            frame();
        }
        for (uint32_t column : columns)
            ASSERT_EQ(port_cm_buy(&cm_state.setup, column), 1);
        frame(kKeyStart);
        ASSERT_EQ(cm_state.page, kCmPageArena) << log();
    }

    kit::TempDir dir_ { "combat-screen" };
};

// Keys of the CO page, the shop and the manual, one step a frame: the page, CO, shop column, units and budget after
// each (no CO unlocked).
struct KeyStep {
    uint16_t key;
    uint32_t page;
    uint8_t co;
    uint32_t column;
    uint8_t count;
    uint32_t budget;
};

TEST_F(CombatScreen, KeysChooseTheCoBuyAndRefundUnitsAndGoBack)
{
    ASSERT_EQ(open(kCmEntryNew), 1);
    EXPECT_EQ(cm_state.return_page, kCmMenuCombatPage);
    static constexpr KeyStep kSteps[] = {
        { kKeyRight, 0, 1, 0, 0, 20000 }, { kKeyRight, 0, 2, 0, 0, 20000 },
        { kKeyRight, 0, 0, 0, 0, 20000 }, // wraps to cell 0
        { kKeyDown, 0, 0, 0, 0, 20000 }, // cells 3 and 6 are locked
        { kKeyLeft, 0, 2, 0, 0, 20000 }, { kKeyA, 1, 2, 0, 0, 20000 }, { kKeyDown, 1, 2, 1, 0, 20000 },
        { kKeyDown, 1, 2, 2, 0, 20000 }, { kKeyA, 1, 2, 2, 1, 15000 }, // kind 4 for 5000
        { kKeyUp, 1, 2, 1, 1, 15000 }, { kKeyA, 1, 2, 1, 2, 12000 }, // kind 3 for 3000
        { kKeyUp, 1, 2, 0, 2, 12000 }, { kKeyUp, 1, 2, 3, 2, 12000 }, // wraps to column 3
        { kKeyB, 1, 2, 3, 1, 15000 }, // the kind 3 back
        { kKeyB, 1, 2, 3, 0, 20000 }, { kKeyB, 0, 2, 3, 0, 20000 }, // nothing left: the CO page
    };
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i) {
        const KeyStep& step = kSteps[i];
        frame(step.key);
        frame();
        EXPECT_EQ(cm_state.page, step.page) << "step " << i;
        EXPECT_EQ(cm_state.setup.co, step.co) << "step " << i;
        EXPECT_EQ(cm_state.shop_kind, step.column) << "step " << i;
        EXPECT_EQ(cm_state.setup.count, step.count) << "step " << i;
        EXPECT_EQ(cm_state.setup.budget, step.budget) << "step " << i;
    }
    frame(kKeyB);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), kCmMenuCombatPage);
}

// Taps: a CO cell selects it and a second tap on it opens the shop; a locked CO's cell does nothing; a shop row buys
// its unit, the refund button gives the last one back, the corner refunds and then leaves for the CO page.
struct TapStep {
    int32_t x;
    int32_t y;
    uint32_t page;
    uint8_t co;
    uint8_t count;
    uint32_t budget;
};

TEST_F(CombatScreen, TapsChooseTheCoAndBuyAndRefund)
{
    ASSERT_EQ(open(kCmEntryNew), 1);
    static constexpr TapStep kSteps[] = {
        { 120, 70, 0, 1, 0, 20000 }, // cell 1: x 104..159, y 64..87
        { 120, 100, 0, 1, 0, 20000 }, // cell 4: locked
        { 50, 130, 0, 1, 0, 20000 }, // cell 6: locked
        { 200, 70, 0, 2, 0, 20000 }, // cell 2
        { 200, 70, 1, 2, 0, 20000 }, // cell 2 again: the shop
        { 60, 75, 1, 2, 1, 14000 }, // row 3 (y 72..87): 6000
        { 60, 24, 1, 2, 2, 13000 }, // row 0: 1000
        { 230, 100, 1, 2, 1, 14000 }, // the refund button
        { 240, 176, 1, 2, 0, 20000 }, // the corner refunds
        { 240, 176, 0, 2, 0, 20000 }, // then goes to the CO page
        { 240, 140, 1, 2, 0, 20000 }, // the next button
    };
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i) {
        const TapStep& step = kSteps[i];
        tap(step.x, step.y);
        EXPECT_EQ(cm_state.page, step.page) << "step " << i;
        EXPECT_EQ(cm_state.setup.co, step.co) << "step " << i;
        EXPECT_EQ(cm_state.setup.count, step.count) << "step " << i;
        EXPECT_EQ(cm_state.setup.budget, step.budget) << "step " << i;
    }
}

// Flags 50..53 unlock COs 3..6: bit i of cm_unlocks for flag 50 + i, and the unlocked cells take keys and taps.
TEST_F(CombatScreen, ProgressFlagsUnlockTheLowerCos)
{
    static constexpr struct {
        uint32_t flags;
        uint32_t mask;
    } kCases[] = { { 0, 0 }, { 0b0001, 0b0001 }, { 0b1010, 0b1010 }, { 0b1111, 0b1111 } };
    for (const auto& c : kCases) {
        stored.flags = c.flags;
        EXPECT_EQ(cm_unlocks(), c.mask) << c.flags;
    }
    stored.flags = 0b0010; // CO 4 only
    ASSERT_EQ(open(kCmEntryNew), 1);
    frame(kKeyDown); // row 1: cell 3 is locked, cell 4 is not in column 0; row 2: cell 6 locked; back to row 0
    EXPECT_EQ(cm_state.setup.co, 0);
    frame(kKeyRight);
    frame();
    frame(kKeyDown); // column 1: cell 4
    EXPECT_EQ(cm_state.setup.co, 4);
    tap(120, 100); // cell 4 again: the shop
    EXPECT_EQ(cm_state.page, kCmPageShop);
}

// The difficulty page's entries start a run of their difficulty that goes back to that page; the manual opens on
// its page and any of A, B or Start leaves it.
TEST_F(CombatScreen, DifficultyEntriesAndTheManual)
{
    ASSERT_EQ(open(27), 1);
    EXPECT_EQ(cm_state.difficulty, 2u);
    EXPECT_EQ(cm_state.return_page, kCmMenuDifficultyPage);
    frame(kKeyB);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), kCmMenuDifficultyPage);
    ASSERT_EQ(open(kCmEntryManual), 1);
    EXPECT_EQ(cm_state.page, kCmPageManual);
    frame(kKeyStart);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), kCmMenuCombatPage);
}

// Continue: without a checkpoint, or with one that does not decode, the menu stays and the log says why; a run
// resumed at stage 3 with two units lost deploys only the others, in roster order.
TEST_F(CombatScreen, ContinueResumesTheCheckpointOrStaysOnTheMenu)
{
    EXPECT_EQ(open(kCmEntryContinue), 0);
    stored.present = true;
    std::memset(stored.bytes, 0x40, sizeof(stored.bytes)); // a count of 0x40
    EXPECT_EQ(open(kCmEntryContinue), 0);
    EXPECT_NE(front_state.screen, FRONT_COMBAT);
    EXPECT_THAT(log(), HasSubstr("Combat checkpoint unavailable\nCombat checkpoint unavailable\n"));
    CombatSetup army {};
    port_cm_reset(&army);
    for (uint32_t column : { 0u, 1u, 0u, 2u })
        ASSERT_EQ(port_cm_buy(&army, column), 1);
    ASSERT_EQ(port_cm_checkpoint_encode(stored.bytes, &army, 3, 1, 0b0101), 1); // entries 0 and 2 lost
    ASSERT_EQ(open(kCmEntryContinue), 1) << log();
    EXPECT_EQ(cm_state.page, kCmPageArena);
    EXPECT_EQ(cm_state.stage, 3u);
    EXPECT_EQ(cm_state.difficulty, 1u);
    EXPECT_EQ(cm_state.arena.difficulty, 1);
    EXPECT_EQ(cm_state.arena.state, kArenaDeploying);
    EXPECT_EQ(cm_state.arena.selected, 1); // the first entry not lost
    EXPECT_EQ(cm_arena_select(&cm_state.arena, 3), 1);
    EXPECT_EQ(cm_state.arena.selected, 3); // over the lost entry 2
    EXPECT_EQ(cm_arena_select(&cm_state.arena, 3), 1);
    EXPECT_EQ(cm_state.arena.selected, 1); // round past the lost entry 0
}

// The file that reads of the Combat screen find missing (nullptr: none).
const char* missing_file = nullptr;

int read_all_but_missing(const char* path, uint8_t** data, uint64_t* size)
{
    if (missing_file != nullptr && std::strcmp(path, missing_file) == 0)
        return -1;
    return read_file(path, data, size);
}

// New and the difficulty entries with one of the screen's files missing keep the menu. The first failure names the
// file on standard error as well as in the log; later ones go to the log only.
class CombatMenuFiles : public CombatScreen, public kest_test::TableRow<const char*> {
protected:
    void TearDown() override
    {
        missing_file = nullptr;
        CombatScreen::TearDown();
    }
};

KEST_TABLE_TEST(CombatMenuFiles, NewWithAFileMissingNamesItOnceOnStandardError)
{
    missing_file = table_row();
    CombatHooks hooks = combat_hooks();
    hooks.read_file = read_all_but_missing;
    combat_install_hooks(&hooks);
    const std::string line = std::string("Combat resources unavailable: Asset read failed: ") + table_row() + "\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(open(kCmEntryNew), 0);
    EXPECT_EQ(open(kCmEntryEasy), 0);
    EXPECT_EQ(open(kCmEntryNew), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    EXPECT_NE(front_state.screen, FRONT_COMBAT);
    const std::string logged = log();
    size_t count = 0;
    for (size_t at = logged.find(line); at != std::string::npos; at = logged.find(line, at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << logged;
    // With the file back, New opens the screen.
    missing_file = nullptr;
    EXPECT_EQ(open(kCmEntryNew), 1);
}

KEST_TABLE(Combat, CombatMenuFiles,
    kest_test::table_values(
        "combat_st/res_cmmenu", "combat_st/res_cmmenu_lang_E", "icon/res_icon0_cg_E", "icon/res_icon_cl"),
    [](const auto& file) { return "File" + std::to_string(file.index); });

// The manual file that reads of the Combat screen find instead of the tree's.
kit::Bytes manual_file;

int read_manual(const char* path, uint8_t** data, uint64_t* size)
{
    if (std::strcmp(path, "combat_st/res_cmmanual") != 0)
        return read_file(path, data, size);
    *data = static_cast<uint8_t*>(std::malloc(manual_file.size()));
    if (*data == nullptr)
        return -1;
    std::memcpy(*data, manual_file.data(), manual_file.size());
    *size = manual_file.size();
    return 0;
}

// The manual file: its icons' stream from byte 0 (exactly 640 bytes decoded) and their palette at byte 484, the file
// longer than 515 bytes. A file that opens shows icon i, a disc of radius 3 + i in the palette's colour 9, at
// (8, 104 + 16 i); one that does not keeps the menu, and the next opening tries the file again.
struct ManualCase {
    const char* name;
    uint32_t icon_bytes; // decoded from the stream
    size_t cut; // bytes cut from the end of the 516-byte file
    bool opens;
};

class CombatManualFile : public CombatScreen, public kest_test::TableRow<ManualCase> {
protected:
    void SetUp() override
    {
        CombatScreen::SetUp();
        CombatHooks hooks = combat_hooks();
        hooks.read_file = read_manual;
        combat_install_hooks(&hooks);
    }
};

KEST_TABLE_TEST(CombatManualFile, OpensOnlyInItsLayout)
{
    const ManualCase& c = table_row();
    manual_file = kit::combat_manual_file(c.icon_bytes);
    ASSERT_EQ(manual_file.size(), 516u);
    manual_file.resize(manual_file.size() - c.cut);
    if (!c.opens) {
        EXPECT_EQ(open(kCmEntryManual), 0);
        EXPECT_NE(front_state.screen, FRONT_COMBAT);
        EXPECT_THAT(
            log(), HasSubstr("Asset data invalid: combat_st/res_cmmanual\nCombat manual resources unavailable\n"));
        manual_file = kit::combat_manual_file();
    }
    ASSERT_EQ(open(kCmEntryManual), 1) << log();
    EXPECT_EQ(cm_state.page, kCmPageManual);
    frame();
    const uint32_t ink = 0xFF000000u | (kit::kCombatKitManualInk[0] * 255u / 31u) << 16
        | (kit::kCombatKitManualInk[1] * 255u / 31u) << 8 | kit::kCombatKitManualInk[2] * 255u / 31u;
    for (uint32_t i = 0; i < kit::kCombatKitManualIcons; ++i) {
        const uint32_t centre = (104 + 16 * i + 8) * 256 + 16;
        EXPECT_EQ(lower_[centre], ink) << "icon " << i;
        EXPECT_EQ(lower_[centre + 3 + i], ink) << "icon " << i;
        EXPECT_NE(lower_[centre + 4 + i], ink) << "icon " << i;
    }
}

KEST_TABLE(Combat, CombatManualFile,
    kest_test::table_values(ManualCase { "Whole", 640, 0, true }, ManualCase { "OneByteShort", 640, 1, false },
        ManualCase { "ShortStream", 512, 0, false }, ManualCase { "LongStream", 768, 0, false }),
    [](const auto& c) { return std::string(c.param.name); });

// The arena's top pieces with the view at a y between rows (8): a city's piece in the row below the last row drawn
// shows over that row at the screen's foot, as the same piece does higher up; without the city there it does not.
TEST_F(CombatScreen, TopPiecesReachTheFootOfTheViewBetweenRows)
{
    start_stage({ 0 });
    CombatArena& arena = cm_state.arena;
    // The kit's 16 x 12 map grown to 16 x 14 (plain land below), cities (cell 6, terrain kind 6) at (5, 13) and
    // (9, 2); no enemy; the unit alive at y 832: view y 832 / 8 - 96 = 8 (at most (14 - 12) x 16), view x 0.
    constexpr uint32_t kWidth = kit::kCombatKitMapWidth;
    arena.map.size = static_cast<uint16_t>(kWidth | 14u << 8);
    for (uint32_t i = kWidth * 12; i < kWidth * 14; ++i)
        arena.map.cells[i] = 1;
    arena.map.cells[2 * kWidth + 9] = 6;
    for (uint32_t i = 1; i < kArenaActors; ++i)
        arena.actors[i].hp = 0;
    arena.actors[0] = CombatArenaActor {};
    arena.actors[0].hp = 100;
    arena.actors[0].kind = 1;
    arena.actors[0].side = 1;
    arena.actors[0].x = 1344;
    arena.actors[0].y = 832;
    std::vector<uint32_t> plain(256 * 192);
    ASSERT_EQ(cm_draw(plain.data(), 0), 0);
    arena.map.cells[13 * kWidth + 5] = 6;
    std::vector<uint32_t> city(256 * 192);
    ASSERT_EQ(cm_draw(city.data(), 0), 0);
    // A piece covers the cell above its own, from y 16 x (row - 1) - 8: the city of row 13 from y 184 over plain
    // land, that of row 2 from y 8 over plain land. Their rows 6 and 7 (screen rows 190, 191 and 14, 15) match, and
    // the lower one changed the foot of the screen.
    bool changed = false;
    for (uint32_t row = 6; row < 8; ++row)
        for (uint32_t column = 0; column < 16; ++column) {
            const uint32_t low = (184 + row) * 256 + 80 + column;
            const uint32_t high = (8 + row) * 256 + 144 + column;
            EXPECT_EQ(city[low], city[high]) << column << ", " << row;
            changed = changed || city[low] != plain[low];
        }
    EXPECT_TRUE(changed);
}

// A stage start that cannot load its map or its rules sets the map error, stays in the shop and shows the band; the
// next B clears it.
TEST_F(CombatScreen, AStageThatCannotStartShowsTheMapError)
{
    ASSERT_EQ(open(kCmEntryNew), 1);
    frame(kKeyA);
    frame(kKeyStart); // no unit: nothing happens
    EXPECT_EQ(cm_state.page, kCmPageShop);
    EXPECT_EQ(cm_state.map_error, 0u);
    frame(kKeyA);
    cm_state.stage = 9; // no "combat/009"
    frame(kKeyStart);
    EXPECT_EQ(cm_state.page, kCmPageShop);
    EXPECT_EQ(cm_state.map_error, 1u);
    EXPECT_THAT(log(), HasSubstr("Asset read failed: combat/009\nCombat map resources unavailable\n"));
    cm_state.stage = 0;
    frame();
    kit::TempDir data("combat-arena");
    kit::Bytes damaged = kit::combat_arena().bytes();
    damaged.push_back(0);
    std::string path = data / "combat_arena.bin";
    ASSERT_TRUE(kit::write_file(path, damaged));
    {
        kit::ScopedEnv folder("KEST_DATA", data.path().c_str());
        frame(kKeyStart);
    }
    EXPECT_EQ(cm_state.page, kCmPageShop);
    EXPECT_THAT(log(), HasSubstr("Combat arena resources unavailable; rerun ROM setup\n"));
    frame(kKeyB);
    EXPECT_EQ(cm_state.map_error, 0u);
    EXPECT_EQ(cm_state.setup.count, 0);
}

// A and Start pressed together in the shop buy a unit and leave the stage unstarted; Start alone starts it.
TEST_F(CombatScreen, AWithStartInTheShopOnlyBuys)
{
    ASSERT_EQ(open(kCmEntryNew), 1);
    frame(kKeyA);
    frame();
    ASSERT_EQ(cm_state.page, kCmPageShop);
    frame(kKeyA | kKeyStart);
    EXPECT_EQ(cm_state.page, kCmPageShop);
    EXPECT_EQ(cm_state.setup.count, 1);
    EXPECT_EQ(cm_state.setup.budget, 19000u); // kind 0 for 1000
    frame();
    frame(kKeyStart);
    EXPECT_EQ(cm_state.page, kCmPageArena) << log();
    EXPECT_EQ(cm_state.setup.count, 1);
}

// The arena's keys: while deploying Up and Down move the selection (with the cursor sound), A places the unit;
// while running the held keys steer it and an item taken plays sound 244; B at stage 0 goes back to the shop with
// its cursor where it was.
TEST_F(CombatScreen, ArenaKeysDeploySteerAndGoBackToTheShop)
{
    start_stage({ 0, 1 }, kCmEntryNew, 2);
    ASSERT_EQ(cm_state.shop_kind, 2u);
    front_test::effects.clear();
    frame(kKeyDown);
    EXPECT_EQ(cm_state.arena.selected, 1);
    EXPECT_THAT(front_test::effects, ::testing::ElementsAre(0x10002u));
    frame(kKeyA);
    EXPECT_EQ(cm_state.arena.state, kArenaRunning);
    EXPECT_EQ(cm_state.arena.actors[0].kind, 3);
    // Placed on the HQ's tile (10, 8): 128 x 10 + 64 = 1344, 128 x 8 + 64 = 1088; kind 3 moves 8 + 2 x 3 = 14 a frame.
    EXPECT_EQ(cm_state.arena.actors[0].x, 1344);
    frame(kKeyLeft);
    frame(kKeyLeft);
    EXPECT_EQ(cm_state.arena.actors[0].x, 1344 - 28);
    EXPECT_EQ(cm_state.arena.frames, 2u);
    // An item of kind 3 (charge) under the unit: taken at the next step.
    cm_state.arena.items[0] = CombatArenaItem { cm_state.arena.actors[0].x, cm_state.arena.actors[0].y, 600, 3 };
    front_test::effects.clear();
    frame();
    EXPECT_EQ(cm_state.arena.items_taken, 1u);
    EXPECT_THAT(front_test::effects, ::testing::ElementsAre(244u));
    frame(kKeyB);
    EXPECT_EQ(cm_state.page, kCmPageShop);
    EXPECT_EQ(cm_state.shop_kind, 2u);
    EXPECT_EQ(front_state.screen, FRONT_COMBAT);
}

// A won stage is committed once by A or B: the checkpoint of the next stage with the lost units (a failed write
// keeps the result unsaved and is tried again); A goes on to the next stage; after stage 5 the run's clear is
// committed and A leaves.
TEST_F(CombatScreen, AWonStageIsCommittedAndTheRunGoesOn)
{
    start_stage({ 0, 0, 1 });
    frame(kKeyDown);
    frame(kKeyA); // entry 1 on the field
    frame();
    cm_state.arena.state = kArenaWon;
    stored.commit_fails = 1;
    frame(kKeyA);
    EXPECT_THAT(log(), HasSubstr("Combat checkpoint write failed; previous save retained\n"));
    EXPECT_EQ(cm_state.result_saved, 0u);
    EXPECT_EQ(cm_state.stage, 0u);
    frame();
    frame(kKeyA);
    ASSERT_EQ(stored.commits.size(), 1u);
    // Entry 1 alive on the field: nothing lost. Stage 1 next, difficulty 0.
    const std::vector<uint8_t> expected = { 0x41, 0x41, 0x43, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
        0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 3, 1, 1, 0 };
    EXPECT_EQ(stored.commits[0], expected);
    EXPECT_EQ(stored.difficulties[0], -1);
    EXPECT_EQ(cm_state.stage, 1u);
    EXPECT_EQ(cm_state.page, kCmPageArena);
    EXPECT_EQ(cm_state.arena.state, kArenaDeploying);
    EXPECT_EQ(cm_state.arena.selected, 0);
    // Stage 1: entry 0 destroyed after entry 0 and 2 were used, the stage won.
    frame();
    frame(kKeyA);
    cm_state.arena.used[2] = 1;
    cm_state.arena.actors[0].hp = 0;
    cm_state.arena.state = kArenaWon;
    frame(kKeyB);
    ASSERT_EQ(stored.commits.size(), 2u);
    EXPECT_EQ(stored.commits[1][0], 0xC1); // lost
    EXPECT_EQ(stored.commits[1][2], 0xC3);
    EXPECT_EQ(stored.commits[1][22], 2);
    EXPECT_EQ(cm_state.dead, 0b101u);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    // The last stage: the run's clear with its difficulty, and A leaves.
    cm_state.stage = 5;
    cm_state.dead = 0;
    front_state.screen = FRONT_COMBAT;
    cm_state.page = kCmPageShop;
    frame(kKeyStart);
    ASSERT_EQ(cm_state.page, kCmPageArena);
    cm_state.arena.state = kArenaWon;
    frame(kKeyA);
    ASSERT_EQ(stored.commits.size(), 3u);
    EXPECT_TRUE(stored.commits[2].empty());
    EXPECT_EQ(stored.difficulties[2], 0);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
}

// B while deploying at a later stage leaves Combat without committing, for the menu's Combat page even when the run
// came from the difficulty page; a lost stage leaves on A or B.
TEST_F(CombatScreen, LeavingALaterStageCommitsNothing)
{
    start_stage({ 0 }, kCmEntryHard);
    ASSERT_EQ(cm_state.return_page, kCmMenuDifficultyPage);
    cm_state.stage = 2;
    frame(kKeyB);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), kCmMenuCombatPage);
    EXPECT_EQ(cm_state.return_page, kCmMenuCombatPage);
    EXPECT_TRUE(stored.commits.empty());
    front_state.screen = FRONT_COMBAT;
    cm_state.arena.state = kArenaLost;
    frame(kKeyA);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_TRUE(stored.commits.empty());
}

// Taps in the arena: the deploy button places the unit; the power button starts a ready power; elsewhere the unit
// fires toward the tapped point of the view.
TEST_F(CombatScreen, ArenaTapsDeployPowerAndAim)
{
    start_stage({ 0 });
    tap(230, 170);
    ASSERT_EQ(cm_state.arena.state, kArenaRunning);
    // The view: x 1344 / 8 - 128 = 40, limited to (16 - 16) x 16 = 0; y 1088 / 8 - 96 = 40, limited to 0.
    // A tap at (168, 40) aims at (1344, 320): straight up, speed 16 x 2 = 32.
    port_front_pointer(PointerEvent { kPointerPress, 168, 40 });
    EXPECT_EQ(cm_state.arena.shots[0].life, 30);
    EXPECT_EQ(cm_state.arena.shots[0].vx, 0);
    EXPECT_EQ(cm_state.arena.shots[0].vy, -32);
    // CO 0 is arena CO 1, whose power costs 200 in the kit's rules.
    cm_state.arena.sides[0].gauge = 200;
    port_front_pointer(PointerEvent { kPointerPress, 240, 176 });
    EXPECT_EQ(cm_state.arena.sides[0].power_time, 300);
}

// Each side's power gauge has ceil(cost / 200) cells for the cost of its CO's power, CO 0's entry too: the enemy of
// stage 0 has CO 0, whose cost 400 draws two cells from (136, 184), 6 pixels apart (x 136..149), and no third.
TEST_F(CombatScreen, AGaugeOfCoZeroHasTheCellsOfItsCost)
{
    start_stage({ 0 });
    ASSERT_EQ(cm_state.arena.sides[1].co, 0);
    cm_state.arena.sides[1].gauge = 0;
    cm_state.arena.rules.power_cost[0] = 0;
    std::vector<uint32_t> none(256 * 192, 0);
    ASSERT_EQ(cm_draw(none.data(), 1), 0);
    cm_state.arena.rules.power_cost[0] = 400;
    std::vector<uint32_t> two(256 * 192, 0);
    ASSERT_EQ(cm_draw(two.data(), 1), 0);
    const auto at = [](const std::vector<uint32_t>& screen, int32_t x, int32_t y) {
        return screen[static_cast<size_t>(y) * 256 + x];
    };
    EXPECT_NE(at(two, 136, 184), at(none, 136, 184)) << "cell 0's top-left corner";
    EXPECT_NE(at(two, 149, 191), at(none, 149, 191)) << "cell 1's bottom-right corner";
    for (int32_t y = 184; y < 192; ++y)
        for (int32_t x = 150; x < 160; ++x)
            EXPECT_EQ(at(two, x, y), at(none, x, y)) << "x " << x << " y " << y;
}

// Goldens of every page on both screens.
TEST_F(CombatScreen, GoldensOfEveryPage)
{
    ASSERT_EQ(open(kCmEntryNew), 1);
    frame(kKeyRight);
    EXPECT_EQ(kit::golden_check("combat", "cos_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("combat", "cos_upper", upper_.data(), 256, 192), "");
    frame(kKeyA);
    for (uint32_t column : { 0u, 3u, 1u, 0u })
        ASSERT_EQ(port_cm_buy(&cm_state.setup, column), 1);
    frame(kKeyDown);
    EXPECT_EQ(kit::golden_check("combat", "shop_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("combat", "shop_upper", upper_.data(), 256, 192), "");
    frame(kKeyStart);
    ASSERT_EQ(cm_state.page, kCmPageArena);
    frame(kKeyA);
    for (int i = 0; i < 6; ++i)
        frame(kKeyUp);
    frame(kKeyA); // a shot
    cm_state.arena.items[0] = CombatArenaItem { 13 * 128 + 64, 6 * 128 + 64, 600, 2 };
    cm_state.arena.blasts[0] = CombatArenaBlast { 8 * 128, 5 * 128, 10, 2 };
    cm_state.arena.actors[0].hp = 57;
    frame();
    EXPECT_EQ(kit::golden_check("combat", "arena_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("combat", "arena_upper", upper_.data(), 256, 192), "");
    cm_state.arena.state = kArenaWon;
    frame();
    EXPECT_EQ(kit::golden_check("combat", "arena_won", lower_.data(), 256, 192), "");
    frame(kKeyB);
    ASSERT_EQ(open(kCmEntryManual), 1);
    frame();
    EXPECT_EQ(kit::golden_check("combat", "manual_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("combat", "manual_upper", upper_.data(), 256, 192), "");
}

} // namespace
} // namespace combat_screen_test
