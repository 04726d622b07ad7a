#include "tools/fixture_kit/cpu_roles.h"

#include "tools/fixture_kit/ai_classes.h"
#include "tools/fixture_kit/presentation_writer.h"

namespace kit {

const std::vector<CpuRole>& cpu_roles()
{
    // type, moves, movement type, kind flags, class byte, attack kind, range, ammunition, AI class, supplier
    static const std::vector<CpuRole> roles = {
        { kGroundCarrier, 6, kMoveTread, 2, 2, 0, 0, 0, 2, true },
        { kRepairBoat, 7, kMoveLander, 32, 5, 0, 0, 0, 6, false },
        { kLandingCraft, 6, kMoveLander, 32, 5, 0, 0, 0, 6, false },
        { kDivingSub, 5, kMoveSea, 32, 5, 1, 1, 6, 5, false },
    };
    return roles;
}

TurnData& with_cpu_roles(TurnData& data)
{
    CombatData& combat = data.combat();
    for (const CpuRole& role : cpu_roles()) {
        combat.files()
            .presentation.unit_u8(role.type, kUnitMovement, role.movement)
            .unit_u8(role.type, kUnitMoveType, role.move_type)
            .unit_u8(role.type, kUnitAiClass, role.ai_class);
        combat.kind_flags(role.type, role.kind_flags)
            .category(role.type, role.category)
            .ranges(role.type, role.attack_kind, role.max_range)
            .max_ammo(role.type, role.max_ammo);
        data.supplier(role.type, role.supplier);
    }
    // The landing craft is a ship now: repaired in ports, burning a ship's fuel.
    data.repairs_on(kLandingCraft, { kPort }).burn(kLandingCraft, kNavalDailyBurn);
    return data;
}

} // namespace kit
