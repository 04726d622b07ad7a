// A story mission run by the main loop with the game's own campaign controller, rules and battle view: the campaign
// launch prepares the kit's mission on map 225 (one map) or on map 232 with its linked map 252 (two fronts) and
// starts it, the turn-start lists open a dialogue that the player
// skips with Start, the frame list's script presses a key into the battle and wins the mission, the result screen
// is dismissed, the result is committed to the profile and the loop is back on the campaign screen. The window layer
// and the front end are the scripted world's.
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/mission_controller.h"
#include "game/program/main_loop.h"
#include "game/program/program_services.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/victory.h"
#include "game/saves/campaign_progress.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_map_catalog.h"
#include "shell_main_fixture.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace campaign_loop_test {
namespace {

using shelltest::world;

// The mission being launched.
uint32_t launchedMap = 225;
constexpr int32_t kLaunchCampaign = 3;
// Groups of the kit's events that the test rewrites.
constexpr uint32_t kListGroupFirst = 200;
constexpr uint32_t kScriptGroupFirst = 520;
// The flags the scripts set: the first text was shown, the dialogue is over; the once-flags of the two lists.
constexpr uint8_t kFlagFirstText = 23;
constexpr uint8_t kFlagDialogueOver = 21;
constexpr uint8_t kOnceIntro = 20;
constexpr uint8_t kOnceEnd = 22;
constexpr uint32_t kSoundTurn = 71;
// The wait after the texts: far longer than the test runs, unless it is skipped.
constexpr uint32_t kLongWait = 2000;

// What the campaign asked of the other subsystems.
std::vector<uint16_t> script_keys;
std::vector<int> returns;
std::vector<uint32_t> sounds; // the turn list's sound among the dialogue's typing sounds

class CampaignLoop : public shelltest::ScriptedLoopTest {
protected:
    void SetUp() override
    {
        shelltest::ScriptedLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        port_bind_hooks();
        ASSERT_TRUE(kit::BattleData::load()) << "the kit's rules data did not load";
        // No day banner runs in this world.
        rules_hooks().port_day_banner_start = [] {};
        script_keys.clear();
        returns.clear();
        sounds.clear();
        CampaignHooks& hooks = campaign_hooks();
        hooks.port_front_campaign_slot_co = [](uint32_t army, uint32_t which) { return which == 0 ? army : 0u; };
        hooks.port_front_campaign_return = [](int won) { returns.push_back(won); };
        hooks.port_battle_input = [](uint16_t keys) { script_keys.push_back(keys); };
        hooks.port_unit_audio_effect = [](uint32_t id) { sounds.push_back(id); };
        ProgramServices services = shelltest::scripted_services();
        const ProgramServices& game = program_game_services();
        services.campaign = game.campaign;
        services.rules.port_match_check = game.rules.port_match_check;
        services.rules.port_match_finished = game.rules.port_match_finished;
        services.rules.port_match_input = game.rules.port_match_input;
        services.rules.port_match_winner = game.rules.port_match_winner;
        services.front.port_front_map_id = [] { return launchedMap; };
        program_services_install(&services);
    }
    void TearDown() override
    {
        EXPECT_TRUE(kit::BattleData::restore_catalog());
        port_campaign_enable_linked(0);
        rules_install_hooks(nullptr);
        shelltest::ScriptedLoopTest::TearDown();
    }

