/*
 * Builds input frames for the compose code: one fixed frame full of layers and sprites, and any
 * number of random ones that depend on a seed alone, if wanted with one chosen kind of damage.
 * Layers and sprites hold raw pointers, while the frame owns the bytes behind them through keep(),
 * so each buffer has to be kept before its address is stored, and the pointers last no longer than
 * the frame's data. Random frames draw from a single generator, so the order of the draws is part
 * of the result: adding, dropping or moving one changes what a seed gives from there on.
 */
#include "tools/fixture_kit/compose_frame.h"

#include "tools/fixture_kit/sample_random.h"
#include "tools/fixture_kit/tiles.h"

#include <string>
#include <utility>

namespace kit {

namespace {

// Bytes of a palette of 256 colours (every palette these frames are built with).
constexpr uint64_t kPaletteBytes = 512;

// --- the busy frame
// ------------------------------------------------------------------------------------------------

// Tiles of varied pictures: tile t has colour digit (x * a + y * b + t) mod 16 at (x, y), some of them 0.
Picture varied_picture(uint32_t width, uint32_t height, uint32_t seed)
{
    Picture picture;
    for (uint32_t y = 0; y < height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < width; ++x) {
            // The last term shifts the pattern from one tile column to the next, so that wide
            // sprites do not repeat one tile. For seed 7 at (9, 2): 9 * 3 + 2 * 3 + 7 + 7 = 47,
            // and 47 % 16 = 15.
            row += kPictureDigits[(x * (1 + seed % 5) + y * (2 + seed % 3) + seed + (x / 8) * 7) % 16];
        }
        picture.push_back(row);
    }
    return picture;
}

Bytes varied_tile_set(uint32_t bpp, uint32_t count)
{
    ByteWriter out;
    for (uint32_t t = 0; t < count; ++t) {
        const Picture picture = varied_picture(8, 8, t);
        // The base of an 8-bit tile is a multiple of 16 up to 224, so with digits up to 15 the
        // colour index stays at or below 239, inside the palette. Tile 15 starts again at base 0.
        out.bytes(bpp == 4 ? tiles4(picture) : tiles8(picture, (t * 16) % 240));
    }
    return out.take();
}

Bytes varied_palette()
{
    std::vector<uint16_t> colours;
    for (uint32_t i = 0; i < 256; ++i) {
        // The factors 7 and 13 are odd, so each channel passes through all 32 levels in 32
        // entries. Entry 10 gives 10, 70 % 32 = 6 and 130 % 32 = 2.
        colours.push_back(bgr555(i % 32, (i * 7) % 32, (i * 13) % 32));
    }
    return palette(colours);
}

// A map whose cells cycle through `tiles` tiles with flips and banks; every `hole`-th cell keeps entry 0.
Bytes varied_map(uint32_t width, uint32_t height, uint32_t tiles, uint32_t hole)
{
    TileMap map(width, height);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            const uint32_t n = row * width + column;
            // A hole of 0 means no holes; otherwise cell 0 is always one.
            if (hole != 0 && n % hole == 0) {
                continue;
            }
            // Flips and banks change at different rates, so that they mix: cell 23 has tile 23 (of
            // 64), a horizontal flip (7 is odd), no vertical flip (4 is even) and bank 7.
            map.set(column, row, map_entry(n % tiles, (n / 3) % 2 == 1, (n / 5) % 2 == 1, n % 16));
        }
    }
    return map.bytes();
}

// --- random frames
// -------------------------------------------------------------------------------------------------

// Digits of one 8 x 8 tile: blank, one colour, rows of one colour or blank, or speckled with a random share of
// transparent pixels.
void random_tile(SampleRandom& random, Picture& picture, uint32_t left, uint32_t top)
{
    // Values 3 to 7 all fall to the default case, so five tiles in eight are speckled.
    const uint32_t kind = random.below(8);
    const uint32_t solid = 1 + random.below(15);
    // The share runs from 0 to 8: with 0 no speckled pixel is clear, with 3 about three in eight
    // are, and with 8 the tile is fully transparent.
    const uint32_t clearShare = random.below(9); // eighths of the speckled pixels left transparent
    for (uint32_t y = 0; y < 8; ++y) {
        // Drawn for every row, even when the kind makes no use of it.
        const bool rowBlank = random.one_in(3);
        for (uint32_t x = 0; x < 8; ++x) {
            uint32_t digit = 0;
            switch (kind) {
            case 0: digit = 0; break;
            case 1: digit = solid; break;
            case 2: digit = rowBlank ? 0 : solid; break;
            default: digit = random.below(8) < clearShare ? 0 : 1 + random.below(15); break;
            }
            picture[top + y][left + x] = kPictureDigits[digit];
        }
    }
}

