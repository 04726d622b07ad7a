// Shared set-up of the game program's tests: a scripted world that stands in for the window layer and for the
// other modules' services (installed through the services table), the resets between runs in one process, and a
// prepared data folder from the fixture kit.
#pragma once

#include "game/port/sdl_pacer.h"
#include "game/program/main_loop.h"
#include "game/program/program_services.h"
#include "game/program/startup.h"
#include "platform/fs.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace shelltest {

// One presented frame as the scripted window saw it.
struct Presented {
    uint32_t poll; // the poll of the frame (1 = first)
    int32_t wipe_close; // battle_wipe_close at presentation
    int32_t wipe_open; // battle_wipe_open at presentation
    uint32_t lower[4]; // the lower screen's corners: top-left, top-right, bottom-left, bottom-right
    uint32_t upper[4]; // the corners of the last upper screen handed over (0 when none this frame)
    bool upper_given; // port_sdl_upper was called for this frame
};

// The state of the scripted world; every field is reset by reset_world().
struct World {
    // Window layer.
    std::vector<uint16_t> keys; // the key mask of each poll; the poll after the last answers 0 (quit)
    uint32_t polls = 0;
    int dual = 1;
    int showing_upper = 0;
    int open_result = 0;
    std::vector<Presented> presents;
    uint32_t pending_upper[4] = { 0, 0, 0, 0 };
    bool upper_this_frame = false;
    std::vector<int32_t> effects; // sound effects requested
    std::vector<int32_t> music; // music tracks requested
    int show_bottom_calls = 0;
    // Front end: the launch code answered at one poll.
    uint32_t launch_poll = 0;
    int32_t launch_code = 0;
    int front_draw_top_calls = 0;
    // Battle.
    std::vector<std::pair<uint32_t, uint16_t>> battle_inputs; // (poll, keys) of each port_battle_input
    int two_front_active = 0;
    uint32_t two_front_current = 0;
    int war_picker_active = 0;
    uint32_t fault_poll = 0; // the front end's draw latches a fault at this poll (0 = never)
};

extern World world;

// Colours the scripted screens draw.
inline constexpr uint32_t kFrontLower = 0xFF102030u;
inline constexpr uint32_t kFrontUpper = 0xFF405060u;
inline constexpr uint32_t kBattleLower = 0xFF708090u;
inline constexpr uint32_t kBlack = 0xFF000000u;

void reset_world();
// The game's services with the window layer, the front end's input and drawing and the battle's preparation,
// input and drawing replaced by the scripted world; everything else stays the game's.
ProgramServices scripted_services();

// Every loader's and the program's state back to the start (between runs in one process).
void reset_program();

// Runs kest_battle_live_main with these arguments (the program name is added in front).
int run_program(const std::vector<std::string>& args);

// A fresh folder for runs of the program: an empty data folder named by KEST_DATA, no sound pack, a current folder
// of its own, no working-folder search, native save mode, and SDL on its dummy drivers.
struct RunFolder {
    explicit RunFolder(const char* label)
        : dir(label)
    {
    }
    // The opener's message for a prepared file missing from `data`.
    std::string missing(const char* name) const;

    kit::TempDir dir;
    std::string data = dir / "data";
    std::string pack = dir / "no-pack.bin";
    bool made = platform::make_dirs(data) && platform::make_dirs(dir / "cwd");
    kit::ScopedCwd cwd { dir / "cwd" };
    kit::ScopedEnv workdir { "KEST_LAUNCHER_WORKDIR", "1" };
    kit::ScopedEnv data_env { "KEST_DATA", data.c_str() };
    kit::ScopedEnv pack_env { "KEST_AUDIO_DRIVER_PACK", pack.c_str() };
    kit::ScopedEnv files_env { "KEST_FILES", nullptr };
    kit::ScopedEnv format { "KEST_SAVE_FORMAT", nullptr };
    kit::ScopedEnv bindings { "KEST_INPUT_BINDINGS", nullptr };
    kit::ScopedEnv layout { "KEST_SCREEN_LAYOUT", nullptr };
    kit::ScopedEnv video { "SDL_VIDEODRIVER", "dummy" };
    kit::ScopedEnv audio { "SDL_AUDIODRIVER", "dummy" };
};

// What a start or a data check without usable prepared data says after its fixed line, with KEST_DATA naming
// `data` (an absolute path) and no prepared file there: the one folder looked in, and what can be done.
std::string data_guidance(const std::string& data);
// The last of those lines: what can be done in a build from the repository, naming the fixture kit's play script of
// this checkout by its absolute path.
std::string data_next_step();
// The command that runs the fixture kit's play script of this checkout, by its absolute path ("bash PATH").
std::string fixture_script_command();
// What a start or a data check says after its fixed line when the prepared file at `path` (an absolute path) was
// found and refused: the file, and to prepare the folder again.
std::string damaged_guidance(const std::string& path);
// The same lines for a prepared file of a folder that was found, under `heading` (without its newline): how the file
// at `path` stands.
std::string found_file_guidance(const std::string& heading, const std::string& path);

// The lines of kest-debug.log in the current folder (the log is closed first).
std::vector<std::string> log_lines();

// Tests that drive the loop and the composition with the scripted world: a fresh program, the scripted services,
// the task runtime and both fronts prepared.
class ScriptedLoopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A pacer clock that never sleeps, so that the 60 Hz pacing costs no time.
extern const PacerClock kInstantClock;

// Starts a battle that a kit::BattleBuilder has just built on the current front, as battle preparation would: rout
// and HQ victory, no catalog map, the current player's state, property counts, unit layers and site lists, day 1
// and the computer player's daily services on.
void begin_built_battle();

// Writes every prepared file the start-up and the data check load (with their digests pinned) below `folder`.
bool write_start_data(kit::PreparedFolder& folder);

// The entries of a pin file's text (a prepared folder's pinned-values.txt): per line its name and the rest of the
// line after one blank, the value (which may hold blanks).
std::vector<std::pair<std::string, std::string>> pin_file_entries(const std::string& text);

// The name of a table case: its `name` field.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

} // namespace shelltest
