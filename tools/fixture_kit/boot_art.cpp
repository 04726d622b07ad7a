#include "tools/fixture_kit/boot_art.h"

#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/tiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace kit {

namespace {

// One decoded file of the boot art: its name in "quillsen", whether it is stored compressed, its contents.
struct BootFile {
    std::string name;
    bool lz77;
    Bytes contents;
};

// `count` 4-bit tiles whose pixel (x, y) of tile t has the colour index value(t, x, y) & 15; tile 0 stays blank.
Bytes boot_tiles4(uint32_t count, const std::function<uint32_t(uint32_t, uint32_t, uint32_t)>& value)
{
    Bytes out(count * 32, 0);
    for (uint32_t t = 1; t < count; ++t)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                out[t * 32 + y * 4 + x / 2] |= static_cast<uint8_t>((value(t, x, y) & 15u) << ((x & 1) * 4));
    return out;
}

// A 32 x 32 map of entries entry(column, row).
Bytes boot_map(const std::function<uint16_t(uint32_t, uint32_t)>& entry)
{
    TileMap map(32, 32);
    for (uint32_t row = 0; row < 32; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            map.set(column, row, entry(column, row));
    return map.bytes();
}

// `banks` banks of 16 colours: colour 0 of each bank `backdrop`, colour i a ramp from `base` by (dr, dg, db) per step.
Bytes boot_ramp(uint32_t banks, uint16_t backdrop, int r, int g, int b, int dr, int dg, int db)
{
    std::vector<uint16_t> colours;
    for (uint32_t bank = 0; bank < banks; ++bank)
        for (int i = 0; i < 16; ++i) {
            if (i == 0) {
                colours.push_back(backdrop);
                continue;
            }
            const int k = i + static_cast<int>(bank);
            colours.push_back(bgr555(static_cast<uint32_t>(std::clamp(r + dr * k, 0, 31)),
                static_cast<uint32_t>(std::clamp(g + dg * k, 0, 31)),
                static_cast<uint32_t>(std::clamp(b + db * k, 0, 31))));
        }
    return palette(colours);
}

Bytes boot_photo_tiles(uint32_t seed)
{
    // 768 tiles: each tile a diagonal gradient of indexes 1..15, shifted per tile.
    return boot_tiles4(768, [seed](uint32_t t, uint32_t x, uint32_t y) { return 1 + (t + x + y + seed) % 15; });
}

Bytes boot_photo_map(uint32_t seed)
{
    return boot_map([seed](uint32_t column, uint32_t row) {
        if (row >= 24)
            return uint16_t { 0 };
        const bool frame = column < 2 || column > 29 || row < 2 || row > 21;
        const uint32_t tile = frame ? 1 : (row * 32 + column + seed) % 767 + 1;
        return map_entry(tile, false, false, frame ? 7 : (column / 8 + seed) % 8);
    });
}

std::vector<BootFile> boot_files()
{
    std::vector<BootFile> files;
    auto lz = [&files](const char* name, Bytes contents) { files.push_back({ name, true, std::move(contents) }); };
    auto raw = [&files](const char* name, Bytes contents) { files.push_back({ name, false, std::move(contents) }); };

    // Logo 0: diamonds on a centred ring, two warm banks.
    lz("06c", boot_tiles4(64, [](uint32_t t, uint32_t x, uint32_t y) {
        const int dx = 2 * static_cast<int>(x) - 7;
        const int dy = 2 * static_cast<int>(y) - 7;
        return std::abs(dx) + std::abs(dy) < 9 ? 1 + t % 15 : 0u;
    }));
    lz("06e", boot_map([](uint32_t column, uint32_t row) {
        const int dx = static_cast<int>(column) - 16;
        const int dy = static_cast<int>(row) - 12;
        const int d = dx * dx + dy * dy;
        return d >= 25 && d <= 64 ? map_entry(1 + (column + row) % 63, false, false, (column + row) % 2)
                                  : uint16_t { 0 };
    }));
    raw("06d", boot_ramp(2, bgr555(2, 1, 0), 20, 8, 2, 1, 1, 0));
    // The shared sheet of logos 1 and 2 and the two backgrounds: stripes in every direction.
    lz("06f", boot_tiles4(544, [](uint32_t t, uint32_t x, uint32_t y) {
        switch (t % 4) {
        case 0: return 1 + (t / 4 + y) % 15;
        case 1: return 1 + (t / 4 + x) % 15;
        case 2: return (x + y) % 4 == 0 ? 0u : 1 + (t + x) % 15;
        default: return (x ^ y) & 1 ? 1 + t % 15 : 0u;
        }
    }));
    raw("070", boot_ramp(1, bgr555(0, 2, 6), 2, 8, 14, 1, 1, 1));
    lz("071", boot_map([](uint32_t column, uint32_t row) {
        return row >= 8 && row < 16 ? map_entry(4 * ((column + row) % 100) + 1) : uint16_t { 0 };
    }));
    lz("072", boot_map([](uint32_t column, uint32_t row) {
        return (column / 4 + row / 4) % 2 == 0 ? map_entry(4 * ((column * row) % 130)) : uint16_t { 0 };
    }));
    lz("073", boot_map([](uint32_t column, uint32_t row) {
        return column % 6 < 2 || row % 6 < 2 ? map_entry(4 * ((column + 3 * row) % 130) + 2) : uint16_t { 0 };
    }));
    lz("074", boot_map([](uint32_t column, uint32_t row) { return map_entry(4 * ((column + row) % 135) + 3); }));
    // The affine picture: 8-bit tiles of colours 0..15, a ring of squares on its byte map.
    {
        Bytes tiles(16384, 0);
        for (uint32_t t = 0; t < 256; ++t)
            for (uint32_t i = 0; i < 64; ++i)
                tiles[t * 64 + i] = static_cast<uint8_t>(t == 0 ? 0 : 1 + (t + i / 8) % 15);
        lz("075", tiles);
        Bytes map(2048, 0);
        for (uint32_t row = 0; row < 32; ++row)
            for (uint32_t column = 0; column < 32; ++column) {
                const int dx = static_cast<int>(column) - 16;
                const int dy = static_cast<int>(row) - 16;
                const int d = dx * dx + dy * dy;
                map[row * 32 + column] = static_cast<uint8_t>(d >= 36 && d <= 196 ? 1 + (column * 7 + row) % 255 : 0);
            }
        lz("076", map);
    }
    // Bitmaps A (circles) and B (bars), 256 x 128 at two pixels a byte.
    for (uint32_t which = 0; which < 2; ++which) {
        Bytes bitmap(16384, 0);
        for (uint32_t y = 0; y < 128; ++y)
            for (uint32_t x = 0; x < 256; ++x) {
                uint32_t index = 0;
                if (which == 0) {
                    const int dx = static_cast<int>(x % 64) - 32;
                    const int dy = static_cast<int>(y % 64) - 32;
                    index = dx * dx + dy * dy < 600 ? 1 + (x / 64 + y / 64) % 15 : 0;
                } else {
                    index = (x / 16) % 2 == 0 ? 1 + (y / 8) % 15 : 0;
                }
                bitmap[y * 128 + x / 2] |= static_cast<uint8_t>(index << ((x & 1) * 4));
            }
        lz(which == 0 ? "0a6" : "0a7", bitmap);
    }
    raw("0a8", boot_ramp(1, 0, 31, 10, 4, 0, 1, 2));
    // The photos: a hue each.
    const char* const photo_names[4][3]
        = { { "082", "084", "083" }, { "085", "087", "086" }, { "088", "08a", "089" }, { "08b", "08d", "08c" } };
    const int hues[4][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 0 } };
    for (uint32_t i = 0; i < 4; ++i) {
        lz(photo_names[i][0], boot_photo_tiles(i * 5));
        lz(photo_names[i][1], boot_photo_map(i * 11));
        raw(photo_names[i][2], boot_ramp(8, bgr555(3, 3, 3), 6, 6, 6, hues[i][0] * 2, hues[i][1] * 2, hues[i][2] * 2));
    }
    // The picture's lower background: a checker of two tiles; the skip icon: a cross.
    lz("0b7",
        boot_tiles4(256, [](uint32_t t, uint32_t x, uint32_t y) { return 1 + (t + (x / 4) + (y / 4) * 2) % 15; }));
    lz("0b9", boot_map([](uint32_t column, uint32_t row) { return map_entry((column + row) % 2 == 0 ? 1 : 2); }));
    raw("0b8", boot_ramp(1, 0, 4, 4, 10, 1, 1, 1));
    lz("0b5", boot_tiles4(16, [](uint32_t t, uint32_t x, uint32_t y) {
        const uint32_t px = (t % 4) * 8 + x;
        const uint32_t py = (t / 4) * 8 + y;
        return px == py || px + py == 31 || px + 1 == py || px + py == 30 ? 15u : 0u;
    }));
    raw("0b6", boot_ramp(1, 0, 31, 31, 31, 0, 0, 0));
    // The opening scenes' textures: a 256 x 256 texture of diagonal stripes, five palettes of a ramp each, an end
    // palette, and the seven 64 x 128 entry textures, each framed in its own colour.
    lz("0a4", boot_tiles4(1024, [](uint32_t t, uint32_t x, uint32_t y) { return 1 + (t + x + y) % 15; }));
    raw("0a5", boot_ramp(5, 0, 10, 12, 28, 1, 1, 0));
    raw("0b1", boot_ramp(1, 0, 28, 8, 8, 0, 1, 1));
    for (uint32_t i = 0; i < 7; ++i) {
        char name[8];
        std::snprintf(name, sizeof(name), "%03x", 0xaa + i);
        lz(name, boot_tiles4(128, [i](uint32_t t, uint32_t x, uint32_t y) {
            const bool edge = t % 8 == 0 || t % 8 == 7 || x == 0 || y == 0;
            return edge ? 1 + i : 8 + (x + y) % 8;
        }));
    }
    return files;
}

// One of the opening scenes' wallpapers: 8-bit tiles of bands, a 64 x 32 map, a ramp of colours 16..31.
Bytes boot_intro_wallpaper(uint32_t index)
{
    Bytes tiles(64 * 16, 0);
    for (uint32_t t = 1; t < 16; ++t)
        for (uint32_t p = 0; p < 64; ++p)
            tiles[t * 64 + p] = static_cast<uint8_t>(16 + (t + p / 8 + index) % 16);
    Bytes map(4096, 0);
    for (uint32_t entry = 0; entry < 2048; ++entry)
        map[entry * 2] = static_cast<uint8_t>(1 + (entry % 64 / 4 + entry / 64 / 4 + index) % 15);
    std::vector<uint16_t> colours(256, 0);
    for (uint32_t i = 16; i < 32; ++i)
        colours[i] = bgr555(
            static_cast<int>(4 + (i + 3 * index) % 24), static_cast<int>(6 + i % 10), static_cast<int>(8 + index * 2));
    return wallpaper(tiles, map, palette(colours));
}

} // namespace

std::vector<std::pair<std::string, Bytes>> boot_art_files()
{
    std::vector<std::pair<std::string, Bytes>> out;
    for (const BootFile& file : boot_files())
        out.emplace_back("quillsen/" + file.name, file.lz77 ? lz77_compress(file.contents) : file.contents);
    return out;
}

Bytes boot_art_contents(const std::string& name)
{
    for (const BootFile& file : boot_files())
        if (file.name == name)
            return file.contents;
    throw std::out_of_range("no boot art file " + name);
}

void write_boot_art(RomTree& tree)
{
    for (const auto& [path, bytes] : boot_art_files())
        tree.add_raw(path, bytes);
    const char* const walls[8] = { "sereth", "dalt", "valla", "hollger", "pentar", "oxil", "velpo", "wixel" };
    for (uint32_t i = 0; i < 8; ++i)
        tree.add_raw(std::string("pelmar/res_wall_") + walls[i], boot_intro_wallpaper(i));
}

} // namespace kit