// A picture of random tiles.
Picture random_picture(SampleRandom& random, uint32_t width, uint32_t height)
{
    // Width and height must be multiples of 8, since a tile is written whole and a partial one
    // would run past the strings.
    Picture picture(height, std::string(width, '0'));
    for (uint32_t top = 0; top < height; top += 8) {
        for (uint32_t left = 0; left < width; left += 8) {
            random_tile(random, picture, left, top);
        }
    }
    return picture;
}

// The tiles of a picture at a random depth's encoding; 8-bit digits d become base + d with a random base.
Bytes random_depth_tiles(SampleRandom& random, uint32_t bpp, const Picture& picture, uint32_t stride)
{
    // Only the 8-bit case draws a base, so the depth also changes what later draws give.
    return bpp == 4 ? tiles4(picture, stride) : tiles8(picture, random.below(256), stride);
}

Bytes random_palette(SampleRandom& random)
{
    std::vector<uint16_t> colours;
    for (uint32_t i = 0; i < 256; ++i) {
        colours.push_back(static_cast<uint16_t>(random.below(0x10000))); // bit 15 set in half of them
    }
    return palette(colours);
}

// A copy of fewer than `limit` leading bytes of `data`, kept by the frame: reads past them are reads past a buffer.
const Bytes& cut_copy(SampleRandom& random, ComposeFrame& frame, const void* data, uint64_t limit)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The length is 0 to limit - 1, so limit must not be 0 and data must hold that many bytes. The
    // copy has a buffer of its own, whose end is the end of the cut data; shortening just the size
    // field would leave valid bytes behind it.
    return frame.keep(Bytes(bytes, bytes + random.below(static_cast<uint32_t>(limit))));
}

void random_layer(SampleRandom& random, ComposeFrame& frame, PortComposeLayer& layer, const Bytes& palette_bytes)
{
    const uint32_t bpp = random.one_in(2) ? 4 : 8;
    const uint32_t width = random.one_in(2) ? 32 : 64;
    const uint32_t height = random.one_in(2) ? 32 : 64;
    // Sometimes more tiles than 8 bits can number.
    const uint32_t tileCount = random.one_in(4) ? 257 + random.below(200) : 1 + random.below(64);
    // The tiles stand in a single column, one tile across, so that tile n of the map is the n-th
    // tile of the data.
    const Bytes& tiles = frame.keep(random_depth_tiles(random, bpp, random_picture(random, 8, 8 * tileCount), 1));
    TileMap map(width, height);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            // One draw a statement: the order of a call's arguments is not fixed.
            const uint32_t tile = random.below(tileCount);
            const bool hflip = random.one_in(2);
            const bool vflip = random.one_in(2);
            map.set(column, row, map_entry(tile, hflip, vflip, random.below(16)));
        }
    }
    const Bytes& mapBytes = frame.keep(map.bytes());
    const bool farScroll = random.one_in(4);
    const int32_t scrollX = farScroll ? static_cast<int32_t>(random.next()) : random.between(-600, 600);
    const int32_t scrollY = farScroll ? static_cast<int32_t>(random.next()) : random.between(-600, 600);
    // The draws inside the braces are well ordered, since a braced list is evaluated from left to
    // right, unlike the arguments of a call. One layer in six is disabled, but still gets complete
    // data.
    layer = { tiles.data(), mapBytes.data(), palette_bytes.data(), tiles.size(), mapBytes.size(), palette_bytes.size(),
        scrollX, scrollY, random.one_in(6) ? 0u : 1u, random.below(4), bpp, width, height };
}

