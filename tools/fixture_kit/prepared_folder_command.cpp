// The "prepared-folder" command of kest_fixture: a whole data folder the game runs on, written from the rules
// tests' data (it builds on the rules kit).
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/corner_panel_art.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/sound_pack_writer.h"
#include "tools/fixture_kit/startup_writer.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

    // Prepared files that the game looks for before it takes a folder as its data but that no loader reads yet; the
    // kit has no writer for them, so a whole folder gets them empty.
    const char* const kUnreadFiles[] = { "campaign_credits.bin", "combat_arena.bin", "intro_data_v2.bin" };

} // namespace

int run_prepared_folder_command(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: kest_fixture prepared-folder DIR\n");
        return 2;
    }
    PreparedFolder folder(argv[0]);
    // The rules tests' data (every prepared file, the map catalog and campaign events, and the ROM tree's tile-code
    // tables and weather art), so that a battle prepares on the folder, startup.bin, the kit's sound driver pack and
    // empty stand-ins for the files no loader reads yet.
    SoundPack pack;
    // The rules data's corner.bin is filler that no rules test draws; a battle draws the corner panel, so the folder
    // takes the kit's working panel.
    bool written = RulesDataFiles().write(folder) && corner_panel_art().write(folder) && write_startup(folder)
        && folder.write_audio_driver(pack.bytes());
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
    text += std::string("kest.bin ") + digest_text(pack.digest()) + "\n";
    std::string pins = folder.root() + "/pinned-values.txt";
    if (!write_file(pins, Bytes(text.begin(), text.end()))) {
        std::fprintf(stderr, "kest_fixture: could not write %s\n", pins.c_str());
        return 1;
    }
    std::printf("wrote %s and %s\n", folder.data_dir().c_str(), pins.c_str());
    return 0;
}

} // namespace kit
