// The setup worker's preparation mode: turns the user's ROM image into the data folder kest-data-v15 that the game
// reads. The run verifies and extracts the image, has the writers of the prepared files fill a staging folder
// (".kest-setup-" and a random suffix, in the install folder), writes the `ready` marker and moves the folder into
// place in one rename. Progress lines go into kest-setup.log, which the launcher reads while the worker writes it.
// A run holds the install folder's lock (.kest-setup.lock) from before its log is opened, so that a second run in
// the same folder refuses at once; it holds a lock beside its staging folder too, and removes at its start the
// staging folders of earlier runs whose lock nobody holds (runs that were killed).
#pragma once

#include "game/shell/runtime/rom_image.h"
#include "setup_worker/worker_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// Names in the install folder.
inline constexpr const char* kDataFolderName = "kest-data-v15";
inline constexpr const char* kLogName = "kest-setup.log";
inline constexpr const char* kStagingPrefix = ".kest-setup-";
// The staging folder's suffix (hexadecimal digits), and what its lock's name adds to the folder's.
inline constexpr size_t kStagingSuffixDigits = 8;
inline constexpr const char* kStagingLockSuffix = ".lock";
// The lock a run holds on the install folder from before its log is opened until it ends.
inline constexpr const char* kRunLockName = ".kest-setup.lock";

// What a writer of prepared files works from: the verified image, the worker's data files and the staged data
// folder (its files go below stage/build/native).
struct PrepareContext {
    const std::vector<uint8_t>& image;
    const WorkerData& data;
    std::string stage;
};

// The inputs of the sound driver pack besides the extracted sound archive.
struct SoundInputs {
    native_rom::ByteView arm7; // the ARM7 program
    native_rom::ByteView volume_table; // the 724 bytes of the ARM9 program at handheld address 0x02151634
};

// The writers of the prepared files, one per run step, in the order of the run. Each writes its files below the
// stage and throws on a failed check.
struct PrepareWriters {
    // ui_data.bin and map_catalog.bin.
    void (*text_and_maps)(const PrepareContext& context);
    // presentation.bin, commander_rules.bin, startup.bin, survival.bin, combat_arena.bin and intro_data_v2.bin.
    void (*graphics_and_presentation)(const PrepareContext& context);
    // The twelve battle-art files, then campaign_events.bin.
    void (*battle_graphics)(const PrepareContext& context);
    // campaign_credits.bin.
    void (*campaign_credits)(const PrepareContext& context);
    // build/native-audio-driver/kest.bin.
    void (*sound_pack)(const PrepareContext& context, const SoundInputs& inputs);
};

// The readiness list of a data folder: "" when `folder` is complete, else the first test that fails (e.g. "ready is
// not a file"). Throws SetupError naming a built-in value that is not pinned in this build, since an unpinned value
// never passes.
std::string data_folder_problem(const std::string& folder);

// The run steps: returns after a completed preparation or when the data folder is already complete; throws an
// error whose text is the message to report otherwise. Earlier runs' staging folders whose lock nobody holds are
// removed first, whatever the data folder's state; the run's own staging folder is removed in every case (after a
// completed preparation right after the final rename, before progress 100); an existing kest-data-v15 is never
// changed.
void prepare(const std::string& rom, const std::string& install, const WorkerData& data, const PrepareWriters& writers);

// The entry: "--update-check" and "--update-apply" go to the updater; "-h" or "--help" prints the usage (status
// 0); otherwise exactly the ROM path and the install folder (else the usage on standard error, status 2). Takes the
// install folder's lock and opens kest-setup.log in it; when it cannot (no such folder, another run holding the lock,
// a link, a folder or a FIFO at the log's name) it says why on standard error, changes nothing and ends with status
// 1. Then sends standard output and standard error into the log, runs `prepare` and ends with status 0, or prints
// "Setup failed: " and the message into the log and, once the streams are back, on standard error, and ends with
// status 1.
int worker_main(int argc, char** argv, const WorkerData& data, const PrepareWriters& writers);

} // namespace setup
