// Shared set-up of the CO power tests: the rules tests' fixture with the program's power functions installed
// before the commander rules are bound with the kit's power roster, the tile-offset patterns pinned for the
// strikes, the sounds recorded, and one generated battle that every power is fired on.
#pragma once

#include "game/effects/co_power.h"
#include "game/effects/co_power_functions.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/power_cutin.h"
#include "game/rules/powers.h"
#include "game/shell/data/native_commanders.h"
#include "tests/game/rules/rules_fixture.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/object_data.h"
#include "tools/fixture_kit/power_roster.h"

#include <vector>

namespace power_test {

// The sounds played through the effects' unit-audio slot.
inline std::vector<uint32_t>& sounds()
{
    static std::vector<uint32_t> played;
    return played;
}

inline void record_sound(uint32_t id)
{
    sounds().push_back(id);
}

// The power functions of the map effects, as the program hands them to the commander rules.
inline CoPowerFunctions program_power_functions()
{
    CoPowerFunctions functions {};
#define KEST_TEST_CO_POWER_FUNCTION(name, address) functions.name = &::name;
    KEST_CO_POWER_FUNCTIONS(KEST_TEST_CO_POWER_FUNCTION)
#undef KEST_TEST_CO_POWER_FUNCTION
    return functions;
}

// Unit slots of the standard battle.
inline constexpr uint32_t kFoot1 = 1;
inline constexpr uint32_t kTank1 = 2;
inline constexpr uint32_t kArtillery1 = 3;
inline constexpr uint32_t kFighter1 = 4;
inline constexpr uint32_t kZadide1 = 5;
inline constexpr uint32_t kAllyTank = 65;
inline constexpr uint32_t kEnemyTank = 129;
inline constexpr uint32_t kEnemyFoot = 130;
inline constexpr uint32_t kEnemyZadide = 131;

class PowerFixture : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        const CoPowerFunctions functions = program_power_functions();
        port_co_power_functions_install(&functions);
        kit::CombatData data;
        kit::write_power_roster(data.files().commanders);
        ASSERT_TRUE(data.bind());
        kit::ObjectData::bind();
        EffectsHooks effects = effects_neutral_hooks();
        effects.port_unit_audio_effect = record_sound;
        effects_install_hooks(&effects);
        sounds().clear();
    }
    void TearDown() override
    {
        kit::ObjectData::clear();
        port_co_power_functions_install(nullptr);
        kit::CombatData::bind_default();
        rules_test::Fixture<>::TearDown();
    }

    // The standard battle (8 x 3): player 1 (human, team 0) fires with CO `co`; player 2 (computer, team 0) is its
    // ally; player 3 (computer, team 1, CO 2 with partner 3) is the enemy. Player 1 owns the cities at (0, 0) and
    // (2, 0) and the HQ at (4, 0); player 3 the city at (7, 0).
    //   player 1: foot (1,1) 55 HP; tank (3,1) 95 HP, acted; artillery (1,2) 40 HP, ammo 2, fuel 10;
    //             fighter (3,2) full HP, fuel 20; Zadide unit (5,1) 50 HP
    //   player 2: tank (6,0) 50 HP
    //   player 3: tank on its city (7,0) 50 HP, fuel 60; foot (6,2) 5 HP, fuel 30; Zadide unit (7,2) 50 HP
    // Power meters on; player 1 has 20000 funds and a full meter (2047); player 3's meters hold 300 (ready mark 2)
    // and 100.
    void build_standard(uint32_t co)
    {
        kit::BattleBuilder b({ "C.C.H.=C", "........", "........" });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 0).player(3, kit::kComputer, 1);
        b.co(1, co).co(2, 1).co(3, 2).partner(3, 3);
        b.owner(0, 0, 1).owner(2, 0, 1).owner(4, 0, 1).owner(7, 0, 3);
        b.unit(1, kit::kFoot, 1, 1).hp(55);
        b.unit(1, kit::kTank, 3, 1).hp(95).flags(1);
        b.unit(1, kit::kArtillery, 1, 2).hp(40).ammo(2).fuel(10);
        b.unit(1, kit::kFighter, 3, 2).fuel(20);
        b.unit(1, kit::kSpecial, 5, 1).hp(50);
        b.unit(2, kit::kTank, 6, 0).hp(50);
        b.unit(3, kit::kTank, 7, 0).hp(50).fuel(60);
        b.unit(3, kit::kFoot, 6, 2).hp(5).fuel(30);
        b.unit(3, kit::kSpecial, 7, 2).hp(50);
        build(b);
        state().rules.power_meters_on = 1;
        state().players_ptr[1].funds = 20000;
        set_meter(1, 0, 2047, 0);
        set_meter(3, 0, 300, kNoticeSuperPower);
        set_meter(3, 1, 100, 0);
    }
    void set_meter(uint32_t player, uint32_t slot, uint32_t charge, uint32_t mark)
    {
        uint32_t& word = state().players_ptr[player].co_slot[slot];
        word = (word & 0x001FFCFFu) | charge << kCoSlotMeterShift | mark << kCoSlotNoticeShift;
    }
    uint32_t hp(uint32_t slot) { return unit(slot).status & 0x7F; }
    uint32_t fuel(uint32_t slot) { return unit(slot).fuel & 0x7F; }
    uint32_t ammo(uint32_t slot) { return (unit(slot).status >> 7) & 15; }
    uint32_t units_of(uint32_t player)
    {
        uint32_t count = 0;
        for (uint32_t slot = (player - 1) * 64 + 1; slot <= (player - 1) * 64 + 50; ++slot)
            count += unit(slot).type != 0 ? 1 : 0;
        return count;
    }
};

} // namespace power_test
