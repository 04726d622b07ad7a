#include "game/program/startup.h"

#include "game/campaign/campaign_events.h"
#include "game/program/load_chain.h"
#include "game/program/main_loop.h"
#include "game/program/program_local.h"
#include "game/program/program_services.h"
#include "game/program/screen_compose.h"
#include "game/program/self_check.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/tile_code_table.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/screen_context.h"
#include "platform/env.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

// The checkout the program was built from (set by the build; empty when unknown).
#ifndef KEST_CHECKOUT_DIR
#define KEST_CHECKOUT_DIR ""
#endif

namespace {

// The usage text before and after the list of self-check runs, and the width the list is wrapped at.
// Fixed: "--help" named none of the self-check runs and an unknown option printed a second usage line that named
// only some of them; both print this one text now. The launcher whose Options page remaps the keys exists on
// Windows only; elsewhere KEST_INPUT_BINDINGS carries the bindings (the text the launcher writes).
constexpr const char* kUsageHead
    = "Usage: kest_battle_live [-qv | -s] [--log] [--unlock-campaign] [--profile N] [--campaign-preview N]\n"
      "                        [--battle | --intro-preview | SELF-CHECK]\n"
      "       kest_battle_live [--log] (--check-data | --check-retail-save PATH | --import-save PATH ... | --help)\n"
      "--check-data  Validate local startup data without opening a window.\n"
      "--log  Write diagnostics to kest-debug.log in the working directory.\n"
      "-qv  Dual screen (default), two 256x192 displays\n"
      "-s   Single screen, one 256x192 display (Tab / configured binding swaps top/bottom)\n"
      "--check-retail-save PATH  Validate a retail save without writing anything.\n"
      "--import-save PATH [--profile 1..3] [--record 1..6] imports a retail save and exits.\n"
      "--profile N selects an imported profile at startup.\n"
      "--unlock-campaign makes all playable missions selectable with Q/E.\n"
      "--campaign-preview N opens a staged campaign mission (1-28) for development.\n"
      "--battle starts a battle on map 1 at once.\n"
      "--intro-preview plays the original ten-scene intro.\n"
      "SELF-CHECK, the developers' runs (each prints its PASS line and exits 0, or exits 1):\n";
constexpr const char* kUsageTail
    = "M toggles mute. Default controls: Z/Space confirm, X back, arrows select, Enter Start.\n"
      "Remap them in the launcher's Options (Windows) or with KEST_INPUT_BINDINGS.\n";
constexpr size_t kUsageWidth = 120;
constexpr const char* kUsageIndent = "  ";

using program_state::main_screen;
using program_state::program;

// The data folder and its parts.
// What a start without usable prepared data, and the data check then, say to do next.
constexpr const char* kPrepareDataFirst
    = "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM first.\n";
// What follows the lines of a start or a data check that found no prepared data: what can be done in this build,
// before the command that starts the fixture kit's folder.
constexpr const char* kDataNextStep
    = "To start, set KEST_DATA to a prepared kest-data-v15 folder's build/native and KEST_FILES to its "
      "extract/files,\nor try the game on the fixture kit's synthetic folder: ";
// What follows a prepared file that was found but could not be read: the folder is prepared again from the ROM.
constexpr const char* kPrepareAgain
    = "Prepare the data folder again: with the launcher's Setup (Windows) or the setup worker "
      "(prepare_release_assets).\n";
// The fixture kit's play script, relative to the checkout.
constexpr const char* kFixtureScript = "scripts/play-fixture.sh";
// The indent of the items of a list printed one item a line.
constexpr const char* kListIndent = "  ";
// What the data check says after the campaign event loader's line when the build pins no layout table: before the
// command that checks the fixture kit's folder with a build that pins it, and after it.
constexpr const char* kUnpinnedLayoutNextStep
    = "This build cannot start campaign or Survival battles, as it pins no campaign event layout; the rest of the "
      "game plays.\n"
      "A build that passes this check is configured with -DKEST_PINNED_VALUES=FILE naming a pin file that holds\n"
      "campaign_events.layout. The fixture kit's data folder carries its own, pinned-values.txt, with which this "
      "command\nbuilds the game and checks the folder:\n";
constexpr const char* kUnpinnedLayoutLastStep
    = "For a folder prepared from a ROM image, kest_pins FOLDER prints the digests to pin, and the layout line comes "
      "from the\nproject's maintainer.\n";
constexpr const char* kDataFolder = "kest-data-v15";
constexpr const char* kExtractedTree = "extract/files";
constexpr const char* kPayloadTree = "test-assets/payload/extract/files";
constexpr const char* kAudioDriverFolder = "build/native-audio-driver";
constexpr const char* kPayloadAudioDriverFolder = "test-assets/payload/build/native-audio-driver";
// The sound pack's place beside the prepared files' folder, build/native.
constexpr const char* kAudioDriverPackName = "native-audio-driver/kest.bin";
// The handheld port's path buffer: paths of 260 characters or more do not fit.
constexpr size_t kStartupPathCapacity = 260;
// Campaign preview missions, and the map id of mission 1 less one.
constexpr uint32_t kPreviewMissions = 28;
constexpr uint32_t kPreviewMapBase = 223;
// Profiles 1..3 on the command line, records 0..6.
constexpr uint32_t kProfiles = 3;
constexpr uint32_t kRecords = 6;
// The handheld save's progress image: the record mask and the battle records.
constexpr uint32_t kRecordMaskOffset = 58324;
constexpr uint32_t kFirstRecordOffset = 5764;
constexpr uint32_t kRecordSize = 8760;
constexpr uint32_t kRecordRestorableByte = 224;
constexpr uint32_t kRetailMessageCapacity = 192;
// The intro preview's frame limit and the track whose timing the intro follows.
constexpr uint32_t kIntroFrameLimit = 4001;
constexpr int32_t kTrackIntro = 41;
// The intro preview's self-check run dumps both screens into this folder every kIntroDumpEvery frames.
constexpr const char* kIntroDumpFolder = "build/native";
constexpr uint32_t kIntroDumpEvery = 120;
// The COs of the direct battle.
constexpr uint32_t kDirectCoPlayer1 = 20;
constexpr uint32_t kDirectCoPlayer2 = 4;

// Characters of a UTF-8 text counted as UTF-16 code units (the length the handheld port's wide paths have).
size_t wide_length(const std::string& text)
{
    size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0u) != 0x80u)
            ++units;
        if (c >= 0xF0u)
            ++units;
    }
    return units;
}

