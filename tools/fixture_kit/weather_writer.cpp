#include "tools/fixture_kit/weather_writer.h"

#include "tools/fixture_kit/battle_art_writer.h"

#include <cstdio>
#include <exception>

namespace kit {

namespace {

// Sprite record words: the shape in bits 14-15 of word 1, the size in bits 14-15 of word 2, the first tile in bits
// 0-9 of word 3. The other bits carry values the overlay must ignore.
constexpr uint16_t kShapeSquare = 0;
constexpr uint16_t kShapeWide = 1;
constexpr uint16_t kShapeTall = 2;
constexpr uint16_t kShapeNone = 3;

void sprite(uint16_t (&out)[4], uint16_t shape, uint16_t size, uint16_t first_tile)
{
    out[0] = 0x00A5;
    out[1] = static_cast<uint16_t>(shape << 14 | 0x0123);
    out[2] = static_cast<uint16_t>(size << 14 | 0x0045);
    out[3] = static_cast<uint16_t>(0x0C00 | first_tile);
}

// A 4-bit image whose pixels run through all 16 colours, index 0 (transparent) included, and whose 32-byte tiles
// all differ.
Bytes image(uint32_t size, uint32_t seed)
{
    Bytes bytes(size);
    for (uint32_t i = 0; i < size; ++i) {
        uint32_t tile = i / 32;
        uint32_t low = (i * 7 + tile * 3 + seed) % 16;
        uint32_t high = (i * 3 + tile * tile * 5 + seed * 5 + 1) % 16;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return bytes;
}

Bytes words(const uint16_t* values, uint32_t count)
{
    ByteWriter w;
    for (uint32_t i = 0; i < count; ++i)
        w.u16(values[i]);
    return w.take();
}

} // namespace

WeatherArt::WeatherArt()
{
    for (uint32_t k = 0; k < 3; ++k)
        images[k] = image(kImageSize, 3 + k);
    birds = image(kBirdSize, 11);
    for (uint32_t k = 0; k < kParticles; ++k) {
        speeds[k][0] = static_cast<uint16_t>(20 + (k * 37) % 200);
        speeds[k][1] = static_cast<uint16_t>(40 + (k * 53) % 150);
        speeds[k][2] = static_cast<uint16_t>(k % 3);
    }
    speeds[kParticles - 1][2] = 7; // a variant past the three sprites
    sprite(snow[0], kShapeSquare, 0, 1);
    sprite(snow[1], kShapeSquare, 1, 4);
    sprite(snow[2], kShapeNone, 0, 0);
    sprite(rain[0], kShapeTall, 0, 2);
    sprite(rain[1], kShapeWide, 0, 8);
    sprite(rain[2], kShapeTall, 1, 30); // tiles 30..33: the last two lie past the 1,024-byte image
    sprite(sand, kShapeSquare, 2, 0);
    for (uint32_t i = 0; i < 16; ++i)
        palette[i] = static_cast<uint16_t>((2 * i) | (31 - 2 * i) << 5 | (i + 7) % 32 << 10);
}

void WeatherArt::write_rom(RomTree& tree) const
{
    for (uint32_t k = 0; k < 3; ++k)
        tree.add_lz77(kImageFiles[k], images[k]);
    tree.add_lz77(kBirdFile, birds);
}

void WeatherArt::put_fields(Bytes& field_payload) const
{
    FieldBuilder::put(field_payload, "art_gWeatherParticleSpeeds_u16", words(&speeds[0][0], kParticles * 3));
    FieldBuilder::put(field_payload, "art_gWeatherSnowSprites_u16_4", words(&snow[0][0], 12));
    FieldBuilder::put(field_payload, "art_gWeatherRainSprites_u16_4", words(&rain[0][0], 12));
    FieldBuilder::put(field_payload, "art_gWeatherSandSprite_u16", words(sand, 4));
    FieldBuilder::put(field_payload, "art_data_02139248_u32", words(palette, 16));
}

int run_weather_art_command(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: kest_fixture weather-art ROOT\n");
        return 2;
    }
    try {
        RomTree tree(argv[0]);
        WeatherArt().write_rom(tree);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "weather-art: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace kit
