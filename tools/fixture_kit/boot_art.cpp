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

// A 16-colour bank set of `banks` banks: colour 0 of bank 0 is `backdrop`, colour 0 of the others black; colour i
// of bank b a ramp of the hue (r, g, b) brightening with i, turned by b.
Bytes boot_banks(uint32_t banks, uint16_t backdrop, uint32_t r, uint32_t g, uint32_t b)
{
    std::vector<uint16_t> colours;
    for (uint32_t bank = 0; bank < banks; ++bank)
        for (uint32_t i = 0; i < 16; ++i) {
            if (i == 0) {
                colours.push_back(bank == 0 ? backdrop : 0);
                continue;
            }
            const uint32_t lift = i + bank;
            colours.push_back(bgr555(std::min(31u, (r * lift) / 8 + 2), std::min(31u, (g * lift) / 8 + 2),
                std::min(31u, (b * lift + bank * 8) / 8 + 2)));
        }
    return palette(colours);
}

// 64 text tiles of pattern `seed`: bands, checks or rings of colours 1..15, with holes of colour 0.
Bytes boot_scene_tiles(uint32_t seed)
{
    return boot_tiles4(64, [seed](uint32_t t, uint32_t x, uint32_t y) {
        switch (seed % 3) {
        case 0: return (x + y + t) % 7 == 0 ? 0u : 1 + (t + y * (seed % 5 + 1)) % 15;
        case 1: return ((x / 2 + y / 2 + t) & 1) != 0 ? 1 + (t * 3 + seed) % 15 : 1 + (t + x) % 15;
        default: {
            const int dx = 2 * static_cast<int>(x) - 7;
            const int dy = 2 * static_cast<int>(y) - 7;
            return dx * dx + dy * dy < 40 ? 1 + (t + seed) % 15 : 0u;
        }
        }
    });
}

// A text map of two 32 x 32 screen blocks (512 x 256 pixels) of pattern `seed`, banks 0..3, some rows empty.
Bytes boot_scene_map(uint32_t seed)
{
    TileMap map(64, 32);
    for (uint32_t row = 0; row < 32; ++row)
        for (uint32_t column = 0; column < 64; ++column) {
            if ((row + seed) % 6 == 0)
                continue;
            map.set(column, row, map_entry(1 + (column * 3 + row * 5 + seed) % 63, false, false, (row / 4 + seed) % 4));
        }
    return map.bytes();
}

// One 32 x 32 block of the block map: a diagonal of tiles with a quarter circle cut out of one corner.
Bytes boot_scene_block(uint32_t seed)
{
    return boot_map([seed](uint32_t column, uint32_t row) {
        if (column * column + row * row < 100 + seed * 20)
            return uint16_t { 0 };
        return map_entry(1 + (column + row + seed * 7) % 63);
    });
}

// A portrait picture of 64 x 96 pixels (512 tiles stored, 96 used) in rows of 8 tiles: a head over shoulders in
// colours 1..15 turned by `seed`, the rest transparent.
Bytes boot_portrait(uint32_t seed)
{
    Bytes out(16384, 0);
    for (uint32_t py = 0; py < 96; ++py)
        for (uint32_t px = 0; px < 64; ++px) {
            const int dx = static_cast<int>(px) - 32;
            const int dy = static_cast<int>(py) - 30;
            const bool head = dx * dx + dy * dy < 22 * 22;
            const bool body = py >= 56 && static_cast<uint32_t>(std::abs(dx)) < 12 + (py - 56) / 2;
            if (!head && !body)
                continue;
            const uint32_t index = head ? 1 + (px / 8 + py / 16 + seed) % 7 : 8 + (px / 4 + seed) % 8;
            const uint32_t tile = (py / 8) * 8 + px / 8;
            out[tile * 32 + (py % 8) * 4 + (px % 8) / 2] |= static_cast<uint8_t>(index << ((px & 1) * 4));
        }
    return out;
}

// The commanders whose pictures the opening scenes show.
constexpr uint32_t kBootIntroCos[] = { 12, 14, 20, 21, 22, 23, 24, 25 };
// Bytes of a commander's row of body file names (two names of 48 bytes).
constexpr uint32_t kBootBodyRowBytes = 96;
constexpr uint32_t kBootBodyNameBytes = 48;

std::string boot_portrait_name(uint32_t co)
{
    return "kitintro" + std::to_string(co);
}

