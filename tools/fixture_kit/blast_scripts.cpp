/*
 * Replaces two scripts and one animation block in an effect file held by the caller's writer.
 * Blocks are looked up by label, and the writer's own layout gives the size the animation data is
 * padded to.
 */
#include "tools/fixture_kit/blast_scripts.h"

#include "tools/fixture_kit/effect_anim_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kit {

namespace {

using namespace script_op;

} // namespace

void playable_blastfx_scripts(EffectFileWriter& blastfx)
{
    // Missile fall: init, update, explode.
    set_script(blastfx, "data_02168e78",
        { script_record(kWaitFrames, 0, 1), script_record(kCall, 0x020ED1BC), script_record(kSetUpdate, 0x020ED114),
            script_record(kCall, 0x020ECF30), script_record(kNop), script_record(kEnd) });
    // Free-standing sprite: free on destroy, draw every frame.
    set_script(blastfx, "data_02158838",
        { script_record(kSetDestroy, 0x02021BAC), script_record(kSetUpdate, 0x02021BBC), script_record(kEnd) });
    const Bytes frame = raw_cells({ { 0, 0, 0 } });
    const uint16_t explosion = static_cast<uint16_t>(kBlastExplosionFrames);
    // Each inner list is one animation, closed by a pair whose first value is zero: a second value
    // of 1 ends it, 255 loops it. So { 3, 0 }, { 0, 1 } runs three frames and stops.
    blastfx.block("data_0213dd38") = padded(sprite_animation({ frame },
                                                {
                                                    { { 3, 0 }, { 0, 1 } },
                                                    { { 1, 0 }, { 0, 255 } },
                                                    { { 1, 0 }, { 0, 255 } },
                                                    { { explosion, 0 }, { 0, 1 } },
                                                }),
        blastfx.block_layout("data_0213dd38").size);
}

} // namespace kit
