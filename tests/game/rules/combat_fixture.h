// Shared set-up of the combat, CO modifier, power and attack tests: the rules fixture (rules_fixture.h) with the
// kit's combat data (every chart empty, every CO neutral) bound before each test and the battle builder's data
// bound again after it, the modules of this area reset, and a sound sink that records the effect requests.
#pragma once

#include "game/rules/attack.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/sound/audio_sink.h"
#include "rules_fixture.h"
#include "tools/fixture_kit/combat_data.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace combat_test {

// The sound effect requests seen by the sink during a test.
inline std::vector<int32_t>& effect_requests()
{
    static std::vector<int32_t> requests;
    return requests;
}

inline void record_sound(int32_t value, int32_t kind)
{
    if (kind == kSoundRequestEffect)
        effect_requests().push_back(value);
}

template <class Base = ::testing::Test> class Fixture : public rules_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<Base>::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        // The link flag lives beside the loaded startup data, which the rules tests keep.
        startup_records.gLinkPlay = 0;
        effect_requests().clear();
        port_audio_set_sink(record_sound);
    }
    void TearDown() override
    {
        port_audio_set_sink(nullptr);
        EXPECT_TRUE(kit::CombatData::bind_default());
        rules_test::Fixture<Base>::TearDown();
    }

    // Binds the combat data, then builds the battle and rebuilds its unit layers and vision.
    void build(const kit::CombatData& data, const kit::BattleBuilder& battle)
    {
        ASSERT_TRUE(data.bind()) << "the combat data did not bind";
        battle.build();
        CurrentPlayer_SyncState();
        Map_RebuildUnitTiles();
    }

    BattleState& state() { return *port_current_battle(); }
    UnitRecord& unit(uint32_t slot) { return state().units_ptr[slot]; }
    PlayerRecord& player(uint32_t p) { return state().players_ptr[p]; }
    int32_t hp(uint32_t slot) { return unit(slot).status & 0x7F; }
    int32_t ammo(uint32_t slot) { return (unit(slot).status >> 7) & 15; }
};

} // namespace combat_test
