/*
 * Rewrites two terrain tables of a CpuWriter in place and returns it, so that write() can be
 * chained on.
 */
#include "tools/fixture_kit/ai_terrain.h"

#include "tools/fixture_kit/battle_builder.h"

#include <algorithm>

namespace kit {

CpuWriter& with_builder_terrain(CpuWriter& cpu)
{
    static constexpr uint8_t kProperties[] = { kCity, kHq, kAirport, kPort, kBase, kTower, kSilo };
    // Both tables are cleared first, or the writer's default factory kinds would stay beside the
    // builder's.
    std::fill(std::begin(cpu.terrain_is_property), std::end(cpu.terrain_is_property), uint8_t { 0 });
    std::fill(std::begin(cpu.terrain_factory_kind), std::end(cpu.terrain_factory_kind), uint8_t { 0 });
    for (uint8_t kind : kProperties)
        cpu.terrain_is_property[kind] = 1;
    cpu.terrain_factory_kind[kBase] = kGroundFactory;
    cpu.terrain_factory_kind[kAirport] = kAirFactory;
    cpu.terrain_factory_kind[kPort] = kSeaFactory;
    return cpu;
}

} // namespace kit