// The system's separators: '/' everywhere, and '\' where it is the system's own.
const char* system_separators()
{
    return platform::path_separator() == '\\' ? "\\/" : "/";
}

// folder + separator + relative (its '/' turned into the system's separator); nothing when it does not fit.
std::optional<std::string> join_path(const char* folder, const char* relative)
{
    if (folder == nullptr || relative == nullptr)
        return std::nullopt;
    const char separator = platform::path_separator();
    std::string path = folder;
    path += separator;
    for (const char* c = relative; *c != '\0'; ++c)
        path += *c == '/' ? separator : *c;
    if (wide_length(path) >= kStartupPathCapacity)
        return std::nullopt;
    return path;
}

bool is_drive_root(const std::string& path)
{
    return path.size() == 3 && path[1] == ':';
}

bool is_slash_root(const std::string& path)
{
    return path == "/";
}

// Cuts a path at its last separator; a root keeps its separator. False when it has none.
bool cut_last_separator(std::string& path, const char* separators)
{
    size_t at = path.find_last_of(separators);
    if (at == std::string::npos)
        return false;
    if (at == 2 && path[1] == ':')
        path.resize(3);
    else if (at == 0)
        path.resize(1);
    else
        path.resize(at);
    return true;
}

// The folder holds the complete data folder or an extracted ROM tree.
bool holds_game_files(const std::string& folder)
{
    const char* path = folder.c_str();
    return port_windows_has_prepared_assets(path) != 0 || port_windows_has_directory(path, kExtractedTree) != 0
        || port_windows_has_directory(path, kPayloadTree) != 0;
}

bool env_unset(const char* name)
{
    return !platform::env_get(name).has_value();
}

// A data variable (KEST_DATA, KEST_FILES, KEST_AUDIO_DRIVER_PACK) that is empty counts as unset, as the data opener
// takes KEST_DATA.
bool data_variable_unset(const char* name)
{
    return platform::env_get(name).value_or("").empty();
}

void set_default(const char* name, const char* value)
{
    if (data_variable_unset(name))
        platform::env_set(name, value);
}

// A non-empty decimal number that uses the whole text, within 0..limit.
bool parse_number(const char* text, uint32_t limit, uint32_t* out)
{
    if (text == nullptr || *text == '\0')
        return false;
    uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(*c - '0');
        if (value > limit)
            return false;
    }
    *out = static_cast<uint32_t>(value);
    return true;
}

enum class RetailOperation { None, Check, Import };

// The parsed command line.
struct CommandLine {
    int two_screens = 1;
    int screen_chosen = 0;
    int unlock_campaign = 0;
    uint32_t preview = 0; // campaign preview mission, 0 = none
    const char* save_path = nullptr;
    RetailOperation operation = RetailOperation::None;
    uint32_t profile = 0; // 0..2
    uint32_t record = 0; // 0 = none, 1..6
    std::vector<std::string> extra;
    std::vector<std::string> searched; // the folders the working-folder search tried, in order
};

// Scans the arguments; -1 to go on, else the exit status of a bad command line.
int parse_command_line(int argc, char** argv, CommandLine* line)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] != nullptr ? argv[i] : "";
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "-qv") == 0 || std::strcmp(arg, "-s") == 0) {
            int two = arg[1] == 'q' ? 1 : 0;
            if (line->screen_chosen != 0 && line->two_screens != two) {
                std::fprintf(stderr, "Choose either -qv or -s, not both\n");
                return 2;
            }
            line->screen_chosen = 1;
            line->two_screens = two;
        } else if (std::strcmp(arg, "--log") == 0) {
            if (port_diagnostic_open("kest-debug.log") != 0) {
                std::perror("kest-debug.log");
                return 2;
            }
        } else if (std::strcmp(arg, "--unlock-campaign") == 0) {
            line->unlock_campaign = 1;
        } else if (std::strcmp(arg, "--campaign-preview") == 0 && next != nullptr) {
            uint32_t mission = 0;
            // Fixed: a number outside 1..28 got the text of a mission that is not staged, which names no range.
            if (!parse_number(next, kPreviewMissions, &mission) || mission == 0) {
                std::fprintf(stderr, "Campaign preview must be a mission number from 1 to %u.\n",
                    static_cast<unsigned>(kPreviewMissions));
                return 2;
            }
            if (svc().campaign.port_campaign_map(mission + kPreviewMapBase) == 0) {
                std::fprintf(stderr, "Campaign preview must be a staged story mission or lab mission 26-28.\n");
                return 2;
            }
            line->preview = mission;
            ++i;
        } else if (std::strcmp(arg, "--import-save") == 0 || std::strcmp(arg, "--check-retail-save") == 0) {
            if (line->operation != RetailOperation::None) {
                std::fprintf(stderr, "Choose only one retail save operation.\n");
                return 2;
            }
            if (next == nullptr) {
                std::fprintf(stderr, "A retail save path is required.\n");
                return 2;
            }
            line->operation = arg[2] == 'i' ? RetailOperation::Import : RetailOperation::Check;
            line->save_path = next;
            ++i;
        } else if ((std::strcmp(arg, "--profile") == 0 || std::strcmp(arg, "--record") == 0) && next != nullptr) {
            bool profile = arg[2] == 'p';
            uint32_t value = 0;
            if (!parse_number(next, profile ? kProfiles : kRecords, &value) || (profile && value == 0)) {
                std::fprintf(stderr, "Invalid retail profile or record number\n");
                return 2;
            }
            if (profile)
                line->profile = value - 1;
            else
                line->record = value;
            ++i;
        } else {
            line->extra.emplace_back(arg);
        }
    }
    return -1;
}

