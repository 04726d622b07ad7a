// Whole frames for the 2-D composer: four layer records and up to 128 sprite records together with the tiles,
// maps and palettes they point at. One fixed busy frame for measuring, and frames drawn from a seed (optionally
// with one kind of damage) for comparing the composer against other renderings of the same frame.
#pragma once

#include "game/shell/runtime/tiled_bg.h"
#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace kit {

// The inputs of one port_compose call. The records point into `data`, so a frame can be moved but not copied.
struct ComposeFrame {
    ComposeFrame() = default;
    ComposeFrame(const ComposeFrame&) = delete;
    ComposeFrame& operator=(const ComposeFrame&) = delete;
    ComposeFrame(ComposeFrame&&) = default;
    ComposeFrame& operator=(ComposeFrame&&) = default;

    // Keeps `bytes` for the life of the frame and answers the kept copy.
    const Bytes& keep(Bytes bytes);

    std::deque<Bytes> data; // tiles, maps and palettes (a deque never moves what it holds)
    PortComposeLayer layers[kComposeLayers] {};
    std::vector<PortComposeSprite> sprites;
    uint32_t backdrop = 0;
};

// The frame of the compose benchmark: four enabled layers of 64-tile-wide maps (4- and 8-bit tiles, scrolled,
// with flips, banks and transparent pixels; priorities 0, 1, 1 and 3) and 128 sprites of mixed sizes, depths,
// banks, flips and priorities, some partly off screen. Every layer and sprite shares one 256-colour palette.
ComposeFrame busy_compose_frame();

// The one fault a random frame may carry.
enum class ComposeDamage {
    None,
    LayerTilesShort, // an enabled layer's tile data ends before tiles its map names
    LayerPaletteShort, // an enabled layer's palette has fewer than 256 entries
    LayerShape, // an enabled layer has a width, height, depth or map size port_text_bg refuses
    LayerPriority, // an enabled layer has a priority above 3
    SpriteTilesShort, // a sprite's tile data ends before its last tile
    SpritePaletteShort, // a sprite's palette has fewer than 256 entries
};

// A frame drawn from `seed`: layers of random shape, depth, priority, scroll (anywhere in the 32-bit range) and
// tiles (blank, solid, striped or speckled, flipped, any bank), some of them disabled; 0 to 128 sprites of random
// size, stride, depth, bank, flips, priority and palette (more palettes than a frame usually has), at positions
// that leave many partly or wholly off screen; a random backdrop with random top bits. `damage` adds one fault
// of that kind, which may or may not lie where the composer reads.
ComposeFrame random_compose_frame(uint32_t seed, ComposeDamage damage = ComposeDamage::None);

} // namespace kit
