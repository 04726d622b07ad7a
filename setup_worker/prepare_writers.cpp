/*
 * Turns the staged extraction and the verified image into the prepared files, one function per run
 * step. Each step pulls the overlays and ARM9 regions it needs out of the image and passes them,
 * with an output path below the stage, to the format writers. The steps share no state beyond the
 * context, but those that read extract/files need the extraction to have filled it first. Nothing
 * here catches an error, so a throw ends the step and leaves its later files unwritten.
 */
#include "setup_worker/prepare_writers.h"

#include "setup_worker/extract_rom.h"
#include "setup_worker/prepare_driver_data.h"
#include "setup_worker/prepare_native_battle_art.h"
#include "setup_worker/prepare_native_campaign.h"
#include "setup_worker/prepare_native_combat.h"
#include "setup_worker/prepare_native_commanders.h"
#include "setup_worker/prepare_native_presentation.h"
#include "setup_worker/prepare_native_ui.h"

#include <map>
#include <string>

namespace setup {

namespace {

// Joins by plain concatenation and creates nothing: stage "/g/s" and name "cpu.bin" give
// "/g/s/build/native/cpu.bin".
std::string writers_native(const PrepareContext& context, const char* name)
{
    return context.stage + "/build/native/" + name;
}

} // namespace

void write_text_and_maps(const PrepareContext& context)
{
    const native_rom::Overlay overlay0 = native_rom::read_overlay(context.image, 0);
    write_ui(writers_native(context, "ui_data.bin"), overlay0, context.data);
    write_maps(writers_native(context, "map_catalog.bin"), overlay0, native_rom::arm9_regions(context.image),
        context.stage + "/extract/files");
}

void write_graphics_and_presentation(const PrepareContext& context)
{
    // One region list serves five of the six files; combat_arena.bin is made from overlay 3 alone.
    // The overlays passed inline below are temporaries that live until their call returns, so a
    // writer must not keep views of them.
    const native_rom::RegionList arm9 = native_rom::arm9_regions(context.image);
    write_presentation(writers_native(context, "presentation.bin"), context.stage + "/extract/files", arm9,
        native_rom::read_overlay(context.image, 0), native_rom::read_overlay(context.image, 1), context.data);
    write_commander_rules(
        writers_native(context, "commander_rules.bin"), arm9, native_rom::read_overlay(context.image, 0), context.data);
    write_startup(writers_native(context, "startup.bin"), arm9, context.data);
    write_survival(writers_native(context, "survival.bin"), arm9, native_rom::read_overlay(context.image, 0));
    write_combat(writers_native(context, "combat_arena.bin"), native_rom::read_overlay(context.image, 3));
    write_intro(
        writers_native(context, "intro_data_v2.bin"), native_rom::read_overlay(context.image, 4), context.data, arm9);
}

void write_battle_graphics(const PrepareContext& context)
{
    const native_rom::RegionList arm9 = native_rom::arm9_regions(context.image);
    // Each effect file pairs its name with its own four-character tag. Swapping tags between two
    // of these calls would still compile, so keep each pair together.
    write_effect_file(writers_native(context, "objectfx.bin"), "objectfx", "KEO1", arm9, context.data);
    write_effect_file(writers_native(context, "blastfx.bin"), "blastfx", "KEX1", arm9, context.data);
    write_cargo(writers_native(context, "cargo.bin"), native_rom::read_overlay(context.image, 0));
    write_effect_file(writers_native(context, "tilefx.bin"), "tilefx", "KET1", arm9, context.data);
    write_effect_file(writers_native(context, "capture.bin"), "capture", "KEA1", arm9, context.data);
    // From here on one overlay 0 serves the art sources, the factory and corner writers and the
    // overlay map, so it has to stay alive to the end of the function.
    const native_rom::Overlay overlay0 = native_rom::read_overlay(context.image, 0);
    ArtSources sources(context.stage + "/extract/files", arm9, overlay0.regions());
    write_day(writers_native(context, "day.bin"), sources);
    write_cpu(writers_native(context, "cpu.bin"), arm9, context.data);
    write_land(writers_native(context, "land.bin"), sources);
    write_cutscene(writers_native(context, "cutscene.bin"), native_rom::read_overlay(context.image, 2));
    write_factory(writers_native(context, "factory.bin"), sources, overlay0, context.data);
    write_corner(writers_native(context, "corner.bin"), sources, overlay0, context.data);
    // The keys are the overlay numbers as text, padded to three digits. Only overlays 0, 2, 5 and
    // 6 are offered to the field writer.
    const std::map<std::string, native_rom::RegionList> overlays
        = { { "ov000", overlay0.regions() }, { "ov002", native_rom::read_overlay(context.image, 2).regions() },
              { "ov005", native_rom::read_overlay(context.image, 5).regions() },
              { "ov006", native_rom::read_overlay(context.image, 6).regions() } };
    write_field_art(writers_native(context, "field_v3.bin"), sources, overlays, context.data);
    write_campaign(
        writers_native(context, "campaign_events.bin"), native_rom::read_overlay(context.image, 1), context.data);
}

void write_campaign_credits(const PrepareContext& context)
{
    write_credits(writers_native(context, "campaign_credits.bin"), native_rom::read_overlay(context.image, 5));
}

void write_sound_pack(const PrepareContext& context, const SoundInputs& inputs)
{
    // The archive is held in memory for the whole call below, and its size limit is the one for a
    // ROM image.
    const std::vector<uint8_t> archive
        = read_whole_file(context.stage + "/extract/files/data/sound_data.sdat", kRomImageLimit);
    // This output goes beside build/native, not into it, so the path is not built with
    // writers_native.
    prepare_bytes(archive, inputs.arm7, inputs.volume_table, context.stage + "/build/native-audio-driver/kest.bin");
}

const PrepareWriters& prepare_writers()
{
    // The fields are filled by position, and the first four have the same function type: two
    // swapped names would compile and run the wrong step. Being static, the table stays valid for
    // callers that keep the reference.
    static const PrepareWriters kWriters { write_text_and_maps, write_graphics_and_presentation, write_battle_graphics,
        write_campaign_credits, write_sound_pack };
    return kWriters;
}

} // namespace setup