bool single_extra(const CommandLine& line, const char* name)
{
    return line.extra.size() == 1 && line.extra[0] == name;
}

bool is_self_check_option(const std::string& arg)
{
    for (const char* option : port_self_check_options())
        if (arg == option)
            return true;
    return false;
}

// An extra argument that names an option of the program: a one-shot mode, a start option or a self-check run (each
// run when given alone), or an option whose value is missing.
bool names_an_option(const std::string& arg)
{
    static const char* const kModes[] = { "--help", "-h", "--check-data", "--intro-preview", "--battle",
        "--campaign-preview", "--profile", "--record" };
    for (const char* mode : kModes)
        if (arg == mode)
            return true;
    return is_self_check_option(arg);
}

// Loads the prepared data every start needs; port_native_reading then tells the file a failure was reading.
bool load_shared_data()
{
    port_native_reading_clear();
    return port_native_ui_load() != 0 && port_native_startup_load() != 0 && port_native_presentation_load() != 0;
}

// The prepared data folder below the working folder, when it is there but not complete and KEST_DATA does not
// name another: says which entry of the readiness list is missing and answers false. True otherwise.
bool data_folder_complete()
{
    const std::string gap = port_data_folder_gap();
    if (gap.empty())
        return true;
    std::fprintf(stderr,
        "The prepared data folder %s is incomplete: %s. Rename the incomplete kest-data-v15 folder and retry "
        "setup.\n",
        (platform::current_dir() + platform::path_separator() + kDataFolder).c_str(), gap.c_str());
    return false;
}

// The items of a list, one a line, indented.
std::string list_lines(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += kListIndent + item + "\n";
    return text;
}

// Where the prepared files were looked for, when none of them was found there.
std::string not_found_lines(const CommandLine& line)
{
    if (const std::optional<std::string> folder = port_native_data_folder())
        return "The prepared files were looked for only in KEST_DATA's folder:\n"
            + list_lines({ port_native_absolute(*folder) });
    const std::string working = platform::current_dir();
    const char separator = platform::path_separator();
    std::string where = "The prepared files were looked for in:\n"
        + list_lines({ working + separator + kDataFolder + separator + "build" + separator + "native",
            working + separator + "build" + separator + "native" });
    if (!line.searched.empty())
        return where + "below the working folder, chosen after looking for a data folder in:\n"
            + list_lines(line.searched);
    if (!env_unset("KEST_LAUNCHER_WORKDIR"))
        return where + "below the working folder (KEST_LAUNCHER_WORKDIR is set, so no other folder was searched).\n";
    return where + "below the working folder.\n";
}

// The line that heads a prepared file of a folder that was found, by how the file stands; nullptr when the file that
// was read is no longer there (then nothing of the folder is known for sure).
const char* found_file_heading(const NativeReading& read)
{
    switch (read.state) {
    case NativeFileState::Opened:
        return platform::file_exists(read.path) ? "A prepared file was found but is damaged:\n" : nullptr;
    case NativeFileState::Missing: return "A prepared file is missing from the data folder:\n";
    case NativeFileState::NotAFile: return "A prepared file of the data folder is not a file:\n";
    case NativeFileState::Unopened: return "A prepared file of the data folder could not be opened:\n";
    }
    return nullptr;
}

// Fixed: the line after a failed data load only said to prepare data from the ROM, which a build from the repository
// cannot do, and named neither KEST_DATA nor the folders the working-folder search had looked in. That line stays as
// it was; these follow it. When the load failed on a prepared file of a folder that was found (the file it read last
// is there, or an earlier file opened from the folder), that file is named and the folder is to be prepared again;
// the folders looked in and the ways to start fit only when no file was found. Lists go one item a line, so that no
// line runs far past 120 columns.
// Fixed: a file missing from a folder whose earlier files had opened (or a folder at its name) got the advice for no
// folder found: where the files were looked for, and to set KEST_DATA.
void print_data_guidance(const CommandLine& line)
{
    if (const std::optional<NativeReading> read = port_native_reading()) {
        if (const char* heading = found_file_heading(*read)) {
            const std::string text = heading + list_lines({ port_native_absolute(read->path) });
            std::fprintf(stderr, "%s%s", text.c_str(), kPrepareAgain);
            return;
        }
    }
    const std::string text = not_found_lines(line) + kDataNextStep + port_fixture_script_command(KEST_CHECKOUT_DIR);
    std::fprintf(stderr, "%s\n", text.c_str());
}

