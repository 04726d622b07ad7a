// Shared set-up of the turn-cycle, funds and victory tests: the combat fixture (combat_fixture.h) with the kit's
// turn data bound for each battle and the battle builder's data bound again after the test, the modules of this
// area reset, and helpers that read unit and cell fields.
#pragma once

#include "combat_fixture.h"
#include "game/rules/funds.h"
#include "game/rules/play_records.h"
#include "game/rules/turn.h"
#include "game/rules/victory.h"
#include "game/shell/data/native_presentation.h"
#include "tools/fixture_kit/turn_data.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace turn_test {

template <class Base = ::testing::Test> class Fixture : public combat_test::Fixture<Base> {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(kit::TurnData::bind_default());
        combat_test::Fixture<Base>::TearDown();
    }

    // Binds the turn data, builds the battle with both victory rules on, counts properties and rebuilds the unit
    // layers and vision.
    void build(const kit::TurnData& data, const kit::BattleBuilder& battle)
    {
        ASSERT_TRUE(data.bind()) << "the turn data did not bind";
        battle.build();
        this->state().map_header_ptr->victory_rules = kVictoryRuleRout | kVictoryRuleHq;
        // Catalog row 0 adds no headquarters bytes of its own (Map_ApplySlotFlags).
        this->state().map_header_ptr->map_id = 0;
        CurrentPlayer_SyncState();
        Map_CountPlayerProperties();
        Map_RebuildUnitTiles();
    }
    // Starts victory tracking on the given day.
    void start(uint16_t day = 5)
    {
        this->state().day = day;
        ASSERT_EQ(port_match_start(), 1);
    }
    // The current front's match record (front 0).
    MatchRecord& match() { return victory_state.matches[0]; }
    // The unit of the n-th unit given to the builder.
    UnitRecord& nth(const kit::BattleBuilder& battle, uint32_t n) { return this->unit(battle.slot(n)); }
    uint32_t fuel(uint32_t slot) { return this->unit(slot).fuel & 0x7F; }
    uint32_t progress(uint32_t slot) { return this->unit(slot).status >> 11; }
    uint8_t attribute(uint32_t x, uint32_t y) { return this->cell(this->state().map_grid_ptr->terrain, x, y); }
    uint16_t code(uint32_t x, uint32_t y)
    {
        return this->state().map_grid_ptr->tile_codes[this->state().map_grid_ptr->row_starts[y] + x];
    }
};

} // namespace turn_test
