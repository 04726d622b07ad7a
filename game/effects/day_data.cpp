/*
 * Loads the banner graphics once and hands out pointers into the kept payload. The loader parses
 * into a local record and stores payload and views only after the size checks pass, so the
 * accessor gives either null or a complete set. The reset frees the payload, so pointers fetched
 * before it must not be used afterwards.
 */
#include "game/effects/day_data.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/native_data.h"

#include <cstdlib>

namespace {

// The loaded day banner data (one record; port_native_day_reset frees the payload and assigns a default one).
struct DayDataState {
    // The kept payload of day.bin (from port_battle_art_alloc), null until loaded.
    uint8_t* dayPayload = nullptr;
    // Views into dayPayload, valid while it is set.
    DayBannerData dayData {};
};
DayDataState day_data;

} // namespace

bool port_day_parse(const uint8_t* payload, uint64_t size, DayBannerData* out)
{
    ByteCursor reader(payload, size);
    uint32_t allied = 0;
    uint32_t army5 = 0;
    uint32_t obj = 0;
    if (size < kDayTilesOffset || !reader.u32le(&allied) || !reader.u32le(&army5) || !reader.u32le(&obj))
        return false;
    if (allied == 0 || army5 == 0 || obj == 0)
        return false;
    // Subtracting from what is left, instead of adding the 32-bit counts, cannot wrap, because
    // each test runs only after the one before it has passed. With 128 bytes left and counts 64
    // and 32, the third must be 32.
    uint64_t rest = size - kDayTilesOffset;
    if (allied > rest || army5 > rest - allied || obj != rest - allied - army5)
        return false;
    const uint8_t* tiles = payload + kDayTilesOffset;
    *out = DayBannerData {
        payload + kDayAlliedMapOffset,
        payload + kDayArmy5MapOffset,
        payload + kDayPalettesOffset,
        payload + kDayCellRecordOffset,
        tiles,
        tiles + allied,
        tiles + allied + army5,
        allied,
        army5,
        obj,
    };
    return true;
}

int port_native_day_load()
{
    if (day_data.dayPayload != nullptr)
        return 1;
    uint64_t size = 0;
    auto* payload = static_cast<uint8_t*>(port_battle_art_alloc("day.bin", kDayMagic, kDayMaximumPayload, &size));
    if (payload == nullptr)
        return 0;
    DayBannerData parsed {};
    if (!port_day_parse(payload, size, &parsed)) {
        // Nothing has been stored yet, so a later call tries the load again.
        std::free(payload);
        return 0;
    }
    day_data.dayPayload = payload;
    day_data.dayData = parsed;
    return 1;
}

const DayBannerData* port_day_data()
{
    return day_data.dayPayload != nullptr ? &day_data.dayData : nullptr;
}

void port_native_day_reset()
{
    // Freeing null does nothing, so a reset before any load is fine.
    std::free(day_data.dayPayload);
    day_data = DayDataState {};
}
KEST_MODULE_RESET(Data, port_native_day_reset)