int check_data(const CommandLine& line)
{
    if (!data_folder_complete())
        return 1;
    const ProgramServices& s = svc();
    // Fixed: without a data folder the check ended with the opener's line alone, where a plain start says what to do
    // next; it gives the same hint now.
    if (!load_shared_data()) {
        std::fputs(kPrepareDataFirst, stderr);
        print_data_guidance(line);
        return 1;
    }
    if (port_native_campaign_load() == 0) {
        // Fixed: a build without the campaign event layout (every build from the repository alone) failed the check
        // with the loader's line alone, which told a player neither what it means nor how to get a build that passes.
        if (port_native_campaign_refused_unpinned())
            std::fprintf(stderr, "%s%s%s", kUnpinnedLayoutNextStep,
                list_lines({ port_fixture_script_command(KEST_CHECKOUT_DIR) + " --check-data" }).c_str(),
                kUnpinnedLayoutLastStep);
        return 1;
    }
    if (s.port.port_sdl_check_sound_pack() == 0)
        return 1;
    // Fixed: the check stopped there, so a folder whose map catalog, credits, Combat arena or intro data the game
    // refuses was reported as good. Every other prepared file the game reads is loaded as the game loads it (the
    // battle art, computer-player, day and effect files already by the presentation chain above). The check names
    // why the map catalog is refused, which play leaves to the log.
    port_native_maps_print_refusals(1);
    if (port_native_maps_load() == 0 || s.campaign.port_campaign_credits_check() == 0
        || s.combat.port_combat_arena_check() == 0 || s.intro.port_intro_data_check() == 0)
        return 1;
    // Fixed: a data folder named by KEST_DATA without the extracted ROM tree passed the check, and the start then
    // failed on the title's first file; the art the front end opens first is loaded here as the start loads it.
    if (s.front.port_front_check_art() == 0)
        return 1;
    // Texts that the data leaves blank are named; the data itself is valid, so the check still succeeds.
    s.front.port_front_check_texts();
    std::printf("Native UI, startup, presentation, event and sound data loaded successfully.\n");
    return 0;
}

int check_retail_save(const CommandLine& line)
{
    if (line.record != 0) {
        std::fprintf(stderr, "--record requires --import-save.\n");
        return 2;
    }
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[kRetailProgressImageSize]);
    if (!image) {
        std::fprintf(stderr, "Not enough memory to validate retail save.\n");
        return 1;
    }
    char message[kRetailMessageCapacity] = "";
    if (svc().saves.port_retail_save_read(line.save_path, image.get(), message, kRetailMessageCapacity) == 0) {
        std::fprintf(stderr, "%s\n", message);
        return 1;
    }
    std::printf("Retail save is valid.\n");
    return 0;
}

// Installs the user's save as the imported progress: -1 to go on, else the exit status. A failure is said on
// standard error, a success on standard output; with "--record" too, the install's own text is printed first, before
// the battle import's line.
int install_retail_save(const CommandLine& line)
{
    port_task_init(&main_screen.main_runtime);
    port_event_prepare();
    if (svc().saves.port_retail_save_install(line.save_path, line.profile) == 0) {
        std::fprintf(stderr, "%s\n", svc().saves.port_retail_save_message());
        return 1;
    }
    std::printf("%s\n", svc().saves.port_retail_save_message());
    std::fflush(stdout); // before the battle import's lines, which may go to standard error
    return -1;
}

uint32_t read_u32le(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
        | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The reason of a failed battle import: the battle save's text; where the record passed its checks and its battle
// could not be prepared, that text is empty, and the latched fault (printed here) or the last logged line says why.
// Fixed: a campaign or Survival record on a build whose campaign event layout is not pinned ended the failure line
// with an empty reason.
const char* battle_import_failure()
{
    const char* message = svc().saves.port_battle_save_message();
    if (message != nullptr && *message != '\0')
        return message;
    if (main_screen.main_runtime.latch.flag != 0 && main_screen.main_runtime.latch.text != nullptr) {
        main_screen.main_runtime.latch.shown = 1;
        return main_screen.main_runtime.latch.text;
    }
    const char* logged = port_diagnostic_last();
    return *logged != '\0' ? logged : "the battle could not be prepared";
}

int import_retail_save(const CommandLine& line)
{
    if (line.record == 0) {
        int status = install_retail_save(line);
        return status < 0 ? 0 : status;
    }
    if (!data_folder_complete())
        return 1;
    if (!load_shared_data()) {
        std::fprintf(stderr, "Prepare game data from the ROM before importing a suspended battle.\n");
        print_data_guidance(line);
        return 1;
    }
    if (svc().saves.port_retail_save_enabled() != 0) {
        std::fprintf(stderr, "Use native save mode to import a battle suspend.\n");
        return 2;
    }
    int status = install_retail_save(line);
    if (status >= 0)
        return status;
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[kRetailProgressImageSize]);
    if (!image)
        return 1;
    char message[kRetailMessageCapacity] = "";
    const uint32_t record = line.record;
    const uint8_t* entry = image.get() + kFirstRecordOffset + kRecordSize * (record - 1);
    // Fixed: an install of the retail save's own ".bak" or ".tmp" file keeps that file aside (with the mode unset:
    // retail mode is refused above, and a native install leaves the user's file where it is), and the record, read
    // again at the file's old name, was said to be missing. The retail save is now the file's unchanged copy and is
    // read in its place.
    std::string again = line.save_path;
    if (!platform::file_exists(again) && port_save_mode() == SaveMode::Default)
        again = port_save_path(kSaveRetailVariable, kSaveRetailDefault);
    // Fixed: a save that cannot be read again counts as one without the record, not as a present record.
    bool present = svc().saves.port_retail_save_read(again.c_str(), image.get(), message, kRetailMessageCapacity) != 0
        && (read_u32le(image.get() + kRecordMaskOffset) >> record & 1u) != 0;
    const uint8_t* profile = svc().saves.port_campaign_profile();
    if (present && entry[kRecordRestorableByte] == 0 && profile != nullptr && profile[kCampaignProfileHardByte] != 0) {
        std::fprintf(stderr, "Progress imported; hard campaign battle restore is not supported.\n");
        return 1;
    }
    if (!present) {
        std::fprintf(
            stderr, "Progress imported; battle record %u is missing or incomplete.\n", static_cast<unsigned>(record));
        return 1;
    }
    program.retail_battle = entry;
    program.retail_battle_ok = 0;
    port_diagnostic_forget();
    port_task_start(&main_screen.main_runtime, main_loop_import_retail_battle_step);
    if (program.retail_battle_ok != 0 && main_screen.main_runtime.latch.flag == 0) {
        std::printf("Battle imported. Launch normally and choose Continue.\n");
        return 0;
    }
    std::fprintf(stderr, "Progress imported; battle import failed: %s\n", battle_import_failure());
    return 1;
}