PortComposeSprite random_sprite(SampleRandom& random, ComposeFrame& frame, const Bytes& palette_bytes)
{
    PortComposeSprite sprite {};
    sprite.width = 8 * (1 + random.below(8));
    sprite.height = 8 * (1 + random.below(8));
    const uint32_t across = sprite.width / 8;
    // A stride above the sprite's own width leaves unused tiles between its rows. It goes up to
    // 32: a sprite 2 tiles across adds 0 to 30.
    sprite.stride = random.one_in(4) ? across + random.below(32 - across + 1) : across;
    sprite.bpp = random.one_in(2) ? 4 : 8;
    sprite.bank = random.below(16);
    sprite.hflip = random.below(2);
    sprite.vflip = random.below(2);
    sprite.priority = random.below(4);
    // Mostly near the screen (many across an edge), sometimes anywhere in range.
    const bool anywhere = random.one_in(8);
    sprite.x = anywhere ? random.between(-512, 511) : random.between(-72, 263);
    sprite.y = anywhere ? random.between(-256, 255) : random.between(-72, 199);
    const Picture picture = random_picture(random, sprite.width, sprite.height);
    // The data is laid out with the same stride the sprite states; with another one its rows would
    // be read from the wrong tiles.
    const Bytes& tiles = frame.keep(random_depth_tiles(random, sprite.bpp, picture, sprite.stride));
    sprite.tiles = tiles.data();
    sprite.tiles_size = tiles.size();
    sprite.palette = palette_bytes.data();
    sprite.palette_size = palette_bytes.size();
    return sprite;
}

// An enabled layer, enabling one when none is.
PortComposeLayer& enabled_layer(SampleRandom& random, ComposeFrame& frame)
{
    // Damage goes to an enabled layer, since on a disabled one it could go unnoticed. The
    // reference returned points into the frame, so the caller's changes take effect there.
    std::vector<uint32_t> enabled;
    for (uint32_t i = 0; i < kComposeLayers; ++i) {
        if (frame.layers[i].enabled != 0) {
            enabled.push_back(i);
        }
    }
    if (enabled.empty()) {
        PortComposeLayer& layer = frame.layers[random.below(kComposeLayers)];
        layer.enabled = 1;
        return layer;
    }
    return frame.layers[enabled[random.below(static_cast<uint32_t>(enabled.size()))]];
}

// A sprite, adding one when the frame has none.
PortComposeSprite& some_sprite(SampleRandom& random, ComposeFrame& frame, const Bytes& palette_bytes)
{
    if (frame.sprites.empty()) {
        frame.sprites.push_back(random_sprite(random, frame, palette_bytes));
    }
    return frame.sprites[random.below(static_cast<uint32_t>(frame.sprites.size()))];
}

// Changes one layer or sprite of a finished frame. It runs after all other draws, so a seed gives
// the same frame with and without damage apart from the damaged part, and a sprite or enabled
// layer added to carry it.
void add_damage(SampleRandom& random, ComposeFrame& frame, ComposeDamage damage, const Bytes& palette_bytes)
{
    switch (damage) {
    case ComposeDamage::None: break;
    case ComposeDamage::LayerTilesShort: {
        PortComposeLayer& layer = enabled_layer(random, frame);
        const Bytes& cut = cut_copy(random, frame, layer.tiles, layer.tiles_size);
        layer.tiles = cut.data();
        layer.tiles_size = cut.size();
        break;
    }
    case ComposeDamage::LayerPaletteShort: {
        PortComposeLayer& layer = enabled_layer(random, frame);
        // Palettes are shared between layers and sprites. Cutting a copy and pointing just this
        // layer at it leaves the other users whole.
        const Bytes& cut = cut_copy(random, frame, layer.palette, kPaletteBytes);
        layer.palette = cut.data();
        layer.palette_size = cut.size();
        break;
    }
    case ComposeDamage::LayerShape: {
        PortComposeLayer& layer = enabled_layer(random, frame);
        // Each case breaks one property: a width or height outside the 32 and 64 used above, a
        // depth other than 4 or 8, a map size too small, or no map at all.
        switch (random.below(5)) {
        case 0: layer.width = 48; break;
        case 1: layer.height = 16; break;
        case 2: layer.bpp = random.one_in(2) ? 2 : 5; break;
        // The stated size falls 1 to 64 bytes short of two bytes a cell, while the buffer stays
        // whole: a 32 x 32 map needs 2,048 and states 1,984 to 2,047.
        case 3: layer.map_size = static_cast<uint64_t>(layer.width) * layer.height * 2 - 1 - random.below(64); break;
        default: layer.map = nullptr; break;
        }
        break;
    }
    // Gives 4 to 1,003, all above the 0 to 3 of an undamaged layer.
    case ComposeDamage::LayerPriority: enabled_layer(random, frame).priority = 4 + random.below(1000); break;
    case ComposeDamage::SpriteTilesShort: {
        PortComposeSprite& sprite = some_sprite(random, frame, palette_bytes);
        const Bytes& cut = cut_copy(random, frame, sprite.tiles, sprite.tiles_size);
        sprite.tiles = cut.data();
        sprite.tiles_size = cut.size();
        break;
    }
    case ComposeDamage::SpritePaletteShort: {
        PortComposeSprite& sprite = some_sprite(random, frame, palette_bytes);
        const Bytes& cut = cut_copy(random, frame, sprite.palette, kPaletteBytes);
        sprite.palette = cut.data();
        sprite.palette_size = cut.size();
        break;
    }
    }
}

} // namespace

