// Shared set-up of the computer player's tests: the turn fixture of the rules tests with the kit's AI classes bound
// into the unit data, the current player's profile built, and helpers that read the queue.
#pragma once

#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_queue.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/map_objects.h"
#include "tests/game/rules/turn_fixture.h"
#include "tools/fixture_kit/ai_classes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace ai_test {

template <class Base = ::testing::Test> class Fixture : public turn_test::Fixture<Base> {
protected:
    // Binds the turn data with the AI classes, builds the battle (both victory rules, properties, layers), lists
    // the sites and builds the current player's profile.
    void build_ai(kit::TurnData data, const kit::BattleBuilder& battle)
    {
        kit::with_ai_classes(data.combat());
        this->build(data, battle);
        func_020c4448();
        AiProfile_BuildForPlayer(this->state().current_player);
    }
    // The queued entries before the end mark.
    std::vector<uint32_t> queue() const
    {
        std::vector<uint32_t> entries;
        for (uint32_t i = 0; i < kAiQueueSize && cpu_queue_state.gAiQueue[i] != 0; ++i)
            entries.push_back(cpu_queue_state.gAiQueue[i]);
        return entries;
    }
    // The slots of the units given to the builder, by their order.
    std::vector<uint32_t> slots(const kit::BattleBuilder& battle, std::initializer_list<uint32_t> order) const
    {
        std::vector<uint32_t> out;
        for (uint32_t n : order)
            out.push_back(battle.slot(n));
        return out;
    }
};

} // namespace ai_test
