// The computer player's terrain tables of cpu.bin made to follow the battle builder's picture alphabet: the
// property kinds (city, headquarters, airport, port, base, tower, silo) are properties, and the base, the airport
// and the port are the ground, air and sea factories. The writer's own defaults are invented values that name
// kinds 9..11 as the factories, so a computer player on a built battle finds no base to buy at.
//
//     kit::CpuWriter cpu;
//     kit::with_builder_terrain(cpu).write(folder);
#pragma once

#include "tools/fixture_kit/cpu_writer.h"

namespace kit {

// The factory classes of cpu.bin's terrain table.
inline constexpr uint8_t kGroundFactory = 1;
inline constexpr uint8_t kAirFactory = 2;
inline constexpr uint8_t kSeaFactory = 3;

// Sets the property and factory tables by the builder's kinds; answers the writer.
CpuWriter& with_builder_terrain(CpuWriter& cpu);

} // namespace kit
