#include "tools/fixture_kit/prepared_data.h"

#include "game/shell/pinned_values.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/cpu_writer.h"
#include "tools/fixture_kit/day_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/startup_writer.h"

#include <cstdio>

namespace kit {

namespace {

// The fixed-payload files of the chain, whose digests are pinned.
const char* const kPinnedFiles[] = {"presentation.bin", "survival.bin", "commander_rules.bin"};

// Prepared files that the game looks for before it takes a folder as its data but that no loader reads yet; the
// kit has no writer for them, so a whole folder gets them empty.
const char* const kUnreadFiles[] = {"campaign_credits.bin", "combat_arena.bin", "intro_data_v2.bin"};

} // namespace

NativeDataFolder::NativeDataFolder(const std::string& label)
    : dir_(label), folder_(dir_.path()), env_("KEST_DATA", folder_.native_dir().c_str())
{
}

bool write_prepared_data(PreparedFolder& folder)
{
    return write_ui_data(folder) && PresentationWriter().write(folder) && SurvivalWriter().write(folder) &&
           write_commander_rules(folder) && write_battle_art(folder) && CpuWriter().write(folder) &&
           DayWriter().write(folder) && write_effect_files(folder) && folder.write_ready();
}

std::vector<std::string> prepared_data_pins(const PreparedFolder& folder)
{
    std::vector<std::string> lines;
    for (const char* name : kPinnedFiles) {
        Bytes file = read_file(folder.native_path(name));
        if (file.size() < 4)
            continue;
        lines.push_back(std::string(name) + " " + digest_text(fnv1a64(Bytes(file.begin() + 4, file.end()))));
    }
    return lines;
}

int run_prepared_folder_command(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: kest_fixture prepared-folder DIR\n");
        return 2;
    }
    PreparedFolder folder(argv[0]);
    // The rules tests' data (every prepared file, the map catalog and campaign events, and the ROM tree's tile-code
    // tables and weather art), so that a battle prepares on the folder, startup.bin, and empty stand-ins for the
    // files no loader reads yet and for the sound pack (the kit cannot write one: the game starts silent).
    bool written = RulesDataFiles().write(folder) && write_startup(folder) && folder.write_audio_driver(Bytes {});
    for (const char* name : kUnreadFiles)
        written = written && folder.write_native(name, Bytes {});
    if (!written) {
        std::fprintf(stderr, "kest_fixture: could not write the prepared data below %s\n", argv[0]);
        return 1;
    }
    std::string text;
    for (const std::string& line : prepared_data_pins(folder))
        text += line + "\n";
    for (const std::string& line : catalog_data_pins(folder))
        text += line + "\n";
    std::string pins = folder.root() + "/pinned-values.txt";
    if (!write_file(pins, Bytes(text.begin(), text.end()))) {
        std::fprintf(stderr, "kest_fixture: could not write %s\n", pins.c_str());
        return 1;
    }
    std::printf("wrote %s and %s\n", folder.data_dir().c_str(), pins.c_str());
    return 0;
}

} // namespace kit
