// The "prepared-folder" command of kest_fixture: a whole data folder the game runs on, written from the rules
// tests' data (it builds on the rules kit).
#include "game/rules/map_objects.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/blast_scripts.h"
#include "tools/fixture_kit/boot_art.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/combat_arena_writer.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/corner_panel_art.h"
#include "tools/fixture_kit/cutin_art.h"
#include "tools/fixture_kit/cutscene_scene_writer.h"
#include "tools/fixture_kit/effect_anim_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/ending_art.h"
#include "tools/fixture_kit/folder_rom_art.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/object_data.h"
#include "tools/fixture_kit/other_front_data.h"
#include "tools/fixture_kit/power_art_file.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/smoke_battle.h"
#include "tools/fixture_kit/sound_pack_writer.h"
#include "tools/fixture_kit/startup_writer.h"
#include "tools/fixture_kit/turn_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace kit {

namespace {

// The colour byte of a CO record, and the army colours the unit styles have.
constexpr uint32_t kCoColourOffset = 37;
// The stars the folder gives every CO's power and super power.
constexpr uint32_t kCoPowerStars = 3;
constexpr uint32_t kCoSuperStars = 7;
constexpr uint32_t kArmyColours = 5;
// The unit sounds of the folder's cutscene.bin: unit types 1..26, cues 0..5, sequences from 100.
constexpr uint32_t kFolderSoundTypes = 26;
constexpr uint32_t kFolderSoundCues = 6;
constexpr uint32_t kFolderFirstUnitSound = 100;

} // namespace

