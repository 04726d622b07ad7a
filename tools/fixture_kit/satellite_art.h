// The satellite scene's art: the sprite tiles ("bmap/085", LZ77, 8,192 bytes: the body; "bmap/087", LZ77, 14,144
// bytes: the effects), their palettes ("bmap/086", "bmap/088", 32 raw bytes), the sky ("bmap/08e", LZ77, 45,056
// bytes of 8-bit tiles; "bmap/08f", LZ77, the 4,096-byte map of 32 x 64 cells; "bmap/090", the 512-byte palette),
// and the field tables the scene plays: the body's animations (port_direct_data_0213b8ac: 0 orbit, 1 broken), the
// glow's and effects' (port_direct_data_0213b8f0: 0 glow, 3 beam, 4 rising shot, 5 explosion, 6 spark, 7 laser,
// all ending by themselves except the rising shot, which stops) and the 7-entry shake table.
//
// The pictures are made to be told apart in a golden: the sky is bands of night blue with a few stars; the body a
// grey box with blue panels either side (the broken one red), the glow a yellow square, the spark a white dot, the
// shot a thin orange bar, the explosion an orange ring, the laser a tall cyan bar and the beam a white square.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

namespace kit {

struct SatelliteSceneArt {
    void put_fields(Bytes& field_payload) const;
    void write_rom(RomTree& tree) const;
};

} // namespace kit
