// Battle suspend and continue: the native suspend file of each kind round trips byte for byte, a battle continued
// after every module was reset plays on exactly as the uninterrupted one, every damaged file is refused with its
// text, and the refusals of a suspend; the handheld battle record: its tile HP runs, its limits and checks, and a
// retail-mode round trip of one and of two fronts.
#include "game/campaign/satellite.h"
#include "game/modes/war_room.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/saves/battle_save.h"
#include "game/saves/campaign_progress.h"
#include "game/saves/global_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_battle.h"
#include "game/saves/retail_image.h"
#include "game/saves/retail_save.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/saves/saves_hooks.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_map_catalog.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/game/saves/save_crash.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/retail_battle_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace battle_save_test {
namespace {

using Bytes = std::vector<uint8_t>;

// The busy states the battle menu's suspend is refused in, as the other subsystems answer them.
struct Busy {
    int campaign = 0;
    int selection = 0;
    int motion = 0;
    int cutscene = 0;
    int power = 0;
};
Busy& busy()
{
    static Busy state;
    return state;
}

// The Survival run's store of a suspended battle: the last record handed over.
Bytes& survival_record()
{
    static Bytes record;
    return record;
}

int campaign_map_of_catalog(uint32_t id)
{
    return port_battle_map_supported(id) != 0 && map_tables.Ov000_gMapHeaders[id].category == kMapCategoryCampaign ? 1
                                                                                                                   : 0;
}

void bind_saves_hooks()
{
    SavesHooks h = saves_neutral_hooks();
    h.port_campaign_busy = [] { return busy().campaign; };
    h.port_battle_selection_active = [] { return busy().selection; };
    h.port_battle_motion_active = [] { return busy().motion; };
    h.port_cutscene_active = [] { return busy().cutscene; };
    h.port_power_present_active = [] { return busy().power; };
    h.port_campaign_map = campaign_map_of_catalog;
    h.port_war_second_map = port_war_second_map;
    h.port_campaign_satellite_restore = port_campaign_satellite_restore;
    h.port_campaign_satellite_missiles_left = port_campaign_satellite_missiles_left;
    h.port_campaign_satellite_charge_frames = port_campaign_satellite_charge_frames;
    h.port_survival_save_battle = [](const uint8_t* record) {
        survival_record().assign(record, record + kRetailBattleRecordSize);
        return port_survival_progress_commit(record, 1);
    };
    saves_install_hooks(&h);
}

using kit::read_file;

uint32_t u32_at(const Bytes& b, uint32_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void put32_at(Bytes& b, uint32_t at, uint32_t v)
{
    for (uint32_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The first offset at which two byte strings differ (their common length when one is the start of the other).
size_t first_difference(const Bytes& a, const Bytes& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

// Re-seals a changed record: its CRC over its own length.
void reseal(Bytes& file)
{
    put32_at(file, battle_save::kCrc, 0);
    put32_at(file, battle_save::kCrc, battle_save_crc32(file.data(), file.size()));
}

class BattleSaveTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        busy() = Busy {};
        survival_record().clear();
        bind_saves_hooks();
        env_.emplace_back(std::make_unique<kit::ScopedEnv>("KEST_SAVE", (dir_ / "battle.save").c_str()));
        env_.emplace_back(std::make_unique<kit::ScopedEnv>("KEST_RETAIL_SAVE", (dir_ / "retail.sav").c_str()));
        env_.emplace_back(std::make_unique<kit::ScopedEnv>("KEST_NATIVE_IMPORT", (dir_ / "imported.save").c_str()));
        env_.emplace_back(std::make_unique<kit::ScopedEnv>("KEST_SAVE_FORMAT", ""));
    }
    void TearDown() override
    {
        saves_install_hooks(nullptr);
        while (!env_.empty())
            env_.pop_back(); // the scopes of one variable end in the reverse order of their start
        rules_test::Fixture<>::TearDown();
    }
    void save_format(const char* mode)
    {
        env_.emplace_back(std::make_unique<kit::ScopedEnv>("KEST_SAVE_FORMAT", mode));
    }

    // A battle on a catalog map as a launch leaves it: every player of the map human, player 1 current, and a
    // state of its own that a continue has to bring back (units with cargo, funds, tile HP, weather chances, a
    // random state, skill sets, a map object).
    void prepare(uint32_t map, uint8_t game_kind)
    {
        ASSERT_EQ(port_battle_prepare_direct(map), 0) << fault();
        BattleState& s = state();
        s.rules.game_kind = game_kind;
        s.current_player = 1;
        s.current_owner_code = 32;
        s.current_first_slot = 0;
        s.day = 3;
        s.cursor_x = 2;
        s.cursor_y = 1;
        for (uint32_t p = 1; p <= kPlayerCount; ++p)
            s.players_ptr[p].controller = p <= s.map_header_ptr->player_count ? kControllerHuman : kControllerAbsent;
        std::memset(s.units_ptr, 0, sizeof(s.units));
        s.units_ptr[1]
            = UnitRecord { UnitType { 10 }, 0, 1, 1, { 2, 0 }, 100, 50, 0, 0, 0, 0 }; // a transport carrying slot 2
        s.units_ptr[2] = UnitRecord { UnitType { 1 }, 0x08, 1, 1, { 0, 0 }, 77, 60, 0, 0, 0, 0 };
        s.units_ptr[65] = UnitRecord { UnitType { 4 }, 0, 3, 2, { 0, 0 }, 45, 30, 0, 0, 0, 0 };
        s.players_ptr[1].funds = 4321;
        s.players_ptr[2].funds = 1234;
        s.tile_hp[5] = 40;
        s.map_objects[0] = MapObject { 4, 4, static_cast<uint16_t>(1 | 1 << 3 | 2 << 6), 50, 1, 2, 10 };
        port_current_weather()->rain_chance = 7;
        powers_state.data_022a72c8[1][0] = 12;
        powers_state.data_022a72c8[2][4] = 33;
        game_records.gGameFlagsLow[1] = 0x24;
        hw_rng.gRngState = 0x1234ABCDu;
        Map_RebuildUnitTiles();
        // The property bookkeeping and the match tracking of a launched battle.
        func_020c4448();
        Map_CountPlayerProperties();
        if (game_kind != kGameKindCampaign) {
            ASSERT_EQ(port_match_start(), 1);
        }
    }
    // The modules as a new run of the program finds them: every module reset (the loaded data kept), a new task
    // runtime with both fronts prepared and the hooks bound again.
    void fresh_process()
    {
        port_reset_modules_keeping_data();
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        rules_test::bind_hooks();
        bind_saves_hooks();
    }
    // The current front as a suspend would write it.
    Bytes snapshot()
    {
        Bytes record(kBattleSaveSize, 0);
        battle_save_fill(record.data());
        return record;
    }
    std::string path(const char* name = "battle.save") { return dir_ / name; }
    // A War Room suspend (player 1's funds 2000) with a ".bak" file beside it that holds an older battle (funds 1000),
    // as a suspend stopped before its last step leaves them; answers the older one's bytes.
    Bytes suspend_war_beside_older()
    {
        const std::string war = path("battle.save.war");
        prepare(5, kGameKindWarRoom);
        state().players_ptr[1].funds = 1000;
        EXPECT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        const Bytes older = read_file(war);
        state().players_ptr[1].funds = 2000;
        EXPECT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        EXPECT_TRUE(kit::write_file(war + ".bak", older));
        return older;
    }

    // Native mode, with the Versus battle suspended in retail mode (player 1's funds 4321) in the native import file's
    // battle record and no Versus file.
    void import_holds_a_versus_suspend()
    {
        save_format("retail");
        prepare(1, kGameKindFreeBattle);
        ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        RetailImagePtr image = open_retail_image();
        ASSERT_TRUE(image);
        save_format("native");
        ASSERT_EQ(write_native_import(image.get()), 1);
    }

    kit::TempDir dir_ { "battle_save" };
    std::vector<std::unique_ptr<kit::ScopedEnv>> env_;
};

// --- Native suspend files ----------------------------------------------------------------------------------------

struct KindCase {
    const char* name;
    uint32_t map;
    uint8_t game_kind;
    uint32_t kind;
    const char* file;
};

// Each native kind is written under its name, answers its map, continues, and the continued battle suspends to
// the same bytes.
TEST_F(BattleSaveTest, EachNativeKindRoundTripsByteForByte)
{
    const KindCase cases[] = {
        { "Versus", 1, kGameKindFreeBattle, kBattleSaveVersus, "battle.save" },
        { "campaign", 224, kGameKindCampaign, kBattleSaveCampaign, "battle.save" },
        { "War Room", 5, kGameKindWarRoom, kBattleSaveWarRoom, "battle.save.war" },
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_process();
        prepare(c.map, c.game_kind);
        ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        EXPECT_STREQ(port_battle_save_message(), "Battle saved. Choose Continue to resume.");
        const Bytes written = read_file(path(c.file));
        ASSERT_EQ(written.size(), kBattleSaveSize);
        EXPECT_FALSE(platform::file_exists(path(c.file) + ".tmp"));
        const Bytes before = snapshot();
        const uint32_t rng = hw_rng.gRngState;

        fresh_process();
        port_battle_save_select(c.kind);
        EXPECT_EQ(port_battle_save_map(), c.map);
        ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
        EXPECT_STREQ(port_battle_save_message(), "Battle continued.");
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(hw_rng.gRngState, rng);
        EXPECT_EQ(state().units_ptr[2].status, 77);
        EXPECT_EQ(state().cursor_pixel_x, 32) << "cursor x 2 x 16";
        EXPECT_EQ(powers_state.data_022a72c8[2][4], 33);
        ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        EXPECT_EQ(read_file(path(c.file)), written);
        std::remove(path(c.file).c_str());
    }
}

// The campaign checkpoint: a new stamp is made at the first suspend and kept by the next; a continue takes the
// file's stamp; a kind-1 file of 12,120 bytes (no stamp) continues with its CRC as the stamp.
TEST_F(BattleSaveTest, CampaignCheckpointStampFollowsTheFile)
{
    prepare(224, kGameKindCampaign);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    Bytes file = read_file(path());
    const uint32_t stamp = u32_at(file, battle_save::kCheckpoint);
    EXPECT_NE(stamp, 0u);
    EXPECT_EQ(port_battle_campaign_checkpoint(), stamp);
    port_battle_campaign_checkpoint_reset();
    EXPECT_EQ(port_battle_campaign_checkpoint(), 0u);

    fresh_process();
    port_battle_save_select(kBattleSaveCampaign);
    ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
    EXPECT_EQ(port_battle_campaign_checkpoint(), stamp);

    file.resize(kBattleSaveSizeKind1);
    put32_at(file, battle_save::kKind, 1);
    put32_at(file, battle_save::kFileSize, kBattleSaveSizeKind1);
    reseal(file);
    ASSERT_TRUE(kit::write_file(path(), file));
    fresh_process();
    port_battle_save_select(kBattleSaveCampaign);
    ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
    EXPECT_EQ(port_battle_campaign_checkpoint(), u32_at(file, battle_save::kCrc));

    // A suspend of any other battle leaves its record's stamp, none, as the module's.
    fresh_process();
    prepare(1, kGameKindFreeBattle);
    battle_save_set_checkpoint(stamp, 0);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    EXPECT_EQ(u32_at(read_file(path()), battle_save::kCheckpoint), 0u);
    EXPECT_EQ(port_battle_campaign_checkpoint(), 0u);
}

// Map 242 carries the satellite's missiles and charge through a suspend.
TEST_F(BattleSaveTest, Map242KeepsTheSatellite)
{
    prepare(242, kGameKindCampaign);
    port_campaign_satellite_restore(4, 12345);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    fresh_process();
    port_battle_save_select(kBattleSaveCampaign);
    ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
    EXPECT_EQ(port_campaign_satellite_missiles_left(), 4);
    EXPECT_EQ(port_campaign_satellite_charge_frames(), 12345u);
}

// A battle continued in a new run plays on as the uninterrupted one: the same turns give the same battle state and
// the same random state (the random weather draws from it at each human turn end).
TEST_F(BattleSaveTest, ContinuedBattlePlaysOnAsTheUninterruptedOne)
{
    prepare(1, kGameKindFreeBattle);
    state().map_header_ptr->random_weather = 1;
    port_current_weather()->snow_chance = 30;
    port_current_weather()->rain_chance = 30;
    port_current_weather()->sand_chance = 30;
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    auto play = [this] {
        for (int turn = 0; turn < 6; ++turn)
            EXPECT_EQ(port_turn_end(), 1) << "turn " << turn;
        return std::make_pair(snapshot(), hw_rng.gRngState);
    };
    const auto uninterrupted = play();
    EXPECT_EQ(state().day, 6) << "three days of two players";

    fresh_process();
    port_battle_save_select(kBattleSaveVersus);
    ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
    const auto continued = play();
    EXPECT_EQ(continued.second, uninterrupted.second);
    EXPECT_EQ(first_difference(continued.first, uninterrupted.first), kBattleSaveSize);
}

// Every damaged or foreign file is refused with its text and continues nothing.
TEST_F(BattleSaveTest, DamagedFilesAreRefused)
{
    prepare(1, kGameKindFreeBattle);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    const Bytes good = read_file(path());
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        uint32_t kind;
        const char* message;
    };
    const Case cases[] = {
        { "missing file", [](Bytes& b) { b.clear(); }, kBattleSaveVersus, "No saved battle found." },
        { "CRC byte changed", [](Bytes& b) { b[battle_save::kCrc] ^= 1; }, kBattleSaveVersus,
            "Saved battle is invalid or incompatible." },
        { "one byte more", [](Bytes& b) { b.push_back(0); }, kBattleSaveVersus,
            "Saved battle is invalid or incompatible." },
        { "one byte less", [](Bytes& b) { b.pop_back(); }, kBattleSaveVersus,
            "Saved battle is invalid or incompatible." },
        { "magic",
            [](Bytes& b) {
                b[0] = 'X';
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "kind 2 with the size of kind 3",
            [](Bytes& b) {
                b[battle_save::kKind] = 2;
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "unit in slot 51",
            [](Bytes& b) {
                b[battle_save::kUnits + 51 * 14] = 1;
                b[battle_save::kUnits + 51 * 14 + 6] = 10;
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "unit carrying itself",
            [](Bytes& b) {
                b[battle_save::kUnits + 1 * 14 + 4] = 1;
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "cargo without its carried flag",
            [](Bytes& b) {
                b[battle_save::kUnits + 2 * 14 + 1] = 0;
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "HP 101",
            [](Bytes& b) {
                b[battle_save::kUnits + 65 * 14 + 6] = 101;
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "tile code 1024",
            [](Bytes& b) {
                b[battle_save::kTileCodes + 1] = 4;
                b[battle_save::kTileCodes] = 0;
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "current player of the computer",
            [](Bytes& b) {
                b[battle_save::kPlayers + 152 + 26] = 2;
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "cursor outside the map",
            [](Bytes& b) {
                b[battle_save::kCursorX] = 10;
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "two-front byte",
            [](Bytes& b) {
                b[90] = 1;
                reseal(b);
            },
            kBattleSaveVersus, "Saved battle is invalid or incompatible." },
        { "a Versus file for the campaign", [](Bytes&) {}, kBattleSaveCampaign,
            "Saved battle is for a different mode." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        c.damage(file);
        if (file.empty())
            std::remove(path().c_str());
        else
            ASSERT_TRUE(kit::write_file(path(), file));
        fresh_process();
        port_battle_save_select(c.kind);
        EXPECT_EQ(port_battle_save_load(), 0);
        EXPECT_STREQ(port_battle_save_message(), c.message);
        EXPECT_EQ(port_battle_save_map(), 0u);
    }
}

// A suspend is refused while anything is under way, for the computer's turn, after the match, for a two-front
// battle outside retail mode and on the hard campaign; the previous file stays whole.
TEST_F(BattleSaveTest, SuspendRefusals)
{
    prepare(1, kGameKindFreeBattle);
    ASSERT_EQ(port_battle_save_write(), 1);
    const Bytes previous = read_file(path());
    struct Case {
        const char* name;
        void (*arrange)(BattleState&);
        const char* message;
    };
    const Case cases[] = {
        { "campaign script", [](BattleState&) { busy().campaign = 1; }, "Finish the current action before saving." },
        { "unit selected", [](BattleState&) { busy().selection = 1; }, "Finish the current action before saving." },
        { "unit moving", [](BattleState&) { busy().motion = 1; }, "Finish the current action before saving." },
        { "cutscene", [](BattleState&) { busy().cutscene = 1; }, "Finish the current action before saving." },
        { "power presentation", [](BattleState&) { busy().power = 1; }, "Finish the current action before saving." },
        { "computer's turn", [](BattleState& s) { s.players_ptr[1].controller = kControllerComputer; },
            "Finish the current action before saving." },
        { "Design Room battle",
            [](BattleState& s) {
                const uint32_t cells = static_cast<uint32_t>(s.map_header_ptr->width) * s.map_header_ptr->height;
                const std::vector<uint16_t> codes(s.map_grid_ptr->tile_codes, s.map_grid_ptr->tile_codes + cells);
                const Bytes terrain(s.map_grid_ptr->terrain, s.map_grid_ptr->terrain + cells);
                ASSERT_EQ(port_battle_apply_design_cells(
                              codes.data(), terrain.data(), s.map_header_ptr->width, s.map_header_ptr->height),
                    1);
            },
            "Custom battles do not support suspend yet." },
        { "two fronts", [](BattleState& s) { s.rules.two_front = 1; },
            "Two-front battles require retail save format." },
        { "hard campaign",
            [](BattleState& s) {
                s.rules.game_kind = kGameKindCampaign;
                port_campaign_profile()[kCampaignProfileHardByte] = 1;
            },
            "Hard Campaign suspends require retail save format." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_process();
        prepare(1, kGameKindFreeBattle);
        busy() = Busy {};
        c.arrange(state());
        EXPECT_EQ(port_battle_save_write(), 0);
        EXPECT_STREQ(port_battle_save_message(), c.message);
        EXPECT_EQ(read_file(path()), previous);
    }
}

// A failed write leaves the previous file under its name and no temporary file, with the step's text.
TEST_F(BattleSaveTest, FailedWriteKeepsThePreviousFile)
{
    prepare(1, kGameKindFreeBattle);
    ASSERT_EQ(port_battle_save_write(), 1);
    const Bytes previous = read_file(path());
    state().players_ptr[1].funds = 99;
    struct Case {
        SaveFileStep step;
        uint32_t occurrence;
        const char* message;
    };
    const Case cases[] = {
        { SaveFileStep::Create, 1, "Could not open the save file." },
        { SaveFileStep::Write, 1, "Could not write the save file." },
        { SaveFileStep::Rename, 1, "Could not replace the previous save." },
        { SaveFileStep::Rename, 2, "Could not finish saving." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        port_save_file_fault(SaveFileStep::None, 0);
        port_save_file_fault(c.step, c.occurrence);
        EXPECT_EQ(port_battle_save_write(), 0);
        EXPECT_STREQ(port_battle_save_message(), c.message);
        EXPECT_EQ(read_file(path()), previous);
        EXPECT_FALSE(platform::file_exists(path() + ".tmp"));
    }
    port_save_file_fault(SaveFileStep::None, 0);
}

// A suspend that is there but cannot be read (its open or its read fails while the menu asks for its map) is said
// once and kept as it is: the next suspend of its kind does not replace it.
TEST_F(BattleSaveTest, AnUnreadableSuspendIsNotReplaced)
{
    prepare(1, kGameKindFreeBattle);
    ASSERT_EQ(port_battle_save_write(), 1);
    const Bytes previous = read_file(path());
    state().players_ptr[1].funds = 99;
    for (const SaveFileStep step : { SaveFileStep::Open, SaveFileStep::Read }) {
        SCOPED_TRACE(static_cast<int>(step));
        port_save_files_reset();
        port_save_file_fault(step, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(port_battle_save_map_for(0), 0);
        EXPECT_STREQ(port_battle_save_message(), "Saved battle is invalid or incompatible.");
        EXPECT_EQ(port_battle_save_write(), 0);
        EXPECT_STREQ(port_battle_save_message(), "Could not replace the previous save.");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not read " + path()
                + " (Input/output error); it is kept as it is and not saved over in this run. To save it again, make "
                  "it readable or move it away, then start the game again.\n");
        EXPECT_EQ(read_file(path()), previous);
        EXPECT_FALSE(platform::path_exists(path() + ".tmp"));
        EXPECT_FALSE(platform::path_exists(path() + ".bak"));
    }
    // The next start reads it as it was.
    port_save_files_reset();
    EXPECT_EQ(port_battle_save_map_for(0), 1);
}

// The suspend stopped at every step of its replacement: Continue finds the last completed suspend (the old one from
// ".bak" after a kill between the two renames), and the next suspend goes through and leaves no ".bak".
TEST_F(BattleSaveTest, AKilledSuspendLosesNothing)
{
    save_crash::SaveKind kind;
    kind.file = path();
    kind.save = [this](uint32_t value) {
        state().players_ptr[1].funds = 1000 * value;
        return port_battle_save_write();
    };
    kind.restart_and_read = [this]() -> uint32_t {
        fresh_process();
        port_battle_save_select(kBattleSaveVersus);
        if (port_battle_save_load() == 0)
            return 0;
        return state().players_ptr[1].funds / 1000;
    };
    kind.clear = [this] {
        for (const char* suffix : { "", ".tmp", ".bak" })
            platform::remove_file(path() + suffix);
        fresh_process();
        prepare(1, kGameKindFreeBattle);
    };
    save_crash::expect_every_stop_keeps_the_last_save(kind);
}

// A War Room battle that ends removes its suspend and the suspend's ".bak" file, which a reader would otherwise take.
TEST_F(BattleSaveTest, ClearWarRemovesTheBackupToo)
{
    prepare(5, kGameKindWarRoom);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    ASSERT_TRUE(platform::rename_file(path("battle.save.war"), path("battle.save.war.bak")));
    EXPECT_EQ(port_battle_save_map_for(kBattleSaveWarRoom), 5) << "read from the .bak file";
    EXPECT_EQ(port_battle_save_clear_war(), 1);
    EXPECT_FALSE(platform::path_exists(path("battle.save.war.bak")));
    EXPECT_EQ(port_battle_save_map_for(kBattleSaveWarRoom), 0);
}

// The War Room's file is removed when its battle ends; retail mode has none to remove.
TEST_F(BattleSaveTest, ClearWarRemovesOnlyTheWarRoomFile)
{
    prepare(5, kGameKindWarRoom);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    ASSERT_TRUE(kit::write_file(path(), Bytes { 1, 2, 3 }));
    EXPECT_EQ(port_battle_save_map_for(kBattleSaveWarRoom), 5);
    EXPECT_EQ(port_battle_save_clear_war(), 1);
    EXPECT_FALSE(platform::file_exists(path("battle.save.war")));
    EXPECT_TRUE(platform::file_exists(path())) << "the Versus file is not the War Room's";
    EXPECT_EQ(port_battle_save_clear_war(), 1) << "nothing left is success";
    EXPECT_EQ(port_battle_save_map_for(kBattleSaveWarRoom), 0);
}

// A suspend that the file system keeps is reported as not removed; the next try removes it.
TEST_F(BattleSaveTest, ClearWarReportsASuspendItCouldNotRemove)
{
    prepare(5, kGameKindWarRoom);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    port_save_file_fault(SaveFileStep::Remove, 1);
    EXPECT_EQ(port_battle_save_clear_war(), 0);
    EXPECT_TRUE(platform::file_exists(path("battle.save.war")));
    port_save_file_fault(SaveFileStep::None, 0);
    EXPECT_EQ(port_battle_save_clear_war(), 1);
    EXPECT_FALSE(platform::file_exists(path("battle.save.war")));
}

// A ".bak" file or a suspend that the file system keeps is reported as not removed, and the older battle of the
// ".bak" file is never left to continue: the suspend stays as long as the ".bak" does.
TEST_F(BattleSaveTest, ClearWarThatCannotRemoveAFileLeavesNoOlderBattle)
{
    for (const uint32_t failing : { 1u, 2u }) {
        SCOPED_TRACE("removal " + std::to_string(failing) + " fails");
        fresh_process();
        (void)suspend_war_beside_older();
        port_save_file_fault(SaveFileStep::None, 0); // the removals are counted from here
        port_save_file_fault(SaveFileStep::Remove, failing);
        EXPECT_EQ(port_battle_save_clear_war(), 0);
        port_save_file_fault(SaveFileStep::None, 0);

        fresh_process();
        port_battle_save_select(kBattleSaveWarRoom);
        ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
        EXPECT_EQ(state().players_ptr[1].funds, 2000u);
        EXPECT_EQ(port_battle_save_clear_war(), 1);
        EXPECT_FALSE(platform::path_exists(path("battle.save.war.bak")));
    }
}

// The end of a War Room battle stopped, as a kill would stop it, after each change its clear makes on disk, over the
// suspend and a ".bak" file beside it that holds an older battle (left by a suspend stopped before its last step),
// with the suspend whole or damaged: the next start never continues the older battle as the suspend (the ".bak" goes
// first, so no stop leaves it beside a missing name), each copy of a damaged suspend is at its name or kept aside
// beside it, and the next end of a War Room battle leaves no suspend.
struct ClearStopCase {
    const char* name;
    bool damaged; // the suspend's CRC does not hold
};

const ClearStopCase kClearStops[] = {
    { "WholeSuspendOlderBak", false },
    { "DamagedSuspendOlderBak", true },
};

class ClearWarStopTest : public BattleSaveTest, public kest_test::TableRow<ClearStopCase> { };

KEST_TABLE_TEST(ClearWarStopTest, NoStopOffersTheOlderBattle)
{
    const ClearStopCase& c = table_row();
    const std::string war = path("battle.save.war");
    const std::string bak = war + ".bak";
    uint32_t stops = 0;
    for (uint32_t change = 1;; ++change) {
        SCOPED_TRACE("stopped after change " + std::to_string(change));
        fresh_process();
        for (const char* suffix : { "", ".tmp", ".bak", ".damaged", ".bak.kept" })
            platform::remove_file(war + suffix);
        const Bytes older = suspend_war_beside_older();
        Bytes live = read_file(war);
        if (c.damaged) {
            live[battle_save::kCrc] ^= 1;
            ASSERT_TRUE(kit::write_file(war, live));
        }

        // The run that ends the War Room battle: its resume check read the suspend earlier.
        fresh_process();
        EXPECT_EQ(port_battle_save_map_for(kBattleSaveWarRoom), c.damaged ? 0 : 5);
        port_save_file_stop_after(change);
        (void)port_battle_save_clear_war();
        const bool stopped = port_save_file_stopped();
        port_save_file_stop_after(0);
        EXPECT_TRUE(!platform::path_exists(bak) || platform::path_exists(war)) << "the .bak stands for the suspend";
        if (c.damaged) {
            EXPECT_EQ(read_file(platform::path_exists(war) ? war : war + ".damaged"), live);
            EXPECT_EQ(read_file(platform::path_exists(bak) ? bak : bak + ".kept"), older);
        }

        // The next start: Continue finds the suspend of the stopped run (whole) or none, never the older battle.
        fresh_process();
        port_battle_save_select(kBattleSaveWarRoom);
        const bool continued = port_battle_save_load() == 1;
        EXPECT_EQ(continued, !c.damaged && platform::path_exists(war));
        if (continued) {
            EXPECT_EQ(state().players_ptr[1].funds, 2000u);
        }
        // Its War Room battle ends: nothing is left to continue.
        fresh_process();
        (void)port_battle_save_map_for(kBattleSaveWarRoom);
        EXPECT_EQ(port_battle_save_clear_war(), 1);
        EXPECT_FALSE(platform::path_exists(war));
        EXPECT_FALSE(platform::path_exists(bak));
        EXPECT_EQ(port_battle_save_map_for(kBattleSaveWarRoom), 0);
        if (!stopped)
            break;
        ++stops;
    }
    EXPECT_EQ(stops, 2u) << "the .bak removed (or kept aside), then the suspend";
}

KEST_TABLE(Files, ClearWarStopTest, kest_test::table_rows(kClearStops), kest_test::CaseName());

// Campaign profiles 2 and 3 have files of their own.
TEST_F(BattleSaveTest, CampaignProfilesHaveTheirOwnFiles)
{
    EXPECT_EQ(battle_save_path(kBattleSaveCampaign, 0), path());
    EXPECT_EQ(battle_save_path(kBattleSaveCampaign, 1), path("battle.save.2"));
    EXPECT_EQ(battle_save_path(kBattleSaveCampaign, 2), path("battle.save.3"));
    EXPECT_EQ(battle_save_path(kBattleSaveSurvival, 0), "");
    prepare(224, kGameKindCampaign);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    std::rename(path().c_str(), path("battle.save.3").c_str());
    EXPECT_EQ(port_battle_save_map_for_profile(kBattleSaveCampaign, 2), 224);
    EXPECT_EQ(port_battle_save_map_for_profile(kBattleSaveCampaign, 0), 0);
    EXPECT_EQ(port_battle_save_map_for(kBattleSaveVersus), 0);
}

// --- The handheld battle record ----------------------------------------------------------------------------------

// Tile HP runs: undamaged runs split after 127, one code per damaged cell, the end mark; a value of 127 cannot be
// written.
TEST_F(BattleSaveTest, TileHpRuns)
{
    prepare(3, kGameKindFreeBattle); // 20 x 14 = 280 cells
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint8_t>> damaged;
        Bytes codes;
    };
    const Case cases[] = {
        { "all undamaged", {}, { 127, 127, 26, 0xFF } }, // 280 = 127 + 127 + 26
        { "first and last cell", { { 0, 5 }, { 279, 126 } }, { 0x85, 127, 127, 24, 0xFE, 0xFF } },
        { "two neighbours", { { 10, 1 }, { 11, 2 } }, { 10, 0x81, 0x82, 127, 127, 14, 0xFF } },
        { "value 127", { { 3, 127 } }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(state().tile_hp, 0, sizeof(state().tile_hp));
        for (const auto& [cell, hp] : c.damaged)
            state().tile_hp[cell] = hp;
        Bytes buffer(kMapMaxCells + 1, 0);
        const uint32_t length = TileHp_Pack(buffer.data());
        buffer.resize(length);
        EXPECT_EQ(buffer, c.codes);
        if (length == 0)
            continue;
        uint8_t before[kMapMaxCells];
        std::memcpy(before, state().tile_hp, sizeof(before));
        std::memset(state().tile_hp, 9, sizeof(state().tile_hp));
        buffer.resize(retail_battle::kTileHpBytes, 0xFF);
        TileHp_Unpack(buffer.data());
        EXPECT_EQ(std::memcmp(before, state().tile_hp, sizeof(before)), 0);
    }
}

// A 300-cell map's undamaged run packs as 127, 127, 46.
TEST_F(BattleSaveTest, ThreeHundredCellsPackAsThreeRuns)
{
    prepare(3, kGameKindFreeBattle);
    state().map_header_ptr->width = 20;
    state().map_header_ptr->height = 15;
    std::memset(state().tile_hp, 0, sizeof(state().tile_hp));
    Bytes buffer(kMapMaxCells + 1, 0);
    buffer.resize(TileHp_Pack(buffer.data()));
    EXPECT_EQ(buffer, (Bytes { 127, 127, 46, 0xFF }));
}

// Retail mode: a Versus suspend is the handheld record 6, drops records 10 and 11, and continues to the same
// battle; the continued battle suspends to the same record.
TEST_F(BattleSaveTest, RetailVersusRoundTrip)
{
    save_format("retail");
    prepare(1, kGameKindFreeBattle);
    {
        // A retail save that holds the two further records.
        Bytes image(kRetailProgressImageSize, 0);
        retail_image_fresh(image.data());
        put32_at(image, kRetailImageExtraMask, 3);
        ASSERT_EQ(write_retail_image(image.data()), 1);
    }
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    EXPECT_STREQ(port_battle_save_message(), "Battle saved to retail file.");
    RetailImagePtr image = open_retail_image();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image_has_battle(image.get(), 6));
    EXPECT_EQ(u32_at(Bytes(image.get() + kRetailImageExtraMask, image.get() + kRetailImageExtraMask + 4), 0), 0u);
    EXPECT_EQ(image[kRetailImagePlayRecords + 12], 1) << "the Versus suspended byte";
    const Bytes record(
        image_battle_record(image.get(), 6), image_battle_record(image.get(), 6) + kRetailBattleRecordSize);
    const Bytes before = snapshot();

    fresh_process();
    port_battle_save_select(kBattleSaveVersus);
    EXPECT_EQ(port_battle_save_map(), 1u);
    ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
    const Bytes after = snapshot();
    // The blocks the handheld record carries come back; the native-only layers (site lists) are rebuilt.
    EXPECT_GE(first_difference(after, before), battle_save::kSites);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    RetailImagePtr again = open_retail_image();
    ASSERT_TRUE(again);
    EXPECT_EQ(first_difference(Bytes(image_battle_record(again.get(), 6),
                                   image_battle_record(again.get(), 6) + kRetailBattleRecordSize),
                  record),
        kRetailBattleRecordSize);
}

// The limits of the handheld form: 91 changed tiles pass and 92 are refused, a unit in slot 51, tile HP 127, and
// tile HP that needs more than 130 codes.
TEST_F(BattleSaveTest, RetailLimits)
{
    save_format("retail");
    struct Case {
        const char* name;
        void (*arrange)(BattleState&);
        int result;
        const char* message;
    };
    const Case cases[] = {
        { "91 changed tiles",
            [](BattleState& s) {
                for (uint32_t i = 0; i < 91; ++i)
                    s.map_grid_ptr->tile_codes[i] = static_cast<uint16_t>(s.map_grid_ptr->tile_codes[i] ^ 1);
            },
            1, "Battle saved to retail file." },
        { "92 changed tiles",
            [](BattleState& s) {
                for (uint32_t i = 0; i < 92; ++i)
                    s.map_grid_ptr->tile_codes[i] = static_cast<uint16_t>(s.map_grid_ptr->tile_codes[i] ^ 1);
            },
            0, "This battle exceeds the retail changed-tile limit." },
        { "unit in slot 51", [](BattleState& s) { s.units_ptr[64 + 51] = s.units_ptr[65]; }, 0,
            "This battle exceeds the retail unit-slot limit." },
        { "tile HP 127", [](BattleState& s) { s.tile_hp[7] = 127; }, 0,
            "This battle contains tile HP the retail save cannot encode." },
        { "130 damaged cells",
            [](BattleState& s) {
                for (uint32_t i = 0; i < 130; ++i)
                    s.tile_hp[2 * i] = 10;
            },
            0, "This battle exceeds the retail tile-HP limit." },
        { "a battle of another kind", [](BattleState& s) { s.rules.game_kind = kGameKindOther; }, 0,
            "This battle requires native save format." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_process();
        prepare(3, kGameKindFreeBattle);
        c.arrange(state());
        EXPECT_EQ(port_battle_save_write(), c.result);
        EXPECT_STREQ(port_battle_save_message(), c.message);
    }
}

// The checks of a record: each damaged field is refused with its text by a check, and nothing changes.
TEST_F(BattleSaveTest, RetailRecordChecks)
{
    prepare(242, kGameKindCampaign);
    port_campaign_satellite_restore(3, 100);
    save_format("retail");
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    RetailImagePtr image = open_retail_image();
    ASSERT_TRUE(image);
    const Bytes good(
        image_battle_record(image.get(), 2), image_battle_record(image.get(), 2) + kRetailBattleRecordSize);
    ASSERT_EQ(restore_retail_battle(good.data(), 1, 0), 1) << port_battle_save_message();
    const uint32_t bf = kRetailBattlefieldOffset[0];
    struct Case {
        const char* name;
        void (*damage)(Bytes&, uint32_t);
        const char* message;
    };
    const Case cases[] = {
        { "10 missiles left", [](Bytes& b, uint32_t) { b[retail_battle::kScene + 20] = 10; },
            "Invalid retail satellite state." },
        { "header byte 0 of 2", [](Bytes& b, uint32_t) { b[0] = 2; }, "Unsupported or invalid retail battlefield." },
        { "front 1 current without a second front", [](Bytes& b, uint32_t) { b[1] = 1; },
            "Unsupported or invalid retail battlefield." },
        { "every map object in use",
            [](Bytes& b, uint32_t f) {
                for (uint32_t o = 0; o < 16; ++o) {
                    b[f + retail_battle::kMapObjects + 8 * o] = 0;
                    b[f + retail_battle::kMapObjects + 8 * o + 1] = 0;
                    b[f + retail_battle::kMapObjects + 8 * o + 2] = 1 << 6 | 1 | 1 << 3;
                    b[f + retail_battle::kMapObjects + 8 * o + 3] = 0;
                }
            },
            "Unsupported or invalid retail battlefield." },
        { "a zero tile HP code", [](Bytes& b, uint32_t f) { b[f + retail_battle::kTileHp] = 0; },
            "Unsupported or invalid retail battlefield." },
        { "no tile HP end", [](Bytes& b, uint32_t f) { std::memset(&b[f + retail_battle::kTileHp], 0x81, 130); },
            "Unsupported or invalid retail battlefield." },
        { "changed tile outside the map",
            [](Bytes& b, uint32_t f) {
                b[f + retail_battle::kChangedTiles] = 200;
                b[f + retail_battle::kChangedTiles + 2] = 1;
                b[f + retail_battle::kChangedTiles + 3] = 0;
            },
            "Unsupported or invalid retail battlefield." },
        { "front finished", [](Bytes& b, uint32_t f) { b[f + retail_battle::kHeaderFinished] = 1; },
            "Unsupported or invalid retail battlefield." },
        { "a Versus kind on a campaign map", [](Bytes& b, uint32_t f) { b[f + retail_battle::kRules] = 2; },
            "Unsupported or invalid retail battlefield." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes record = good;
        c.damage(record, bf);
        EXPECT_EQ(restore_retail_battle(record.data(), 1, 0), 0);
        EXPECT_STREQ(port_battle_save_message(), c.message);
    }
}

// Retail mode: two fronts suspend into one record and continue on both fronts, the saved front shown.
TEST_F(BattleSaveTest, RetailTwoFrontRoundTrip)
{
    save_format("retail");
    ASSERT_EQ(port_battle_prepare_two_maps(1, 2), 0) << fault();
    for (uint32_t f = 0; f < 2; ++f) {
        set_current_front(f);
        BattleState& s = state();
        s.day = 2;
        s.current_player = 1;
        s.current_owner_code = 32;
        s.current_first_slot = 0;
        s.players_ptr[1].controller = kControllerHuman;
        s.players_ptr[2].controller = kControllerHuman;
        std::memset(s.units_ptr, 0, sizeof(s.units));
        s.units_ptr[1 + f] = UnitRecord { UnitType { 1 }, 0, static_cast<uint8_t>(f), 1, { 0, 0 },
            static_cast<uint16_t>(50 + f), 20, 0, 0, 0, 0 };
        s.players_ptr[1].funds = 100 + f;
        Map_RebuildUnitTiles();
        func_020c4448();
        Map_CountPlayerProperties();
    }
    ASSERT_EQ(port_two_front_restore(1), 1);
    ASSERT_EQ(current_front(), 1u);
    const Bytes fronts_before[2] = { (set_current_front(0), snapshot()), (set_current_front(1), snapshot()) };
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    RetailImagePtr image = open_retail_image();
    ASSERT_TRUE(image);
    const uint8_t* record = image_battle_record(image.get(), 6);
    EXPECT_EQ(record[1], 1) << "front 1 was current";

    fresh_process();
    port_battle_save_select(kBattleSaveVersus);
    ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
    EXPECT_EQ(current_front(), 1u);
    for (uint32_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        set_current_front(f);
        const Bytes after = snapshot();
        EXPECT_GE(first_difference(after, fronts_before[f]), battle_save::kSites);
        EXPECT_EQ(state().rules.two_front, 1);
    }
}

// A Survival battle suspends through the Survival run as the handheld record (kept in the native import file
// outside retail mode) and continues from it in a new run.
TEST_F(BattleSaveTest, SurvivalSuspendsAsTheHandheldRecordAndContinues)
{
    prepare(188, GAME_SURVIVAL);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    ASSERT_EQ(survival_record().size(), kRetailBattleRecordSize);
    EXPECT_EQ(u32_at(survival_record(), retail_battle::kScene), 0u);
    EXPECT_EQ(u32_at(survival_record(), retail_battle::kScene + 4), 1u);
    EXPECT_EQ(survival_record()[kRetailBattlefieldOffset[0] + retail_battle::kRules], GAME_SURVIVAL);
    const Bytes before = snapshot();

    fresh_process();
    port_battle_save_select(kBattleSaveSurvival);
    EXPECT_EQ(port_battle_save_map(), 188u);
    ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
    EXPECT_GE(first_difference(snapshot(), before), battle_save::kSites);
}

// Importing a record: a two-front record outside retail mode is refused; a Versus record becomes the native file.
TEST_F(BattleSaveTest, ImportedRecordBecomesTheNativeSuspend)
{
    save_format("retail");
    prepare(1, kGameKindFreeBattle);
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
    RetailImagePtr image = open_retail_image();
    ASSERT_TRUE(image);
    Bytes record(image_battle_record(image.get(), 6), image_battle_record(image.get(), 6) + kRetailBattleRecordSize);
    save_format("native");
    fresh_process();
    ASSERT_EQ(port_battle_save_import_retail(record.data()), 1) << port_battle_save_message();
    EXPECT_STREQ(port_battle_save_message(), "Battle saved. Choose Continue to resume.");
    EXPECT_EQ(read_file(path()).size(), kBattleSaveSize);
    EXPECT_EQ(port_battle_save_map_for(kBattleSaveVersus), 1);

    record[kRetailBattlefieldOffset[0] + retail_battle::kLinkedMap] = 2;
    EXPECT_EQ(port_battle_save_import_retail(record.data()), 0);
    EXPECT_STREQ(port_battle_save_message(), "Two-front battles require retail save format.");
}

// Native mode without a Versus file answers the Versus record of the native import file.
TEST_F(BattleSaveTest, NativeModeFallsBackToTheImportFile)
{
    import_holds_a_versus_suspend();
    fresh_process();
    EXPECT_FALSE(platform::file_exists(path()));
    EXPECT_EQ(port_battle_save_map_for(kBattleSaveVersus), 1);
    port_battle_save_select(kBattleSaveVersus);
    EXPECT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
    EXPECT_EQ(state().players_ptr[1].funds, 4321u);
}

// A folder or a FIFO at the Versus file's ".bak" name, with the file missing, holds no suspend: native mode answers the
// Versus record of the native import file as it does without it, and the next suspend writes the file; a folder stays
// where it is.
TEST_F(BattleSaveTest, NativeModeBesideAFolderOrAFifoAtTheBakNameFallsBackToTheImportFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are made with POSIX calls";
#else
    import_holds_a_versus_suspend();
    const std::string bak = path() + ".bak";
    for (const bool folder : { true, false }) {
        SCOPED_TRACE(folder ? "folder" : "FIFO");
        platform::remove_file(path());
        if (folder) {
            ASSERT_TRUE(platform::make_dir(bak));
        } else {
            ASSERT_TRUE(platform::remove_tree(bak));
            ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0);
        }
        fresh_process();
        testing::internal::CaptureStderr();
        EXPECT_EQ(port_battle_save_map_for(kBattleSaveVersus), 1);
        port_battle_save_select(kBattleSaveVersus);
        EXPECT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
        EXPECT_EQ(state().players_ptr[1].funds, 4321u);
        state().players_ptr[1].funds = 777;
        EXPECT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(read_file(path()).size(), kBattleSaveSize);
        EXPECT_EQ(platform::dir_exists(bak), folder);
        EXPECT_EQ(platform::path_exists(bak), folder);
    }
#endif
}

// The default mode, with a folder or a FIFO at a suspend file's ".bak" name and the file missing: nothing is
// suspended (nothing is said), the first suspend writes the file, and each later suspend replaces it though the old
// file cannot go to ".bak" first. A folder stays where it is.
TEST_F(BattleSaveTest, DefaultModeBesideAFolderOrAFifoAtTheBakNameSuspendsAgainAndAgain)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are made with POSIX calls";
#else
    const KindCase cases[] = {
        { "Versus", 1, kGameKindFreeBattle, kBattleSaveVersus, "battle.save" },
        { "War Room", 5, kGameKindWarRoom, kBattleSaveWarRoom, "battle.save.war" },
    };
    for (const KindCase& c : cases)
        for (const bool folder : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (folder ? " beside a folder" : " beside a FIFO"));
            const std::string file = path(c.file);
            const std::string bak = file + ".bak";
            platform::remove_file(file);
            ASSERT_TRUE(platform::remove_tree(bak));
            if (folder) {
                ASSERT_TRUE(platform::make_dir(bak));
            } else {
                ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0);
            }
            fresh_process();
            testing::internal::CaptureStderr();
            EXPECT_EQ(port_battle_save_map_for(c.kind), 0);
            prepare(c.map, c.game_kind);
            for (const uint32_t funds : { 1000u, 2000u, 3000u }) {
                state().players_ptr[1].funds = funds;
                EXPECT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
            }
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(platform::dir_exists(bak), folder);
            EXPECT_FALSE(platform::path_exists(file + ".tmp"));

            fresh_process();
            EXPECT_EQ(port_battle_save_map_for(c.kind), c.map);
            port_battle_save_select(c.kind);
            ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
            EXPECT_EQ(state().players_ptr[1].funds, 3000u) << "the last suspend";
        }
#endif
}

// The end of a War Room battle removes a link at the suspend's ".bak" name (itself, never what it leads to) with the
// suspend, also one that leads nowhere: left there, the next start took it for the ended battle's last copy, which
// cannot be read, and refused every later War Room suspend.
TEST_F(BattleSaveTest, ClearWarRemovesALinkAtTheBakNameItself)
{
#ifdef _WIN32
    GTEST_SKIP() << "making links needs a privilege on Windows";
#else
    const std::string war = path("battle.save.war");
    const std::string elsewhere = path("elsewhere");
    const Bytes theirs { 'm', 'i', 'n', 'e' };
    ASSERT_TRUE(kit::write_file(elsewhere, theirs));
    for (const bool dangling : { true, false }) {
        SCOPED_TRACE(dangling ? "a link that leads nowhere" : "a link to a file");
        fresh_process();
        prepare(5, kGameKindWarRoom);
        ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        ASSERT_EQ(::symlink(dangling ? path("nowhere").c_str() : elsewhere.c_str(), (war + ".bak").c_str()), 0);
        EXPECT_EQ(port_battle_save_clear_war(), 1);
        EXPECT_FALSE(platform::path_exists(war + ".bak"));
        EXPECT_FALSE(platform::path_exists(war));
        EXPECT_EQ(read_file(elsewhere), theirs);

        fresh_process();
        testing::internal::CaptureStderr();
        EXPECT_EQ(port_battle_save_map_for(kBattleSaveWarRoom), 0);
        prepare(5, kGameKindWarRoom);
        EXPECT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(port_battle_save_clear_war(), 1);
    }
#endif
}

// Retail mode: each kind's suspend is stored as its record with its suspended byte in the play records (Versus record
// 6 and byte 12, War Room record 5 and byte 11, campaign profile 1 record 2 and byte 8), and no other record.
TEST_F(BattleSaveTest, RetailSuspendOfEachKindStoresItsRecordAndSuspendedByte)
{
    save_format("retail");
    struct Case {
        const char* name;
        uint32_t map;
        uint8_t game_kind;
        uint32_t record;
        uint32_t suspended_byte;
    };
    const Case cases[] = {
        { "Versus", 1, kGameKindFreeBattle, 6, 12 },
        { "War Room", 5, kGameKindWarRoom, 5, 11 },
        { "campaign", 224, kGameKindCampaign, 2, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path("retail.sav").c_str());
        fresh_process();
        prepare(c.map, c.game_kind);
        ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        RetailImagePtr image = open_retail_image();
        ASSERT_TRUE(image);
        for (uint32_t record = 1; record <= 6; ++record)
            EXPECT_EQ(image_has_battle(image.get(), record), record == c.record) << "record " << record;
        for (uint32_t at = 8; at <= 12; ++at)
            EXPECT_EQ(image[kRetailImagePlayRecords + at], at == c.suspended_byte ? 1 : 0) << "play-record byte " << at;
        EXPECT_EQ(save_records_state.gPlayRecords[c.suspended_byte], 1);
    }
}

// Retail mode: a campaign suspend of profile 2 stores record 3 and rebuilds the profile from the game's open profile
// record (profile index, started, suspended, the battle's day and map, the best points kept only for the same map,
// the high game flags), its summary in the play records, the campaign state's last and current mission (map 230:
// mission 6), the suspended byte and the active profile; the game's play records become the image's.
TEST_F(BattleSaveTest, RetailCampaignSuspendRebuildsItsProfile)
{
    save_format("retail");
    struct Case {
        const char* name;
        uint16_t open_map; // the open profile's suspended map before the suspend
        uint16_t best; // stored for the suspended battle afterwards
    };
    const Case cases[] = {
        { "same map keeps the best points", 230, 777 },
        { "another map clears them", 224, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path("retail.sav").c_str());
        fresh_process();
        port_campaign_set_active_profile(1);
        prepare(230, kGameKindCampaign);
        uint8_t* open = port_campaign_profile();
        open[0] = 0;
        open[kProfileStarted] = 0;
        open[kProfileSuspended] = 0;
        open[kProfileSuspendedMap] = static_cast<uint8_t>(c.open_map);
        open[kProfileSuspendedMap + 1] = static_cast<uint8_t>(c.open_map >> 8);
        open[kProfileSuspendedBest] = static_cast<uint8_t>(777 & 0xFF);
        open[kProfileSuspendedBest + 1] = static_cast<uint8_t>(777 >> 8);
        open[200] = 0x5A; // a byte the rebuild copies as it is
        for (uint32_t i = 0; i < kGameFlagsHighSize; ++i)
            save_records_state.gGameFlagsHigh[i] = static_cast<uint8_t>(0x11 * (i + 1));
        ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();
        EXPECT_STREQ(port_battle_save_message(), "Battle saved to retail file.");
        RetailImagePtr image = open_retail_image();
        ASSERT_TRUE(image);
        EXPECT_TRUE(image_has_battle(image.get(), 3));
        EXPECT_FALSE(image_has_battle(image.get(), 2));
        const uint8_t* stored = image_profile(image.get(), 1);
        EXPECT_EQ(stored[0], 1);
        EXPECT_EQ(stored[kProfileStarted], 1);
        EXPECT_EQ(stored[kProfileSuspended], 1);
        EXPECT_EQ(stored[kProfileSuspendedDay] | stored[kProfileSuspendedDay + 1] << 8, 3);
        EXPECT_EQ(stored[kProfileSuspendedMap] | stored[kProfileSuspendedMap + 1] << 8, 230);
        EXPECT_EQ(stored[kProfileSuspendedBest] | stored[kProfileSuspendedBest + 1] << 8, c.best);
        EXPECT_EQ(stored[200], 0x5A);
        EXPECT_EQ(Bytes(stored + kCampaignProfileFlags, stored + kCampaignProfileFlags + kGameFlagsHighSize),
            (Bytes { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88 }));
        const uint8_t* play = image.get() + kRetailImagePlayRecords;
        EXPECT_EQ(
            Bytes(play + kPlayRecordsSummaries + 16, play + kPlayRecordsSummaries + 32), Bytes(stored, stored + 16));
        EXPECT_EQ(play[9], 1) << "profile 2's suspended byte";
        EXPECT_EQ(play[kPlayRecordsActiveProfile], 1);
        EXPECT_EQ(image_campaign_state(image.get(), 1)[0], 6);
        EXPECT_EQ(image_campaign_state(image.get(), 1)[1], 6);
        EXPECT_EQ(save_records_state.gPlayRecords[9], 1) << "the game's play records are the image's";
        EXPECT_EQ(port_battle_save_map_for_profile(kBattleSaveCampaign, 1), 230);
        EXPECT_EQ(port_battle_save_map_for_profile(kBattleSaveCampaign, 0), 0);
    }
}

// --- The kit's save images of battle records ---------------------------------------------------------------------

// The Continue kind that reads a handheld record.
uint32_t kind_of_record(uint32_t record)
{
    switch (record) {
    case 1: return kBattleSaveSurvival;
    case 2: return kBattleSaveCampaign;
    case 5: return kBattleSaveWarRoom;
    default: return kBattleSaveVersus;
    }
}

struct RecordCase {
    const char* name;
    kit::RecordBattle battle;
    uint32_t kind;
    uint32_t map;
};

// Retail mode: a record of each kind in a user's save is offered by its map query and continues; the battle holds
// the record's blocks (the kit's record: day 4, player 1 current with the cursor at (3, 2), funds 4100 and 3200,
// player p's army p and colour slot p % 4 + 1, a transport in slot 1 with 90 HP carrying slot 2 (70 HP), army 2's
// unit of type 4 with 45 HP, tile HP 40 in cell 5, the tile at (1, 0) changed to code 1, a map object of 50 HP, rain
// chance 10, random state 0x5EED1234, game flags 0x00008001, player 1's first skill byte 12).
TEST_F(BattleSaveTest, KitRecordOfEachKindContinues)
{
    save_format("retail");
    const RecordCase cases[] = {
        { "Versus", kit::RecordBattle::Versus, kBattleSaveVersus, 1 },
        { "two fronts", kit::RecordBattle::TwoFront, kBattleSaveVersus, 1 },
        { "campaign", kit::RecordBattle::Campaign, kBattleSaveCampaign, 224 },
        { "map 242", kit::RecordBattle::Satellite, kBattleSaveCampaign, 242 },
        { "War Room", kit::RecordBattle::WarRoom, kBattleSaveWarRoom, 5 },
        { "Survival", kit::RecordBattle::Survival, kBattleSaveSurvival, 188 },
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes record = kit::battle_record(c.battle);
        ASSERT_TRUE(
            kit::write_file(path("retail.sav"), kit::battle_save_image(kit::battle_record_slot(c.battle), record)));
        const Bytes image = read_file(path("retail.sav"));
        fresh_process();
        EXPECT_EQ(port_battle_save_map_for(c.kind), static_cast<int>(c.map));
        port_battle_save_select(c.kind);
        ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
        EXPECT_STREQ(port_battle_save_message(), "Battle continued.");
        const bool two_fronts = c.battle == kit::RecordBattle::TwoFront;
        EXPECT_EQ(current_front(), two_fronts ? 1u : 0u);
        const BattleState& s = state();
        EXPECT_EQ(s.map_header_ptr->map_id, two_fronts ? 2 : c.map);
        EXPECT_EQ(s.rules.game_kind, record[kit::kBattlefieldAt[0] + kit::battle_record_at::kRules]);
        EXPECT_EQ(s.day, 4);
        EXPECT_EQ(s.current_player, 1);
        EXPECT_EQ(s.cursor_pixel_x, 48);
        EXPECT_EQ(s.cursor_pixel_y, 32);
        EXPECT_EQ(s.players_ptr[1].funds, 4100u);
        EXPECT_EQ(s.players_ptr[2].funds, 3200u);
        for (uint32_t p = 1; p <= 4; ++p) {
            EXPECT_EQ(s.players_ptr[p].army, p) << "player " << p;
            EXPECT_EQ(s.players_ptr[p].colour_slot, p % 4 + 1) << "player " << p;
        }
        EXPECT_EQ(s.units_ptr[1].type, 10);
        EXPECT_EQ(s.units_ptr[1].cargo[0], 2);
        EXPECT_EQ(s.units_ptr[1].status & 0x7F, 90);
        EXPECT_EQ(s.units_ptr[2].status & 0x7F, 70);
        EXPECT_EQ(s.units_ptr[65].type, 4);
        EXPECT_EQ(s.units_ptr[65].status & 0x7F, 45);
        EXPECT_EQ(s.map_grid_ptr->all_units[s.map_grid_ptr->row_starts[5] + 6], 65) << "unit tiles rebuilt";
        EXPECT_EQ(s.tile_hp[5], 40);
        EXPECT_EQ(s.tile_hp[4] + s.tile_hp[6], 0);
        EXPECT_EQ(s.map_grid_ptr->tile_codes[1], 1);
        EXPECT_EQ(s.map_objects[0].hp, 50);
        EXPECT_EQ(port_current_weather()->rain_chance, 10);
        EXPECT_EQ(hw_rng.gRngState, 0x5EED1234u);
        EXPECT_EQ(game_records.gGameFlagsLow[0], 0x01);
        EXPECT_EQ(game_records.gGameFlagsLow[1], 0x80);
        EXPECT_EQ(powers_state.data_022a72c8[1][0], 12);
        const bool campaign = c.kind == kBattleSaveCampaign;
        EXPECT_EQ(port_battle_campaign_retail_checkpoint(), campaign ? 1u : 0u);
        if (c.battle == kit::RecordBattle::Satellite) {
            EXPECT_EQ(port_campaign_satellite_missiles_left(), 3);
            EXPECT_EQ(port_campaign_satellite_charge_frames(), 1200u);
        }
        EXPECT_EQ(read_file(path("retail.sav")), image) << "a continue only reads the save";
    }
}

// Every damage of the kit's records in a user's save. Retail mode's Continue reads the record of its kind: the map
// query, which checks without restoring, offers nothing (the property data is only rebuilt by a restore), and the
// Continue is refused with the check's text. The same record imported outside retail mode (the "--record" import)
// is refused with the same text, a two-front record before any check. The live battle is untouched unless the
// property rebuild failed part way (the launch then fails).
TEST_F(BattleSaveTest, KitDamagedRecordsAreRefusedWithTheirTexts)
{
    const char* const property = "Invalid retail property data.";
    prepare(3, kGameKindFreeBattle);
    Bytes live = snapshot();
    for (const kit::RecordDamageCase& c : kit::battle_record_damages()) {
        SCOPED_TRACE(c.damage.name);
        const uint32_t slot = kit::battle_record_damage_slot(c.damage);
        const Bytes damaged = kit::damaged_battle_record(c.damage.name);
        ASSERT_TRUE(kit::write_file(path("retail.sav"), kit::battle_save_image(slot, damaged)));
        const uint32_t kind = kind_of_record(slot);
        const uint8_t game_kind = damaged[kit::kBattlefieldAt[0] + kit::battle_record_at::kRules];
        const bool two_fronts = damaged[kit::kBattlefieldAt[0] + kit::battle_record_at::kLinkedMap] != 0;
        const bool partly_restored = std::string(c.message) == property;
        save_format("retail");
        if (game_kind == battle_save_expected_game_kind(kind)) {
            EXPECT_EQ(port_battle_save_map_for(kind), partly_restored ? 7 : 0);
            port_battle_save_select(kind);
            EXPECT_EQ(port_battle_save_load(), 0);
            EXPECT_STREQ(port_battle_save_message(), c.message);
        } else {
            EXPECT_EQ(c.damage.name, std::string("game-kind-4")) << "only a kind no Continue asks for is import-only";
        }
        Bytes record(kRetailBattleRecordSize, 0);
        int hard = 1;
        ASSERT_EQ(port_retail_battle_read_profile(record.data(), kind, 0, &hard), 1);
        EXPECT_EQ(record, damaged);
        save_format("");
        EXPECT_EQ(port_battle_save_import_retail(record.data()), 0);
        EXPECT_STREQ(
            port_battle_save_message(), two_fronts ? "Two-front battles require retail save format." : c.message);
        EXPECT_FALSE(platform::file_exists(path())) << "no suspend file written";
        if (partly_restored) {
            fresh_process();
            prepare(3, kGameKindFreeBattle);
            live = snapshot();
            continue;
        }
        EXPECT_EQ(first_difference(snapshot(), live), kBattleSaveSize);
    }
}

// A save without the record, with an empty (all zero) record, with a record of another kind in the Versus slot,
// and with two copies of different generations: the newer copy wins while the slot table gives the older one's
// slot away; a table that still names the older copy for the record makes the record absent. An empty record is a
// campaign battle (game kind 0) on map 0: the Versus Continue passes it over without a text, the campaign Continue
// refuses it.
TEST_F(BattleSaveTest, KitImagesOfAbsentEmptyForeignAndOlderRecords)
{
    save_format("retail");
    Bytes older = kit::battle_record(kit::RecordBattle::Versus);
    older[kit::kBattlefieldAt[0] + kit::battle_record_at::kDay] = 3;
    const Bytes empty(kRetailBattleRecordSize, 0);
    struct Case {
        const char* name;
        Bytes image;
        uint32_t kind;
        int map;
        const char* message; // after a refused Continue, or nullptr when the record continues
    };
    const Case cases[] = {
        { "no record", kit::battle_save_image(6, {}), kBattleSaveVersus, 0, "" },
        { "empty record 6", kit::battle_save_image(6, empty), kBattleSaveVersus, 0, "" },
        { "empty record 2", kit::battle_save_image(2, empty), kBattleSaveCampaign, 0,
            "Unsupported or invalid retail battlefield." },
        { "War Room record as record 6", kit::battle_save_image(6, kit::battle_record(kit::RecordBattle::WarRoom)),
            kBattleSaveVersus, 0, "" },
        { "newer generation",
            kit::battle_save_image_generations(6, kit::battle_record(kit::RecordBattle::Versus), older, false),
            kBattleSaveVersus, 1, nullptr },
        { "older generation still in the table",
            kit::battle_save_image_generations(6, kit::battle_record(kit::RecordBattle::Versus), older, true),
            kBattleSaveVersus, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kit::write_file(path("retail.sav"), c.image));
        fresh_process();
        battle_save_set_message("");
        EXPECT_EQ(port_battle_save_map_for(c.kind), c.map);
        port_battle_save_select(c.kind);
        if (c.message == nullptr) {
            ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
            EXPECT_EQ(state().day, 4) << "the newer copy";
            continue;
        }
        EXPECT_EQ(port_battle_save_load(), 0);
        EXPECT_STREQ(port_battle_save_message(), c.message);
    }
}

} // namespace
} // namespace battle_save_test
