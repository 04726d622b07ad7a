// Fuzzes the checks of a handheld battle record over the kit's battle data (its map catalog loaded once): any 8,760
// bytes are passed or refused in check mode with one of
// the record's texts, and a check never changes the bytes it reads.
#include "fuzz/fuzz_require.h"
#include "game/saves/battle_save.h"
#include "game/saves/retail_battle.h"
#include "game/saves/retail_image.h"
#include "tools/fixture_kit/battle_builder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_require(kit::BattleData::load());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto record = std::make_unique<uint8_t[]>(kRetailBattleRecordSize);
    std::memset(record.get(), 0, kRetailBattleRecordSize);
    std::memcpy(record.get(), data, size < kRetailBattleRecordSize ? size : kRetailBattleRecordSize);
    auto copy = std::make_unique<uint8_t[]>(kRetailBattleRecordSize);
    std::memcpy(copy.get(), record.get(), kRetailBattleRecordSize);
    const int result = restore_retail_battle(record.get(), 1, 0);
    fuzz_require(std::memcmp(copy.get(), record.get(), kRetailBattleRecordSize) == 0);
    const std::string message = port_battle_save_message();
    if (result == 1) {
        fuzz_require(message.empty());
        return 0;
    }
    fuzz_require(message == kRetailBattleUnsupported || message == kRetailBattleSecond
        || message == kRetailBattleSatellite || message == kRetailBattleNoMemory);
    return 0;
}
