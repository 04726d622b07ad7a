/*
 * Builds prepared data files in memory, intact or deliberately broken, and writes a set of them as
 * fuzz seeds. The runtime's own functions lay out the bytes and compute the digest, so the kit
 * keeps no second copy of the format; damage is applied to the finished bytes. The seed command
 * combines these builders with repeatable filler.
 */
#include "tools/fixture_kit/container_writer.h"

#include "game/shell/runtime/native_data.h"
#include "tools/fixture_kit/fuzz_seeds.h"

#include <cstdio>

namespace kit {

uint64_t fnv1a64(const Bytes& bytes)
{
    return port_native_checksum(bytes.data(), bytes.size());
}

Bytes container(const char magic[4], const Bytes& payload, const ContainerDamage& damage)
{
    // The digest covers the intact payload, so each kind of damage stands alone: a changed length
    // or added bytes leave the stored digest as it was.
    Bytes bytes = port_native_container_bytes(magic, payload.data(), payload.size());
    // Unsigned arithmetic: a delta below zero wraps the stored length like the u32 field does.
    const auto length
        = static_cast<uint32_t>(static_cast<uint64_t>(payload.size()) + static_cast<uint64_t>(damage.length_delta));
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    for (int i = 0; i < 8; ++i)
        bytes[8 + static_cast<size_t>(i)] ^= static_cast<uint8_t>(damage.digest_xor >> (8 * i));
    bytes.insert(bytes.end(), damage.trailing, 0x5A);
    return bytes;
}

Bytes fixed_payload(const char magic[4], const Bytes& payload)
{
    return port_native_raw_bytes(magic, kPreparedDataMagicSize, payload.data(), payload.size());
}

Bytes pattern_bytes(size_t length, uint32_t seed)
{
    Bytes bytes(length);
    // Xorshift can't leave a zero state, so the added constant gives seed 0 a working start
    // instead of all-zero bytes.
    uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    for (uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

std::string digest_text(uint64_t digest)
{
    // The text needs 19 bytes: "0x", 16 digits and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(digest));
    return text;
}

int run_fuzz_seed_container_command(int argc, char** argv)
{
    Bytes small = pattern_bytes(16, 1);
    Bytes fixed = pattern_bytes(kFuzzFixedLength, 2);
    // One byte either side of the fixed length: 31 and 33 against 32.
    Bytes fixedShort(fixed.begin(), fixed.end() - 1);
    Bytes fixedLong = fixed;
    fixedLong.push_back(0);
    // The length-off seed stores 15 for a 16-byte payload.
    return write_fuzz_seeds("fuzz-seed-container", argc, argv,
        {
            { "container-empty", container(kFuzzContainerMagic, {}) },
            { "container-small", container(kFuzzContainerMagic, small) },
            { "container-maximum", container(kFuzzContainerMagic, pattern_bytes(kFuzzContainerMaximum, 3)) },
            { "container-extra-byte", container(kFuzzContainerMagic, small, { .trailing = 1 }) },
            { "container-length-off", container(kFuzzContainerMagic, small, { .length_delta = -1 }) },
            { "container-bad-digest", container(kFuzzContainerMagic, small, { .digest_xor = 1 }) },
            { "fixed-exact", fixed_payload(kFuzzFixedMagic, fixed) },
            { "fixed-short", fixed_payload(kFuzzFixedMagic, fixedShort) },
            { "fixed-long", fixed_payload(kFuzzFixedMagic, fixedLong) },
            { "fixed-other-magic", fixed_payload(kFuzzContainerMagic, fixed) },
        });
}

} // namespace kit
