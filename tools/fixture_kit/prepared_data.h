// A whole synthetic prepared data folder: every file the presentation chain loads, with the defaults of each
// writer, and the digests of the fixed-payload files pinned (through port_pin_set), so that
// port_native_presentation_load (game/program/load_chain.h) succeeds on it.
#pragma once

#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <string>
#include <vector>

namespace kit {

// A fresh, empty prepared folder in a temporary folder of its own, named by KEST_DATA while the object lives
// (one per test).
class NativeDataFolder {
public:
    explicit NativeDataFolder(const std::string& label);
    PreparedFolder& folder() { return folder_; }

private:
    TempDir dir_;
    PreparedFolder folder_;
    ScopedEnv env_;
};

// Writes ui_data.bin, presentation.bin, survival.bin, commander_rules.bin, the battle art files (land, cutscene,
// factory, field_v3, corner), cpu.bin, day.bin, the five effect files and the `ready` marker; pins the digests of
// presentation.bin, survival.bin and commander_rules.bin. False when a file could not be written.
bool write_prepared_data(PreparedFolder& folder);

// The settings-table lines ("NAME VALUE") of the digests write_prepared_data pinned, for KEST_PINNED_VALUES.
std::vector<std::string> prepared_data_pins(const PreparedFolder& folder);

// kest_fixture prepared-folder [--other-battle-data] [--other-front-data] [--holding-effects] DIR: writes a complete
// synthetic kest-data-v15 folder below DIR (the rules tests' data, on which the direct battle of map 1 prepares, with
// the tile-code tables in its ROM tree; the kit's sound driver pack; empty files where the kit has no writer) and,
// beside it, DIR/pinned-values.txt with the digests (the sound pack's among them) and the campaign event layout to pin
// at build time. The game started in DIR takes its data from there. With --other-battle-data map 1 and its rules take
// the other form of smoke_battle.h; with --other-front-data the catalogue and the boot art are those of
// other_front_data.h; with --holding-effects the effect files' animations stop on their frame instead of ending after
// it, so that a unit's explosion never finishes.
int run_prepared_folder_command(int argc, char** argv);

} // namespace kit
