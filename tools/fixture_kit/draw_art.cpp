/*
 * Packs colour indices into 4-bit texels, lays them into the label texture of a MenuArt beside its
 * palettes, and computes a fixed-point sine table. Both MenuArt buffers start zeroed at full size
 * and are overwritten in place, so a later call wins where ranges overlap. A whole picture is cut
 * into blocks that each pass through place() and texels4(), and so meet the same checks as any
 * other texels.
 */
#include "tools/fixture_kit/draw_art.h"

#include <stdexcept>

namespace kit {

namespace {

// Where the four blocks of the title picture lie: picture column and row, size, texture byte offset.
struct PictureBlock {
    uint32_t column;
    uint32_t row;
    uint32_t width;
    uint32_t height;
    uint32_t offset;
};

// The blocks tile the 192 x 144 picture without overlap and lie back to back: 128 x 128 texels
// take 8192 bytes, so the second starts at 92928 + 8192 = 101120.
constexpr PictureBlock kPictureBlocks[] = {
    { 0, 0, 128, 128, 92928 },
    { 128, 0, 64, 128, 101120 },
    { 0, 128, 128, 16, 105216 },
    { 128, 128, 64, 16, 106240 },
};

// Steps per turn of the sine table, entries kept after them, and 1.0.
constexpr uint32_t kSineSteps = 256;
constexpr uint32_t kSineEntries = 320;
constexpr int64_t kSineOne = 4096;

// An integer approximation of 4096 x sin(pi h / 128) for h in 0..128: 16 p / (5 - 4 p) with p = h (128 - h) /
// 128^2, written without fractions.
int16_t half_turn_sine(uint32_t step)
{
    // Step 64 gives product 4096 and exactly 4096; step 32 gives 3072 and 2891. The divisor stays
    // between 65536 and 81920, never zero.
    const int64_t product = static_cast<int64_t>(step) * (128 - static_cast<int64_t>(step));
    return static_cast<int16_t>(kSineOne * 16 * product / (5 * 128 * 128 - 4 * product));
}

} // namespace

Bytes texels4(uint32_t width, const std::vector<uint8_t>& indices)
{
    if (width == 0 || width % 2 != 0 || indices.size() % width != 0)
        throw std::invalid_argument("texels4: an even width and whole rows");
    Bytes texels(indices.size() / 2, 0);
    for (size_t at = 0; at < indices.size(); ++at) {
        if (indices[at] > 15)
            throw std::invalid_argument("texels4: colour index above 15");
        // The left texel of a pair goes in the low four bits: indices 3, 10 become 0xA3.
        texels[at / 2] = static_cast<uint8_t>(texels[at / 2] | (indices[at] << (at % 2 == 0 ? 0 : 4)));
    }
    return texels;
}

MenuArt::MenuArt()
    : labels_(kLabelBytes, 0)
    , palettes_(kPalettes * kPaletteBytes, 0)
{
}

MenuArt& MenuArt::place(uint32_t offset, uint32_t width, const std::vector<uint8_t>& indices)
{
    const Bytes texels = texels4(width, indices);
    // Testing the offset first keeps the subtraction from wrapping below zero.
    if (offset > labels_.size() || texels.size() > labels_.size() - offset)
        throw std::out_of_range("MenuArt::place: texels beyond the label texture");
    for (size_t at = 0; at < texels.size(); ++at)
        labels_[offset + at] = texels[at];
    return *this;
}

MenuArt& MenuArt::colour(uint32_t palette, uint32_t index, uint16_t bgr555)
{
    if (palette >= kPalettes || index >= 16)
        throw std::out_of_range("MenuArt::colour: palette 0..18, index 0..15");
    const size_t at = static_cast<size_t>(palette) * kPaletteBytes + index * 2u;
    palettes_[at] = static_cast<uint8_t>(bgr555 & 0xFF);
    palettes_[at + 1] = static_cast<uint8_t>(bgr555 >> 8);
    return *this;
}

MenuArt& MenuArt::picture(const std::vector<uint8_t>& indices)
{
    if (indices.size() != static_cast<size_t>(kPictureWidth) * kPictureHeight)
        throw std::invalid_argument("MenuArt::picture: 192 x 144 colour indices");
    for (const PictureBlock& block : kPictureBlocks) {
        std::vector<uint8_t> part;
        part.reserve(static_cast<size_t>(block.width) * block.height);
        for (uint32_t row = 0; row < block.height; ++row)
            for (uint32_t column = 0; column < block.width; ++column)
                part.push_back(indices[(block.row + row) * kPictureWidth + block.column + column]);
        place(block.offset, block.width, part);
    }
    return *this;
}

std::vector<int16_t> sine_table()
{
    std::vector<int16_t> table(kSineEntries);
    const uint32_t half = kSineSteps / 2;
    for (uint32_t entry = 0; entry < kSineEntries; ++entry) {
        const uint32_t step = entry % kSineSteps;
        // The second half turn is the first negated: entry 192 uses step 64 and becomes -4096.
        // Entries 256 to 319 repeat 0 to 63.
        const int16_t value = half_turn_sine(step % half);
        table[entry] = static_cast<int16_t>(step < half ? value : -value);
    }
    return table;
}

Bytes sine_table_bytes()
{
    ByteWriter w;
    for (int16_t value : sine_table())
        w.i16(value);
    return w.take();
}

} // namespace kit
