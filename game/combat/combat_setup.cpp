/*
 * Holds the rules for putting together a Combat army: which grid cells can be chosen, what units
 * cost, when the army is complete and how it packs into checkpoint bytes. A setup begins with
 * port_cm_reset, which fills the budget; buying and refunding then keep budget plus prices at the
 * full amount. port_cm_ready tests that sum, and both checkpoint directions depend on it. No state
 * is kept between calls, so the grid functions take the unlock mask every time.
 */
#include "game/combat/combat_setup.h"

#include "game/shell/base/byte_cursor.h"

#include <cstring>
#include <initializer_list>

namespace {

// The grid has nine cells but kCombatCos is 7, so cells 7 and 8 stay closed whatever the unlock
// mask.
constexpr uint32_t kSetupGridColumns = 3;
constexpr uint32_t kSetupGridRows = 3;
constexpr uint32_t kSetupFreeCos = 3;
constexpr uint32_t kSetupLastStage = 5;
constexpr uint32_t kSetupLastDifficulty = 2;
constexpr uint8_t kSetupPresent = 0x40;
constexpr uint8_t kSetupLost = 0x80;
constexpr uint8_t kSetupKindBits = 0x3F;
constexpr size_t kSetupCountAt = 20;
constexpr size_t kSetupCoAt = 21;
constexpr size_t kSetupStageAt = 22;
constexpr size_t kSetupDifficultyAt = 23;
// The last cell of the CO grid.
constexpr uint32_t kSetupLastCell = kSetupGridColumns * kSetupGridRows - 1;
// A stage map's bytes: its width and height, then a u16 per cell.
constexpr size_t kSetupMapWidthAt = 0;
constexpr size_t kSetupMapHeightAt = 1;
constexpr size_t kSetupMapCellsAt = 2;
constexpr size_t kSetupMapCellBytes = 2;

bool setup_cell_open(uint32_t unlocks, uint32_t cell)
{
    return port_cm_co_available(unlocks, cell) != 0;
}

// The sum of the prices of the army's units, or 0 when one is not a known kind.
uint32_t setup_spent(const CombatSetup& setup)
{
    // Bounded by kCombatMaxUnits as well as count, so a bad count cannot read past kinds.
    uint32_t spent = 0;
    for (uint32_t i = 0; i < setup.count && i < kCombatMaxUnits; ++i) {
        const uint32_t price = port_cm_price(setup.kinds[i]);
        if (price == 0)
            return 0;
        spent += price;
    }
    return spent;
}

} // namespace

uint32_t port_cm_price(uint32_t kind)
{
    // The climbing foot unit is bought as the foot unit.
    const uint32_t bought = kind == kArenaKindFootClimbing ? kArenaKindFoot : kind;
    for (uint32_t column = 0; column < kCombatShopColumns; ++column)
        if (port_cm_unit_tiles[column] == bought)
            return port_cm_prices[column];
    return 0;
}

void port_cm_reset(CombatSetup* setup)
{
    if (setup == nullptr)
        return;
    *setup = CombatSetup {};
    setup->budget = kCombatBudget;
}

int port_cm_co_available(uint32_t unlocks, uint32_t co)
{
    if (co >= kCombatCos)
        return 0;
    // The first test short-circuits, so the shift amount never underflows. With unlocks 0b0101,
    // COs 3 and 5 are open, 4 and 6 are not.
    return co < kSetupFreeCos || (unlocks >> (co - kSetupFreeCos) & 1u) != 0 ? 1 : 0;
}

int port_cm_select(CombatSetup* setup, uint32_t unlocks, uint32_t co)
{
    if (setup == nullptr || port_cm_co_available(unlocks, co) == 0)
        return 0;
    setup->co = static_cast<uint8_t>(co);
    setup->co_anchor = static_cast<uint8_t>(co);
    return 1;
}

