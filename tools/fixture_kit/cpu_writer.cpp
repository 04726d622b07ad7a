/*
 * Fills the tables of cpu.bin with made-up values and serialises them. The constructor sets up the
 * tables, some by rules that follow the kit's units and terrain, others by plain arithmetic
 * patterns. payload() joins the members' current values in a fixed order, and write() passes the
 * result to the folder as a container.
 */
#include "tools/fixture_kit/cpu_writer.h"

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/presentation_writer.h"

namespace kit {

CpuWriter::CpuWriter()
    : terrain_is_property {}
    , terrain_factory_kind {}
    , terrain_supply_kind {}
{
    for (uint32_t type = 0; type < 28; ++type) {
        fits_lander[type] = static_cast<uint8_t>(type >= 1 && type <= 9);
        // Type 0 gets no supply kind whatever its flags. Air is tested before sea, so a type with
        // both flags counts as air.
        const uint8_t flags = kit_unit_kind_flags(type);
        unit_supply_kind[type] = type == 0 ? 0
            : (flags & kDomainAir) != 0    ? kAirFactory
            : (flags & kDomainSea) != 0    ? kSeaFactory
                                           : kGroundFactory;
    }
    // Towers and silos are property but get no factory or supply kind below; those entries keep
    // the zero from the initialiser list.
    for (uint32_t kind : { kKindCity, kKindHq, kKindAirport, kKindPort, kKindBase, kKindTower, kKindSilo })
        terrain_is_property[kind] = 1;
    terrain_factory_kind[kKindBase] = kGroundFactory;
    terrain_factory_kind[kKindAirport] = kAirFactory;
    terrain_factory_kind[kKindPort] = kSeaFactory;
    // Where a unit goes for service: ground units to cities, the headquarters and bases; air units to airports;
    // ships to ports.
    for (uint32_t kind : { kKindCity, kKindHq, kKindBase })
        terrain_supply_kind[kind] = kGroundFactory;
    terrain_supply_kind[kKindAirport] = kAirFactory;
    terrain_supply_kind[kKindPort] = kSeaFactory;
    const uint8_t domains[4] = { 0, 1, 2, 4 };
    for (uint32_t kind = 0; kind < 4; ++kind)
        factory_domains[kind] = domains[kind];
    // The type standing for each target group of the production weighting: 1 + 2 x group, each group's its own,
    // but type 24 (the submarine, group 8's only type) for group 8, whose damage the weighting takes against a dived
    // submarine.
    for (uint32_t group = 0; group < 12; ++group)
        target_group_type[group] = static_cast<uint8_t>(group == 8 ? 24 : 1 + 2 * group);
    for (uint32_t set = 0; set < 42; ++set) {
        // Stays within 0..40, the row range of mods, so set 41 wraps to 0. The bytes after it stay
        // below 34, the number of templates: set 33 with co 2 gives 1.
        sets[set][0] = static_cast<uint8_t>(set % 41);
        for (uint32_t co = 0; co < 28; ++co)
            sets[set][1 + co] = static_cast<uint8_t>((set + co) % 34);
    }
    for (uint32_t row = 0; row < 41; ++row)
        for (uint32_t byte = 0; byte < 64; ++byte)
            mods[row][byte] = static_cast<uint8_t>((row * 13 + byte * 7) % 101);
    for (uint32_t entry = 0; entry < 34; ++entry) {
        // Entries 0, 12 and 24 get 0; the ones between walk the id list from its start, so entries
        // 1 and 13 both take index 0 and entry 11 takes index 10.
        routine[entry] = entry % 12 == 0 ? 0 : kKitPowerCheckIds[(entry - 1) % 12 % 11];
        for (uint32_t byte = 0; byte < 344; ++byte)
            templates[entry][byte] = static_cast<uint8_t>((entry * 31 + byte * 11) % 251);
    }
}

Bytes CpuWriter::payload() const
{
    ByteWriter writer;
    auto raw = [&writer](const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            writer.u8(bytes[i]);
    };
    // The tables follow one another without counts or padding, so moving or resizing one shifts
    // the offset of everything after it.
    raw(fits_lander, sizeof(fits_lander));
    raw(unit_supply_kind, sizeof(unit_supply_kind));
    raw(terrain_is_property, sizeof(terrain_is_property));
    raw(terrain_factory_kind, sizeof(terrain_factory_kind));
    raw(terrain_supply_kind, sizeof(terrain_supply_kind));
    raw(factory_domains, sizeof(factory_domains));
    raw(target_group_type, sizeof(target_group_type));
    raw(&sets[0][0], sizeof(sets));
    raw(&mods[0][0], sizeof(mods));
    for (uint32_t entry = 0; entry < 34; ++entry) {
        // Each routine id sits directly before its own 344-byte template, making records of 348
        // bytes.
        writer.u32(routine[entry]);
        raw(templates[entry], sizeof(templates[entry]));
    }
    return writer.take();
}

bool CpuWriter::write(const PreparedFolder& folder) const
{
    return folder.write_container("cpu.bin", kCpuFileMagic, payload());
}

} // namespace kit
