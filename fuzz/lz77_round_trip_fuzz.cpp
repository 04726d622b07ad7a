// Fuzzes the LZ77 encoder against both readings of the format: every stream the encoder writes decodes with the
// game's decoder and with the setup worker's to the encoder's input, using the whole stream. The input itself is
// also read by the worker's decoder, whose every refusal must be its error.
#include "fuzz/fuzz_require.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/lz77_encode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> stream = port_lz77_compress(data, size);
    std::vector<uint8_t> out(size + 1);
    uint64_t written = 0;
    uint64_t consumed = 0;
    fuzz_require(port_lz77(stream.data(), stream.size(), out.data(), size, &written, &consumed) == 0);
    fuzz_require(written == size && consumed == stream.size());
    fuzz_require(std::equal(data, data + size, out.begin()));
    const native_lz77::Unpacked unpacked = native_lz77::unpack_with_length(stream.data(), stream.size());
    fuzz_require(unpacked.consumed == stream.size());
    fuzz_require(unpacked.bytes == std::vector<uint8_t>(data, data + size));
    try {
        const native_lz77::Unpacked direct = native_lz77::unpack_with_length(data, size);
        fuzz_require(direct.consumed <= size);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
