// Fuzzes the reader of the handheld save image: any bytes are decoded or refused with one of the reader's messages,
// the slot bookkeeping is given back unchanged, and an accepted image encodes to a save that reads back the same.
//
// The input is the kit's compact form (kit::save_fuzz_file): a form byte, then the file itself (form 0), or slot
// entries that the kit places in a save memory of 256 KiB (form 1) or in its emulator footer form (form 2), sealing
// each slot's checksum unless the entry asks for a wrong one. Small inputs thus reach the slot, part, generation and
// table checks; the reader still gets a whole file and keeps its own limits.
#include "fuzz/fuzz_require.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_records.h"
#include "tools/fixture_kit/save_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The save file, the decoded images and the encoded save, allocated once (each exec reuses them: fresh allocations
// of this size cost more than the decode).
struct Buffers {
    kit::Bytes file;
    std::vector<uint8_t> image = std::vector<uint8_t>(kRetailProgressImageSize);
    std::vector<uint8_t> again = std::vector<uint8_t>(kRetailProgressImageSize);
    std::vector<uint8_t> save = std::vector<uint8_t>(kRetailSaveSize);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Buffers buffers;
    kit::save_fuzz_file(data, size, buffers.file);
    const kit::Bytes& file = buffers.file;
    port_save_records_reset();
    uint8_t table[kRetailRecordTableSize];
    std::memcpy(table, save_records_state.data_02297f3c, sizeof(table));
    char message[kRetailMessageSize] = "x";
    const int read = port_retail_save_decode(file.data(), file.size(), buffers.image.data(), message, sizeof(message));
    fuzz_require(std::memcmp(table, save_records_state.data_02297f3c, sizeof(table)) == 0);
    fuzz_require((read == 1) == (message[0] == '\0'));
    if (read == 0)
        return 0;
    port_retail_save_encode(buffers.image.data(), buffers.save.data());
    fuzz_require(
        port_retail_save_decode(buffers.save.data(), kRetailSaveSize, buffers.again.data(), message, sizeof(message))
        == 1);
    fuzz_require(buffers.image == buffers.again);
    return 0;
}