int intro_preview_failure(uint32_t frames)
{
    const ProgramServices& s = svc();
    const char* error = s.intro.port_boot_sequence_error();
    // Fixed: a sequence still running at the frame limit (or one closed with the window in the self-check run) has
    // no error of its own, and the failure line ended with an empty reason.
    if (error == nullptr || *error == '\0')
        error = "the sequence did not end";
    std::fprintf(stderr, "Intro preview failed at scene %u frame %u: %s\n",
        static_cast<unsigned>(s.intro.port_boot_sequence_scene()), static_cast<unsigned>(frames), error);
    s.intro.port_boot_sequence_close();
    s.port.port_sdl_close();
    return 1;
}

// The intro preview; `smoke` is its self-check run: no keys or touches reach the sequence, the two screens are
// dumped every kIntroDumpEvery frames, and a sequence that has not ended when the window closes is a failure.
int intro_preview(bool smoke)
{
    const ProgramServices& s = svc();
    if (smoke)
        self_check_use_run_clock();
    if (s.port.port_sdl_open("Korvath | Original intro preview") != 0)
        return 1;
    uint32_t frames = 0;
    if (s.intro.port_boot_sequence_begin() != 0)
        return intro_preview_failure(frames);
    s.port.port_sdl_intro_view(1);
    if (smoke)
        platform::make_dirs(kIntroDumpFolder);
    uint16_t previous = 0;
    int32_t last_track = -1;
    while (s.intro.port_boot_sequence_active() != 0) {
        uint16_t keys = 0;
        if (s.port.port_sdl_poll(&keys) == 0)
            break;
        int pressed = 0;
        PointerEvent event;
        while (s.port.port_sdl_take_pointer(&event) != 0)
            if (event.type == kPointerPress)
                pressed = 1;
        if (smoke) {
            keys = 0;
            pressed = 0;
        }
        s.intro.port_boot_sequence_input(static_cast<uint16_t>(keys & ~previous & (kKeyA | kKeyStart)), pressed);
        previous = keys;
        int32_t track = s.intro.port_boot_sequence_music();
        if (track != last_track) {
            s.port.port_sdl_music(track);
            last_track = track;
        }
        uint32_t steps = s.port.port_sdl_intro_steps(track == kTrackIntro ? 1 : 0);
        for (uint32_t step = 0; step < steps && s.intro.port_boot_sequence_active() != 0; ++step)
            if (s.intro.port_boot_sequence_step() != 0)
                return intro_preview_failure(frames);
        if (s.intro.port_boot_sequence_draw(program.upper_pixels, 1) != 0
            || s.intro.port_boot_sequence_draw(program.lower_pixels, 0) != 0)
            return intro_preview_failure(frames);
        s.port.port_sdl_upper(program.upper_pixels);
        if (s.port.port_sdl_present(program.lower_pixels) != 0)
            return intro_preview_failure(frames);
        if (smoke && frames % kIntroDumpEvery == 0) {
            char path[64];
            std::snprintf(path, sizeof(path), "%s/intro-live-%02u-%04u.ppm", kIntroDumpFolder,
                static_cast<unsigned>(s.intro.port_boot_sequence_scene()), static_cast<unsigned>(frames));
            dump_frame(path);
        }
        ++frames;
        if (frames >= kIntroFrameLimit && s.intro.port_boot_sequence_active() != 0)
            return intro_preview_failure(frames);
    }
    if (smoke && s.intro.port_boot_sequence_active() != 0)
        return intro_preview_failure(frames);
    std::printf("%s: ten-scene original startup sequence, %u frames\n", smoke ? "PASS" : "Preview ended",
        static_cast<unsigned>(frames));
    s.intro.port_boot_sequence_close();
    s.port.port_sdl_close();
    return 0;
}

