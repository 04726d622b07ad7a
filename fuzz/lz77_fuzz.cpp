// Fuzzes the LZ77 decoder on its own and through the memory registry's map entry, which must agree with it.
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"
#include "game/shell/runtime/lz77.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// The most output one input may ask for directly.
constexpr uint64_t kMaxCapacity = 1u << 16;
// The size of the map buffer the game unpacks maps into.
constexpr uint32_t kMapBlock = 2580;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The size a stream declares in its header, 0 when it has no header.
uint64_t declared_size(const uint8_t* data, size_t size)
{
    if (size < kLz77HeaderSize)
        return 0;
    return static_cast<uint64_t>(data[1]) | static_cast<uint64_t>(data[2]) << 8 | static_cast<uint64_t>(data[3]) << 16;
}

// Decodes into a heap buffer of exactly `capacity` bytes (so that an overrun meets the address sanitizer) and
// checks what the decoder promises about its outputs.
int decode(const uint8_t* data, size_t size, uint64_t capacity, std::unique_ptr<uint8_t[]>& out, uint64_t& written)
{
    out = std::make_unique<uint8_t[]>(std::max<uint64_t>(capacity, 1));
    uint64_t consumed = 0;
    written = ~uint64_t { 0 };
    const int result = port_lz77(data, size, out.get(), capacity, &written, &consumed);
    if (result == 0) {
        require(written == declared_size(data, size) && written <= capacity);
        require(consumed >= kLz77HeaderSize && consumed <= size);
    } else {
        require(result == -1 && written == 0 && consumed == 0);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input comes with no buffer; give the decoder a real (empty) one.
    const uint8_t none = 0;
    const uint8_t* source = size == 0 ? &none : data;

    // Directly, with as much room as the stream declares (within the bound).
    std::unique_ptr<uint8_t[]> direct;
    uint64_t written = 0;
    decode(source, size, std::min(declared_size(source, size), kMaxCapacity), direct, written);

    // Through the registries: the input as the one blob, a map buffer as the destination.
    std::unique_ptr<uint8_t[]> reference;
    uint64_t reference_written = 0;
    const int want = decode(source, size, kMapBlock, reference, reference_written);

    FaultLatch latch {};
    port_fault_set_current(&latch);
    port_memory_reset();
    if (size > 0 && port_memory_blob(source, size) == 1) {
        void* block = Mem_Alloc(kMapBlock);
        require(block != nullptr);
        const int unpacked = Unpack_Lz77ByHalfwords(source, block);
        require((unpacked == 1) == (want == 0));
        if (unpacked == 1)
            require(std::memcmp(block, reference.get(), reference_written) == 0);
        else
            require(
                latch.flag == 1 && std::strcmp(latch.text, "unregistered or invalid native map decompression") == 0);
    }
    port_memory_reset();
    port_fault_set_current(nullptr);
    return 0;
}
