/*
 * Starts with the kit's own banner art in public fields, which a test may replace before write
 * packs them into a container through payload.
 */
#include "tools/fixture_kit/day_writer.h"

#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/day_picture.h"

namespace kit {

DayWriter::DayWriter()
    : allied_map(day_band_map(false))
    , army5_map(day_band_map(true))
    , palettes(day_palettes())
    , allied_tiles(day_band_tiles())
    , army5_tiles(day_band_tiles())
    , obj_tiles(day_glyph_tiles())
{
    // One 32 x 32 square OBJ cell at the origin, tile 0.
    cell_record = ByteWriter().u16(1).u16(0x0000).u16(0x8000).u16(0).take();
}

Bytes DayWriter::payload() const
{
    ByteWriter writer;
    // An override changes only the number in the header; the tile blocks are still written whole.
    // With the default art the counts are 128, 128 and 6656.
    writer.u32(count_a.value_or(static_cast<uint32_t>(allied_tiles.size())));
    writer.u32(count_b.value_or(static_cast<uint32_t>(army5_tiles.size())));
    writer.u32(count_c.value_or(static_cast<uint32_t>(obj_tiles.size())));
    writer.bytes(allied_map).bytes(army5_map).bytes(palettes).bytes(cell_record);
    writer.bytes(allied_tiles).bytes(army5_tiles).bytes(obj_tiles);
    return writer.take();
}

bool DayWriter::write(const PreparedFolder& folder) const
{
    return folder.write_container("day.bin", kDayFileMagic, payload());
}

} // namespace kit
