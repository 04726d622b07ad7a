// The Combat army: the CO choice on its 3 x 3 grid (cells 0..6, cells 3..6 locked until unlocked), the shop with its
// budget of 20,000, the readiness of an army, a stage map's decoding, and the 24-byte checkpoint kept between
// stages in the save. Every operation is a pure function on records the caller owns; a refused call returns 0 and
// changes nothing.
//
// Checkpoint: bytes 0..19 a roster entry each (0x40 | kind, 0x80 added when the unit is lost; 0x40 past the count),
// byte 20 the count 1..20, 21 the CO + 1 (1..7), 22 the next stage 1..5, 23 the difficulty 0..2.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kCombatBudget = 20000;
inline constexpr uint32_t kCombatMaxUnits = 20;
inline constexpr uint32_t kCombatCos = 7;
inline constexpr uint32_t kCombatShopColumns = 4;
inline constexpr uint32_t kCombatMapCells = 1288;
inline constexpr size_t kCombatCheckpointBytes = 24;
// A stage map's size: the width in the low byte, the height above.
inline constexpr uint32_t kCombatMapWidthMask = 0xFF;
inline constexpr uint32_t kCombatMapHeightShift = 8;
// Unit kinds 1..5: 1 and 2 are one unit (2 on a mountain); kinds up to 3 fire while the button is held (and aim in
// fire mode 1); kinds from 3 are held back by rivers and mountains.
inline constexpr uint8_t kArenaKindFirst = 1;
inline constexpr uint8_t kArenaKindLast = 5;
inline constexpr uint8_t kArenaKindFoot = 1;
// The foot unit as it stands on a mountain.
inline constexpr uint8_t kArenaKindFootClimbing = 2;
inline constexpr uint8_t kArenaKindLastRapid = 3;
inline constexpr uint8_t kArenaKindFirstHeavy = 3;
// The directions of port_cm_move.
enum CombatSetupDirection : uint32_t {
    kCmMoveLeft = 0,
    kCmMoveRight = 1,
    kCmMoveUp = 2,
    kCmMoveDown = 3,
};

struct CombatSetup {
    uint32_t budget; // points left
    uint8_t co; // 0..6
    uint8_t co_anchor; // the cell a vertical move or a direct choice last reached; sideways moves keep its row
    uint8_t count; // units bought
    uint8_t kinds[kCombatMaxUnits]; // in purchase order; 0 past the count
};

// A stage map: size = width | height << 8, then the cell ids row by row (the rest 0).
struct CombatMap {
    uint16_t size;
    uint16_t cells[kCombatMapCells];
};

// The gCoTable index of each Combat CO.
inline constexpr uint8_t kCombatCoTable[kCombatCos] = { 2, 3, 5, 26, 13, 27, 15 };
// The shop's kinds and prices by column.
// NOLINTNEXTLINE(readability-identifier-naming)
inline constexpr uint8_t port_cm_unit_tiles[kCombatShopColumns] = { 1, 3, 4, 5 };
// NOLINTNEXTLINE(readability-identifier-naming)
inline constexpr uint32_t port_cm_prices[kCombatShopColumns] = { 1000, 3000, 5000, 6000 };

// The price of a unit kind: 1000 for 1 and 2, 3000, 5000, 6000 for 3, 4, 5; 0 for any other kind.
uint32_t port_cm_price(uint32_t kind);

void port_cm_reset(CombatSetup* setup);
// 1 for CO 0..2, bit co - 3 of the unlock mask for 3..6, 0 above.
int port_cm_co_available(uint32_t unlocks, uint32_t co);
int port_cm_select(CombatSetup* setup, uint32_t unlocks, uint32_t co);
// Moves the choice left (0), right (1), up (2) or down (3); the new cell (sideways) or row (up, down).
int port_cm_move(CombatSetup* setup, uint32_t unlocks, uint32_t direction);
int port_cm_can_buy(const CombatSetup* setup, uint32_t column);
int port_cm_buy(CombatSetup* setup, uint32_t column);
// Removes the last unit and gives back its price; 0 when there is none or it is not a shop kind.
int port_cm_refund(CombatSetup* setup);
// 1 for 1..20 units of known kinds, a CO of 0..6 and budget + prices = 20,000.
int port_cm_ready(const CombatSetup* setup);

// A map of width p[0] and height p[1] (each at least 1, at most 1,288 cells) and its u16 cells.
int port_cm_map_decode(CombatMap* destination, const uint8_t* bytes, size_t length);

// The checkpoint of a ready army before stage 1..5 at difficulty 0..2 with the lost units' mask (not every unit).
int port_cm_checkpoint_encode(
    uint8_t* out, const CombatSetup* setup, uint32_t stage, uint32_t difficulty, uint32_t lost);
// The army, stage, difficulty and lost mask of a checkpoint; nothing is written when it is refused.
int port_cm_checkpoint_decode(
    CombatSetup* setup, uint32_t* stage, uint32_t* difficulty, uint32_t* lost, const uint8_t* bytes);
// 1 when the 24 bytes decode (the saves' check of a stored checkpoint).
int port_cm_checkpoint_valid(const uint8_t* checkpoint);
