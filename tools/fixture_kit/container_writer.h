// Writers of the two forms of prepared data files: the checksummed container and the fixed-payload form.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>

namespace kit {

// FNV-1a-64 of the bytes (the runtime's port_native_checksum: one digest serves the game, the setup worker and the
// kit; its own tests pin published values).
uint64_t fnv1a64(const Bytes& bytes);

// Deliberate damage to a written container.
struct ContainerDamage {
    int64_t length_delta = 0; // added to the stored payload length
    uint64_t digest_xor = 0; // bits flipped in the stored digest
    size_t trailing = 0; // bytes appended after the payload
};

// A checksummed container (port_native_container_bytes): the 4-byte magic, u32 payload length, u64 FNV-1a-64 of
// the payload, the payload; then the damage.
Bytes container(const char magic[4], const Bytes& payload, const ContainerDamage& damage = {});

// A fixed-payload file: the 4-byte magic, then the payload.
Bytes fixed_payload(const char magic[4], const Bytes& payload);

// `length` bytes of a repeatable pattern that differs with `seed` (payload filler for tests).
Bytes pattern_bytes(size_t length, uint32_t seed = 1);

// The settings-table text of a digest, as the pin file carries it: "0x" and 16 lower-case hexadecimal digits.
std::string digest_text(uint64_t digest);

// The shapes the container fuzz target reads; the seed command writes inputs of them.
inline constexpr char kFuzzContainerMagic[5] = "KFZ1";
inline constexpr uint64_t kFuzzContainerMaximum = 4096;
inline constexpr char kFuzzFixedMagic[5] = "KFZ2";
inline constexpr uint64_t kFuzzFixedLength = 32;

// kest_fixture fuzz-seed-container DIR: writes valid and damaged inputs of both forms as fuzz seeds.
int run_fuzz_seed_container_command(int argc, char** argv);

} // namespace kit