    // The mission's lists (map `map`): at the turn start a dialogue of two texts and a long wait, then the
    // dialogue-over flag; every turn start a sound; each frame, once that flag is set, a script presses B into the
    // battle and wins.
    static void write_events(uint32_t map)
    {
        const MapCatalogRow* first = MapHeader_Get(1);
        ASSERT_NE(first, nullptr);
        const uint32_t text = first->name_text_id; // a text the kit's ui data holds
        kit::CampaignEvents events;
        auto script = [&](uint32_t group, const std::vector<kit::EventCommandRecord>& commands) {
            return events.set_script(kScriptGroupFirst + group, commands);
        };
        auto list = [&](uint32_t number, std::vector<kit::EventTriggerRecord> records) {
            events.set_list(map, number, kListGroupFirst + number, std::move(records));
        };
        const uint32_t intro = script(0,
            { kit::event_command(0x19, 0, text), kit::event_command(0x4F, kFlagFirstText),
                kit::event_command(0x19, 0, text), kit::event_command(0x53, 0, kLongWait),
                kit::event_command(0x4F, kFlagDialogueOver), kit::event_command(0x04) });
        const uint32_t sound = script(1, { kit::event_command(0x46, 0, kSoundTurn), kit::event_command(0x04) });
        const uint32_t end
            = script(2, { kit::event_command(0x11, kKeyB, 2), kit::event_command(0x41, 1), kit::event_command(0x04) });
        list(0, { { 25, kOnceIntro, 0, intro } });
        list(1, { { 25, 255, 0, sound } });
        list(6, { { 6, kFlagDialogueOver, 0, 0 }, { 25, kOnceEnd, 0, end } });
        for (uint32_t number : { 2u, 3u, 4u, 5u })
            events.map_list(map, number) = 0;
        ASSERT_TRUE(kit::BattleData::write_catalog(kit::plain_mission_catalog(events, { 225, 232, 252 }), events));
        ASSERT_EQ(port_native_maps_load(), 1);
    }
};

struct LoopCase {
    const char* name;
    uint32_t map;
    int two_fronts;
};

class CampaignLoopMaps : public CampaignLoop, public kest_test::TableRow<LoopCase> { };

KEST_TABLE_TEST(CampaignLoopMaps, MissionFromLaunchToTheCampaignScreen)
{
    const LoopCase& c = table_row();
    launchedMap = c.map;
    port_campaign_enable_linked(c.two_fronts);
    write_events(c.map);
    if (HasFatalFailure())
        return;
    std::vector<uint16_t>& keys = world.keys;
    keys.assign(30, 0); // the launch, the opening wipe, the dialogue's first text
    keys.push_back(kKeyStart); // skips the dialogue
    keys.insert(keys.end(), 30, 0); // the frame list's script: B, the win, the result screen opens
    // The result screen is confirmed through its stages: the outcome from its frame 96 (no faces: the armies have no
    // CO), the 64-frame outro, the statistics page from its frame 24 and the score card (a press skips the count, the
    // next one leaves): about 190 frames.
    for (int i = 0; i < 110; ++i) {
        keys.push_back(kKeyA);
        keys.push_back(0);
    }
    keys.insert(keys.end(), 5, 0);
    world.launch_poll = 1;
    world.launch_code = kLaunchCampaign;

    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);

    const FaultLatch* latch = port_fault_current();
    EXPECT_EQ(latch != nullptr && latch->flag != 0 ? std::string(latch->text) : std::string(), "");
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(kFlagFirstText)), 1) << "the dialogue was shown";
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(kFlagDialogueOver)), 1) << "Start skipped the rest and the long wait";
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kSoundTurn), 1) << "the turn-start list of day 1";
    EXPECT_EQ(script_keys, (std::vector<uint16_t> { kKeyB })) << "the script's key reached the battle";
    const BattleState* state = port_current_battle();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->rules.two_front, c.two_fronts) << "one map, or both fronts prepared";
    EXPECT_NE(port_campaign_progress().flags & 1u << (c.map - kCampaignFirstMap), 0u)
        << "the mission is cleared in the profile";
    EXPECT_EQ(returns, (std::vector<int> { 1 })) << "back on the campaign screen, won";
    EXPECT_EQ(port_campaign_active(), 0);
}

KEST_TABLE(Missions, CampaignLoopMaps,
    kest_test::table_values(LoopCase { "OneMap", 225, 0 }, LoopCase { "TwoLinkedMaps", 232, 1 }),
    kest_test::CaseName());

} // namespace
} // namespace campaign_loop_test
