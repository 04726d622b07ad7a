// Fuzzes the parsers of the two prepared-data forms (checksummed container and fixed payload) and the pinned
// digest check that follows a fixed-payload read.
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"
#include "tools/fixture_kit/container_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The settings-table key the digest check is tried with.
constexpr const char* kPinKey = "survival.bin";

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

uint64_t load_le(const uint8_t* at, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// Parses `data` as a container and checks the verdict against the layout read field by field.
void check_container(const uint8_t* data, size_t size, const char* magic, uint64_t minimum, uint64_t maximum)
{
    NativePayload payload { nullptr, 0 };
    const bool ok = port_native_container_parse(data, size, magic, minimum, maximum, &payload);
    bool want = size >= kPreparedDataHeaderSize && std::memcmp(data, magic, 4) == 0;
    if (want) {
        const uint64_t length = load_le(data + 4, 4);
        want = length >= minimum && length <= maximum && length == size - kPreparedDataHeaderSize
            && port_native_checksum(data + kPreparedDataHeaderSize, length) == load_le(data + 8, 8);
    }
    require(ok == want);
    if (ok) {
        require(payload.bytes == data + kPreparedDataHeaderSize);
        require(payload.length == size - kPreparedDataHeaderSize);
    }
}

// Parses `data` as a fixed-payload file of `length` payload bytes and, when the form is right, runs the pinned
// digest check both ways.
void check_fixed(const uint8_t* data, size_t size, const char* magic, uint64_t length)
{
    NativePayload payload { nullptr, 0 };
    const int format = port_native_fixed_parse(data, size, magic, length, &payload);
    const bool magicRight = size >= kPreparedDataMagicSize && std::memcmp(data, magic, 4) == 0;
    require(format == (magicRight && size - kPreparedDataMagicSize == length ? 1 : 0));
    if (!magicRight) {
        require(payload.length == 0);
        return;
    }
    require(payload.length == std::min<uint64_t>(size - kPreparedDataMagicSize, length));
    require(payload.length == 0 || payload.bytes == data + kPreparedDataMagicSize);
    if (format == 0)
        return;
    const uint64_t digest = port_native_checksum(payload.bytes, payload.length);
    require(port_pin_set(kPinKey, kit::digest_text(digest)));
    require(port_pin_check_digest(kPinKey, digest) == 1);
    require(port_pin_check_digest(kPinKey, digest ^ (uint64_t { 1 } << (size % 64))) == 0);
    port_pin_clear(kPinKey);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input may come with no buffer; give the parsers a real (empty) one.
    const uint8_t none = 0;
    const uint8_t* source = size == 0 ? &none : data;

    check_container(source, size, kit::kFuzzContainerMagic, 0, kit::kFuzzContainerMaximum);
    check_container(source, size, kit::kFuzzContainerMagic, 1, 64);
    check_fixed(source, size, kit::kFuzzFixedMagic, kit::kFuzzFixedLength);
    check_fixed(source, size, kit::kFuzzFixedMagic, 0);
    if (size >= kPreparedDataMagicSize) {
        // With the input's own magic, so that every input reaches the length and digest checks.
        char own[4];
        std::memcpy(own, source, sizeof own);
        check_container(source, size, own, 0, UINT64_MAX);
        check_fixed(source, size, own, std::min<uint64_t>(size - kPreparedDataMagicSize, 4096));
    }
    return 0;
}
