/*
 * Builds a complete data folder from the default writers and reports the digests of its
 * fixed-payload files, read back from disk.
 */
#include "tools/fixture_kit/prepared_data.h"

#include "game/shell/runtime/pinned_values.h"
#include "tools/fixture_kit/battle_art_writer.h"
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
const char* const kPinnedFiles[] = { "presentation.bin", "survival.bin", "commander_rules.bin" };

} // namespace

// The members depend on each other in declaration order: folder_ needs the path of dir_, and env_
// the path of folder_. Destruction runs in reverse, so env_ goes first.
NativeDataFolder::NativeDataFolder(const std::string& label)
    : dir_(label)
    , folder_(dir_.path())
    , env_("KEST_DATA", folder_.native_dir().c_str())
{
}

bool write_prepared_data(PreparedFolder& folder)
{
    // The chain stops at the first failure, so the marker, coming last, is written only after all
    // the other files.
    return write_ui_data(folder) && PresentationWriter().write(folder) && SurvivalWriter().write(folder)
        && write_commander_rules(folder) && write_battle_art(folder) && CpuWriter().write(folder)
        && DayWriter().write(folder) && write_effect_files(folder) && folder.write_ready();
}

std::vector<std::string> prepared_data_pins(const PreparedFolder& folder)
{
    std::vector<std::string> lines;
    for (const char* name : kPinnedFiles) {
        Bytes file = read_file(folder.native_path(name));
        // A file too short for its 4-byte magic gets no line, so the result can hold fewer than
        // three.
        if (file.size() < 4)
            continue;
        lines.push_back(std::string(name) + " " + digest_text(fnv1a64(Bytes(file.begin() + 4, file.end()))));
    }
    return lines;
}

} // namespace kit