int port_cm_move(CombatSetup* setup, uint32_t unlocks, uint32_t direction)
{
    if (setup == nullptr)
        return 0;
    // A closed choice falls back to cell 0, which is open under every mask. The vertical loop
    // below needs an open starting cell in order to end.
    if (!setup_cell_open(unlocks, setup->co)) {
        setup->co = 0;
        setup->co_anchor = 0;
    }
    uint32_t row = setup->co / kSetupGridColumns;
    const uint32_t column = setup->co % kSetupGridColumns;
    if (direction == kCmMoveUp || direction == kCmMoveDown) {
        // Adding 2 modulo 3 goes one row up without a negative value. With nothing unlocked, down
        // from cell 0 skips 3 and 6 and comes back to 0.
        const uint32_t step = direction == kCmMoveUp ? kSetupGridRows - 1 : 1;
        do
            row = (row + step) % kSetupGridRows;
        while (!setup_cell_open(unlocks, row * kSetupGridColumns + column));
        setup->co = static_cast<uint8_t>(row * kSetupGridColumns + column);
        setup->co_anchor = setup->co;
        return static_cast<int>(row);
    }
    if (direction > kCmMoveRight)
        return static_cast<int>(row);
    const bool right = direction == kCmMoveRight;
    const uint32_t to = (column + (right ? 1 : kSetupGridColumns - 1)) % kSetupGridColumns;
    // The search begins at the anchor's row and leaves the anchor alone, so a sideways detour can
    // be undone. With only CO 3 unlocked, right from cell 3 finds 4 and 7 closed and lands on 1;
    // left then starts at row 1 again and returns to 3.
    const int32_t start = setup->co_anchor > kSetupLastCell ? 0 : setup->co_anchor / kSetupGridColumns;
    // Right searches from the start row downward, then upward from it; left upward first, then downward.
    const int32_t first_step = right ? 1 : -1;
    for (const int32_t step : { first_step, -first_step })
        for (int32_t r = start; r >= 0 && r < static_cast<int32_t>(kSetupGridRows); r += step) {
            const uint32_t cell = static_cast<uint32_t>(r) * kSetupGridColumns + to;
            if (setup_cell_open(unlocks, cell)) {
                setup->co = static_cast<uint8_t>(cell);
                return static_cast<int>(cell);
            }
        }
    return static_cast<int>(setup->co);
}

int port_cm_can_buy(const CombatSetup* setup, uint32_t column)
{
    // The budget is unsigned, so this comparison is what keeps the subtraction in port_cm_buy from
    // wrapping.
    return setup != nullptr && column < kCombatShopColumns && setup->count < kCombatMaxUnits
            && setup->budget >= port_cm_prices[column]
        ? 1
        : 0;
}

int port_cm_buy(CombatSetup* setup, uint32_t column)
{
    if (port_cm_can_buy(setup, column) == 0)
        return 0;
    setup->kinds[setup->count] = port_cm_unit_tiles[column];
    setup->count = static_cast<uint8_t>(setup->count + 1);
    setup->budget -= port_cm_prices[column];
    return 1;
}

int port_cm_refund(CombatSetup* setup)
{
    if (setup == nullptr || setup->count == 0 || setup->count > kCombatMaxUnits)
        return 0;
    // Compared with the shop tiles directly, so kind 2 is refused here although port_cm_price
    // gives it a price.
    const uint8_t kind = setup->kinds[setup->count - 1];
    for (uint32_t column = 0; column < kCombatShopColumns; ++column)
        if (port_cm_unit_tiles[column] == kind) {
            setup->kinds[setup->count - 1] = 0;
            setup->count = static_cast<uint8_t>(setup->count - 1);
            setup->budget += port_cm_prices[column];
            return 1;
        }
    return 0;
}

int port_cm_ready(const CombatSetup* setup)
{
    if (setup == nullptr || setup->count < 1 || setup->count > kCombatMaxUnits || setup->co >= kCombatCos)
        return 0;
    const uint32_t spent = setup_spent(*setup);
    // Summed in 64 bits so that a huge budget cannot wrap round to the expected total. Kinds 1 and
    // 3 cost 4000 together, so 16000 must be left.
    return spent != 0 && static_cast<uint64_t>(setup->budget) + spent == kCombatBudget ? 1 : 0;
}

