// Two linked fronts for the two-front tests: each front laid out by its own BattleBuilder (which writes the current
// front), then linked as a two-front battle.
//
//     kit::BattleBuilder main({"H.B"}), other({"..H"});
//     ...
//     kit::build_linked_fronts(main, other);   // front 0 from `main`, front 1 from `other`
#pragma once

#include "game/rules/battle_state.h"
#include "tools/fixture_kit/battle_builder.h"

#include <cstdint>

namespace kit {

// The map ids the two fronts name as their link (front 0 names front 1's, front 1 names front 0's). The map
// headers keep map id 0, whose catalog row adds no headquarters bytes when properties are counted.
inline constexpr uint16_t kLinkedMapOfFront0 = 2;
inline constexpr uint16_t kLinkedMapOfFront1 = 1;

// Builds front 0 (with the main context current) and front 1 (with the second context current), gives both the
// two-front flag, their links, map id 0 and an unfinished front word, counts their properties, syncs their
// current players and rebuilds their unit layers. The previous contexts and front come back. Throws
// std::logic_error when the screen contexts are not prepared.
void build_linked_fronts(const BattleBuilder& front0, const BattleBuilder& front1);

// The battle state of front 0 or front 1 (the main context's slots).
BattleState& linked_front(uint32_t front);

} // namespace kit
