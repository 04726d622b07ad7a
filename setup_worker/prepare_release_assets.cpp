#include "setup_worker/prepare_release_assets.h"

#include "game/shell/runtime/native_data.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/std_streams.h"
#include "setup_worker/extract_rom.h"
#include "setup_worker/launcher_update.h"
#include "setup_worker/prepare_driver_data.h"
#include "setup_worker/prepare_native_campaign.h"
#include "setup_worker/prepare_native_presentation.h"
#include "setup_worker/setup_error.h"
#include "setup_worker/worker_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace setup {

namespace {

// The load address the ARM9 program must have, and where the sound driver's volume table lies in it.
constexpr uint32_t kArm9Base = 0x02000000;
constexpr uint32_t kVolumeTableAddress = 0x02151634;
constexpr uint32_t kVolumeTableSize = 724;
// How many random names the run tries for its staging folder.
constexpr int kStagingAttempts = 64;

constexpr const char* kUsage = "usage: prepare_release_assets ROM INSTALL\n"
                               "  ROM      your ROM image of the handheld game\n"
                               "  INSTALL  the folder that receives kest-setup.log and the data folder "
                               "kest-data-v15\n"
                               "       prepare_release_assets --update-check | --update-apply ...\n";

// The battle-art files, in the order of the readiness list.
constexpr const char* kBattleArtFiles[] = { "land.bin", "cutscene.bin", "factory.bin", "corner.bin", "field_v3.bin",
    "cpu.bin", "day.bin", "tilefx.bin", "capture.bin", "objectfx.bin", "blastfx.bin", "cargo.bin" };

std::string prepare_system_error(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// True for a name that a run gives its staging folder (".kest-setup-" and eight lower-case hexadecimal digits), or
// with `lock` the name of that folder's lock (the same followed by ".lock").
bool staging_name(const std::string& name, bool lock)
{
    const size_t prefix = std::strlen(kStagingPrefix);
    const size_t length = prefix + kStagingSuffixDigits + (lock ? std::strlen(kStagingLockSuffix) : 0);
    if (name.size() != length || name.compare(0, prefix, kStagingPrefix) != 0
        || (lock && name.compare(prefix + kStagingSuffixDigits, std::string::npos, kStagingLockSuffix) != 0))
        return false;
    for (size_t at = prefix; at < prefix + kStagingSuffixDigits; ++at)
        if (std::strchr("0123456789abcdef", name[at]) == nullptr || name[at] == '\0')
            return false;
    return true;
}

// Fixed: a run killed before its end left its staging folder (tens of megabytes) for good. A run holds the lock
// beside its staging folder (".lock" appended) from before the folder exists until after it is gone; at the start
// of a run every staging folder of the install folder whose lock nobody holds is an earlier run's leftover and is
// removed, with its lock. Only real folders and files of the run's own names are touched, never a link.
void remove_stale_staging(const std::string& install)
{
    for (const std::string& name : platform::list_dir(install)) {
        const bool folder = staging_name(name, false);
        if (!folder && !staging_name(name, true))
            continue;
        const std::string path = install + "/" + name;
        const std::string lock_path = folder ? path + kStagingLockSuffix : path;
        if (platform::path_is_link(path) || platform::path_is_link(lock_path)
            || (folder ? !platform::dir_exists(path) : !platform::file_exists(path)))
            continue;
        platform::ExclusiveFile lock;
        if (!lock.open(lock_path))
            continue; // a live run's
        if (folder)
            platform::remove_tree(path);
        lock.close();
        if (!platform::path_exists(lock_path.substr(0, lock_path.size() - std::strlen(kStagingLockSuffix))))
            platform::remove_file(lock_path);
    }
}

// The staging folder of one run: created with a fresh random name in the install folder, removed with everything
// in it by remove() or when the run ends. Its lock is held from before the folder is made until after it is removed.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& install)
    {
        std::random_device seed;
        std::mt19937 random(seed());
        for (int attempt = 0; attempt < kStagingAttempts && path_.empty(); ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
            const std::string candidate = install + "/" + kStagingPrefix + suffix;
            if (platform::path_is_link(candidate + kStagingLockSuffix) || !lock_.open(candidate + kStagingLockSuffix))
                continue;
            if (platform::make_new_dir(candidate))
                path_ = candidate;
            else
                lock_.close();
        }
        if (path_.empty())
            throw SetupError(prepare_system_error("Cannot create a staging folder in", install));
    }
    ~StagingFolder() { remove(); }
    // Removes the folder with everything in it, then its lock.
    void remove()
    {
        if (!lock_.is_open())
            return;
        platform::remove_tree(path_);
        lock_.close();
        platform::remove_file(path_ + kStagingLockSuffix);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    platform::ExclusiveFile lock_;
    std::string path_;
};

// The lock of the install folder (kRunLockName), held from before the log is opened until the run ends, so that a
// second worker in the same folder neither writes into the first one's log nor prepares beside it. The system's own
// file lock holds it, so a killed run's lock is free again at once; the file is removed when the run ends.
class RunLock {
public:
    RunLock() = default;
    ~RunLock() { release(); }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock of `install`: "" when taken, else why not.
    std::string take(const std::string& install)
    {
        const std::string path = install + "/" + kRunLockName;
        if (platform::path_is_link(path))
            return "Refusing symbolic link or reparse point: " + path;
        errno = 0;
        if (lock_.open(path)) {
            path_ = path;
            return "";
        }
        // A lock held elsewhere fails with EWOULDBLOCK (Windows: a sharing violation, errno untouched).
        const int error = errno;
        if (platform::file_exists(path) && (error == 0 || error == EWOULDBLOCK || error == EAGAIN))
            return "Another setup is running in " + install + "; wait until it ends, then retry.";
        return "Cannot create the lock " + path + ": " + std::strerror(error);
    }
    // Removes the lock's file and lets the lock go. Where a held file cannot be removed (Windows), it is removed after
    // it is let go, unless another run took it meanwhile.
    void release()
    {
        if (!lock_.is_open())
            return;
        const bool removed = platform::remove_file(path_);
        lock_.close();
        if (!removed)
            platform::remove_file(path_);
    }

private:
    platform::ExclusiveFile lock_;
    std::string path_;
};

// Opens kest-setup.log in place (created or emptied); nullptr with the reason in `problem` when it cannot. A link
// there is refused and never written through; a folder, a FIFO or a device is refused without waiting on it.
std::FILE* open_log(const std::string& path, std::string* problem)
{
    if (platform::path_is_link(path)) {
        *problem = "Refusing symbolic link or reparse point: " + path;
        return nullptr;
    }
    if (platform::other_than_file_exists(path)) {
        *problem = "Cannot open the log " + path + ": not a regular file";
        return nullptr;
    }
    std::FILE* log = platform::open_output_file(path, false);
    if (log == nullptr) {
        const int error = errno;
        *problem = error == ELOOP ? "Refusing symbolic link or reparse point: " + path
                                  : "Cannot open the log " + path + ": "
                + (error == EINVAL ? std::string("not a regular file") : std::string(std::strerror(error)));
    }
    return log;
}

// Why the install folder cannot take a run, "" when it can.
std::string install_problem(const std::string& install)
{
    if (platform::dir_exists(install))
        return "";
    // Fixed: these two lines lacked the "Setup failed: " of every other failure and named no next step.
    if (platform::path_exists(install))
        return "Setup failed: The install folder " + install
            + " is not a folder. Name an existing folder as the second argument and run the setup again.";
    return "Setup failed: The install folder " + install
        + " does not exist. Create it, or name an existing folder as the second argument, and run the setup again.";
}

bool updater_argument(const char* argument)
{
    return std::strcmp(argument, "--update-check") == 0 || std::strcmp(argument, "--update-apply") == 0;
}

bool help_argument(const char* argument)
{
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

} // namespace

std::string data_folder_problem(const std::string& folder)
{
    const std::string native = folder + "/build/native/";
    auto file = [&](const char* name) { return platform::file_exists(native + name); };
    if (!platform::file_exists(folder + "/ready"))
        return "ready is not a file";
    if (!platform::dir_exists(folder + "/extract/files"))
        return "extract/files is not a folder";
    if (!valid_pack(folder + "/build/native-audio-driver/kest.bin"))
        return "build/native-audio-driver/kest.bin fails the pack test";
    if (!file("ui_data.bin"))
        return "build/native/ui_data.bin is not a file";
    if (!valid_campaign(native + "campaign_events.bin"))
        return "build/native/campaign_events.bin fails the campaign test";
    for (const char* name : { "campaign_credits.bin", "presentation.bin", "commander_rules.bin", "startup.bin" })
        if (!file(name))
            return std::string("build/native/") + name + " is not a file";
    if (!valid_survival(native + "survival.bin"))
        return "build/native/survival.bin fails the Survival test";
    for (const char* name : { "combat_arena.bin", "intro_data_v2.bin", "map_catalog.bin" })
        if (!file(name))
            return std::string("build/native/") + name + " is not a file";
    for (const char* name : kBattleArtFiles)
        if (!file(name))
            return std::string("build/native/") + name + " is not a file";
    return "";
}

void prepare(const std::string& rom, const std::string& install, const WorkerData& data, const PrepareWriters& writers)
{
    const std::string destination = install + "/" + kDataFolderName;
    // Fixed: a run that found the data folder complete returned before this cleaning, so a run killed between its
    // final rename and the removal of its staging folder left that folder and its lock for good.
    remove_stale_staging(install);
    if (platform::path_exists(destination)) {
        if (!data_folder_problem(destination).empty())
            throw SetupError("Rename the incomplete kest-data-v15 folder and retry setup.");
        emit_progress(100, "Game data is already prepared");
        say("Game data is already prepared.");
        return;
    }
    data.require_all();

    StagingFolder staging(install);
    const std::string stage = staging.path() + "/data";
    if (!platform::make_dir(stage))
        throw SetupError(prepare_system_error("Cannot create", stage));

    emit_progress(5, "Verifying ROM");
    say("Verifying the ROM and extracting game files.");
    const std::vector<uint8_t> image = extract(rom, data, stage);
    const PrepareContext context { image, data, stage };

    emit_progress(25, "Preparing original text and maps");
    say("Preparing original font, text, and campaign events.");
    writers.text_and_maps(context);

    emit_progress(32, "Preparing graphics and presentation");
    writers.graphics_and_presentation(context);

    emit_progress(45, "Preparing battle graphics");
    writers.battle_graphics(context);

    emit_progress(60, "Preparing campaign credits");
    writers.campaign_credits(context);

    emit_progress(70, "Preparing real-time sound data");
    const native_rom::ProgramWords arm7 = native_rom::program_words(image, native_rom::kArm7Words);
    const native_rom::ProgramWords arm9 = native_rom::program_words(image, native_rom::kArm9Words);
    if (arm9.load_address != kArm9Base)
        throw SetupError("Unexpected ARM9 base");
    const SoundInputs sound { native_rom::image_region(image, arm7.rom_offset, arm7.size, "the ARM7 program"),
        native_rom::image_region(image, static_cast<uint64_t>(arm9.rom_offset) + (kVolumeTableAddress - kArm9Base),
            kVolumeTableSize, "the volume table") };
    writers.sound_pack(context, sound);

    emit_progress(92, "Finalising installation");
    std::FILE* ready = platform::create_new_file(stage + "/ready");
    if (ready == nullptr || std::fclose(ready) != 0)
        throw SetupError(prepare_system_error("Cannot create", stage + "/ready"));
    if (!platform::rename_new(stage, destination))
        throw SetupError(prepare_system_error("Cannot move the prepared data folder to", destination));
    staging.remove();

    emit_progress(100, "Setup completed");
    say("Setup completed.");
}

int worker_main(int argc, char** argv, const WorkerData& data, const PrepareWriters& writers)
{
    if (argc >= 2 && updater_argument(argv[1]))
        return update_main(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (help_argument(argv[i])) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string rom = argv[1];
    const std::string install = argv[2];
    // Fixed: a run whose log could not be opened (a missing install folder, a folder at the log's name) ended with
    // status 1 and no word anywhere, and a FIFO there held it for good; every failure before the log says why on
    // standard error. A link at the log is refused as the updater refuses one at its log.
    std::string problem = install_problem(install);
    RunLock lock;
    if (problem.empty())
        problem = lock.take(install);
    const std::string log_path = install + "/" + kLogName;
    std::FILE* log = problem.empty() ? open_log(log_path, &problem) : nullptr;
    if (log == nullptr) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    int status = 0;
    std::string failure;
    {
        const platform::StdStreamsRedirect redirect(log);
        if (!redirect.active()) {
            status = 1;
            failure = "Cannot send the output into the log " + log_path;
        } else {
            try {
                prepare(rom, install, data, writers);
            } catch (const std::exception& error) {
                failure = std::string("Setup failed: ") + error.what();
                say(failure);
                status = 1;
            }
        }
    }
    std::fclose(log);
    lock.release();
    // Fixed: a run from a terminal said nothing there when it failed (the reason went only into the log); the
    // failure line goes to the caller's standard error too, once the streams are back.
    if (!failure.empty())
        std::fprintf(stderr, "%s\n", failure.c_str());
    return status;
}

} // namespace setup
