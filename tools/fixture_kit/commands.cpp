/*
 * Holds the one list that ties each command name of the tool to its help text and to the function
 * that runs it. The functions live in the writers whose headers are included here, and the table
 * stores plain pointers to them, so this code does no work of its own beyond building the list. A
 * caller gets the whole list, finds an entry by its name and calls its run pointer with the
 * remaining arguments. A new command needs its header above and one entry in the table; a function
 * without an entry cannot be reached through this list.
 */
#include "tools/fixture_kit/commands.h"

#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/battle_save_seeds.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/combat_arena_writer.h"
#include "tools/fixture_kit/combat_screen_art.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/input_texts.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/loader_seeds.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/retail_battle_writer.h"
#include "tools/fixture_kit/rom_image_writer.h"
#include "tools/fixture_kit/save_writer.h"
#include "tools/fixture_kit/sound_archive_writer.h"
#include "tools/fixture_kit/sound_pack_writer.h"
#include "tools/fixture_kit/sound_seq_writer.h"
#include "tools/fixture_kit/tiles.h"
#include "tools/fixture_kit/update_seeds.h"
#include "tools/fixture_kit/weather_writer.h"
#include "tools/fixture_kit/worker_kit_folder.h"

namespace kit {

// Answers a reference to a table that lives until the program ends, so a caller may keep the
// reference or pointers to single entries. The table is const, which means that entries cannot be
// added or changed at run time and that their addresses stay the same. Because the table is local
// to the function and not a global, it is ready even when the first call comes from the
// initialisation of another static object.
const std::vector<Command>& commands()
{
    // Each entry gives name, help and run in the order of the struct's fields. A help text starts
    // with the command's arguments, then a colon, then what the command writes or does; where it
    // is split over source lines the literals are joined as they stand, so a piece needs its own
    // space at the end. The help is plain text and parses nothing: an option or form added to a
    // command has to be added here by hand. Nothing checks for duplicate names, so each must be
    // unique. Some names are repeated elsewhere: run_fuzz_seed_commanders_command passes
    // "fuzz-seed-commanders" itself, and a rename has to change both.
    static const std::vector<Command> table = {
        { "fuzz-seed-container", "DIR: writes valid and damaged prepared-data containers as fuzz seeds",
            run_fuzz_seed_container_command },
        { "lz77", "IN OUT: compresses a file into one LZ77 stream (type 0x10)", run_lz77_command },
        { "fuzz-seed-lz77", "DIR: writes valid and damaged LZ77 streams as fuzz seeds", run_fuzz_seed_lz77_command },
        { "rom",
            "DIR: writes a synthetic ROM image DIR/rom.nds, a complete worker data folder DIR/worker-data for the "
            "setup worker (-DKEST_WORKER_DATA) and every value to pin in DIR/pinned-values.txt (-DKEST_PINNED_VALUES)",
            run_rom_command },
        { "fuzz-seed-rom", "DIR: writes valid and damaged ROM images as fuzz seeds", run_fuzz_seed_rom_command },
        { "fuzz-seed-maps",
            "DIR: writes valid and damaged catalog map streams and predeployed unit lists as fuzz seeds",
            run_fuzz_seed_maps_command },
        { "fuzz-seed-wallpaper", "DIR: writes valid and damaged wallpaper resources as fuzz seeds",
            run_fuzz_seed_wallpaper_command },
        { "fuzz-seed-ui", "DIR: writes valid and damaged ui_data.bin files as fuzz seeds", run_fuzz_seed_ui_command },
        { "fuzz-seed-intro-data", "DIR: writes valid and damaged intro_data_v2.bin files as fuzz seeds",
            run_fuzz_seed_intro_data_command },
        { "fuzz-seed-combat-arena", "DIR: writes valid and damaged combat_arena.bin files as fuzz seeds",
            run_fuzz_seed_combat_arena_command },
        { "fuzz-seed-commanders", "DIR: writes valid and damaged commander_rules.bin files as fuzz seeds",
            run_fuzz_seed_commanders_command },
        { "fuzz-seed-factory", "DIR: writes valid and damaged factory.bin payloads as fuzz seeds",
            run_fuzz_seed_factory_command },
        { "prepared-folder",
            "[--other-battle-data] [--other-front-data] DIR: writes a complete synthetic kest-data-v15 folder below "
            "DIR and the digests to pin in DIR/pinned-values.txt (--other-battle-data: map 1 with other home cells, "
            "chart value and fuel rules; --other-front-data: the Versus maps of 3 and 4 players in other tabs and "
            "columns, and a boot sequence one of whose scenes fails)",
            run_prepared_folder_command },
        { "fuzz-seed-unit-terrain", "DIR: writes unit and terrain areas of presentation.bin as fuzz seeds",
            run_fuzz_seed_unit_terrain_command },
        { "fuzz-seed-cpu", "DIR: writes valid and damaged cpu.bin files as fuzz seeds", run_fuzz_seed_cpu_command },
        { "fuzz-seed-day", "DIR: writes valid and damaged day.bin files as fuzz seeds", run_fuzz_seed_day_command },
        { "fuzz-seed-effects", "DIR: writes valid and damaged effect files as fuzz seeds",
            run_fuzz_seed_effects_command },
        { "weather-art", "ROOT: writes the weather overlay's images and bird frames into the ROM tree below ROOT",
            run_weather_art_command },
        { "fuzz-seed-input-texts", "DIR: writes valid and invalid screen layout and input bindings texts as fuzz seeds",
            run_fuzz_seed_input_texts_command },
        { "fuzz-seed-sound-pack", "DIR: writes sound driver pack headers and record tables as fuzz seeds",
            run_fuzz_seed_sound_pack_command },
        { "fuzz-seed-sound-archive", "DIR: writes sound archives (SDAT) for the setup worker's reader as fuzz seeds",
            run_fuzz_seed_sound_archive_command },
        { "fuzz-seed-sequences", "DIR: writes sequences of the sound driver's byte code as fuzz seeds",
            run_fuzz_seed_sequences_command },
        { "retail-save",
            "OUT valid|footer|truncated|no-progress|blank [CUT]: writes a handheld save image (raw, or with the "
            "emulator footer and CUT bytes taken off its front; blank: a save memory of 0xFF bytes, as a new emulator "
            "file holds)",
            run_retail_save_command },
        { "fuzz-seed-retail-save", "DIR: writes handheld save images as fuzz seeds",
            run_fuzz_seed_retail_save_command },
        { "retail-battle",
            "OUT FORM: writes a handheld save image holding a battle record (versus, two-front, campaign, satellite, "
            "war-room, survival, empty, none, newer-generation, stale-generation, or a damage's name)",
            run_retail_battle_command },
        { "fuzz-seed-retail-battle", "DIR: writes the handheld battle records of every battle kind as fuzz seeds",
            run_fuzz_seed_retail_battle_command },
        { "fuzz-seed-campaign-progress", "DIR: writes campaign progress and skills files as fuzz seeds",
            run_fuzz_seed_campaign_progress_command },
        { "fuzz-seed-save-files", "DIR: writes play counters, wallpaper and Versus skill-set files as fuzz seeds",
            run_fuzz_seed_save_files_command },
        { "fuzz-seed-native-import", "DIR: writes native import files as fuzz seeds",
            run_fuzz_seed_native_import_command },
        { "fuzz-seed-design-maps", "DIR: writes Design Room map files of every kind as fuzz seeds",
            run_fuzz_seed_design_maps_command },
        { "fuzz-seed-campaign-events", "DIR: writes valid and damaged campaign event payloads as fuzz seeds",
            run_fuzz_seed_campaign_events_command },
        { "fuzz-seed-battle-save", "DIR: writes native battle suspend files of every kind as fuzz seeds",
            run_fuzz_seed_battle_save_command },
        { "fuzz-seed-combat-files", "DIR: writes Combat checkpoints and stage maps as fuzz seeds",
            run_fuzz_seed_combat_files_command },
        { "fuzz-seed-battle-art", "DIR: writes patches of the battle art and effect files as fuzz seeds",
            run_fuzz_seed_battle_art_command },
        { "fuzz-seed-update-json", "DIR: writes release metadata, staged manifests and recovery journals as fuzz seeds",
            run_fuzz_seed_update_json_command },
        { "fuzz-seed-update-package", "DIR: writes update packages (ZIP) as fuzz seeds",
            run_fuzz_seed_update_package_command },
    };
    // The table was filled by the first call, and later calls come straight here. The order of the
    // entries is the order written above, so a listing that walks the vector shows them in that
    // order. Even a copy of an entry stays valid, since its strings are literals and its function
    // pointer has no state behind it.
    return table;
}

} // namespace kit
