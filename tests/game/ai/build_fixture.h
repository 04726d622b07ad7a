// Shared set-up of the production tests: bases are ground factories, airports and ports produce, player 1 (computer,
// team 0) is to move against player 2 (human, team 1), and the profile values production reads start neutral.
#pragma once

#include "ai_fixture.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_data.h"
#include "game/shell/data/native_battle_art.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace build_test {

class Fixture : public ai_test::Fixture<> {
protected:
    void SetUp() override
    {
        ai_test::Fixture<>::SetUp();
        saved_base_class_ = cpu_data_state.gTerrainFactoryKind[kit::kBase];
        saved_airport_ = Ov000_gGroundDeployTerrain[kit::kAirport];
        saved_port_ = Ov000_gGroundDeployTerrain[kit::kPort];
        cpu_data_state.gTerrainFactoryKind[kit::kBase] = 1;
        Ov000_gGroundDeployTerrain[kit::kAirport] = 1;
        Ov000_gGroundDeployTerrain[kit::kPort] = 1;
    }
    void TearDown() override
    {
        cpu_data_state.gTerrainFactoryKind[kit::kBase] = saved_base_class_;
        Ov000_gGroundDeployTerrain[kit::kAirport] = saved_airport_;
        Ov000_gGroundDeployTerrain[kit::kPort] = saved_port_;
        ai_test::Fixture<>::TearDown();
    }
    static kit::BattleBuilder two_armies(std::vector<std::string> rows)
    {
        kit::BattleBuilder b(std::move(rows));
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
        return b;
    }
    // Builds the battle, sets the profile values production reads to neutral ones (every build weight 0) and starts
    // production (sites, groups, reserve).
    void build_army(kit::TurnData data, kit::BattleBuilder& b)
    {
        build_ai(std::move(data), b);
        cpu_profile_state.gAiProfile->siteRadius = 3;
        cpu_profile_state.gAiProfile->buildFlags = 0;
        cpu_profile_state.gAiProfile->minNearFoot = 10;
        cpu_profile_state.gAiProfile->minFarFoot = 10;
        for (AiUnitProfile& entry : cpu_profile_state.gAiProfile->units)
            entry.buildWeight = 0;
        state().acting_slot = 1;
        cpu_turn_state.gAiTurnState[kAiDomainLow] = 0;
        cpu_turn_state.gAiTurnState[kAiDomainHigh] = 0;
        AiEndActions_Start();
    }
    const AiSite& site(uint32_t k) { return cpu_build_sites_state.data_0229e5bc[k]; }

private:
    uint8_t saved_base_class_ = 0;
    uint8_t saved_airport_ = 0;
    uint8_t saved_port_ = 0;
};

} // namespace build_test