const Bytes& ComposeFrame::keep(Bytes bytes)
{
    // Callers hold on to earlier references while keeping more buffers, so data must be a
    // container whose push_back leaves existing elements in place.
    data.push_back(std::move(bytes));
    return data.back();
}

ComposeFrame busy_compose_frame()
{
    ComposeFrame frame;
    const Bytes& colours = frame.keep(varied_palette());
    const Bytes& tileSets4 = frame.keep(varied_tile_set(4, 64));
    const Bytes& tileSets8 = frame.keep(varied_tile_set(8, 64));
    const uint32_t heights[kComposeLayers] = { 32, 64, 64, 32 };
    const uint32_t bpps[kComposeLayers] = { 4, 8, 4, 8 };
    // Layers 1 and 2 share a priority, so the frame also covers a tie between layers.
    const uint32_t priorities[kComposeLayers] = { 0, 1, 1, 3 };
    for (uint32_t i = 0; i < kComposeLayers; ++i) {
        const Bytes& map = frame.keep(varied_map(64, heights[i], 64, 3 + i));
        const Bytes& tiles = bpps[i] == 4 ? tileSets4 : tileSets8;
        frame.layers[i] = { tiles.data(), map.data(), colours.data(), tiles.size(), map.size(), colours.size(),
            static_cast<int32_t>(37 * i + 5), static_cast<int32_t>(101 * i + 3), 1, priorities[i], bpps[i], 64,
            heights[i] };
    }
    const uint32_t sides[] = { 8, 16, 32, 64, 16, 8, 32, 16 };
    for (uint32_t i = 0; i < kComposeMaxSprites; ++i) {
        PortComposeSprite sprite {};
        // Width and height step through the same list three places apart, which gives tall, wide
        // and square sprites: the first is 8 x 64, the second 16 x 16 and the third 32 x 8.
        sprite.width = sides[i % 8];
        sprite.height = sides[(i + 3) % 8];
        sprite.bpp = i % 3 == 0 ? 8 : 4;
        const Picture picture = varied_picture(sprite.width, sprite.height, i);
        const Bytes& tiles = frame.keep(sprite.bpp == 4 ? tiles4(picture) : tiles8(picture, 0x30));
        sprite.tiles = tiles.data();
        sprite.palette = colours.data();
        sprite.tiles_size = tiles.size();
        sprite.palette_size = colours.size();
        // The cast comes before the subtraction, which would wrap round in unsigned arithmetic.
        // Sprite 6 gets 318 % 300 - 24 = -6 and so starts left of 0.
        sprite.x = static_cast<int32_t>((i * 53) % 300) - 24;
        sprite.y = static_cast<int32_t>((i * 29) % 230) - 20;
        sprite.stride = sprite.width / 8;
        sprite.bank = i % 16;
        sprite.hflip = i % 2;
        sprite.vflip = (i / 2) % 2;
        sprite.priority = i % 4;
        frame.sprites.push_back(sprite);
    }
    frame.backdrop = 0x102030;
    return frame;
}

ComposeFrame random_compose_frame(uint32_t seed, ComposeDamage damage)
{
    SampleRandom random { seed };
    ComposeFrame frame;
    // Two palettes the layers share, and more for the sprites than a frame usually has.
    std::vector<const Bytes*> palettes;
    // Layers draw from the first two palettes and sprites from all seven, so some sprites share a
    // palette with a layer.
    for (uint32_t i = 0; i < 7; ++i) {
        palettes.push_back(&frame.keep(random_palette(random)));
    }
    for (PortComposeLayer& layer : frame.layers) {
        random_layer(random, frame, layer, *palettes[random.below(2)]);
    }
    // A third of the frames are filled to the limit; the others have any count from 0 up to it.
    const uint32_t spriteCount = random.one_in(3) ? kComposeMaxSprites : random.below(kComposeMaxSprites + 1);
    for (uint32_t i = 0; i < spriteCount; ++i) {
        frame.sprites.push_back(random_sprite(random, frame, *palettes[random.below(7)]));
    }
    frame.backdrop = static_cast<uint32_t>(random.next());
    add_damage(random, frame, damage, *palettes[0]);
    return frame;
}

} // namespace kit
