/*
 * Builds one sprite animation whose two sequences are identical and stores the same bytes under
 * both field names, so either sequence of either field shows the one cell equally long.
 */
#include "tools/fixture_kit/dive_anims.h"

#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/effect_anim_writer.h"

#include <vector>

namespace kit {

void put_dive_animations(Bytes& payload)
{
    // Frame 0 for kDiveAnimFrames ticks, then the end command.
    const std::vector<AnimPair> once = { { kDiveAnimFrames, 0 }, { 0, 1 } };
    const Bytes animation = sprite_animation({ raw_cells({ { 0, 0, 0 } }) }, { once, once });
    FieldBuilder::put(payload, "port_direct_gSubDiveAnim", animation);
    FieldBuilder::put(payload, "port_direct_gStealthHideAnim", animation);
}

} // namespace kit
