/*
 * Packs both neighbour tables row by row as signed 16-bit values, 24 bytes for supply, and stores
 * each in the payload under its data symbol, narrowing the repair offsets from 32 bits.
 */
#include "tools/fixture_kit/service_tables.h"

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/battle_art_writer.h"

namespace kit {

void put_service_tables(Bytes& payload)
{
    ByteWriter supply;
    for (const int16_t(&entry)[3] : kSupplyNeighbours)
        supply.i16(entry[0]).i16(entry[1]).i16(entry[2]);
    FieldBuilder::put(payload, "data_021663dc", supply.take());
    ByteWriter repair;
    for (const int32_t(&offset)[2] : kRepairOffsets)
        repair.i16(static_cast<int16_t>(offset[0])).i16(static_cast<int16_t>(offset[1]));
    FieldBuilder::put(payload, "data_021684d8", repair.take());
}

} // namespace kit
