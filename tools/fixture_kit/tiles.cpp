/*
 * Turns pictures written as digit strings into 4-bit or 8-bit tile data, and builds the screen
 * maps, palettes and packed wallpapers that go with them. Both depths share one path: the picture
 * is checked and decoded to a flat index array, then walked tile by tile while a small callback
 * packs each row of eight pixels. Maps keep their entries in storage order from the start, so
 * writing them out is a plain copy. The fuzz seed command combines all of these into one valid
 * pair of wallpapers and several damaged ones. Malformed input is reported by exceptions.
 */
#include "tools/fixture_kit/tiles.h"

#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <stdexcept>
#include <utility>

namespace kit {

namespace {

// The colour index of one picture character.
uint8_t digit_value(char c)
{
    if (c == '.') {
        return 0;
    }
    if (c >= '0' && c <= '9') {
        return static_cast<uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint8_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint8_t>(c - 'A' + 10);
    }
    throw std::invalid_argument(std::string("picture: '") + c + "' is not a colour digit");
}

// The picture as colour indices, row-major; checks its shape and the stride.
std::vector<uint8_t> picture_indices(const Picture& picture, uint32_t& width, uint32_t& height, uint32_t& stride)
{
    // The first row sets the width, and the loop below holds the other rows to it. An empty
    // picture gets width 0 and is refused by the next check.
    height = static_cast<uint32_t>(picture.size());
    width = height == 0 ? 0 : static_cast<uint32_t>(picture[0].size());
    if (width == 0 || width % 8 != 0 || height % 8 != 0) {
        throw std::invalid_argument("picture: width and height must be non-zero multiples of 8");
    }
    // The stride is passed by reference because the caller loops over the resolved value: 0
    // becomes the picture's own width in tiles, so 16 pixels give 2.
    if (stride == 0) {
        stride = width / 8;
    }
    if (stride < width / 8) {
        throw std::invalid_argument("picture: stride narrower than the picture");
    }
    std::vector<uint8_t> indices;
    indices.reserve(static_cast<size_t>(width) * height);
    for (const std::string& row : picture) {
        if (row.size() != width) {
            throw std::invalid_argument("picture: rows of different lengths");
        }
        for (const char c : row) {
            indices.push_back(digit_value(c));
        }
    }
    return indices;
}

// Writes the picture tile by tile, rows of `stride` tiles; `pixel` gives the bytes of one tile row.
template <typename RowWriter>
Bytes picture_tiles(const Picture& picture, uint32_t stride, uint32_t tile_bytes, RowWriter write_row)
{
    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<uint8_t> indices = picture_indices(picture, width, height, stride);
    ByteWriter out;
    for (uint32_t tileRow = 0; tileRow < height / 8; ++tileRow) {
        for (uint32_t tileColumn = 0; tileColumn < stride; ++tileColumn) {
            // Blank tiles keep every tile row exactly `stride` tiles long. A 16-pixel picture with
            // stride 4 gets two drawn and two blank tiles per row.
            if (tileColumn >= width / 8) {
                out.fill(tile_bytes);
                continue;
            }
            for (uint32_t row = 0; row < 8; ++row) {
                // The eight pixels of a tile row are contiguous in the row-major indices. With
                // width 16, tile row 1, tile column 1 and row 2 start at (8 + 2) * 16 + 8 = 168.
                const uint8_t* pixels = &indices[(tileRow * 8 + row) * width + tileColumn * 8];
                write_row(out, pixels);
            }
        }
    }
    return out.take();
}

// A picture of eight rows of one digit repeated.
Picture solid_picture(uint8_t index)
{
    return Picture(8, std::string(8, kPictureDigits[index & 15]));
}

} // namespace

Bytes tiles4(const Picture& picture, uint32_t stride)
{
    return picture_tiles(picture, stride, 32, [](ByteWriter& out, const uint8_t* pixels) {
        for (uint32_t i = 0; i < 8; i += 2) {
            // The left pixel goes in the low nibble, so pixels 1 and 2 become 0x21.
            out.u8(static_cast<uint32_t>(pixels[i]) | static_cast<uint32_t>(pixels[i + 1]) << 4);
        }
    });
}

Bytes tiles8(const Picture& picture, uint32_t base, uint32_t stride)
{
    return picture_tiles(picture, stride, 64, [base](ByteWriter& out, const uint8_t* pixels) {
        for (uint32_t i = 0; i < 8; ++i) {
            // Index 0 must stay transparent, so the base is not added to it. Other sums wrap to a
            // byte: base 0x20 and digit 3 give 0x23, base 250 and digit 10 give 4.
            out.u8(pixels[i] == 0 ? 0 : (base + pixels[i]) & 0xFF);
        }
    });
}

Bytes solid_tile4(uint8_t index)
{
    // Needed because solid_picture masks the index to four bits: 16 would otherwise quietly draw
    // colour 0.
    if (index > 15) {
        throw std::invalid_argument("solid_tile4: index above 15");
    }
    return tiles4(solid_picture(index));
}

Bytes solid_tile8(uint8_t index)
{
    return Bytes(64, index);
}

uint16_t map_entry(uint32_t tile, bool hflip, bool vflip, uint32_t bank)
{
    // The limits keep the tile number out of the flip bits and the bank within the top four bits.
    // Tile 1 with a horizontal flip and bank 2 gives 0x2401.
    if (tile > 0x3FF || bank > 15) {
        throw std::invalid_argument("map_entry: tile above 1023 or bank above 15");
    }
    return static_cast<uint16_t>(tile | (hflip ? 1u << 10 : 0) | (vflip ? 1u << 11 : 0) | bank << 12);
}

TileMap::TileMap(uint32_t width_tiles, uint32_t height_tiles, uint16_t fill)
    : width_(width_tiles)
    , height_(height_tiles)
    , entries_(static_cast<size_t>(width_tiles) * height_tiles, fill)
{
    // set() divides the map into 32 x 32 blocks, so no other size would fit its index arithmetic.
    if ((width_ != 32 && width_ != 64) || (height_ != 32 && height_ != 64)) {
        throw std::invalid_argument("TileMap: width and height must be 32 or 64 tiles");
    }
}

TileMap& TileMap::set(uint32_t column, uint32_t row, uint16_t entry)
{
    if (column >= width_ || row >= height_) {
        throw std::out_of_range("TileMap::set: cell outside the map");
    }
    // Blocks are numbered left to right, then down. In a 64 x 64 map, column 40, row 33 is in
    // block 1 * 2 + 1 = 3, at entry 3 * 1024 + 32 + 8 = 3112; in a 32-wide map, column 3, row 40
    // is in block 1, at entry 1283.
    const uint32_t block = (row / 32) * (width_ / 32) + column / 32;
    entries_[block * 1024 + (row % 32) * 32 + column % 32] = entry;
    return *this;
}

TileMap& TileMap::fill(uint32_t column, uint32_t row, uint32_t columns, uint32_t rows, uint16_t entry)
{
    // A rectangle that leaves the map throws at its first outside cell, and the cells set before
    // it keep their new value. Zero columns or rows change nothing.
    for (uint32_t y = row; y < row + rows; ++y) {
        for (uint32_t x = column; x < column + columns; ++x) {
            set(x, y, entry);
        }
    }
    return *this;
}

Bytes TileMap::bytes() const
{
    ByteWriter out;
    for (const uint16_t entry : entries_) {
        out.u16(entry);
    }
    return out.take();
}

uint16_t bgr555(uint32_t red, uint32_t green, uint32_t blue)
{
    if (red > 31 || green > 31 || blue > 31) {
        throw std::invalid_argument("bgr555: channel above 31");
    }
    // Bit 15 stays clear, so full white is 0x7FFF.
    return static_cast<uint16_t>(red | green << 5 | blue << 10);
}

Bytes palette(const std::vector<uint16_t>& colours)
{
    ByteWriter out;
    for (const uint16_t colour : colours) {
        out.u16(colour);
    }
    return out.take();
}

Bytes wallpaper(const Bytes& tiles, const Bytes& map, const Bytes& palette_bytes, uint8_t pad)
{
    // The alignment counts from the start of the resource, so the map stream and the palette both
    // begin at multiples of 4. The palette bytes go in unchecked and without padding, which lets
    // the seeds below use any length.
    ByteWriter out;
    out.bytes(lz77_compress(tiles)).align(4, pad);
    out.bytes(lz77_compress(map)).align(4, pad);
    out.bytes(palette_bytes);
    return out.take();
}

int run_fuzz_seed_wallpaper_command(int argc, char** argv)
{
    const Bytes tiles = tiles4({ "01234567", "12345670", "23456701", "34567012", "45670123", "56701234", "67012345",
        "70123456", "........", "89abcdef", "........", "fedcba98", "11111111", "22222222", "33333333", "44444444" });
    // The single cell at column 3, row 40 lies in the second screen block, so the map is not
    // uniform across blocks.
    const Bytes map = TileMap(32, 64).fill(0, 0, 32, 64, map_entry(1, true, false, 2)).set(3, 40, map_entry(0)).bytes();
    const Bytes colours(512, 0x5A);
    Bytes shortPalette = wallpaper(tiles, map, colours);
    shortPalette.resize(shortPalette.size() - 1);
    // The damaged seeds miss a size narrowly: 100 bytes is no whole number of 32-byte tiles, 4094
    // bytes is one entry short of a 32 x 64 map, and the short palette has 511 of 512 bytes. The
    // last seed ends right after the tile stream.
    return write_fuzz_seeds("fuzz-seed-wallpaper", argc, argv,
        {
            { "valid.wall", wallpaper(tiles, map, colours) },
            { "valid-padded.wall", wallpaper(Bytes(4032, 7), map, colours, 0xEE) },
            { "tiles-100-bytes.wall", wallpaper(Bytes(100, 1), map, colours) },
            { "map-short.wall", wallpaper(tiles, Bytes(4094, 3), colours) },
            { "palette-short.wall", shortPalette },
            { "tiles-only.wall", lz77_compress(tiles) },
        });
}

} // namespace kit
