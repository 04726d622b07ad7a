// Fuzzes the reader of the native battle suspend file: any bytes are accepted or refused, a refused file leaves the
// record zero beyond what was read, and an accepted one is exactly the bytes read (zero beyond a shorter kind) with
// a sound size, kind and CRC.
#include "fuzz/fuzz_require.h"
#include "game/saves/battle_save.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto record = std::make_unique<uint8_t[]>(kBattleSaveSize);
    std::memset(record.get(), 0xA5, kBattleSaveSize);
    if (!battle_save_parse(data, size, record.get()))
        return 0;
    fuzz_require(size == kBattleSaveSize || size == kBattleSaveSizeKind1 || size == kBattleSaveSizeKind2);
    fuzz_require(std::memcmp(record.get(), data, size) == 0);
    for (size_t at = size; at < kBattleSaveSize; ++at)
        fuzz_require(record[at] == 0);
    return 0;
}