// The shut-down after the loop (or after a failure of the start): `failed` for status 1.
int shut_down(bool failed)
{
    const ProgramServices& s = svc();
    s.modes.port_survival_abandon();
    if (!failed && s.saves.port_play_counters_save() == 0)
        port_diagnostic("Could not save play records");
    const int status = failed ? 1 : 0;
    // A latched fault ends the program: its text reaches the console, not only the log.
    if (failed)
        port_fault_print(&main_screen.main_runtime.latch);
    port_diagnostic("Shutdown started (status %d)", status);
    s.front.port_front_close();
    s.cutscene.port_cutscene_reset();
    if (main_loop_battle_launched() != 0)
        s.ai.PortRetailAi_ResetPlayback();
    s.port.port_sdl_close();
    port_task_destroy_all(&main_screen.main_runtime);
    port_memory_reset();
    port_diagnostic("Shutdown complete");
    return status;
}

// The normal start from step 4 on, the loop and the shut-down.
int normal_start(const CommandLine& line)
{
    const ProgramServices& s = svc();
    // The developers' battle runs start on the direct battle too.
    const bool direct_battle
        = single_extra(line, "--battle") || (self_check_current() != nullptr && self_check_front_run() == 0);
    if (!load_shared_data()) {
        std::fputs(kPrepareDataFirst, stderr);
        print_data_guidance(line);
        return 1;
    }
    port_task_init(&main_screen.main_runtime);
    port_event_prepare();
    if (s.saves.port_retail_save_prepare() == 0) {
        std::fprintf(stderr, "Could not open or create the retail save. %s\n", s.saves.port_retail_save_message());
        return 1;
    }
    s.saves.port_retail_progress_load(line.profile);
    s.saves.port_play_counters_load();
    if (line.extra.empty() && line.preview == 0)
        s.saves.port_campaign_progress_open(line.profile);
    s.effects.port_day_banner_enable(self_check_banner_on());
    s.ai.PortRetailAi_DailyEnable(self_check_banner_on());
    s.battle_view.port_input_init();
    s.front.port_front_intro_enable(line.preview != 0 || self_check_intro_on() == 0 ? 0 : 1);
    if (direct_battle) {
        program.selected_map = 1;
        program.launch_kind = LaunchKind::Versus;
        program.initialization_failed = 0;
        main_loop_mark_launched();
        int result = port_task_start(&main_screen.main_runtime, main_loop_initialize_step);
        if (result == -1 || program.initialization_failed != 0) {
            const char* reason
                = main_screen.main_runtime.latch.flag != 0 && main_screen.main_runtime.latch.text != nullptr
                ? main_screen.main_runtime.latch.text
                : "asset load";
            std::fprintf(stderr, "Map initialization failed: %s\n", reason);
            if (main_screen.main_runtime.latch.flag != 0)
                main_screen.main_runtime.latch.shown = 1;
            return shut_down(true);
        }
    } else {
        if (s.front.port_front_init() != 0)
            return shut_down(true);
        port_diagnostic_forget();
        if (line.preview != 0 && s.campaign.port_front_campaign_preview(line.preview) == 0) {
            // Fixed: the preview that could not open ended with status 1 and its reason in the log only.
            const char* reason = port_diagnostic_last();
            std::fprintf(stderr, "Campaign preview %u could not be opened: %s\n", static_cast<unsigned>(line.preview),
                *reason != '\0' ? reason : "the campaign screen could not be prepared");
            return shut_down(true);
        }
    }
    if (s.port.port_sdl_open("Korvath") != 0) {
        std::fprintf(stderr, "%s\n", s.port.port_sdl_error());
        return shut_down(true);
    }
    int swap_allowed;
    if (direct_battle) {
        const uint32_t cos[2] = { kDirectCoPlayer1, kDirectCoPlayer2 };
        for (uint32_t player = 1; player <= 2 && self_check_direct_cos_on() != 0; ++player) {
            if (s.rules.port_co_select(player, cos[player - 1]) == 0) {
                if (main_screen.main_runtime.latch.flag == 0) // a fault is printed by the shut-down
                    std::fprintf(stderr, "Direct battle: CO %u could not be given to player %u\n",
                        static_cast<unsigned>(cos[player - 1]), static_cast<unsigned>(player));
                return shut_down(true);
            }
        }
        s.cutscene.port_cutscene_enable(self_check_cutscene_on());
        s.rules.port_match_start();
        s.effects.port_power_present_enable(1);
        s.effects.port_power_present_dual(line.two_screens);
        s.rules.port_match_result_enable(1);
        s.port.port_sdl_intro_view(0);
        swap_allowed = 1;
    } else {
        s.cutscene.port_cutscene_enable(1);
        s.effects.port_power_present_enable(1);
        s.effects.port_power_present_dual(line.two_screens);
        s.rules.port_match_result_enable(1);
        s.port.port_sdl_intro_view(s.front.port_front_intro_frame() != 0 ? 1 : 0);
        swap_allowed = s.front.port_front_screen_swap_allowed() != 0 ? 1 : 0;
    }
    s.port.port_sdl_set_swap_allowed(swap_allowed);
    LoopEnd end = main_loop_run(direct_battle ? 1 : 0);
    bool failed = end == LoopEnd::Failure;
    if (self_check_current() != nullptr)
        failed = !self_check_finish(failed);
    return shut_down(failed);
}

} // namespace

int port_windows_has_file(const char* folder, const char* relative)
{
    std::optional<std::string> path = join_path(folder, relative);
    return path && platform::file_exists(*path) ? 1 : 0;
}

int port_windows_has_directory(const char* folder, const char* relative)
{
    std::optional<std::string> path = join_path(folder, relative);
    return path && platform::dir_exists(*path) ? 1 : 0;
}

