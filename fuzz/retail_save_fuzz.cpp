// Fuzzes the reader of the handheld save image: any bytes are decoded or refused with one of the reader's messages,
// the slot bookkeeping is given back unchanged, and an accepted image encodes to a save that reads back the same.
#include "fuzz/fuzz_require.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_records.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    port_save_records_reset();
    uint8_t table[kRetailRecordTableSize];
    std::memcpy(table, data_02297f3c, sizeof(table));
    auto image = std::make_unique<uint8_t[]>(kRetailProgressImageSize);
    char message[kRetailMessageSize] = "x";
    const int read = port_retail_save_decode(data, size, image.get(), message, sizeof(message));
    fuzz_require(std::memcmp(table, data_02297f3c, sizeof(table)) == 0);
    fuzz_require((read == 1) == (message[0] == '\0'));
    if (read == 0)
        return 0;
    auto save = std::make_unique<uint8_t[]>(kRetailSaveSize);
    port_retail_save_encode(image.get(), save.get());
    auto again = std::make_unique<uint8_t[]>(kRetailProgressImageSize);
    fuzz_require(port_retail_save_decode(save.get(), kRetailSaveSize, again.get(), message, sizeof(message)) == 1);
    fuzz_require(std::memcmp(image.get(), again.get(), kRetailProgressImageSize) == 0);
    return 0;
}
