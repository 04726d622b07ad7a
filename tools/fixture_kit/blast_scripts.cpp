#include "tools/fixture_kit/blast_scripts.h"

#include "tools/fixture_kit/effect_anim_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kit {

namespace {

    // Task opcodes the scripts use.
    constexpr uint16_t kEnd = 0;
    constexpr uint16_t kCall = 2;
    constexpr uint16_t kSetUpdate = 3;
    constexpr uint16_t kSetDestroy = 4;
    constexpr uint16_t kWaitFrames = 14;
    constexpr uint16_t kNop = 60;

    // One record: opcode, argument, value.
    EffectScriptRecordData rec(uint16_t opcode, uint32_t value = 0, uint16_t argument = 0)
    {
        return EffectScriptRecordData { opcode, argument, value };
    }

    void set_script(EffectFileWriter& file, const std::string& name, std::vector<EffectScriptRecordData> records)
    {
        std::vector<EffectScriptRecordData>& script = file.script(name);
        if (records.size() != script.size()) {
            std::fprintf(stderr, "fixture kit: script %s needs %zu records\n", name.c_str(), script.size());
            std::abort();
        }
        script = std::move(records);
    }

} // namespace

void playable_blastfx_scripts(EffectFileWriter& blastfx)
{
    // Missile fall: init, update, explode.
    set_script(blastfx, "data_02168e78",
        { rec(kWaitFrames, 0, 1), rec(kCall, 0x020ED1BC), rec(kSetUpdate, 0x020ED114), rec(kCall, 0x020ECF30),
            rec(kNop), rec(kEnd) });
    // Free-standing sprite: free on destroy, draw every frame.
    set_script(blastfx, "data_02158838", { rec(kSetDestroy, 0x02021BAC), rec(kSetUpdate, 0x02021BBC), rec(kEnd) });
    const Bytes frame = raw_cells({ { 0, 0, 0 } });
    const uint16_t explosion = static_cast<uint16_t>(kBlastExplosionFrames);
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