int port_cm_map_decode(CombatMap* destination, const uint8_t* bytes, size_t length)
{
    if (destination == nullptr || bytes == nullptr || length < kSetupMapCellsAt)
        return 0;
    // Input longer than needed is accepted and its tail ignored. A 3 x 2 map needs 2 + 2 * 6 = 14
    // bytes and gets size 3 | 2 << 8 = 515.
    const size_t width = bytes[kSetupMapWidthAt];
    const size_t height = bytes[kSetupMapHeightAt];
    if (width == 0 || height == 0 || width * height > kCombatMapCells
        || length < kSetupMapCellsAt + kSetupMapCellBytes * width * height)
        return 0;
    *destination = CombatMap {};
    destination->size = static_cast<uint16_t>(width | height << kCombatMapHeightShift);
    for (size_t i = 0; i < width * height; ++i)
        destination->cells[i] = byte_cursor::load_u16le(bytes + kSetupMapCellsAt + kSetupMapCellBytes * i);
    return 1;
}

int port_cm_checkpoint_encode(
    uint8_t* out, const CombatSetup* setup, uint32_t stage, uint32_t difficulty, uint32_t lost)
{
    if (out == nullptr || setup == nullptr || stage < 1 || stage > kSetupLastStage || difficulty > kSetupLastDifficulty
        || port_cm_ready(setup) == 0)
        return 0;
    // port_cm_ready has already held count to 1..20, which keeps the shift in range. For three
    // units the full mask is 7: lost 5 passes, while 8 (no such unit) and 7 (nobody left) are
    // refused.
    const uint32_t all = (1u << setup->count) - 1;
    if ((lost & ~all) != 0 || lost == all)
        return 0;
    std::memset(out, kSetupPresent, kCombatMaxUnits);
    // A lost unit of kind 3 becomes 0x40 | 3 | 0x80 = 0xC3.
    for (uint32_t i = 0; i < setup->count; ++i)
        out[i] = static_cast<uint8_t>(kSetupPresent | setup->kinds[i] | ((lost >> i & 1u) != 0 ? kSetupLost : 0));
    out[kSetupCountAt] = setup->count;
    out[kSetupCoAt] = static_cast<uint8_t>(setup->co + 1);
    out[kSetupStageAt] = static_cast<uint8_t>(stage);
    out[kSetupDifficultyAt] = static_cast<uint8_t>(difficulty);
    return 1;
}

int port_cm_checkpoint_decode(
    CombatSetup* setup, uint32_t* stage, uint32_t* difficulty, uint32_t* lost, const uint8_t* bytes)
{
    if (setup == nullptr || stage == nullptr || difficulty == nullptr || lost == nullptr || bytes == nullptr)
        return 0;
    const uint32_t count = bytes[kSetupCountAt];
    const uint32_t co = bytes[kSetupCoAt];
    if (count < 1 || count > kCombatMaxUnits || co < 1 || co > kCombatCos || bytes[kSetupStageAt] < 1
        || bytes[kSetupStageAt] > kSetupLastStage || bytes[kSetupDifficultyAt] > kSetupLastDifficulty)
        return 0;
    // Built in a local so the caller's outputs stay untouched until the last check passes. The
    // budget is not stored in the bytes; it is worked out again from the prices.
    CombatSetup army {};
    army.co = static_cast<uint8_t>(co - 1);
    army.co_anchor = army.co;
    army.count = static_cast<uint8_t>(count);
    army.budget = kCombatBudget;
    uint32_t lost_mask = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t entry = bytes[i];
        const uint32_t kind = entry & kSetupKindBits;
        const uint32_t price = port_cm_price(kind);
        // Tested before subtracting, since the budget would wrap: three units of kind 5 leave 2000
        // points, so a fourth is refused.
        if (price == 0 || (entry & kSetupPresent) == 0 || price > army.budget)
            return 0;
        army.kinds[i] = static_cast<uint8_t>(kind);
        army.budget -= price;
        if ((entry & kSetupLost) != 0)
            lost_mask |= 1u << i;
    }
    if (lost_mask == (1u << count) - 1 || port_cm_ready(&army) == 0)
        return 0;
    *setup = army;
    *stage = bytes[kSetupStageAt];
    *difficulty = bytes[kSetupDifficultyAt];
    *lost = lost_mask;
    return 1;
}

int port_cm_checkpoint_valid(const uint8_t* checkpoint)
{
    CombatSetup setup {};
    uint32_t stage = 0;
    uint32_t difficulty = 0;
    uint32_t lost = 0;
    return port_cm_checkpoint_decode(&setup, &stage, &difficulty, &lost, checkpoint);
}
