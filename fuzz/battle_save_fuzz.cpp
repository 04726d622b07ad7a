// Fuzzes the reader of the native battle suspend file over the kit's battle data (its map catalog loaded once):
// the input is taken as a whole file, and also sealed as a record of one of the three kinds (magic, kind, size and
// CRC set, the rest the input's bytes) so that the map, mode, player, cell and unit rules are reached. Any bytes are
// accepted or refused; an accepted file is exactly the bytes read, zero beyond a shorter kind.
#include "fuzz/fuzz_require.h"
#include "game/saves/battle_save.h"
#include "game/shell/base/byte_cursor.h"
#include "tools/fixture_kit/battle_builder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void battle_save_fuzz_parse(const uint8_t* data, size_t size)
{
    auto record = std::make_unique<uint8_t[]>(kBattleSaveSize);
    std::memset(record.get(), 0xA5, kBattleSaveSize);
    if (!battle_save_parse(data, size, record.get()))
        return;
    fuzz_require(size == kBattleSaveSize || size == kBattleSaveSizeKind1 || size == kBattleSaveSizeKind2);
    fuzz_require(std::memcmp(record.get(), data, size) == 0);
    for (size_t at = size; at < kBattleSaveSize; ++at)
        fuzz_require(record[at] == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_require(kit::BattleData::load());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    battle_save_fuzz_parse(data, size);
    if (size == 0)
        return 0;
    constexpr uint32_t kSizes[3] = { kBattleSaveSizeKind1, kBattleSaveSizeKind2, kBattleSaveSize };
    const uint32_t kind = 1 + data[0] % 3;
    std::vector<uint8_t> file(kSizes[kind - 1], 0);
    const size_t body = size - 1 < file.size() - battle_save::kRng ? size - 1 : file.size() - battle_save::kRng;
    std::memcpy(file.data() + battle_save::kRng, data + 1, body);
    constexpr uint8_t kMagic[8] = { 'K', 'E', 'S', 'T', 'N', 'B', 0x00, 0x01 };
    std::memcpy(file.data(), kMagic, sizeof(kMagic));
    byte_cursor::store_u32le(file.data() + battle_save::kKind, kind);
    byte_cursor::store_u32le(file.data() + battle_save::kFileSize, static_cast<uint32_t>(file.size()));
    byte_cursor::store_u32le(file.data() + battle_save::kCrc, battle_save_crc32(file.data(), file.size()));
    battle_save_fuzz_parse(file.data(), file.size());
    return 0;
}
