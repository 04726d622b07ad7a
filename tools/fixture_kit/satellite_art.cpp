#include "tools/fixture_kit/satellite_art.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/effect_anim_writer.h"

namespace kit {

namespace {

constexpr uint32_t kSceneBodyTileBytes = 8192;
constexpr uint32_t kSceneEffectTileBytes = 14144;
constexpr uint32_t kSceneSkyTileBytes = 45056;
constexpr uint32_t kSceneSkyMapBytes = 4096;
// The effects' tiles follow the body's 256 tiles; the body uses palette 2 (sprite palette 18), the effects 4 (20).
constexpr uint16_t kSceneEffectTile = 256;
constexpr uint16_t kSceneBodyPalette = 2u << 12;
constexpr uint16_t kSceneEffectPalette = 4u << 12;

// A w x h picture at `first` (tiles row by row, w / 8 a row) whose pixel values come from `pixel(x, y)`.
template <class Pixel> void scene_picture(Bytes& tiles, uint32_t first, uint32_t width, uint32_t height, Pixel pixel)
{
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            put_tile_pixel(tiles, first + (y / 8) * (width / 8) + x / 8, x % 8, y % 8, pixel(x, y));
}

Bytes scene_palette(std::initializer_list<uint16_t> colours)
{
    Bytes bytes(32, 0);
    uint32_t i = 1;
    for (uint16_t colour : colours)
        put_u16(bytes.data() + 2 * i++, colour);
    return bytes;
}

// One cell of shape / size with its tile and palette, centred by the offsets.
Bytes scene_cell(uint16_t shape, uint16_t size, int32_t dx, int32_t dy, uint16_t tile)
{
    return raw_cells({ { static_cast<uint16_t>(shape << 14 | (static_cast<uint32_t>(dy) & 0xFF)),
        static_cast<uint16_t>(size << 14 | (static_cast<uint32_t>(dx) & 0x1FF)), tile } });
}

} // namespace

void SatelliteSceneArt::put_fields(Bytes& field_payload) const
{
    // The body: a 32 x 16 wide cell centred on its point; frame 1 the broken body (tiles 8..15).
    const Bytes body = sprite_animation(
        { scene_cell(1, 2, -16, -8, kSceneBodyPalette | 0), scene_cell(1, 2, -16, -8, kSceneBodyPalette | 8) },
        { { { 10, 0 }, { 0, 255 } }, { { 10, 1 }, { 0, 255 } } });
    FieldBuilder::put(field_payload, "port_direct_data_0213b8ac", padded(body, 68));
    const uint16_t e = kSceneEffectPalette | kSceneEffectTile;
    const Bytes effects = sprite_animation(
        {
            scene_cell(0, 1, -8, -8, e | 0), // glow 16 x 16, tiles 0..3
            scene_cell(0, 0, -4, -4, e | 4), // spark 8 x 8
            scene_cell(2, 0, -4, -8, e | 5), // shot 8 x 16, tiles 5..6
            scene_cell(0, 2, -16, -16, e | 7), // explosion 32 x 32, tiles 7..22
            scene_cell(2, 2, -8, 0, e | 23), // laser 16 x 32 below the body, tiles 23..30
            scene_cell(0, 1, -8, -8, e | 31), // beam 16 x 16, tiles 31..34
        },
        { { { 6, 0 }, { 0, 1 } }, { { 0, 1 } }, { { 0, 1 } }, { { 30, 5 }, { 0, 1 } }, { { 4, 2 }, { 0, 0 } },
            { { 20, 3 }, { 0, 1 } }, { { 8, 1 }, { 0, 1 } }, { { 100, 4 }, { 0, 1 } } });
    FieldBuilder::put(field_payload, "port_direct_data_0213b8f0", padded(effects, 1200));
    const int8_t shake[14] = { 1, 0, -1, 1, 2, -1, 0, 2, -2, 0, 1, -2, 0, 0 };
    Bytes table(16, 0);
    for (uint32_t i = 0; i < 14; ++i)
        table[i] = static_cast<uint8_t>(shake[i]);
    FieldBuilder::put(field_payload, "port_direct_gEffectSceneShakeOffsets", table);
}

void SatelliteSceneArt::write_rom(RomTree& tree) const
{
    Bytes body(kSceneBodyTileBytes, 0);
    for (uint32_t first : { 0u, 8u })
        scene_picture(body, first, 32, 16, [first](uint32_t x, uint32_t y) -> uint8_t {
            if (y < 4 || y > 11)
                return x >= 12 && x < 20 ? 1 : 0; // the mast
            if (x < 10 || x > 21)
                return first == 0 ? 2 : 3; // panels: blue, or red once broken
            return (x + y) % 4 == 0 ? 4 : 1; // the grey box
        });
    Bytes effects(kSceneEffectTileBytes, 0);
    scene_picture(effects, 0, 16, 16,
        [](uint32_t x, uint32_t y) -> uint8_t { return (x > 1 && x < 14 && y > 1 && y < 14) ? 1 : 0; });
    scene_picture(
        effects, 4, 8, 8, [](uint32_t x, uint32_t y) -> uint8_t { return x > 2 && x < 5 && y > 2 && y < 5 ? 2 : 0; });
    scene_picture(effects, 5, 8, 16, [](uint32_t x, uint32_t) -> uint8_t { return x > 2 && x < 5 ? 3 : 0; });
    scene_picture(effects, 7, 32, 32, [](uint32_t x, uint32_t y) -> uint8_t {
        const int32_t dx = static_cast<int32_t>(x) - 16;
        const int32_t dy = static_cast<int32_t>(y) - 16;
        const int32_t d = dx * dx + dy * dy;
        return d < 64 ? 2 : (d < 196 ? 3 : 0);
    });
    scene_picture(effects, 23, 16, 32, [](uint32_t x, uint32_t) -> uint8_t { return x > 4 && x < 11 ? 4 : 0; });
    scene_picture(effects, 31, 16, 16, [](uint32_t, uint32_t) -> uint8_t { return 2; });
    // The sky: tiles 0..7 solid bands of colours 1..8, tile 8 a band with a star (colour 9) in its middle.
    Bytes sky(kSceneSkyTileBytes, 0);
    for (uint32_t t = 0; t < 9; ++t)
        for (uint32_t i = 0; i < 64; ++i)
            sky[t * 64 + i] = static_cast<uint8_t>(t == 8 ? (i == 27 ? 9 : 1) : t + 1);
    Bytes map(kSceneSkyMapBytes, 0);
    for (uint32_t row = 0; row < 64; ++row)
        for (uint32_t column = 0; column < 32; ++column) {
            const uint16_t tile = static_cast<uint16_t>((row * 37 + column * 11) % 23 == 0 ? 8 : (row / 3) % 8);
            put_u16(map.data() + 2 * (row * 32 + column), tile);
        }
    Bytes sky_palette(512, 0);
    for (uint32_t i = 1; i <= 8; ++i)
        put_u16(sky_palette.data() + 2 * i, pack_bgr555(1, 2 + i / 2, 6 + i));
    put_u16(sky_palette.data() + 2 * 9, pack_bgr555(31, 31, 26));
    tree.add_lz77("bmap/085", body)
        .add_raw("bmap/086",
            scene_palette(
                { pack_bgr555(18, 18, 20), pack_bgr555(6, 12, 28), pack_bgr555(28, 6, 6), pack_bgr555(10, 10, 12) }))
        .add_lz77("bmap/087", effects)
        .add_raw("bmap/088",
            scene_palette(
                { pack_bgr555(31, 29, 8), pack_bgr555(31, 31, 31), pack_bgr555(31, 16, 4), pack_bgr555(8, 30, 31) }))
        .add_lz77("bmap/08e", sky)
        .add_lz77("bmap/08f", map)
        .add_raw("bmap/090", sky_palette);
}

} // namespace kit
