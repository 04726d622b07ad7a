/*
 * Makes fuzz seeds by taking a fixture writer's default data, changing a few fields and saving
 * both forms. Each command builds a list of named byte strings and returns what write_fuzz_seeds
 * makes of it. Terrain seeds are bare area records, while cpu, day and effect payloads are wrapped
 * by container() with their magic.
 */
#include "tools/fixture_kit/loader_seeds.h"

#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/cpu_writer.h"
#include "tools/fixture_kit/day_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/presentation_writer.h"

namespace kit {

int run_fuzz_seed_unit_terrain_command(int argc, char** argv)
{
    PresentationWriter odd;
    odd.unit_pointer(3, UnitPointer::Cargo, kKitListTables[1])
        .unit_pointer(4, UnitPointer::Repair, kKitUnitTerrainArea + kKitUnitTerrainAreaSize - 32)
        .terrain_picture(5, kKitPictureArea + kKitPictureAreaSize - 1);
    PresentationWriter past;
    // Leaves 27 bytes before the end of the area, five fewer than the Repair pointer of the edges
    // seed.
    past.unit_pointer(2, UnitPointer::Cargo, kKitUnitTerrainArea + kKitUnitTerrainAreaSize - 27);
    return write_fuzz_seeds("fuzz-seed-unit-terrain", argc, argv,
        {
            { "unit-terrain-default", PresentationWriter().record("unit_terrain_bytes") },
            { "unit-terrain-edges", odd.record("unit_terrain_bytes") },
            { "unit-terrain-list-past-end", past.record("unit_terrain_bytes") },
        });
}

int run_fuzz_seed_cpu_command(int argc, char** argv)
{
    CpuWriter bad;
    bad.sets[7][0] = 41;
    bad.routine[3] = 0x12345678;
    // Kept in a variable because the short seed needs begin and end of the same bytes; it is cut
    // before container() wraps it.
    Bytes payload = CpuWriter().payload();
    return write_fuzz_seeds("fuzz-seed-cpu", argc, argv,
        {
            { "cpu-default", container(kCpuFileMagic, payload) },
            { "cpu-bad-rows", container(kCpuFileMagic, bad.payload()) },
            { "cpu-short", container(kCpuFileMagic, Bytes(payload.begin(), payload.end() - 1)) },
        });
}

int run_fuzz_seed_day_command(int argc, char** argv)
{
    DayWriter wrong;
    wrong.count_c = 1;
    return write_fuzz_seeds("fuzz-seed-day", argc, argv,
        {
            { "day-default", container(kDayFileMagic, DayWriter().payload()) },
            { "day-wrong-obj-count", container(kDayFileMagic, wrong.payload()) },
        });
}

int run_fuzz_seed_effects_command(int argc, char** argv)
{
    std::vector<FuzzSeed> seeds;
    for (const char* name : kEffectFileNames) {
        EffectFileWriter writer(name);
        seeds.push_back({ std::string(name) + "-default", container(writer.magic(), writer.payload()) });
        const EffectBlockLayout& last = writer.layout().back();
        // Records are 8 bytes, so a block of 80 bytes has its last at index 9. The default seed
        // must be taken before this change, as both come from one writer.
        writer.record(last.name, last.size / 8 - 1).opcode = 11;
        seeds.push_back({ std::string(name) + "-bad-final", container(writer.magic(), writer.payload()) });
    }
    return write_fuzz_seeds("fuzz-seed-effects", argc, argv, seeds);
}

} // namespace kit
