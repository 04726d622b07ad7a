// The computer player's service neighbour tables of field_v3.bin, as the battle builder's rules data writes them:
// the supply neighbours (data_021663dc: {mask bit, dx, dy}, served up, down, left, right) and the repair offsets
// (data_021684d8: {dx, dy} for the repair directions 1 above, 2 right, 3 below and 4 left, the order in which the
// computer player names a neighbour).
#pragma once

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/bytes.h"

#include <cstdint>

namespace kit {

inline constexpr int16_t kSupplyNeighbours[4][3] = { { 1, 0, -1 }, { 2, 0, 1 }, { 4, -1, 0 }, { 8, 1, 0 } };
inline constexpr const auto& kRepairOffsets = kNeighboursUpRightDownLeft;

// Writes both tables into a field_v3.bin payload.
void put_service_tables(Bytes& payload);

} // namespace kit
