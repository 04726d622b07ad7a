// The direct battle of the developers' self-check runs in the prepared folder: map 1 laid out for the runs' test
// units (player 1's foot soldier at (2, 2), player 2's at (3, 1)) and the damage foot soldiers deal each other, so
// that a scripted attack hurts both sides and a second one destroys the target. It builds on the combat kit's
// neutral COs, whose fights give exactly the chart's damage.
//     kit::CombatData combat;
//     kit::put_smoke_battle(combat);   // before combat.files().write(folder)
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/combat_data.h"

#include <cstdint>

namespace kit {

// The chart value of a foot soldier's weapons against a foot soldier in the prepared folder.
inline constexpr uint8_t kSmokeFootDamage = 75;

// Map 1 as the catalog stores it decoded: 10 x 8 cells of plains, player 1's headquarters at (0, 0) and player 2's at
// (2, 1) (the row's home cells), a road along row 4, a forest patch and a mountain patch to the right.
Bytes smoke_battle_map();
// Gives catalog row 1 that map and both weapon rows of foot soldiers the chart value kSmokeFootDamage against
// foot soldiers.
void put_smoke_battle(CombatData& combat);

} // namespace kit
