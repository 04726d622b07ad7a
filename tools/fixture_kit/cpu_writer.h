// Writer of cpu.bin's payload (15,842 bytes; container magic "KEI1") with valid invented contents: every profile
// set names modifier rows 0..40 and templates 0..33, every template a known power-check routine id or 0.
// The unit and terrain tables agree with the rest of the kit: the property kinds (city, headquarters, airport,
// port, base, tower, silo) are properties; the base, the airport and the port are the ground, air and sea
// factories; a unit type is bought and serviced at the factory of its domain (the kind flags of the kit's unit
// records), so a computer player on any kit battle can buy every kind of unit.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <cstdint>

namespace kit {

inline constexpr char kCpuFileMagic[5] = "KEI1";
inline constexpr uint32_t kCpuFilePayload = 15842;
// The factory classes of cpu.bin's terrain table.
inline constexpr uint8_t kGroundFactory = 1;
inline constexpr uint8_t kAirFactory = 2;
inline constexpr uint8_t kSeaFactory = 3;
// The power-check routine ids a template may name besides 0.
inline constexpr uint32_t kKitPowerCheckIds[11] = { 0x02098E7C, 0x02098EF0, 0x020990C4, 0x020991B0, 0x020991F4,
    0x020992C8, 0x02099338, 0x0209937C, 0x020994B8, 0x02099520, 0x020995A4 };

struct CpuWriter {
    CpuWriter();

    uint8_t fits_lander[28];
    uint8_t unit_supply_kind[28];
    uint8_t terrain_is_property[32];
    uint8_t terrain_factory_kind[32];
    uint8_t terrain_supply_kind[32];
    uint8_t factory_domains[4];
    uint8_t target_group_type[12];
    uint8_t sets[42][29]; // byte 0 modifier row, byte 1 + c template of CO c
    uint8_t mods[41][64];
    uint32_t routine[34]; // template bytes 0..3
    uint8_t templates[34][344]; // template bytes 4..347

    Bytes payload() const;
    // Writes build/native/cpu.bin as a checksummed container.
    bool write(const PreparedFolder& folder) const;
};

} // namespace kit
