// The direct battle on the prepared folder's map 1: the battle of "--battle" that a developer without a ROM image
// plays, and of the developers' self-check runs. Each army has a headquarters, a base to buy at and a few
// predeployed units of different kinds; the self-check runs replace the units by their own test units (player 1's
// foot soldier at (2, 2), player 2's at (3, 1)). Foot soldiers hurt each other by the chart value below, so that a
// scripted attack hurts both sides. It builds on the combat kit's neutral COs.
//     kit::CombatData combat;
//     kit::put_smoke_battle(combat);   // before combat.files().write(folder)
//
// The other form (SmokeBattleForm::Other) gives a folder on which every value the self-check runs compare comes
// out differently: another chart value, foot soldiers with less fuel that burn some every day, and both
// headquarters elsewhere.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/combat_data.h"

#include <cstdint>

namespace kit {

// The chart value of a foot soldier's weapons against a foot soldier in the prepared folder.
inline constexpr uint8_t kSmokeFootDamage = 75;

enum class SmokeBattleForm { Standard, Other };

// The other form's chart value, foot soldiers' maximum fuel and daily fuel burn.
inline constexpr uint8_t kOtherSmokeFootDamage = 50;
inline constexpr uint8_t kOtherSmokeFootFuel = 60;
inline constexpr int8_t kOtherSmokeFootBurn = 2;

// Map 1 as the catalog stores it decoded: 10 x 8 cells of plains, a road along row 4, a forest patch and a mountain
// patch to the right; the standard form has player 1's headquarters at (0, 0) and its base at (1, 0), player 2's
// headquarters at (2, 1) and its base at (4, 0); the other form has them at (8, 6), (9, 7), (1, 5) and (0, 7).
Bytes smoke_battle_map(SmokeBattleForm form = SmokeBattleForm::Standard);
// The home cells (the headquarters) of players 1 and 2 on map 1 of a form.
struct SmokeHomeCells {
    uint8_t x[2], y[2];
};
SmokeHomeCells smoke_battle_home_cells(SmokeBattleForm form = SmokeBattleForm::Standard);
// Gives catalog row 1 that map, its home cells as its headquarters bytes (the y byte with bit 7 set over the row)
// and its predeployed units (player 1: foot soldier, tank, artillery and fighter; player 2: foot soldier, tank,
// artillery and scout), and both weapon rows of foot soldiers the chart value of the form against foot soldiers. The
// other form also changes the foot soldiers' fuel rules (see above).
void put_smoke_battle(CombatData& combat, SmokeBattleForm form = SmokeBattleForm::Standard);

} // namespace kit
