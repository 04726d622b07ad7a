/*
 * Checks a stored Combat checkpoint straight from its bytes, with its own copy of the layout and
 * prices and without building an army. The header fields are tested first because the count bounds
 * the walk over the units, which spends the budget and counts losses. These limits must stay in
 * step with those in combat_setup.cpp, or the same save would be judged differently.
 */
#include "game/combat/combat_shell_interim.h"

namespace {

// The checkpoint's fields: a byte per unit (kind, present bit, lost bit), then count, CO + 1, stage, difficulty.
constexpr uint32_t kCheckpointCount = 20;
constexpr uint32_t kCheckpointCo = 21;
constexpr uint32_t kCheckpointStage = 22;
constexpr uint32_t kCheckpointDifficulty = 23;
constexpr uint32_t kCheckpointUnitsMax = 20;
constexpr uint32_t kCheckpointCosMax = 7;
constexpr uint32_t kCheckpointStagesMax = 5;
constexpr uint32_t kCheckpointDifficultyMax = 2;
constexpr uint8_t kCheckpointKindBits = 0x3F;
constexpr uint8_t kCheckpointPresent = 0x40;
constexpr uint8_t kCheckpointLost = 0x80;
constexpr uint32_t kCheckpointBudget = 20000;

// The price of a unit kind, 0 for a kind that cannot be bought.
uint32_t checkpoint_price(uint32_t kind)
{
    switch (kind) {
    case 1:
    case 2: return 1000;
    case 3: return 3000;
    case 4: return 5000;
    case 5: return 6000;
    default: return 0;
    }
}

} // namespace

int port_cm_checkpoint_valid(const uint8_t* checkpoint)
{
    if (checkpoint == nullptr)
        return 0;
    const uint32_t count = checkpoint[kCheckpointCount];
    const uint32_t co = checkpoint[kCheckpointCo];
    const uint32_t stage = checkpoint[kCheckpointStage];
    if (count < 1 || count > kCheckpointUnitsMax || co < 1 || co > kCheckpointCosMax || stage < 1
        || stage > kCheckpointStagesMax || checkpoint[kCheckpointDifficulty] > kCheckpointDifficultyMax)
        return 0;
    uint32_t budget = kCheckpointBudget;
    uint32_t lost = 0;
    for (uint32_t unit = 0; unit < count; ++unit) {
        const uint8_t entry = checkpoint[unit];
        const uint32_t price = checkpoint_price(entry & kCheckpointKindBits);
        // Refusing a price above what is left keeps the unsigned budget from wrapping.
        if (price == 0 || (entry & kCheckpointPresent) == 0 || price > budget)
            return 0;
        budget -= price;
        if ((entry & kCheckpointLost) != 0)
            ++lost;
    }
    // At least one unit must survive: of three units, two lost passes and three lost does not.
    return lost < count ? 1 : 0;
}
