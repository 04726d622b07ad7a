#include "tools/fixture_kit/service_popup_art.h"

#include "tools/fixture_kit/battle_art_writer.h"

namespace kit {

namespace {

// Bytes of one 16 x 16 picture at 4 bits a pixel.
constexpr uint32_t kPictureBytes = 128;
// Frames shown before the loop.
constexpr uint16_t kFrameTime = 8;
// Sequence command: loop to the animation's start.
constexpr uint16_t kLoop = 255;

// Colour index of pixel (x, y) of picture p: border, fill and a corner mark, by picture.
uint8_t picture_pixel(uint32_t p, uint32_t x, uint32_t y)
{
    const uint8_t border = 1;
    const uint8_t fill = static_cast<uint8_t>(2 + 2 * p);
    const uint8_t mark = static_cast<uint8_t>(3 + 2 * p);
    if (x == 0 || y == 0 || x == 15 || y == 15)
        return (x == 0 || x == 15) && (y == 0 || y == 15) ? 0 : border; // rounded corners
    if (x >= 2 && x <= 5 && y >= 2 && y <= 5)
        return mark;
    if (p == 1 && (x == 8 || y == 8) && x >= 4 && y >= 4 && x <= 12 && y <= 12)
        return border; // the supply picture's cross
    if (p == 2 && x + y >= 14 && x + y <= 16 && x >= 4 && x <= 12)
        return border; // the repair picture's stroke
    if (p == 0 && y >= 10 && y <= 12 && x >= 6 && x <= 12)
        return mark; // the held picture's bar
    return fill;
}

} // namespace

ServicePopupArt::ServicePopupArt()
    : tiles(kPictureTiles[2] * 32 + kPictureBytes, 0)
    , palette { 0x0000, 0x0C63, 0x7FFF, 0x001F, 0x7E00, 0x03E0, 0x4A1F, 0x7C1F, 0, 0, 0, 0, 0, 0, 0, 0x7FFF }
{
    for (uint32_t p = 0; p < 3; ++p)
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                uint8_t& byte = tiles[kPictureTiles[p] * 32 + y * 8 + x / 2];
                byte = static_cast<uint8_t>(byte | picture_pixel(p, x, y) << ((x & 1) != 0 ? 4 : 0));
            }
    // Header, frame table (six frames), animation table (six animations), sequences, then the frames.
    constexpr uint32_t kFrameTable = 4;
    constexpr uint32_t kAnimationTable = kFrameTable + 12;
    constexpr uint32_t kSequences = kAnimationTable + 12;
    constexpr uint32_t kSequenceBytes = 8;
    constexpr uint32_t kFrames = kSequences + 6 * kSequenceBytes;
    constexpr uint32_t kFrameBytes = 8;
    ByteWriter w;
    w.u16(kFrameTable).u16(kAnimationTable);
    for (uint32_t f = 0; f < 6; ++f)
        w.u16(kFrames + f * kFrameBytes - kFrameTable);
    for (uint32_t a = 0; a < 6; ++a)
        w.u16(kSequences + a * kSequenceBytes - kAnimationTable);
    for (uint32_t a = 0; a < 6; ++a)
        w.u16(kFrameTime).u16(a).u16(0).u16(kLoop);
    for (uint32_t f = 0; f < 6; ++f) {
        const uint32_t flip = (f & 1) != 0 ? 0x1000 : 0;
        // One square cell: y offset (8 bits), x offset (9 bits), size 1 (16 x 16), the picture's first tile.
        w.u16(1)
            .u16(static_cast<uint8_t>(kCellY))
            .u16((static_cast<uint32_t>(kCellX) & 0x1FF) | flip | 1u << 14)
            .u16(kPictureTiles[f / 2]);
    }
    w.fill(kAnimationBytes - w.size());
    animation = w.take();
}

void ServicePopupArt::write_rom(RomTree& tree) const
{
    ByteWriter colours;
    for (uint16_t colour : palette)
        colours.u16(colour);
    tree.add_lz77(kTilesFile, tiles).add_raw(kPaletteFile, colours.take());
}

void ServicePopupArt::put_fields(Bytes& field_payload) const
{
    FieldBuilder::put(field_payload, "port_direct_data_0214a69c", animation);
}

} // namespace kit
