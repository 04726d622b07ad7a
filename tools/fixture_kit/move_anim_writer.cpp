/*
 * Collects cells and up to four step sequences, then lays them out as one cell file. cell() and
 * steps() only store their input; bytes() builds the sequences and the cell lists in separate
 * buffers first, because the frame table's place depends on the sequences' length. The two free
 * functions fill a matching tile file and change single pixels in it.
 */
#include "tools/fixture_kit/move_anim_writer.h"

namespace kit {

uint32_t MoveCellFile::cell(const std::vector<MoveSprite>& sprites)
{
    cells_.push_back(sprites);
    return static_cast<uint32_t>(cells_.size() - 1);
}

MoveCellFile& MoveCellFile::steps(uint32_t direction, const std::vector<MoveStep>& sequence)
{
    // Directions wrap, so 5 sets direction 1; a second call replaces the sequence.
    sequences_[direction % 4] = sequence;
    return *this;
}

Bytes MoveCellFile::bytes() const
{
    // Header, the direction table at Q = 4, the sequences, then the frame table (page 0) at F and the cell lists.
    constexpr uint32_t kQ = 4;
    ByteWriter sequences;
    uint16_t sequence_at[4] = {};
    for (uint32_t d = 0; d < 4; ++d) {
        sequence_at[d] = static_cast<uint16_t>(8 + sequences.size()); // from Q: after the 8-byte table
        for (const MoveStep& step : sequences_[d])
            sequences.u16(step.duration).u8(step.cell).u8(step.page);
        // A direction without steps still gets this terminator; with no steps at all the table
        // reads 8, 12, 16, 20.
        sequences.u16(0).u8(0).u8(0);
    }
    const uint32_t frames = kQ + 8 + static_cast<uint32_t>(sequences.size());
    ByteWriter lists;
    std::vector<uint16_t> list_at;
    for (const std::vector<MoveSprite>& sprites : cells_) {
        // Counted from F, past the 512-byte frame table: a first cell of one sprite takes 2 + 6 +
        // 2 bytes, so the second starts at 522.
        list_at.push_back(static_cast<uint16_t>(512 + lists.size()));
        lists.u16(static_cast<uint32_t>(sprites.size()));
        for (const MoveSprite& s : sprites) {
            const uint32_t x = static_cast<uint32_t>(s.x_offset) & 0x1FFu;
            lists.u8(static_cast<uint8_t>(s.y_offset)).u8(static_cast<uint32_t>(s.shape) << 6).u8(x & 0xFFu);
            lists.u8(static_cast<uint32_t>(s.size) << 6 | (x >> 8) | (s.flip_x ? 0x10u : 0u) | (s.flip_y ? 0x20u : 0u));
            lists.u16(0);
        }
        for (const MoveSprite& s : sprites)
            lists.u16(s.tile);
    }
    ByteWriter out;
    out.u16(frames).u16(kQ);
    for (uint16_t at : sequence_at)
        out.u16(at);
    out.bytes(sequences.take());
    for (uint32_t i = 0; i < 256; ++i)
        out.u16(i < list_at.size() ? list_at[i] : 0);
    out.bytes(lists.take());
    return out.take();
}

Bytes move_tiles(uint32_t tiles, uint8_t index)
{
    return Bytes(static_cast<size_t>(tiles) * 32, static_cast<uint8_t>((index & 15u) | (index & 15u) << 4));
}

void move_tile_pixel(Bytes& tiles, uint32_t tile, uint32_t width, uint32_t column, uint32_t row, uint8_t index)
{
    // Pixels run row by row over the sprite's full width, not tile by tile: tile 3, width 16,
    // column 5, row 2 is byte 96 + 16 + 2 = 114.
    uint8_t& pair = tiles[static_cast<size_t>(tile) * 32 + row * (width / 2) + column / 2];
    if ((column & 1u) != 0)
        pair = static_cast<uint8_t>((pair & 0x0Fu) | (index & 15u) << 4);
    else
        pair = static_cast<uint8_t>((pair & 0xF0u) | (index & 15u));
}

} // namespace kit
