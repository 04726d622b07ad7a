// The weather overlay's graphics: the three 4-bit tile images (snow, rain, sand; 1,024 bytes each) and the four
// 8 x 16 bird frames (256 bytes) of the ROM tree ("bmap/0b0".."bmap/0b3", LZ77), and its five field_v3.bin tables
// (particle speeds, the snow, rain and sand sprites, the 16-colour palette). The defaults are invented: images with
// transparent and coloured pixels, sprites of several shapes and sizes (one of each table's shapes is "none", one
// rain sprite reaches past the image), one particle whose sprite variant lies beyond the three sprites.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>

namespace kit {

struct WeatherArt {
    static constexpr uint32_t kImageSize = 1024;
    static constexpr uint32_t kBirdSize = 256;
    static constexpr uint32_t kParticles = 16;
    // The ROM files, relative to the tree's root.
    static constexpr const char* kImageFiles[3] = { "bmap/0b0", "bmap/0b1", "bmap/0b2" };
    static constexpr const char* kBirdFile = "bmap/0b3";

    WeatherArt();

    Bytes images[3]; // snow, rain, sand
    Bytes birds; // four frames of two tiles
    uint16_t speeds[kParticles][3]; // x speed, y speed, sprite variant
    uint16_t snow[3][4]; // sprite records: word 1 bits 14-15 shape (3 none), word 2 bits 14-15 size,
    uint16_t rain[3][4]; // word 3 bits 0-9 first tile
    uint16_t sand[4];
    uint16_t palette[16]; // BGR555

    // Writes the four files into the tree.
    void write_rom(RomTree& tree) const;
    // Writes the five tables into a field_v3.bin payload.
    void put_fields(Bytes& field_payload) const;
};

// kest_fixture weather-art ROOT: writes the default overlay files into the ROM tree below ROOT.
int run_weather_art_command(int argc, char** argv);

} // namespace kit