const std::vector<const char*>& port_readiness_list()
{
    static const std::vector<const char*> list = {
        "kest-data-v15/ready",
        "kest-data-v15/build/native-audio-driver/kest.bin",
        "kest-data-v15/build/native/ui_data.bin",
        "kest-data-v15/build/native/campaign_events.bin",
        "kest-data-v15/build/native/campaign_credits.bin",
        "kest-data-v15/build/native/map_catalog.bin",
        "kest-data-v15/build/native/presentation.bin",
        "kest-data-v15/build/native/commander_rules.bin",
        "kest-data-v15/build/native/startup.bin",
        "kest-data-v15/build/native/survival.bin",
        "kest-data-v15/build/native/combat_arena.bin",
        "kest-data-v15/build/native/intro_data_v2.bin",
        "kest-data-v15/build/native/land.bin",
        "kest-data-v15/build/native/cutscene.bin",
        "kest-data-v15/build/native/factory.bin",
        "kest-data-v15/build/native/corner.bin",
        "kest-data-v15/build/native/field_v3.bin",
        "kest-data-v15/build/native/cpu.bin",
        "kest-data-v15/build/native/day.bin",
        "kest-data-v15/build/native/tilefx.bin",
        "kest-data-v15/build/native/capture.bin",
        "kest-data-v15/build/native/objectfx.bin",
        "kest-data-v15/build/native/blastfx.bin",
        "kest-data-v15/build/native/cargo.bin",
        "kest-data-v15/extract/files",
    };
    return list;
}

int port_windows_has_prepared_assets(const char* folder)
{
    const std::vector<const char*>& list = port_readiness_list();
    for (size_t i = 0; i < list.size(); ++i) {
        bool last = i + 1 == list.size();
        int present = last ? port_windows_has_directory(folder, list[i]) : port_windows_has_file(folder, list[i]);
        if (present == 0)
            return 0;
    }
    return 1;
}

std::vector<std::string> port_upward_walk(const std::string& folder, const char* separators)
{
    std::vector<std::string> walk;
    std::string path = folder;
    while (path.size() > 2 || is_slash_root(path)) {
        walk.push_back(path);
        if (is_drive_root(path) || is_slash_root(path))
            break;
        if (!cut_last_separator(path, separators))
            break;
    }
    return walk;
}

std::string port_executable_folder(const std::string& executable, const char* separators)
{
    size_t length = wide_length(executable);
    if (length < 1 || length >= kStartupPathCapacity)
        return "";
    std::string folder = executable;
    if (!cut_last_separator(folder, separators))
        return "";
    return folder;
}

std::vector<std::string> port_find_working_folder(const std::string& executable)
{
    std::vector<std::string> tried;
    // Each folder once, in the order first tried; "." as the absolute folder it is.
    const auto note = [&tried](const std::string& folder) {
        const std::string shown = folder == "." ? platform::current_dir() : folder;
        if (std::find(tried.begin(), tried.end(), shown) == tried.end())
            tried.push_back(shown);
    };
    if (!env_unset("KEST_LAUNCHER_WORKDIR"))
        return tried;
    const char* separators = system_separators();
    std::string folder = port_executable_folder(executable, separators);
    if (folder.empty())
        return tried;
    note(folder);
    if (port_windows_has_prepared_assets(folder.c_str()) != 0) {
        platform::set_current_dir(folder);
        return tried;
    }
    note(".");
    if (holds_game_files("."))
        return tried;
    for (const std::string& candidate : port_upward_walk(folder, separators)) {
        note(candidate);
        if (holds_game_files(candidate)) {
            platform::set_current_dir(candidate);
            return tried;
        }
    }
    return tried;
}

void port_apply_data_defaults()
{
    const std::string ready = std::string(kDataFolder) + "/ready";
    if (port_windows_has_file(".", ready.c_str()) != 0 && port_windows_has_prepared_assets(".") != 0) {
        set_default("KEST_DATA", "kest-data-v15/build/native");
        set_default("KEST_FILES", "kest-data-v15/extract/files");
        set_default("KEST_AUDIO_DRIVER_PACK", "kest-data-v15/build/native-audio-driver/kest.bin");
    }
    if (data_variable_unset("KEST_FILES") && port_windows_has_directory(".", kExtractedTree) == 0
        && port_windows_has_directory(".", kPayloadTree) != 0)
        platform::env_set("KEST_FILES", kPayloadTree);
    // The sound pack beside a data folder named by KEST_DATA alone (kest-data-v15/build/native and
    // kest-data-v15/build/native-audio-driver/kest.bin).
    if (data_variable_unset("KEST_AUDIO_DRIVER_PACK")) {
        if (const std::optional<std::string> pack = port_pack_beside_data(); pack && platform::file_exists(*pack))
            platform::env_set("KEST_AUDIO_DRIVER_PACK", pack->c_str());
    }
    if (data_variable_unset("KEST_AUDIO_DRIVER_PACK") && port_windows_has_directory(".", kAudioDriverFolder) == 0
        && port_windows_has_directory(".", kPayloadAudioDriverFolder) != 0)
        platform::env_set("KEST_AUDIO_DRIVER_PACK", "test-assets/payload/build/native-audio-driver/kest.bin");
}