int run_prepared_folder_command(int argc, char** argv)
{
    SmokeBattleForm form = SmokeBattleForm::Standard;
    bool other_front = false;
    bool holding_effects = false;
    for (; argc > 1; ++argv, --argc) {
        if (std::strcmp(argv[0], "--other-battle-data") == 0)
            form = SmokeBattleForm::Other;
        else if (std::strcmp(argv[0], "--other-front-data") == 0)
            other_front = true;
        else if (std::strcmp(argv[0], "--holding-effects") == 0)
            holding_effects = true;
        else
            break;
    }
    if (argc != 1) {
        std::fprintf(stderr,
            "usage: kest_fixture prepared-folder [--other-battle-data] [--other-front-data] [--holding-effects] "
            "DIR\n");
        return 2;
    }
    PreparedFolder folder(argv[0]);
    // The rules tests' data (every prepared file, the map catalog and campaign events, and the ROM tree's tile-code
    // tables and weather art), so that a battle prepares on the folder, startup.bin, the kit's sound driver pack and
    // the staff credits.
    SoundPack pack;
    // The rules tests' data with neutral COs, and map 1 laid out for the direct battle and the self-check runs'
    // test units, whose foot soldiers hurt each other. The other form takes the turn data's fuel and repair rules,
    // with foot soldiers of its own fuel.
    std::optional<TurnData> other;
    CombatData standard;
    if (form == SmokeBattleForm::Other)
        other.emplace();
    CombatData& combat = other ? other->combat() : standard;
    put_smoke_battle(combat, form);
    if (other)
        other->max_fuel(kFoot, kOtherSmokeFootFuel).burn(kFoot, kOtherSmokeFootBurn);
    RulesDataFiles& files = combat.files();
    if (other_front)
        put_other_front_catalog(files.catalog);
    // The battle's corner info panel and power HUD draw every frame, so the folder gets the kit's working art of both.
    put_power_art(files.presentation);
    // A CO power's presentation plays on the folder: the kit's cut-in art, its field effects (the names of the nine
    // effect files and palettes, the cell lists and sprite animations) and, in the ROM tree, the portraits, effect
    // files and the special strike's files.
    CutinArt::put_presentation(files.presentation);
    files.field_tables = CutinArt::field_tables();
    // Only the commanders of the opening scenes have a body picture (the boot art's): the CO screens leave the
    // others out instead of opening a file named by filler bytes.
    Bytes& bodies = files.presentation.record("co_info_body_files");
    std::fill(bodies.begin(), bodies.end(), uint8_t { 0 });
    put_intro_co_names(bodies);
    // The battle cutscene's CO portraits: names of the kit's portrait files and their palettes.
    files.presentation.record("port_co_mood_names") = cutscene_mood_names();
    files.presentation.record("port_co_mood_palettes") = cutscene_mood_palettes();
    // Every CO's army colour within 0..4, so that each player draws with one of the five unit styles.
    // Every CO's power meter of 3 stars and super power of 7, as the panels draw one star piece each.
    for (uint32_t co = 0; co < CommandersBuilder::kCos; ++co)
        files.commanders.co_u8(co, kCoColourOffset, static_cast<uint8_t>(co % kArmyColours))
            .co_u32(co, CommandersBuilder::kPowerStarsOffset, kCoPowerStars)
            .co_u32(co, CommandersBuilder::kSuperStarsOffset, kCoSuperStars);
    // Every CO's two swap quotes are texts of the folder's ui data, which the swap view shows.
    for (uint32_t co = 1; co < CommandersBuilder::kCos; ++co)
        for (uint32_t quote = 0; quote < 2; ++quote)
            files.commanders.co_u32(co, CommandersBuilder::kSwapQuotesOffset + 4 * quote,
                files.ui.add_text(UiDataBuilder::kBanks - 1,
                    "Swap quote " + std::to_string(quote + 1) + " of CO " + std::to_string(co)));
    // Every terrain kind's name and description are texts of the folder's ui data, which the battle's terrain panel
    // shows (the game reads them as the first and second of the terrain record's four values).
    for (uint32_t kind = 0; kind < kTerrainRecords; ++kind)
        files.presentation
            .terrain_value(kind, kTerrainNameValue,
                files.ui.add_text(UiDataBuilder::kBanks - 1, "Terrain " + std::to_string(kind)))
            .terrain_value(kind, kTerrainDescriptionValue,
                files.ui.add_text(UiDataBuilder::kBanks - 1, "Ground of kind " + std::to_string(kind)));
    // Every unit type 1..26 has its sounds, all in the kit's sound pack: sequence 100 + 6 (type - 1) + cue for
    // cues 0..5 (the audio self-check run asks for each of them).
    CutsceneBuilder cutscene;
    for (uint32_t type = 1; type <= kFolderSoundTypes; ++type)
        for (uint32_t cue = 0; cue < kFolderSoundCues; ++cue)
            cutscene.unit_sound(type, cue, kFolderFirstUnitSound + kFolderSoundCues * (type - 1) + cue);
    bool written = files.write(folder) && cutscene.write(folder) && corner_panel_art().write(folder)
        && write_startup(folder) && folder.write_audio_driver(pack.bytes())
        && folder.write_native("intro_data_v2.bin", intro_runtime_data().bytes())
        && folder.write_native("combat_arena.bin", combat_arena().bytes())
        && folder.write_native("campaign_credits.bin", credits_file(ending_credit_pages()));
    // The effect files again, their animations stopping on their frame (the rules data wrote them ending).
    if (written && holding_effects)
        written = write_effect_files(folder, AnimationClose::Stop);
    // The scripts of the tile effects (explosions, shakes, white flashes) and of the missiles run: a CO power's
    // strikes play with them.
    if (written) {
        const AnimationClose close = holding_effects ? AnimationClose::Stop : AnimationClose::End;
        EffectFileWriter tilefx("tilefx.bin", close);
        playable_tilefx_scripts(tilefx);
        EffectFileWriter blastfx("blastfx.bin", close);
        playable_blastfx_scripts(blastfx);
        written = tilefx.write(folder) && blastfx.write(folder);
    }
    if (written) {
        RomTree tree(folder.files_dir());
        write_prepared_folder_art(tree);
        CutinArt::write_portraits(tree);
        if (other_front)
            put_other_front_boot(tree);
    }
    if (!written) {
        std::fprintf(stderr, "kest_fixture: could not write the prepared data below %s\n", argv[0]);
        return 1;
    }
    std::string text;
    for (const std::string& line : prepared_data_pins(folder))
        text += line + "\n";
    for (const std::string& line : catalog_data_pins(folder))
        text += line + "\n";
    text += std::string("kest.bin ") + digest_text(pack.digest()) + "\n";
    // The tile-offset patterns, which no prepared file holds: the strikes of the COs' powers (and of the map
    // objects) place their cells by them.
    text += std::string(kTilePatternsKey) + " " + tile_patterns_text() + "\n";
    std::string pins = folder.root() + "/pinned-values.txt";
    if (!write_file(pins, Bytes(text.begin(), text.end()))) {
        std::fprintf(stderr, "kest_fixture: could not write %s\n", pins.c_str());
        return 1;
    }
    std::printf("wrote %s and %s\n", folder.data_dir().c_str(), pins.c_str());
    return 0;
}

} // namespace kit