// The opening scenes' own files (the names "r10".."r45" of the kit's intro data, in key order): characters, maps
// and blocks stored compressed, palettes plain.
void boot_opening_files(
    const std::function<void(const char*, Bytes)>& lz, const std::function<void(const char*, Bytes)>& raw)
{
    // Scene 5's background 3: 16 tiles of 256 colours (indices 64..95) and a ring on its 32 x 32 byte map.
    {
        Bytes tiles(16 * 64, 0);
        for (uint32_t t = 1; t < 16; ++t)
            for (uint32_t p = 0; p < 64; ++p)
                tiles[t * 64 + p] = static_cast<uint8_t>(64 + (t * 2 + p / 8 + p % 8) % 32);
        lz("r10", tiles);
        Bytes map(1024, 0);
        for (uint32_t row = 0; row < 32; ++row)
            for (uint32_t column = 0; column < 32; ++column) {
                const int dx = static_cast<int>(column) - 12;
                const int dy = static_cast<int>(row) - 12;
                const int d = dx * dx + dy * dy;
                map[row * 32 + column] = static_cast<uint8_t>(d >= 16 && d <= 100 ? 1 + (column + 2 * row) % 15 : 0);
            }
        lz("r18", map);
    }
    // Scene 5's background palette: banks of ramps, colours 64..95 a wheel of hues.
    {
        Bytes colours = boot_banks(16, bgr555(1, 2, 6), 3, 2, 1);
        for (uint32_t i = 64; i < 96; ++i) {
            const uint32_t k = i - 64;
            const uint16_t c = bgr555(k < 16 ? 31 - k : k - 1, (k * 2) % 32, k < 16 ? k * 2 : 31);
            colours[i * 2] = static_cast<uint8_t>(c);
            colours[i * 2 + 1] = static_cast<uint8_t>(c >> 8);
        }
        raw("r31", colours);
    }
    // Text characters, one pattern each.
    const std::pair<const char*, uint32_t> characters[] = { { "r12", 1 }, { "r15", 2 }, { "r19", 3 }, { "r28", 4 },
        { "r32", 5 }, { "r33", 6 }, { "r34", 7 }, { "r41", 8 }, { "r42", 9 }, { "r44", 10 } };
    for (const auto& [name, seed] : characters)
        lz(name, boot_scene_tiles(seed));
    // Text maps of two screen blocks.
    const std::pair<const char*, uint32_t> maps[] = { { "r13", 1 }, { "r20", 2 }, { "r23", 3 }, { "r27", 4 },
        { "r35", 5 }, { "r36", 6 }, { "r37", 7 }, { "r38", 8 }, { "r43", 9 } };
    for (const auto& [name, seed] : maps)
        lz(name, boot_scene_map(seed));
    // The four blocks of the block map.
    const std::pair<const char*, uint32_t> blocks[] = { { "r16", 1 }, { "r17", 2 }, { "r29", 3 }, { "r30", 4 } };
    for (const auto& [name, seed] : blocks)
        lz(name, boot_scene_block(seed));
    // Palettes: whole background palettes, eight banks (8-15), two banks and one.
    raw("r24", boot_banks(16, bgr555(4, 1, 1), 1, 3, 2));
    raw("r39", boot_banks(16, bgr555(0, 3, 3), 2, 2, 3));
    raw("r21", boot_banks(8, 0, 3, 1, 3));
    raw("r22", boot_banks(8, 0, 1, 3, 1));
    raw("r25", boot_banks(8, 0, 3, 3, 1));
    raw("r40", boot_banks(8, 0, 2, 1, 3));
    raw("r26", boot_banks(2, bgr555(2, 2, 2), 3, 2, 3));
    raw("r11", boot_banks(1, 0, 1, 3, 3));
    // The entry sprites: diamonds of 8 x 8 in 16 tiles, and their palette (sprite bank 0).
    lz("r45", boot_tiles4(16, [](uint32_t t, uint32_t x, uint32_t y) {
        const int dx = 2 * static_cast<int>(x) - 7;
        const int dy = 2 * static_cast<int>(y) - 7;
        return std::abs(dx) + std::abs(dy) < 8 ? 1 + (t + x) % 15 : 0u;
    }));
    raw("r14", boot_banks(1, 0, 9, 8, 5));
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
    boot_opening_files(lz, raw);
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
    for (const uint32_t co : kBootIntroCos)
        tree.add_lz77(boot_portrait_path(co), boot_portrait(co));
}

std::string boot_portrait_path(uint32_t co)
{
    return "syogun/" + boot_portrait_name(co);
}

void put_intro_co_names(Bytes& co_info_body_files)
{
    for (const uint32_t co : kBootIntroCos) {
        const std::string name = boot_portrait_name(co);
        const size_t at = static_cast<size_t>(co) * kBootBodyRowBytes;
        if (at + kBootBodyNameBytes > co_info_body_files.size())
            throw std::out_of_range("co_info_body_files holds no row for commander " + std::to_string(co));
        std::fill_n(co_info_body_files.begin() + static_cast<long>(at), kBootBodyNameBytes, uint8_t { 0 });
        std::copy(name.begin(), name.end(), co_info_body_files.begin() + static_cast<long>(at));
    }
}

} // namespace kit