std::optional<std::string> port_pack_beside_data()
{
    std::optional<std::string> data = port_native_data_folder();
    if (!data)
        return std::nullopt;
    std::string folder = *data;
    const char* separators = system_separators();
    while (folder.size() > 1 && std::strchr(separators, folder.back()) != nullptr)
        folder.pop_back();
    if (folder.empty())
        return std::nullopt;
    const size_t cut = folder.find_last_of(separators);
    const std::string parent = cut == std::string::npos ? "" : folder.substr(0, cut + 1);
    return parent + kAudioDriverPackName;
}

std::string port_data_folder_gap()
{
    if (port_native_data_folder() || port_windows_has_directory(".", kDataFolder) == 0)
        return "";
    const std::vector<const char*>& list = port_readiness_list();
    const size_t prefix = std::strlen(kDataFolder) + 1;
    for (size_t i = 0; i < list.size(); ++i) {
        const bool last = i + 1 == list.size();
        if ((last ? port_windows_has_directory(".", list[i]) : port_windows_has_file(".", list[i])) != 0)
            continue;
        const std::string entry = list[i] + prefix;
        const std::optional<std::string> path = join_path(".", list[i]);
        if (!path || !platform::path_exists(*path))
            return entry + " is missing";
        return entry + (last ? " is not a folder" : " is not a file");
    }
    return "";
}

std::string port_fixture_script_command(const std::string& checkout)
{
    if (checkout.empty() || !platform::file_exists(checkout + "/" + kFixtureScript))
        return std::string("bash ") + kFixtureScript;
    const std::string path = checkout + "/" + kFixtureScript;
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+:,@%=")
        == std::string::npos)
        return "bash " + path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "bash " + quoted + "'";
}

const std::string& port_usage_text()
{
    static const std::string text = [] {
        const size_t indent = std::strlen(kUsageIndent);
        std::string usage = kUsageHead;
        std::string line = kUsageIndent;
        for (const char* option : port_self_check_options()) {
            if (line.size() > indent && line.size() + 1 + std::strlen(option) > kUsageWidth) {
                usage += line + "\n";
                line = kUsageIndent;
            }
            if (line.size() > indent)
                line += ' ';
            line += option;
        }
        return usage + line + "\n" + kUsageTail;
    }();
    return text;
}

const std::vector<const char*>& port_self_check_options()
{
    static const std::vector<const char*> options = {
        "--smoke",
        "--smoke-hq",
        "--animation-smoke",
        "--route-smoke",
        "--smoke-co",
        "--battle-smoke",
        "--menu-smoke",
        "--normal-smoke",
        "--three-player-smoke",
        "--four-player-smoke",
        "--audio-smoke",
        "--display-smoke",
        "--qv-launch-smoke",
        "--design-smoke",
        "--design-invalid-smoke",
        "--boot-smoke",
        "--two-front-smoke",
        "--campaign-smoke",
        "--campaign-smoke-2",
        "--campaign-smoke-4",
        "--campaign-smoke-5",
        "--campaign-smoke-6",
        "--campaign-smoke-7",
        "--campaign-smoke-8",
        "--campaign-smoke-9",
        "--campaign-smoke-10",
        "--intro-preview-smoke",
    };
    return options;
}

int kest_battle_live_main(int argc, char** argv)
{
    port_bind_hooks();
    CommandLine line;
    line.searched = port_find_working_folder(platform::executable_path());
    port_apply_data_defaults();

    int status = parse_command_line(argc, argv, &line);
    if (status >= 0)
        return status;
    port_diagnostic("KEST native startup (%s screen)", line.two_screens != 0 ? "dual" : "single");

    if (single_extra(line, "--help") || single_extra(line, "-h")) {
        std::fputs(port_usage_text().c_str(), stdout);
        return 0;
    }
    if (single_extra(line, "--check-data"))
        return check_data(line);
    if (line.operation == RetailOperation::Check)
        return check_retail_save(line);
    if (line.operation == RetailOperation::Import)
        return import_retail_save(line);
    if (line.record != 0) {
        std::fprintf(stderr, "--record requires --import-save\n");
        return 2;
    }

    const ProgramServices& s = svc();
    if (s.port.port_sdl_display_mode(line.two_screens) != 0)
        return 2;
    s.front.port_front_dual(line.two_screens);
    s.campaign.port_campaign_enable_linked(1);
    s.campaign.port_front_campaign_unlock_all(line.unlock_campaign);

    const bool known_extra = line.extra.empty()
        || (line.extra.size() == 1
            && (line.extra[0] == "--intro-preview" || line.extra[0] == "--battle"
                || is_self_check_option(line.extra[0])));
    if (!known_extra) {
        // Fixed: an unknown option printed the usage alone, without saying which argument was not understood. The
        // line naming it is added; the status stays that of any other unusable extra argument (1).
        for (const std::string& extra : line.extra) {
            if (!names_an_option(extra)) {
                std::fprintf(stderr, "Unknown option: %s\n", extra.c_str());
                std::fputs(port_usage_text().c_str(), stderr);
                return 1;
            }
        }
        std::fputs(port_usage_text().c_str(), stderr);
        return 1;
    }
    if (!data_folder_complete())
        return 1;
    if (single_extra(line, "--intro-preview"))
        return intro_preview(false);
    if (single_extra(line, "--intro-preview-smoke"))
        return intro_preview(true);
    if (line.extra.size() == 1 && is_self_check_option(line.extra[0])) {
        const SelfCheckRun* run = self_check_find(line.extra[0]);
        if (run == nullptr) {
            std::fputs(port_usage_text().c_str(), stderr);
            return 1;
        }
        self_check_begin(run);
    }
    return normal_start(line);
}
