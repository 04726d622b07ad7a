// One full frame of the 2-D composer: four enabled layers (4- and 8-bit tiles, 64-tile-wide maps, scrolled, with
// flips, banks and transparent pixels) and 128 sprites of mixed sizes, depths and flips, some partly off screen.
#include "game/shell/tiled_bg.h"

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/tiles.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Tiles of varied pictures: tile t has colour digit (x * a + y * b + t) mod 16 at (x, y), some of them 0.
kit::Picture varied_picture(uint32_t width, uint32_t height, uint32_t seed)
{
    static const char kDigits[] = "0123456789abcdef";
    kit::Picture picture;
    for (uint32_t y = 0; y < height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < width; ++x) {
            row += kDigits[(x * (1 + seed % 5) + y * (2 + seed % 3) + seed + (x / 8) * 7) % 16];
        }
        picture.push_back(row);
    }
    return picture;
}

kit::Bytes tile_set(uint32_t bpp, uint32_t count)
{
    kit::ByteWriter out;
    for (uint32_t t = 0; t < count; ++t) {
        const kit::Picture picture = varied_picture(8, 8, t);
        out.bytes(bpp == 4 ? kit::tiles4(picture) : kit::tiles8(picture, (t * 16) % 240));
    }
    return out.take();
}

kit::Bytes full_palette()
{
    std::vector<uint16_t> colours;
    for (uint32_t i = 0; i < 256; ++i) {
        colours.push_back(kit::bgr555(i % 32, (i * 7) % 32, (i * 13) % 32));
    }
    return kit::palette(colours);
}

// A map whose cells cycle through `tiles` tiles with flips and banks; every `hole`-th cell is empty.
kit::Bytes varied_map(uint32_t width, uint32_t height, uint32_t tiles, uint32_t hole)
{
    kit::TileMap map(width, height);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            const uint32_t n = row * width + column;
            if (hole != 0 && n % hole == 0) {
                continue;
            }
            map.set(column, row, kit::map_entry(n % tiles, (n / 3) % 2 == 1, (n / 5) % 2 == 1, n % 16));
        }
    }
    return map.bytes();
}

struct Frame {
    kit::Bytes palette = full_palette();
    kit::Bytes tiles4 = tile_set(4, 64);
    kit::Bytes tiles8 = tile_set(8, 64);
    kit::Bytes maps[kComposeLayers];
    PortComposeLayer layers[kComposeLayers] {};
    std::vector<kit::Bytes> sprite_tiles;
    std::vector<PortComposeSprite> sprites;

    Frame()
    {
        const uint32_t heights[kComposeLayers] = {32, 64, 64, 32};
        const uint32_t bpps[kComposeLayers] = {4, 8, 4, 8};
        const uint32_t priorities[kComposeLayers] = {0, 1, 1, 3};
        for (uint32_t i = 0; i < kComposeLayers; ++i) {
            maps[i] = varied_map(64, heights[i], 64, 3 + i);
            const kit::Bytes& tiles = bpps[i] == 4 ? tiles4 : tiles8;
            layers[i] = {tiles.data(), maps[i].data(), palette.data(), tiles.size(), maps[i].size(), palette.size(),
                         static_cast<int32_t>(37 * i + 5), static_cast<int32_t>(101 * i + 3), 1, priorities[i],
                         bpps[i], 64, heights[i]};
        }
        const uint32_t sides[] = {8, 16, 32, 64, 16, 8, 32, 16};
        for (uint32_t i = 0; i < kComposeMaxSprites; ++i) {
            const uint32_t width = sides[i % 8];
            const uint32_t height = sides[(i + 3) % 8];
            const uint32_t bpp = i % 3 == 0 ? 8 : 4;
            const kit::Picture picture = varied_picture(width, height, i);
            sprite_tiles.push_back(bpp == 4 ? kit::tiles4(picture) : kit::tiles8(picture, 0x30));
        }
        for (uint32_t i = 0; i < kComposeMaxSprites; ++i) {
            const uint32_t width = sides[i % 8];
            const uint32_t height = sides[(i + 3) % 8];
            PortComposeSprite sprite {};
            sprite.tiles = sprite_tiles[i].data();
            sprite.palette = palette.data();
            sprite.tiles_size = sprite_tiles[i].size();
            sprite.palette_size = palette.size();
            sprite.x = static_cast<int32_t>((i * 53) % 300) - 24;
            sprite.y = static_cast<int32_t>((i * 29) % 230) - 20;
            sprite.width = width;
            sprite.height = height;
            sprite.stride = width / 8;
            sprite.bpp = i % 3 == 0 ? 8 : 4;
            sprite.bank = i % 16;
            sprite.hflip = i % 2;
            sprite.vflip = (i / 2) % 2;
            sprite.priority = i % 4;
            sprites.push_back(sprite);
        }
    }
};

void BM_ComposeFullFrame(benchmark::State& state)
{
    const Frame frame;
    std::vector<uint32_t> pixels(kTiledBgPixels);
    auto scratch = std::make_unique<PortComposeScratch>();
    for (auto _ : state) {
        const int result = port_compose(frame.layers, frame.sprites.data(), frame.sprites.size(), 0x102030,
                                        pixels.data(), scratch.get());
        if (result != 0) {
            state.SkipWithError("port_compose failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeFullFrame)->Unit(benchmark::kMicrosecond);

void BM_TextBgLayer(benchmark::State& state)
{
    const Frame frame;
    std::vector<uint32_t> pixels(kTiledBgPixels);
    const PortComposeLayer& layer = frame.layers[state.range(0)];
    for (auto _ : state) {
        const int result = port_text_bg(layer.tiles, layer.tiles_size, layer.map, layer.map_size, layer.palette,
                                        layer.palette_size, layer.bpp, layer.width, layer.height, layer.scroll_x,
                                        layer.scroll_y, pixels.data());
        if (result != 0) {
            state.SkipWithError("port_text_bg failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
// Layer 0 has 4-bit tiles, layer 1 8-bit ones.
BENCHMARK(BM_TextBgLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
