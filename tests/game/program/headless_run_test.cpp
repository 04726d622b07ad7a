// Whole runs of the game program in this process with the real SDL2 runtime on its dummy video and audio drivers:
// start-up, a fixed number of frames of the main loop, and the shut-down after a window close or Escape.
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/projection.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_screen.h"
#include "game/campaign/event_commands.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/mission_controller.h"
#include "game/combat/combat_screen.h"
#include "game/design/design_files.h"
#include "game/design/design_guide.h"
#include "game/design/design_model.h"
#include "game/design/design_panels.h"
#include "game/design/design_room.h"
#include "game/effects/day_banner.h"
#include "game/front/front_assets.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/gallery_screen.h"
#include "game/front/main_menu.h"
#include "game/front/result_screen.h"
#include "game/front/survival_screen.h"
#include "game/front/versus.h"
#include "game/front/war_room.h"
#include "game/modes/survival_run.h"
#include "game/modes/war_room.h"
#include "game/port/sdl_input.h"
#include "game/port/sdl_pacer.h"
#include "game/port/sdl_window.h"
#include "game/program/main_loop.h"
#include "game/program/startup.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/turn.h"
#include "game/rules/victory.h"
#include "game/saves/battle_save.h"
#include "game/saves/campaign_progress.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "platform/dynlib.h"
#include "platform/fs.h"
#include "shell_main_fixture.h"
#include "tests/game/port/sdl_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/combat_arena_writer.h"
#include "tools/fixture_kit/combat_screen_art.h"
#include "tools/fixture_kit/front_art.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/retail_battle_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace headless_run_test {
namespace {

using ::testing::ElementsAre;

// SDL's own values: the event type of a quit request (what closing the last window sends) and the scancode of
// Escape. The tests reach SDL only through the functions it exports, never through its headers.
constexpr uint32_t kSdlQuitEvent = 0x100;
constexpr int kScancodeEscape = 41;
// SDL_Event is a union of at most 56 bytes whose first field is the 32-bit type.
constexpr size_t kSdlEventBytes = 64;

const char* sdl_library_file()
{
#if defined(_WIN32)
    return "SDL2.dll";
#else
    return "libSDL2-2.0.so.0";
#endif
}

// A function of the SDL2 runtime the window layer has loaded (the same module, so the same event queue and
// keyboard state); the module reference is dropped again at once.
template <typename Function> Function sdl_function(const char* name)
{
    void* library = platform::dynlib_open(sdl_library_file());
    Function function = reinterpret_cast<Function>(platform::dynlib_symbol(library, name));
    platform::dynlib_close(library);
    return function;
}

bool push_quit_event()
{
    auto push = sdl_function<int (*)(void*)>("SDL_PushEvent");
    alignas(8) uint8_t event[kSdlEventBytes] = {};
    std::memcpy(event, &kSdlQuitEvent, sizeof(kSdlQuitEvent));
    return push != nullptr && push(event) == 1;
}

// Holds or releases Escape in SDL's keyboard state, which port_sdl_poll reads.
bool set_escape(bool held)
{
    auto state_of = sdl_function<const uint8_t* (*)(int*)>("SDL_GetKeyboardState");
    if (state_of == nullptr)
        return false;
    int keys = 0;
    uint8_t* state = const_cast<uint8_t*>(state_of(&keys));
    if (state == nullptr || keys <= kScancodeEscape)
        return false;
    state[kScancodeEscape] = held ? 1 : 0;
    return true;
}

// How the run is ended, and at which poll.
struct Ending {
    bool escape = false;
    uint32_t at_poll = 0;
    uint32_t polls = 0;
    uint32_t presents = 0;
    bool injected = false;
    uint32_t start_poll = 0; // Start is held at this poll (0: never)
    uint32_t shot_poll = 0; // the screens presented at this poll are kept
    std::vector<uint32_t> lower; // the kept screens
    std::vector<uint32_t> upper;
    std::vector<int32_t> screens; // the front end's screen at each present
    std::map<uint32_t, uint16_t> keys; // keys held at these polls
    std::map<uint32_t, PointerEvent> taps; // a pointer event queued at these polls
    std::vector<uint32_t> pages; // the menu page at each present
    std::vector<int32_t> selections; // the menu's selected button at each present
    std::vector<uint32_t> combat; // the Combat page | arena state << 4 | stage << 8 at each present
    std::vector<int> booting; // whether the boot sequence ran at each present
    std::vector<int32_t> music; // the songs asked of the port, in order
    std::vector<int> front_end; // 1 while the front end runs (not a battle) at each present
    std::vector<int32_t> menus; // the battle menu open at each present
    std::map<uint32_t, std::function<void()>> actions; // run at these polls, before the keys are read
};
Ending ending;

// The share of pixels that are not opaque black, and the number of distinct colours, of a screen.
struct Coverage {
    double lit = 0.0;
    size_t colours = 0;
};

Coverage coverage(const std::vector<uint32_t>& pixels)
{
    Coverage c;
    std::set<uint32_t> colours;
    size_t lit = 0;
    for (uint32_t pixel : pixels) {
        lit += pixel != 0xFF000000u ? 1 : 0;
        colours.insert(pixel);
    }
    c.lit = pixels.empty() ? 0.0 : static_cast<double>(lit) / static_cast<double>(pixels.size());
    c.colours = colours.size();
    return c;
}

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::reset_program();
        sdltest::reset_layer();
        port_sdl_set_clock(&shelltest::kInstantClock);
        ending = Ending {};
        ASSERT_TRUE(shelltest::write_start_data(folder_));
        install_services();
    }
    // The program's services with the scripted poll, present, pointer and upper screen.
    static void install_services()
    {
        ProgramServices services = program_game_services();
        services.port.port_sdl_poll = [](uint16_t* keys) {
            ++ending.polls;
            const auto action = ending.actions.find(ending.polls);
            if (action != ending.actions.end())
                action->second();
            if (ending.polls == ending.at_poll)
                ending.injected = ending.escape ? set_escape(true) : push_quit_event();
            int result = ::port_sdl_poll(keys);
            if (ending.polls == ending.start_poll)
                *keys = static_cast<uint16_t>(*keys | kKeyStart);
            const auto scripted = ending.keys.find(ending.polls);
            if (scripted != ending.keys.end())
                *keys = static_cast<uint16_t>(*keys | scripted->second);
            if (ending.escape && ending.polls >= ending.at_poll)
                set_escape(false);
            return result;
        };
        services.port.port_sdl_present = [](const uint32_t* lower) {
            if (ending.polls == ending.shot_poll)
                ending.lower.assign(lower, lower + kScreenPixelCount);
            ending.screens.push_back(port_front_screen());
            ending.pages.push_back(port_front_page());
            ending.selections.push_back(port_front_selection());
            ending.combat.push_back(
                cm_state.page | static_cast<uint32_t>(cm_state.arena.state) << 4 | cm_state.stage << 8);
            ending.booting.push_back(port_front_intro_active());
            ending.front_end.push_back(main_loop_front_end());
            ending.menus.push_back(port_menu_kind());
            int result = ::port_sdl_present(lower);
            ending.presents += result == 0 ? 1 : 0;
            return result;
        };
        services.port.port_sdl_take_pointer = [](PointerEvent* event) {
            const auto tap = ending.taps.find(ending.polls);
            if (tap == ending.taps.end())
                return ::port_sdl_take_pointer(event);
            *event = tap->second;
            ending.taps.erase(tap);
            return 1;
        };
        services.port.port_sdl_upper = [](const uint32_t* upper) {
            if (ending.polls == ending.shot_poll)
                ending.upper.assign(upper, upper + kScreenPixelCount);
            ::port_sdl_upper(upper);
        };
        services.port.port_sdl_music = [](int32_t track) {
            ending.music.push_back(track);
            ::port_sdl_music(track);
        };
        program_services_install(&services);
    }
    void TearDown() override
    {
        shelltest::reset_program();
        sdltest::reset_layer();
    }

    shelltest::RunFolder run_ { "headless-run" };
    kit::PreparedFolder folder_ { run_.dir / "prepared" };
    std::string native_ = folder_.native_dir();
    kit::ScopedEnv data_ { "KEST_DATA", native_.c_str() };
};

struct EndingCase {
    const char* name;
    bool escape;
    std::vector<std::string> args;
    const char* screens;
};

const EndingCase kEndings[] = {
    { "WindowClosedTwoScreens", false, { "--log" }, "dual" },
    { "WindowClosedOneScreen", false, { "-s", "--log" }, "single" },
    { "EscapeTwoScreens", true, { "--log", "-qv" }, "dual" },
    { "EscapeOneScreen", true, { "--log", "-s" }, "single" },
};

class HeadlessEnding : public HeadlessRun, public kest_test::TableRow<EndingCase> { };

KEST_TABLE_TEST(HeadlessEnding, LoopsUntilTheEndingAndShutsDownInOrder)
{
    KEST_REQUIRE_SDL();
    const EndingCase& c = table_row();
    ending.escape = c.escape;
    ending.at_poll = 31;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program(c.args);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ending.injected);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ending.polls, 31u);
    EXPECT_EQ(ending.presents, 30u);
    // Nothing on standard error: no sound pack is what a run on SDL's dummy audio driver expects.
    EXPECT_EQ(err, "");
    EXPECT_THAT(shelltest::log_lines(),
        ElementsAre(std::string("KEST native startup (") + c.screens + " screen)", "Shutdown started (status 0)",
            "Shutdown complete"));
    EXPECT_EQ(kit::read_file("kest-play-counters.save").size(), 416u);
}

// The front end's runs below start at the title: the boot sequence before it is left out (the boot self-check runs
// play it).
void leave_out_boot_sequence()
{
    ProgramServices services = program_services();
    services.front.port_front_intro_enable = [](int) { ::port_front_intro_enable(0); };
    program_services_install(&services);
}

// The normal start on the fixture's data shows the title on both screens, not a black window, and Start leaves it
// for the main menu.
TEST_F(HeadlessRun, TheNormalStartShowsTheTitleAndStartLeavesIt)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    ending.at_poll = 21;
    ending.shot_poll = 5;
    ending.start_poll = 10;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ending.screens.size(), 20u);
    EXPECT_EQ(ending.screens[4], 0); // the title
    EXPECT_EQ(ending.screens[9], 1); // the main menu, from the frame of the Start press
    EXPECT_EQ(ending.screens[19], 1);
    ASSERT_EQ(ending.lower.size(), kScreenPixelCount);
    ASSERT_EQ(ending.upper.size(), kScreenPixelCount);
    // The title's pictures cover every pixel: its sky, layers and logo in many colours.
    const Coverage lower = coverage(ending.lower);
    const Coverage upper = coverage(ending.upper);
    EXPECT_GT(lower.lit, 0.99);
    EXPECT_GT(upper.lit, 0.99);
    EXPECT_GT(lower.colours, 20u);
    EXPECT_GT(upper.colours, 20u);
}

// The normal start plays the boot sequence before the title: the silent logos, then the picture scene with the boot
// song (steps 266 on: logos of 123 and 143 steps); Start there skips the whole sequence (the song stops, two white
// steps) and the title follows with its own music.
TEST_F(HeadlessRun, TheBootSequencePlaysBeforeTheTitleAndStartSkipsIt)
{
    KEST_REQUIRE_SDL();
    ending.at_poll = 321;
    ending.start_poll = 300;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    ASSERT_EQ(ending.booting.size(), 320u);
    // Present n is at index n - 1: the boot from the first frame up to the press.
    EXPECT_EQ(ending.booting[0], 1);
    EXPECT_EQ(ending.booting[298], 1);
    EXPECT_EQ(ending.screens[298], 0);
    // The press's frame and the next are the white steps; the title is on from the frame after.
    EXPECT_EQ(ending.booting[305], 0);
    EXPECT_EQ(ending.screens[305], 0);
    ASSERT_GE(ending.music.size(), 3u);
    EXPECT_EQ(ending.music[0], 41); // the boot song, from the picture scene on
    EXPECT_EQ(ending.music[1], -1); // stopped by the skip
    EXPECT_NE(ending.music[2], 41); // the title's own
    EXPECT_EQ(port_front_intro_active(), 0);
}

// The opening is optional: with intro data that cannot be read the start reports why in the log and on the console
// and shows the title at once, without the boot sequence, and the program ends normally.
TEST_F(HeadlessRun, DamagedIntroDataSkipsTheBootSequenceToTheTitle)
{
    KEST_REQUIRE_SDL();
    kit::Bytes damaged = kit::intro_runtime_data().bytes();
    damaged.resize(damaged.size() / 2);
    ASSERT_TRUE(folder_.write_native("intro_data_v2.bin", damaged));
    ending.at_poll = 11;
    ending.shot_poll = 5;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ending.screens.size(), 10u);
    EXPECT_EQ(ending.screens[4], 0); // the title
    EXPECT_EQ(port_front_intro_active(), 0);
    // The title's pictures, not the first logo's dark frame.
    EXPECT_GT(coverage(ending.lower).lit, 0.99);
    const std::string line = "Boot sequence skipped: Missing or invalid local intro overlay data";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_THAT(shelltest::log_lines(),
        ElementsAre("KEST native startup (dual screen)", line, "Shutdown started (status 0)", "Shutdown complete"));
}

// A player's path through the menu, by keys and by taps through the main loop: title, Start (or a tap), the 72-frame
// opening, the Versus button (two steps down, or a tap on its row), its page after the 16-frame flip, back to the
// top page with the cursor still on Versus, and back to the title.
struct MenuPathCase {
    const char* name;
    std::map<uint32_t, uint16_t> keys;
    std::map<uint32_t, PointerEvent> taps;
};

const MenuPathCase kMenuPaths[] = {
    { "Keys",
        { { 10, kKeyStart }, { 100, kKeyDown }, { 102, kKeyDown }, { 104, kKeyA }, { 130, kKeyB }, { 160, kKeyB } },
        {} },
    // Versus is button 2 of 5: rows 100 - 60 + 48 = 88 to 111; the back icon is at (224..255, 160..191).
    { "Taps", {},
        { { 10, { kPointerPress, 128, 100 } }, { 104, { kPointerPress, 128, 95 } },
            { 130, { kPointerPress, 240, 176 } }, { 160, { kPointerPress, 240, 176 } } } },
};

class HeadlessMenuPath : public HeadlessRun, public kest_test::TableRow<MenuPathCase> { };

KEST_TABLE_TEST(HeadlessMenuPath, TitleMenuVersusPageBackAndTitle)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    const MenuPathCase& c = table_row();
    ending.at_poll = 181;
    ending.keys = c.keys;
    ending.taps = c.taps;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ending.screens.size(), 180u);
    // Present n is at index n - 1.
    EXPECT_EQ(ending.screens[8], 0); // the title
    EXPECT_EQ(ending.screens[9], 1); // the main menu from the frame of the press
    EXPECT_EQ(ending.pages[99], 0u);
    EXPECT_EQ(ending.selections[102], c.keys.empty() ? 0 : 2);
    // The flip started at poll 104 builds page 3 after its eighth drawn frame (poll 111) and ends after 16.
    EXPECT_EQ(ending.pages[109], 0u);
    EXPECT_EQ(ending.pages[110], 3u);
    EXPECT_EQ(ending.pages[125], 3u);
    EXPECT_EQ(ending.selections[125], 0); // New of the Versus page
    EXPECT_EQ(ending.screens[125], 1);
    // Back: page 0 again with the cursor on Versus.
    EXPECT_EQ(ending.pages[150], 0u);
    EXPECT_EQ(ending.selections[150], 2);
    EXPECT_EQ(ending.screens[158], 1);
    EXPECT_EQ(ending.screens[159], 0); // the title, from the frame of the press
    EXPECT_EQ(ending.screens[179], 0);
}

// The whole page tree walked by keys through the main loop, with no saves and no progress flags: every page of the
// tree is reached and left, every button's confirm of the tables is tried (the campaign's prologue, the shop, History
// and the display screen open and are left again; Wireless shows the notice box), the disabled Continue, Sound Room and
// Gallery buttons are stepped over, and B walks back to the title.
struct WalkStep {
    uint16_t key;
    uint32_t wait; // polls until the next key: 20 after a flip, 4 otherwise
    int32_t screen; // the screen, page and selection at the last of them
    uint32_t page;
    int32_t selection;
};

const WalkStep kWalk[] = {
    { kKeyA, 20, 1, 1, 0 }, // Campaign
    { kKeyDown, 4, 1, 1, 0 }, // Continue is disabled
    { kKeyA, 4, 7, 1, 0 }, // a new campaign with no profile in use starts at once: the prologue
    { kKeyB, 4, 1, 1, 0 }, // B leaves it for the campaign page
    { kKeyB, 20, 1, 0, 0 }, { kKeyDown, 4, 1, 0, 1 }, { kKeyA, 20, 1, 2, 0 }, // War Room
    { kKeyDown, 4, 1, 2, 0 }, { kKeyA, 4, 13, 2, 0 }, // New opens the War Room screen (its own run walks it)
    { kKeyB, 4, 1, 2, 0 }, // and B leaves it for the War Room page
    { kKeyB, 20, 1, 0, 1 }, { kKeyDown, 4, 1, 0, 2 }, { kKeyA, 20, 1, 3, 0 }, // Versus
    { kKeyA, 4, 3, 13, 0 }, // its battle types, without a flip
    { kKeyDown, 4, 3, 13, 1 }, // the map list (its screens are walked by the Versus runs)
    { kKeyB, 4, 1, 3, 0 }, { kKeyB, 20, 1, 0, 2 }, { kKeyDown, 4, 1, 0, 3 }, { kKeyA, 20, 1, 4, 0 }, // Survival
    { kKeyA, 20, 1, 9, 0 }, // its courses
    { kKeyA, 4, 17, 9, 0 }, // the funds courses: the Survival screen
    { kKeyB, 4, 1, 9, 0 }, // back to the courses
    { kKeyB, 20, 1, 4, 0 }, { kKeyB, 20, 1, 0, 3 }, { kKeyDown, 4, 1, 0, 4 }, { kKeyA, 20, 1, 5, 0 }, // Combat
    { kKeyDown, 4, 1, 5, 2 }, // over the disabled Continue to the manual
    { kKeyA, 4, 1, 5, 2 }, { kKeyUp, 4, 1, 5, 0 }, // the manual: no Combat art in this tree, the menu stays
    { kKeyA, 4, 1, 5, 0 }, // a new Combat game (flag 41 clear: no difficulty page), which stays on the menu too
    { kKeyB, 20, 1, 0, 4 }, { kKeyRight, 20, 1, 6, 0 }, // Other Modes
    { kKeyA, 4, 14, 6, 0 }, // Varovu Duvu: the shop opens on its welcome
    { kKeyB, 4, 14, 6, 0 }, { kKeyB, 4, 1, 6, 0 }, // B closes the message, B again leaves the shop
    { kKeyDown, 4, 1, 6, 1 }, { kKeyA, 4, 12, 6, 1 }, // History
    { kKeyB, 4, 1, 6, 1 }, // B leaves it
    { kKeyDown, 4, 1, 6, 2 }, { kKeyA, 20, 1, 7, 0 }, // Wireless
    { kKeyA, 4, 2, 7, 0 }, // the notice box
    { kKeyB, 4, 1, 7, 0 }, { kKeyB, 20, 1, 6, 2 }, { kKeyDown, 4, 1, 6, 5 }, // over the disabled Sound Room and Gallery
    { kKeyA, 20, 1, 8, 0 }, // Design Room
    { kKeyA, 4, 16, 8, 0 }, // the CO colour room (its own tests walk it)
    { kKeyB, 4, 1, 8, 0 }, // left without a change: back on the page
    { kKeyDown, 4, 1, 8, 1 }, // the map editor (the Design Room's own tests open it)
    { kKeyDown, 4, 1, 8, 2 }, { kKeyA, 4, 9, 8, 2 }, // the display screen
    { kKeyB, 4, 1, 8, 2 }, // B leaves it for the Design Room page
    { kKeyB, 20, 1, 6, 5 }, { kKeyB, 4, 0, 6, 5 }, // the title
};

TEST_F(HeadlessRun, TheWholePageTreeIsWalkedByKeys)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    std::vector<uint32_t> checks;
    uint32_t poll = 100;
    ending.keys = { { 10, kKeyStart } };
    for (const WalkStep& step : kWalk) {
        ending.keys[poll] = step.key;
        poll += step.wait;
        checks.push_back(poll - 2); // the present of the last poll before the next key
    }
    ending.at_poll = poll;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ending.screens.size(), poll - 1);
    for (size_t i = 0; i < checks.size(); ++i) {
        const WalkStep& step = kWalk[i];
        EXPECT_EQ(ending.screens[checks[i]], step.screen) << "step " << i;
        if (step.screen == 0)
            continue;
        EXPECT_EQ(ending.pages[checks[i]], step.page) << "step " << i;
        EXPECT_EQ(ending.selections[checks[i]], step.selection) << "step " << i;
    }
    std::vector<std::string> openers;
    for (const std::string& line : shelltest::log_lines())
        if (line.find("not built yet") != std::string::npos)
            openers.push_back(line);
    EXPECT_THAT(openers, ::testing::IsEmpty());
}

// A player's path into the Design Room and a test battle by keys through the main loop: the menu's Other Modes page,
// the Design Room page and its map editor; the guide dismissed; the kind switched twice (new drafts, retail drafts,
// the own map); Select on the still empty map is refused and the room stays; an infantry of each army placed; Select
// plays the map; the battle's field menu leaves it through its options, and the room comes back with its map.
TEST_F(HeadlessRun, TheDesignRoomTestPlaysAMapDrawnByKeysAndComesBack)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    // The data folder of the fixture tool: the battle's map art is needed by the room's canvas and the battle.
    const std::string root = run_.dir / "full";
    char* argv[] = { const_cast<char*>(root.c_str()) };
    testing::internal::CaptureStdout();
    ASSERT_EQ(kit::run_prepared_folder_command(1, argv), 0);
    testing::internal::GetCapturedStdout();
    const kit::PreparedFolder full(root);
    const std::string native = full.native_dir();
    const std::string files = full.files_dir();
    kit::ScopedEnv data("KEST_DATA", native.c_str());
    kit::ScopedEnv tree("KEST_FILES", files.c_str());
    const uint16_t shoulders = kKeyL | kKeyR;
    ending.keys = { { 10, kKeyStart }, { 100, kKeyRight }, { 120, kKeyDown }, { 124, kKeyDown }, { 128, kKeyDown },
        { 132, kKeyA }, { 152, kKeyDown }, { 156, kKeyA }, // the map editor opens the room
        { 202, kKeyB }, // the guide, from 42 frames after the opening
        { 220, shoulders }, { 224, shoulders }, // kinds 2 -> 1 -> 0
        { 226, kKeySelect }, // the empty own map is refused
        { 228, kKeyStart }, { 232, kKeyA }, { 236, kKeyRight }, { 240, kKeyY }, { 244, kKeyA }, { 248, kKeySelect },
        // The battle, once it takes keys (after its opening banner): the field menu, its options (third row), Leave
        // Battle (its last row) and yes.
        { 400, kKeyStart }, { 410, kKeyDown }, { 420, kKeyDown }, { 430, kKeyA }, { 445, kKeyUp }, { 455, kKeyA },
        { 470, kKeyDown }, { 480, kKeyA } };
    ending.at_poll = 520;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err << testing::PrintToString(shelltest::log_lines());
    // One present for every poll but those of the launch and the return.
    ASSERT_EQ(ending.screens.size(), 517u);
    EXPECT_EQ(ending.screens[160], FRONT_DESIGN);
    EXPECT_EQ(ending.screens.back(), FRONT_DESIGN);
    // The battle ran from the Select press until the leave was confirmed, and the room came back after it.
    EXPECT_EQ(ending.front_end[246], 1);
    // The refused Select left the room open (present n is at index n - 1).
    EXPECT_EQ(ending.screens[226], FRONT_DESIGN);
    EXPECT_EQ(ending.front_end[226], 1);
    EXPECT_EQ(ending.front_end[330], 0);
    std::string menus;
    for (size_t i = 335; i < ending.menus.size(); ++i)
        menus += std::to_string(ending.menus[i]) + (ending.front_end[i] != 0 ? "f " : " ");
    EXPECT_EQ(ending.front_end.back(), 1) << menus;
    std::vector<std::string> room;
    for (const std::string& line : shelltest::log_lines())
        if (line.rfind("Design Room:", 0) == 0 && line.find("draw") == std::string::npos
            && line.find("renderer") == std::string::npos)
            room.push_back(line);
    EXPECT_THAT(room,
        ElementsAre("Design Room: opening editor", "Design Room: draft ready (retail mode 2, intro 1)",
            "Design Room: test battle rejected (Place units for both players)", "Design Room: launching test battle",
            "Design Room: test battle initialized"));
    EXPECT_EQ(design_room.design_retail, kDesignKindOwn);
    // Palette entry 1 is the second unit list's first type, 25 (game flag 43 is clear): army 1's, then army 2's.
    EXPECT_EQ(design_room.design_roster[0], 25u);
    EXPECT_EQ(design_room.design_roster[1], 0x40u | 25u);
    // Back with the map unsaved.
    EXPECT_STREQ(design_room.design_status, kDesignUnsaved);
}

// Escape during a page flip of the main menu leaves the front end cleanly: the shut-down runs in order and the play
// counters are saved.
TEST_F(HeadlessRun, EscapeDuringAMenuPageFlipShutsDownInOrder)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    ending.escape = true;
    ending.at_poll = 110;
    ending.keys = { { 10, kKeyStart }, { 100, kKeyA } };
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ending.screens.size(), 109u);
    EXPECT_EQ(ending.screens[108], 1);
    EXPECT_EQ(ending.pages[108], 1u); // the flip to the Campaign page passed its middle
    EXPECT_THAT(shelltest::log_lines(),
        ElementsAre("KEST native startup (dual screen)", "Shutdown started (status 0)", "Shutdown complete"));
    EXPECT_EQ(kit::read_file("kest-play-counters.save").size(), 416u);
}

// A wallpaper chosen by keys through the main loop: Other Modes, the Design Room page, the display screen, Right to
// wallpaper 20 (column 0 holds no other available one, column 1 its rows 9 and 10), A, B. The choice is in the
// wallpaper save, and the next start shows it.
TEST_F(HeadlessRun, AWallpaperChosenByKeysIsSavedAndShownAtTheNextStart)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    kit::RomTree tree(platform::current_dir() + "/extract/files");
    kit::write_front_art(tree, true);
    // 100 Other Modes, 120..128 Down to the Design Room (over the disabled Sound Room and Gallery), 132 its page,
    // 152..156 Down to the display, 160 open it, 164 Right, 168 A, 172 B.
    ending.keys = { { 10, kKeyStart }, { 100, kKeyRight }, { 120, kKeyDown }, { 124, kKeyDown }, { 128, kKeyDown },
        { 132, kKeyA }, { 152, kKeyDown }, { 156, kKeyDown }, { 160, kKeyA }, { 164, kKeyRight }, { 168, kKeyA },
        { 172, kKeyB } };
    ending.at_poll = 177;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ending.screens.size(), 176u);
    // Present n is at index n - 1.
    EXPECT_EQ(ending.pages[158], 8u);
    EXPECT_EQ(ending.screens[162], 9);
    EXPECT_EQ(ending.screens[170], 9);
    EXPECT_EQ(ending.screens[174], 1);
    EXPECT_EQ(kit::read_file("kest-wallpaper.save"), kit::Bytes({ 20 }));

    shelltest::reset_program();
    sdltest::reset_layer();
    port_sdl_set_clock(&shelltest::kInstantClock);
    install_services();
    leave_out_boot_sequence();
    ending = Ending {};
    ending.at_poll = 5;
    testing::internal::CaptureStderr();
    status = shelltest::run_program({ "--log" });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(front_art.wallpaper_selection, 20u);
}

// The Sound Room and the Gallery by keys through the main loop, once the game flags that offer them are set: Other
// Modes, Down to the Sound Room, A plays its first track (request 5, asked of the port 34 frames later), B fades it
// out and leaves 34 frames later for the menu's music; Down to the Gallery, Right turns to page 2 (a 32-frame
// fade), B leaves.
TEST_F(HeadlessRun, TheSoundRoomAndTheGalleryAreReachedByKeysAndLeft)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    kit::RomTree tree(platform::current_dir() + "/extract/files");
    kit::write_front_art(tree, true);
    ending.actions[90] = [] {
        GameFlag_Set(kFlagGalleryUnlocked, 1);
        GameFlag_Set(kFlagSoundRoomUnlocked, 1);
    };
    // 100 Other Modes, 120..128 Down to the Sound Room, 132 open it, 136 A, 180 B (closed at 213), 220 Down to the
    // Gallery, 224 open it, 228 Right (page 2 from 244), 264 B.
    ending.keys = { { 10, kKeyStart }, { 100, kKeyRight }, { 120, kKeyDown }, { 124, kKeyDown }, { 128, kKeyDown },
        { 132, kKeyA }, { 136, kKeyA }, { 180, kKeyB }, { 220, kKeyDown }, { 224, kKeyA }, { 228, kKeyRight },
        { 264, kKeyB } };
    ending.at_poll = 270;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ending.screens.size(), 269u);
    // Present n is at index n - 1.
    EXPECT_EQ(ending.selections[130], 3);
    EXPECT_EQ(ending.screens[131], FRONT_SOUND_ROOM);
    EXPECT_EQ(ending.screens[211], FRONT_SOUND_ROOM);
    EXPECT_EQ(ending.screens[213], FRONT_MAIN_MENU);
    EXPECT_EQ(ending.pages[213], 6u);
    EXPECT_EQ(ending.selections[222], 4);
    EXPECT_EQ(ending.screens[223], FRONT_GALLERY);
    EXPECT_EQ(ending.screens[262], FRONT_GALLERY);
    EXPECT_EQ(ending.screens[264], FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_gallery_page(), 2u);
    // The room asks for silence, its track, then the menu's music is back.
    const std::vector<int32_t> room = { -1, 5, 7 };
    EXPECT_NE(std::search(ending.music.begin(), ending.music.end(), room.begin(), room.end()), ending.music.end())
        << testing::PrintToString(ending.music);
    ASSERT_FALSE(ending.music.empty());
    EXPECT_EQ(ending.music.back(), 7);
}

// A Combat run played by keys through the main loop: the Combat page, a new run, the CO page, one unit bought, the
// stage started, the unit placed on the player's HQ at (10, 8) and driven right onto the enemy's HQ beside it,
// which it takes (the kit's kind 1 moves 10 a frame and captures in 61 + 30 frames) while the lone enemy sleeps far
// away; A commits the checkpoint of stage 1 and starts it; B leaves Combat for the menu, whose Continue is now
// enabled; Continue resumes stage 1. A second start of the program resumes it from the saved checkpoint.
void combat_keys_to_the_combat_page(std::map<uint32_t, uint16_t>& keys)
{
    keys = { { 10, kKeyStart }, { 100, kKeyDown }, { 104, kKeyDown }, { 108, kKeyDown }, { 112, kKeyDown },
        { 116, kKeyA } };
}

TEST_F(HeadlessRun, ACombatStageIsPlayedWonSavedAndResumed)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    kit::RomTree tree(platform::current_dir() + "/extract/files");
    kit::write_combat_art(tree);
    ASSERT_TRUE(folder_.write_native("combat_arena.bin", kit::combat_arena().bytes()));
    combat_keys_to_the_combat_page(ending.keys);
    // 136 New, 140 the shop, 144 buy, 148 start, 152 place, 156..163 right, 270 A (save and go on), 274 B, 278 Down.
    for (const auto& [poll, key] : std::map<uint32_t, uint16_t> { { 136, kKeyA }, { 140, kKeyA }, { 144, kKeyA },
             { 148, kKeyStart }, { 152, kKeyA }, { 270, kKeyA }, { 274, kKeyB }, { 278, kKeyDown }, { 282, kKeyA } })
        ending.keys[poll] = key;
    for (uint32_t poll = 156; poll < 164; ++poll)
        ending.keys[poll] = kKeyRight;
    ending.at_poll = 287;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ending.screens.size(), 286u);
    // Present n is at index n - 1.
    EXPECT_EQ(ending.pages[134], 5u);
    EXPECT_EQ(ending.screens[137], 18);
    EXPECT_EQ(ending.combat[137], kCmPageCos);
    EXPECT_EQ(ending.combat[141], kCmPageShop);
    EXPECT_EQ(ending.combat[149], kCmPageArena | kArenaDeploying << 4);
    EXPECT_EQ(ending.combat[153], kCmPageArena | kArenaRunning << 4);
    EXPECT_EQ(ending.combat[245], kCmPageArena | kArenaRunning << 4);
    EXPECT_EQ(ending.combat[260], kCmPageArena | kArenaWon << 4);
    EXPECT_EQ(ending.combat[271], kCmPageArena | kArenaDeploying << 4 | 1u << 8); // stage 1
    EXPECT_EQ(ending.screens[275], 1);
    EXPECT_EQ(ending.pages[275], 5u);
    EXPECT_EQ(ending.selections[279], 1); // Continue is enabled
    EXPECT_EQ(ending.screens[283], 18);
    EXPECT_EQ(ending.combat[283], kCmPageArena | kArenaDeploying << 4 | 1u << 8);

    shelltest::reset_program();
    sdltest::reset_layer();
    port_sdl_set_clock(&shelltest::kInstantClock);
    install_services();
    leave_out_boot_sequence();
    Ending fresh;
    combat_keys_to_the_combat_page(fresh.keys);
    fresh.keys[136] = kKeyDown;
    fresh.keys[140] = kKeyA;
    fresh.at_poll = 145;
    ending = fresh;
    testing::internal::CaptureStderr();
    status = shelltest::run_program({ "--log" });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ending.screens.size(), 144u);
    EXPECT_EQ(ending.screens[141], 18);
    EXPECT_EQ(ending.combat[141], kCmPageArena | kArenaDeploying << 4 | 1u << 8);
}

// The fixture tool's folder written into the current folder (prepared data, ROM tree and sound pack, the one the
// self-check runs use), and the variables that point the program at it while this lives.
struct FixtureToolFolder {
    FixtureToolFolder()
    {
        std::string cwd = platform::current_dir();
        std::vector<char> argument(cwd.begin(), cwd.end());
        argument.push_back('\0');
        char* argv[] = { argument.data() };
        testing::internal::CaptureStdout();
        written = kit::run_prepared_folder_command(1, argv) == 0;
        testing::internal::GetCapturedStdout();
    }
    bool written = false;
    kit::ScopedEnv data { "KEST_DATA", "kest-data-v15/build/native" };
    kit::ScopedEnv files { "KEST_FILES", "kest-data-v15/extract/files" };
    kit::ScopedEnv pack { "KEST_AUDIO_DRIVER_PACK", "kest-data-v15/build/native-audio-driver/kest.bin" };
};

// A player's whole Versus game through the main loop on the fixture tool's prepared folder (the one the self-check
// runs use): the title, Start, the Versus button, one map, a map of two players, the CO page, the rules page and
// the launch; in the battle against the computer player 1 yields from the field menu's options (the computer wins),
// the result screen is confirmed through its stages, and the game is back on the main menu. Keys are chosen by
// screen, one press every six frames, as a player would press them.
struct VersusGame {
    std::vector<int32_t> screens; // the front end's screens in the order first seen
    uint32_t battle_frames = 0;
    uint32_t yield_from = 0; // the battle frame at which the yield began (0: not yet)
    uint32_t map_id = 0; // the map launched, and its armies' controllers
    uint8_t controllers[3] = { 0, 0, 0 };
    int32_t winner = -1;
    bool result_seen = false; // the result screen was open
    uint32_t result_stage = 0; // its last stage
    uint32_t menu_frames = 0; // frames on the main menu after the battle
    uint32_t rules_presses = 0; // keys pressed on the rules page
    // What the battle got at its first frame, beside what the setup held: each player's CO and partner, team
    // bytes, funds per property and day limit.
    uint32_t battle_cos[3][2] = {};
    uint32_t setup_cos[3][2] = {};
    uint8_t teams[3] = { 0, 0, 0 };
    uint32_t funds_per_property = 0;
    uint32_t day_limit = 0;
};
VersusGame game;

// The field menu's options (its third row without powers), their yield row and its confirmation.
constexpr struct {
    uint16_t key;
    uint32_t wait;
} kYieldPresses[] = { { kKeyStart, 12 }, { kKeyDown, 8 }, { kKeyDown, 8 }, { kKeyA, 12 }, { kKeyDown, 8 },
    { kKeyA, 12 }, { kKeyDown, 8 }, { kKeyA, 60 } };

// The key of the yield script at a battle frame, the script having begun at `yield_from` (0 between its presses).
uint16_t yield_press_at(uint32_t frame, uint32_t yield_from)
{
    uint32_t at = yield_from;
    for (const auto& press : kYieldPresses) {
        if (frame == at)
            return press.key;
        at += 1 + press.wait;
    }
    return 0;
}

uint16_t versus_game_front_key()
{
    switch (port_front_screen()) {
    case FRONT_TITLE: return kKeyStart;
    case FRONT_MAIN_MENU:
        if (port_front_page() == 0 && port_front_selection() != 2)
            return kKeyDown;
        return kKeyA; // Versus on the top page, then New on its page
    case FRONT_VERSUS_TYPE: return kKeyA; // one map
    case FRONT_MAP_LIST: return port_battle_map_players(port_front_map_id()) == 2 ? kKeyA : kKeyDown;
    case FRONT_SETUP_COS: return kKeyA;
    case FRONT_SETUP_RULES: {
        // Funds per property (row 3) one step up to 1500, the day limit (row 4) from none to 5, then the launch.
        static constexpr uint16_t kRulesKeys[] = { kKeyDown, kKeyDown, kKeyDown, kKeyRight, kKeyDown, kKeyRight };
        return game.rules_presses < std::size(kRulesKeys) ? kRulesKeys[game.rules_presses++]
                                                          : static_cast<uint16_t>(kKeyStart);
    }
    default: return 0;
    }
}

uint16_t versus_game_battle_key()
{
    ++game.battle_frames;
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return 0;
    if (game.battle_frames == 1) {
        game.map_id = state->map_header_ptr->map_id;
        for (uint32_t player = 1; player <= 2; ++player) {
            game.controllers[player] = state->players_ptr[player].controller;
            game.teams[player] = state->rules.team[player];
            for (uint32_t slot = 0; slot < 2; ++slot) {
                game.battle_cos[player][slot] = state->players_ptr[player].co_slot[slot];
                game.setup_cos[player][slot] = port_front_setup_co(player, slot);
            }
        }
        game.funds_per_property = state->rules.funds_per_property;
        game.day_limit = state->rules.day_limit;
    }
    if (port_match_finished() != 0) {
        game.winner = port_match_winner();
        game.result_seen = game.result_seen || result_view.open != 0;
        game.result_stage = std::max(game.result_stage, result_view.stage);
        return game.battle_frames % 6 == 0 ? kKeyA : 0;
    }
    if (game.yield_from == 0) {
        if (game.battle_frames < 30 || port_day_banner_active() != 0 || state->current_player != 1)
            return 0;
        game.yield_from = game.battle_frames;
    }
    return yield_press_at(game.battle_frames, game.yield_from);
}

TEST_F(HeadlessRun, AWholeVersusGameAgainstTheComputerByKeys)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    const FixtureToolFolder folder;
    ASSERT_TRUE(folder.written);
    game = VersusGame {};
    ProgramServices services = program_services();
    services.port.port_sdl_poll = [](uint16_t* keys) {
        ++ending.polls;
        int result = ::port_sdl_poll(keys);
        *keys = 0;
        if (main_loop_front_end() == 0) {
            *keys = versus_game_battle_key();
        } else {
            const int32_t screen = port_front_screen();
            if (game.screens.empty() || game.screens.back() != screen)
                game.screens.push_back(screen);
            if (game.battle_frames != 0 && screen == FRONT_MAIN_MENU && ++game.menu_frames == 10)
                return 0; // the window closes
            if (game.battle_frames == 0 && ending.polls % 6 == 0)
                *keys = versus_game_front_key();
        }
        return ending.polls > 3000 ? 0 : result;
    };
    program_services_install(&services);
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    const std::vector<int32_t> path = { FRONT_TITLE, FRONT_MAIN_MENU, FRONT_VERSUS_TYPE, FRONT_MAP_LIST,
        FRONT_SETUP_COS, FRONT_SETUP_RULES, FRONT_MAIN_MENU };
    EXPECT_EQ(game.screens, path);
    EXPECT_EQ(port_battle_map_players(game.map_id), 2u);
    EXPECT_EQ(game.controllers[1], kControllerHuman);
    EXPECT_EQ(game.controllers[2], kControllerComputer);
    // The battle is the one set up: the setup's COs and partners (20 / 21 and 22 / 17 from the start values, or
    // those a pick repaired), the start teams 0 and 1, and the rules changed on the rules page.
    for (uint32_t player = 1; player <= 2; ++player)
        for (uint32_t slot = 0; slot < 2; ++slot) {
            EXPECT_NE(game.setup_cos[player][slot], 0u);
            EXPECT_EQ(game.battle_cos[player][slot], game.setup_cos[player][slot]) << player << " " << slot;
        }
    EXPECT_EQ(game.teams[1], 0);
    EXPECT_EQ(game.teams[2], 1);
    EXPECT_EQ(game.funds_per_property, 1500u);
    EXPECT_EQ(game.day_limit, 5u);
    EXPECT_NE(game.yield_from, 0u);
    EXPECT_EQ(game.winner, 2) << "player 1 yielded";
    EXPECT_TRUE(game.result_seen);
    EXPECT_EQ(game.result_stage, kResultStatistics) << "a Versus result leaves from its statistics page";
    EXPECT_EQ(game.menu_frames, 10u) << "back on the main menu";
    EXPECT_LT(ending.polls, 3000u);
}

// A Versus battle suspended from the battle menu and continued from the main menu in a second run of the program,
// by keys: run one launches the battle as the whole Versus game does and, on player 1's first turn, takes the field
// menu's Save row and confirms it; run two goes from the title to the Versus page, whose Continue is now offered,
// and launches it: the continued battle holds every saved block of the suspended one.
struct SuspendGame {
    uint32_t battle_frames = 0;
    uint32_t ready_at = 0; // the battle frame from which the suspend keys start
    uint32_t menu_presses = 0;
    bool saved = false;
    uint32_t after_save = 0;
    std::vector<uint8_t> suspended; // the battle as the suspend saw it
    std::vector<uint8_t> continued; // the battle at the first frame of the continued run
    bool continue_offered = false;
};
SuspendGame suspendGame;

uint16_t suspend_game_battle_key()
{
    SuspendGame& g = suspendGame;
    ++g.battle_frames;
    const BattleState* state = port_current_battle();
    if (state == nullptr || g.saved)
        return 0;
    if (g.ready_at == 0) {
        if (g.battle_frames < 30 || port_day_banner_active() != 0 || state->current_player != 1
            || port_menu_kind() != 0)
            return 0;
        g.ready_at = g.battle_frames;
    }
    if (g.battle_frames % 8 != 0)
        return 0;
    const int32_t kind = port_menu_kind();
    if (kind == 0)
        return kKeyStart;
    if (kind == MENU_FIELD)
        return battle_menu_row_action(gMenuCursor->selected_id) == kFieldSave ? kKeyA : kKeyDown;
    if (kind == MENU_SAVE) {
        if (gMenuCursor->selected_id != 1)
            return kKeyDown;
        g.suspended.assign(kBattleSaveSize, 0);
        battle_save_fill(g.suspended.data());
        return kKeyA;
    }
    if (kind == MENU_SAVE_DONE)
        g.saved = true;
    return 0;
}

uint16_t suspend_game_continue_key()
{
    switch (port_front_screen()) {
    case FRONT_TITLE: return kKeyStart;
    case FRONT_MAIN_MENU:
        if (port_front_page() == 0)
            return port_front_selection() != 2 ? kKeyDown : kKeyA;
        suspendGame.continue_offered = true;
        return port_front_selection() != 1 ? kKeyDown : kKeyA; // Continue on the Versus page
    default: return 0;
    }
}

// A second run of the program, from the title by keys to the Versus page's Continue: the continued battle's state at
// its first frame is kept in suspendGame.continued, and the window closes then.
void continue_in_a_new_run()
{
    shelltest::reset_program();
    sdltest::reset_layer();
    port_sdl_set_clock(&shelltest::kInstantClock);
    ending = Ending {};
    ProgramServices services = program_services();
    services.port.port_sdl_poll = [](uint16_t* keys) {
        ++ending.polls;
        int result = ::port_sdl_poll(keys);
        *keys = 0;
        if (main_loop_front_end() == 0) {
            if (suspendGame.continued.empty() && port_current_battle() != nullptr) {
                suspendGame.continued.assign(kBattleSaveSize, 0);
                battle_save_fill(suspendGame.continued.data());
            }
            return 0; // the window closes at the continued battle's first frame
        }
        if (ending.polls % 6 == 0)
            *keys = suspend_game_continue_key();
        return ending.polls > 1000 ? 0 : result;
    };
    program_services_install(&services);
    testing::internal::CaptureStderr();
    const int status = shelltest::run_program({ "--log" });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(suspendGame.continue_offered);
}

TEST_F(HeadlessRun, AVersusBattleIsSuspendedAndContinuedInANewRunByKeys)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    const FixtureToolFolder folder;
    ASSERT_TRUE(folder.written);
    const kit::TempDir saves { "suspend_run" };
    const std::string file = saves / "versus.save";
    kit::ScopedEnv save_file { "KEST_SAVE", file.c_str() };
    suspendGame = SuspendGame {};
    game = VersusGame {};
    ProgramServices services = program_services();
    services.port.port_sdl_poll = [](uint16_t* keys) {
        ++ending.polls;
        int result = ::port_sdl_poll(keys);
        *keys = 0;
        if (main_loop_front_end() == 0) {
            *keys = suspend_game_battle_key();
            if (suspendGame.saved && ++suspendGame.after_save == 10)
                return 0; // the window closes
        } else if (ending.polls % 6 == 0) {
            *keys = versus_game_front_key();
        }
        return ending.polls > 3000 ? 0 : result;
    };
    program_services_install(&services);
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << err;
    ASSERT_TRUE(suspendGame.saved);
    EXPECT_STREQ(port_battle_save_message(), "Battle saved. Choose Continue to resume.");
    ASSERT_TRUE(platform::file_exists(file));

    continue_in_a_new_run();
    ASSERT_EQ(suspendGame.continued.size(), kBattleSaveSize) << "the continued battle never ran";
    // Every block the file carries: the random state, map, day, player, cursor, rules, header, weather, players,
    // skill sets, flags, units, objects and every per-cell layer.
    const auto from = suspendGame.suspended.begin() + battle_save::kRng;
    const auto to = suspendGame.suspended.begin() + battle_save::kCheckpoint;
    EXPECT_TRUE(std::equal(from, to, suspendGame.continued.begin() + battle_save::kRng));
}

// A Versus battle of a user's handheld save (the kit's image, default save mode) imported by "--import-save PATH
// --record 6": the run prints the install's own text (profile 1; the kit's progress record clears no mission), then
// "Battle imported. Launch normally and choose Continue.", exits with 0 and leaves the user's file as it was. A second
// run goes from the title to the Versus page, whose Continue is offered, and launches it: the continued battle is the
// record's (the kit's Versus record on map 1: day 4, player 1 current, funds 4100 and 3200, a transport in slot 1
// carrying slot 2, army 2's unit in slot 65 with 45 HP, tile HP 40 in cell 5, random state 0x5EED1234).
TEST_F(HeadlessRun, AnImportedBattleRecordIsContinuedByKeys)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    const FixtureToolFolder folder;
    ASSERT_TRUE(folder.written);
    const kit::TempDir saves { "import_run" };
    const std::string file = saves / "versus.save";
    const std::string user = saves / "user.sav";
    kit::ScopedEnv save_file { "KEST_SAVE", file.c_str() };
    kit::ScopedEnv retail_file { "KEST_RETAIL_SAVE", (saves / "retail.sav").c_str() };
    const kit::Bytes image = kit::battle_save_image(6, kit::battle_record(kit::RecordBattle::Versus));
    ASSERT_TRUE(kit::write_file(user, image));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--import-save", user, "--record", "6" });
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(out,
        "Retail progress imported. Profile 1 has 0 Normal Campaign mission clears. Original save was not modified.\n"
        "Battle imported. Launch normally and choose Continue.\n");
    EXPECT_EQ(kit::read_file(user), image);
    EXPECT_EQ(kit::read_file(saves / "retail.sav"), image) << "the default mode installs a copy";
    ASSERT_TRUE(platform::file_exists(file));

    suspendGame = SuspendGame {};
    continue_in_a_new_run();
    const std::vector<uint8_t>& c = suspendGame.continued;
    ASSERT_EQ(c.size(), kBattleSaveSize) << "the continued battle never ran";
    auto u16 = [&](uint32_t at) { return static_cast<uint32_t>(c[at] | c[at + 1] << 8); };
    auto u32 = [&](uint32_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(u16(battle_save::kMapId), 1u);
    EXPECT_EQ(u16(battle_save::kDay), 4u);
    EXPECT_EQ(u16(battle_save::kCurrentPlayer), 1u);
    EXPECT_EQ(u32(battle_save::kRng), 0x5EED1234u);
    EXPECT_EQ(u32(battle_save::kPlayers + 1 * 152), 4100u);
    EXPECT_EQ(u32(battle_save::kPlayers + 2 * 152), 3200u);
    EXPECT_EQ(c[battle_save::kUnits + 1 * 14], 10) << "the transport";
    EXPECT_EQ(c[battle_save::kUnits + 1 * 14 + 4], 2) << "carrying slot 2";
    EXPECT_EQ(u16(battle_save::kUnits + 65 * 14 + 6) & 0x7F, 45u);
    EXPECT_EQ(c[battle_save::kTileHp + 5], 40);
}

// A player's War Room battle through the main loop on the fixture tool's prepared folder: the title, Start, the War
// Room button, New, the first map of the two-player list on table 0; in the battle's setup phase the field menu's
// Deploy row opens the CO picker, A takes CO 20, the Start row and its confirmation deploy; then player 1 yields
// (the computer wins), the result screen is confirmed, the loss is recorded and committed, and the War Room screen
// comes back with its map still selected; B leaves for the main menu.
struct WarRoomGame {
    std::vector<int32_t> screens; // the front end's screens in the order first seen
    uint32_t battle_frames = 0;
    uint32_t map_id = 0;
    uint8_t table = 255;
    bool picker_seen = false;
    bool setup_seen = false;
    uint32_t deployed_at = 0; // the battle frame at which the setup phase ended
    uint32_t yield_from = 0;
    int32_t winner = -1;
    bool result_seen = false;
    uint32_t back_frames = 0; // frames on the War Room screen after the battle
    uint32_t menu_frames = 0;
};
WarRoomGame warGame;

uint16_t war_game_front_key()
{
    switch (port_front_screen()) {
    case FRONT_TITLE: return kKeyStart;
    case FRONT_MAIN_MENU:
        if (warGame.battle_frames != 0)
            return 0; // back on the War Room page after the battle
        if (port_front_page() == 0 && port_front_selection() != 1)
            return kKeyDown;
        return kKeyA; // War Room on the top page, then New on its page
    case FRONT_WAR_ROOM: return warGame.battle_frames == 0 ? kKeyA : kKeyB;
    default: return 0;
    }
}

// The setup phase of a War Room or Survival battle by the field menu: Deploy (the picker, where A takes the CO under
// the cursor and B on the partner stage of a Survival battle takes it alone), then Start and its confirmation.
uint16_t setup_phase_key(bool& picker_seen)
{
    if (port_front_war_picker_active() != 0) {
        picker_seen = true;
        return war_screen.pick_row == 0 ? kKeyA : kKeyB;
    }
    const BattleState* state = port_current_battle();
    const int32_t kind = port_menu_kind();
    if (kind == MENU_FIELD) {
        const int32_t action = battle_menu_row_action(gMenuCursor->selected_id);
        const bool chosen = (state->players_ptr[1].co_slot[0] & 0x7Fu) != 0 && picker_seen;
        if ((action == kFieldDeploy && !chosen) || (action == kFieldStart && chosen))
            return kKeyA;
        return kKeyDown;
    }
    if (kind == MENU_DEPLOY_CONFIRM)
        return gMenuCursor->selected_id == 1 ? kKeyA : kKeyDown;
    return kind == 0 ? kKeyStart : 0;
}

uint16_t war_game_battle_key()
{
    ++warGame.battle_frames;
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return 0;
    if (warGame.battle_frames == 1) {
        warGame.map_id = state->map_header_ptr->map_id;
        warGame.table = state->rules.war_room_option;
    }
    if (port_war_setup_active() != 0) {
        warGame.setup_seen = true;
        return warGame.battle_frames % 6 == 0 ? setup_phase_key(warGame.picker_seen) : 0;
    }
    if (warGame.deployed_at == 0)
        warGame.deployed_at = warGame.battle_frames;
    if (port_match_finished() != 0) {
        warGame.winner = port_match_winner();
        warGame.result_seen = warGame.result_seen || result_view.open != 0;
        return warGame.battle_frames % 6 == 0 ? kKeyA : 0;
    }
    if (warGame.yield_from == 0) {
        if (warGame.battle_frames < warGame.deployed_at + 30 || port_day_banner_active() != 0
            || state->current_player != 1 || port_menu_kind() != 0)
            return 0;
        warGame.yield_from = warGame.battle_frames;
    }
    return yield_press_at(warGame.battle_frames, warGame.yield_from);
}

TEST_F(HeadlessRun, AWarRoomBattleFromTheMenuToItsResultAndBackByKeys)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    const FixtureToolFolder folder;
    ASSERT_TRUE(folder.written);
    kit::ScopedEnv format { "KEST_SAVE_FORMAT", "native" };
    warGame = WarRoomGame {};
    ProgramServices services = program_services();
    services.port.port_sdl_poll = [](uint16_t* keys) {
        ++ending.polls;
        int result = ::port_sdl_poll(keys);
        *keys = 0;
        if (main_loop_front_end() == 0) {
            *keys = war_game_battle_key();
        } else {
            const int32_t screen = port_front_screen();
            if (warGame.screens.empty() || warGame.screens.back() != screen)
                warGame.screens.push_back(screen);
            if (warGame.battle_frames != 0 && screen == FRONT_WAR_ROOM)
                ++warGame.back_frames;
            if (warGame.battle_frames != 0 && screen == FRONT_MAIN_MENU && ++warGame.menu_frames == 10)
                return 0; // the window closes
            if (ending.polls % 6 == 0)
                *keys = war_game_front_key();
        }
        return ending.polls > 3000 ? 0 : result;
    };
    program_services_install(&services);
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    // The battle runs between the two visits of the War Room screen (its frames are not the front end's).
    const std::vector<int32_t> path = { FRONT_TITLE, FRONT_MAIN_MENU, FRONT_WAR_ROOM, FRONT_MAIN_MENU };
    EXPECT_EQ(warGame.screens, path);
    EXPECT_EQ(warGame.map_id, 145u) << "the first map of the two-player list";
    EXPECT_EQ(warGame.table, 0);
    EXPECT_TRUE(warGame.setup_seen);
    EXPECT_TRUE(warGame.picker_seen);
    EXPECT_NE(warGame.deployed_at, 0u);
    EXPECT_NE(warGame.yield_from, 0u);
    EXPECT_EQ(warGame.winner, 2) << "player 1 yielded";
    EXPECT_TRUE(warGame.result_seen);
    EXPECT_GT(warGame.back_frames, 0u) << "back on the War Room screen";
    EXPECT_EQ(port_front_war_map(), 145u);
    EXPECT_EQ(warGame.menu_frames, 10u);
    EXPECT_EQ(port_front_page(), 2u) << "B leaves for the War Room page";
    // A loss enters no result, but the play records were committed.
    EXPECT_EQ(port_war_entry(0, 145, 0), 0u);
    EXPECT_TRUE(platform::file_exists("kest-imported.save"));
    EXPECT_LT(ending.polls, 3000u);
}

// A player's whole Design Room session through the main loop on the fixture tool's prepared folder: the title, Start,
// Other Modes, the Design Room page and its map editor, which opens on a new generated draft; the guide dismissed;
// wood chosen from the terrain palette by a tap and painted by a pointer stroke; a unit of each army placed by keys;
// the draft renamed on the name entry (letters tapped and typed by keys, OK, yes) and saved through the room menu,
// the file panel, the save list and its dialog; the room left through its menu and opened again, which reopens the
// saved draft; Select plays it, player 1 yields, the result screen is confirmed and the room comes back. Keys and
// taps are chosen from what the screen shows, as a player would choose them.
struct DesignInput {
    uint16_t keys = 0;
    bool pointer = false;
    PointerEvent event {};
};

// One step of the room's script: taken when `ready` holds (and the last step's wait has passed); a repeated step
// is taken again until `repeat` no longer holds.
struct DesignStep {
    const char* what;
    bool (*ready)();
    void (*act)(DesignInput&);
    uint32_t wait;
    bool (*repeat)();
};

struct DesignGame {
    std::vector<int32_t> screens; // the front end's screens in the order first seen
    std::vector<std::string> done; // the room's steps taken, in order
    size_t step = 0;
    uint32_t next_poll = 0; // no room step before this poll
    uint32_t opens = 0; // times the room opened
    uint32_t open_poll = 0;
    std::string missing; // a cell the script looked for and did not find on the canvas
    // The reopened room: its kind, slot, status and the draft's name, cells and units.
    uint32_t reopened_kind = 99;
    uint32_t reopened_slot = 99;
    std::string reopened_status;
    std::string reopened_name;
    uint8_t reopened_terrain[4] = {};
    uint8_t reopened_units[2] = {};
    std::string saved_status; // the status after the save
    uint32_t battle_frames = 0;
    uint32_t yield_from = 0;
    int32_t winner = -1;
    bool result_seen = false;
    uint32_t back_frames = 0; // frames in the room after the battle
    std::string back_status;
    uint32_t back_kind = 99;
};
DesignGame designGame;

// The stroke paints wood from (6, 3) to (9, 4): the cells of its line are (6, 3), (7, 3), (8, 4) and (9, 4). The
// units stand on its two ends.
constexpr int32_t kStrokeCells[4][2] = { { 6, 3 }, { 7, 3 }, { 8, 4 }, { 9, 4 } };
constexpr uint32_t kWoodBrush = 2; // the record kinds' wood brush (terrain kind kKindForest)

uint32_t design_game_now()
{
    return port_front_frame();
}

uint32_t design_game_cell(int32_t x, int32_t y)
{
    return static_cast<uint32_t>(y) * design_room.design_retail_map[kDesignRecordWidth] + static_cast<uint32_t>(x);
}

// A pointer event of `kind` on the canvas pixel that shows cell (x, y) now; the script records a cell it cannot find.
void design_game_point(DesignInput& in, int32_t kind, int32_t x, int32_t y)
{
    const int32_t width = design_room.design_retail_map[kDesignRecordWidth];
    const int32_t height = design_room.design_retail_map[kDesignRecordHeight];
    for (int32_t py = 40; py < 184; py += 2)
        for (int32_t px = 8; px < 248; px += 2) {
            int32_t cx = -1;
            int32_t cy = -1;
            if (port_camera_screen_tile(px, py, width, height, &cx, &cy) != 0 && cx == x && cy == y) {
                in.pointer = true;
                in.event = PointerEvent { kind, px, py };
                return;
            }
        }
    designGame.missing = std::to_string(x) + "," + std::to_string(y);
}

void design_game_tap(DesignInput& in, int32_t x, int32_t y)
{
    in.pointer = true;
    in.event = PointerEvent { kPointerPress, x, y };
}

void design_game_tap_rect(DesignInput& in, const DesignRect& r)
{
    design_game_tap(in, r.x + r.width / 2, r.y + r.height / 2);
}

// A name key tapped: the keys lie on 16-pixel cells from (6, 40), 15 to a row.
void design_game_tap_key(DesignInput& in, char c)
{
    const auto key = static_cast<int32_t>(std::strchr(design_name_keys, c) - design_name_keys);
    design_game_tap(in, 6 + 16 * (key % 15) + 8, 40 + 16 * (key / 15) + 8);
}

bool design_game_quiet()
{
    return design_screen.design_transition == 0 && design_guide.design_intro == 0;
}

// The map with no panel and the toolbar taking taps (16 frames after it appeared).
bool design_game_toolbar_ready()
{
    return design_game_quiet() && design_room.design_panel == kDesignPanelNone
        && design_game_now() >= design_screen.design_toolbar_frame + 16;
}

bool design_game_panel(uint32_t panel)
{
    return design_game_quiet() && design_room.design_panel == panel;
}

bool design_game_dialog_ready()
{
    return design_game_panel(kDesignPanelConfirm) && design_confirm_ready() != 0;
}

bool design_game_never()
{
    return false;
}

bool design_game_guide_takes_keys()
{
    return design_guide.design_intro != 0 && design_guide.design_guide_exit == 0
        && design_game_now() >= design_guide.design_open_frame + 42;
}

bool design_game_name_ready()
{
    return design_room.design_panel == kDesignPanelName && design_game_now() >= design_guide.design_name_frame + 32;
}

void design_game_record_reopened()
{
    const uint8_t* draft = design_room.design_retail_map;
    designGame.reopened_kind = design_room.design_retail;
    designGame.reopened_slot = design_room.design_slot;
    designGame.reopened_status = design_room.design_status != nullptr ? design_room.design_status : "";
    if (draft == nullptr)
        return;
    designGame.reopened_name.assign(reinterpret_cast<const char*>(draft + kDesignRecordName),
        strnlen(reinterpret_cast<const char*>(draft + kDesignRecordName), kDesignRecordNameSize));
    for (size_t i = 0; i < 4; ++i)
        designGame.reopened_terrain[i]
            = design_code_terrain(design_record_code(draft, design_game_cell(kStrokeCells[i][0], kStrokeCells[i][1])));
    designGame.reopened_units[0] = draft[kDesignRecordUnits + design_game_cell(6, 3)];
    designGame.reopened_units[1] = draft[kDesignRecordUnits + design_game_cell(9, 4)];
}

// The room's script. The first visit draws, names, saves and leaves; the second plays the draft.
const DesignStep kDesignSteps[] = {
    { "the guide dismissed", design_game_guide_takes_keys, [](DesignInput& in) { in.keys = kKeyB; }, 4, nullptr },
    { "the terrain palette", design_game_toolbar_ready, [](DesignInput& in) { design_game_tap(in, 7 * 32 + 16, 16); },
        4, nullptr },
    { "wood", [] { return design_game_panel(kDesignPanelTerrain); },
        [](DesignInput& in) { design_game_tap_rect(in, port_design_retail_entry(kWoodBrush, 0, kDesignBrushCount)); },
        4, nullptr },
    { "the stroke's press", [] { return design_game_panel(kDesignPanelNone); },
        [](DesignInput& in) { design_game_point(in, kPointerPress, 6, 3); }, 2, nullptr },
    { "the stroke's drag", [] { return design_screen.design_stroke_active != 0; },
        [](DesignInput& in) { design_game_point(in, kPointerDrag, 9, 4); }, 2, nullptr },
    { "the stroke's release", [] { return true; },
        [](DesignInput& in) { design_game_point(in, kPointerRelease, 9, 4); }, 2, nullptr },
    // Start turns the terrain tool to none and then to units; the cursor walks back to the stroke's start.
    { "the unit tool", [] { return true; }, [](DesignInput& in) { in.keys = kKeyStart; }, 2,
        [] { return design_room.design_retail_tool != 1; } },
    { "to the start", [] { return true; }, [](DesignInput& in) { in.keys = kKeyLeft; }, 2,
        [] { return design_room.design_x != 6; } },
    { "up", [] { return true; }, [](DesignInput& in) { in.keys = kKeyUp; }, 2, nullptr },
    { "army 1's unit", [] { return true; }, [](DesignInput& in) { in.keys = kKeyA; }, 2, nullptr },
    { "army 2", [] { return true; }, [](DesignInput& in) { in.keys = kKeyY; }, 2, nullptr },
    { "to the end", [] { return true; }, [](DesignInput& in) { in.keys = kKeyRight; }, 2,
        [] { return design_room.design_x != 9; } },
    { "down", [] { return true; }, [](DesignInput& in) { in.keys = kKeyDown; }, 2, nullptr },
    { "army 2's unit", [] { return true; }, [](DesignInput& in) { in.keys = kKeyA; }, 2, nullptr },
    // The name: the room menu, its file row, the file panel's rename row by keys.
    { "the room menu", design_game_toolbar_ready, [](DesignInput& in) { design_game_tap(in, 16, 16); }, 4, nullptr },
    { "file", [] { return design_game_panel(kDesignPanelMenu); },
        [](DesignInput& in) { design_game_tap_rect(in, design_popup_row(0)); }, 4, nullptr },
    { "to rename", [] { return design_game_panel(kDesignPanelFile); }, [](DesignInput& in) { in.keys = kKeyDown; }, 2,
        [] { return design_guide.design_panel_selection != 2; } },
    { "rename", [] { return true; }, [](DesignInput& in) { in.keys = kKeyA; }, 2, nullptr },
    // The entry's prompt: A from its 12th frame skips the typing, then closes it.
    { "the prompt",
        [] { return design_game_name_ready() && design_game_now() >= design_guide.design_name_prompt_frame + 12; },
        [](DesignInput& in) { in.keys = kKeyA; }, 2, [] { return design_guide.design_name_intro != 0; } },
    { "the old name deleted", [] { return true; }, [](DesignInput& in) { in.keys = kKeyB; }, 2,
        [] { return design_guide.design_name_edit[0] != '\0'; } },
    { "F", [] { return true; }, [](DesignInput& in) { design_game_tap_key(in, 'F'); }, 2, nullptr },
    { "o", [] { return true; }, [](DesignInput& in) { design_game_tap_key(in, 'o'); }, 2, nullptr },
    { "r", [] { return true; }, [](DesignInput& in) { design_game_tap_key(in, 'r'); }, 2, nullptr },
    { "t", [] { return true; }, [](DesignInput& in) { design_game_tap_key(in, 't'); }, 2, nullptr },
    // By keys: down from "t" (row 3, column 4) to "4", then right to "5".
    { "down to 4", [] { return true; }, [](DesignInput& in) { in.keys = kKeyDown; }, 2, nullptr },
    { "4", [] { return true; }, [](DesignInput& in) { in.keys = kKeyA; }, 2, nullptr },
    { "right to 5", [] { return true; }, [](DesignInput& in) { in.keys = kKeyRight; }, 2, nullptr },
    { "5", [] { return true; }, [](DesignInput& in) { in.keys = kKeyA; }, 2, nullptr },
    { "OK", [] { return true; }, [](DesignInput& in) { design_game_tap(in, 122, 130); }, 2, nullptr },
    { "yes to the name", design_game_dialog_ready, [](DesignInput& in) { in.keys = kKeyLeft; }, 2, nullptr },
    { "accept the name", [] { return true; }, [](DesignInput& in) { in.keys = kKeyA; }, 2, nullptr },
    // The save: the room menu, file, the save row, slot 1 of the list, yes.
    { "the room menu again", design_game_toolbar_ready, [](DesignInput& in) { design_game_tap(in, 16, 16); }, 4,
        nullptr },
    { "file again", [] { return design_game_panel(kDesignPanelMenu); },
        [](DesignInput& in) { design_game_tap_rect(in, design_popup_row(0)); }, 4, nullptr },
    { "save", [] { return design_game_panel(kDesignPanelFile); },
        [](DesignInput& in) { design_game_tap_rect(in, design_popup_row(1)); }, 4, nullptr },
    { "slot 1", [] { return design_game_panel(kDesignPanelSave); },
        [](DesignInput& in) { design_game_tap_rect(in, design_popup_row(0)); }, 4, nullptr },
    { "yes to the save", design_game_dialog_ready, [](DesignInput& in) { in.keys = kKeyLeft; }, 2, nullptr },
    { "save it", [] { return true; }, [](DesignInput& in) { in.keys = kKeyA; }, 2, nullptr },
    // Leaving: the room menu's last row (Up wraps to it) and yes.
    { "the room menu to leave", design_game_toolbar_ready,
        [](DesignInput&) { designGame.saved_status = design_room.design_status; }, 0, nullptr },
    { "the menu", [] { return true; }, [](DesignInput& in) { design_game_tap(in, 16, 16); }, 4, nullptr },
    { "up to leave", [] { return design_game_panel(kDesignPanelMenu); }, [](DesignInput& in) { in.keys = kKeyUp; }, 2,
        nullptr },
    { "leave", [] { return true; }, [](DesignInput& in) { in.keys = kKeyA; }, 2, nullptr },
    { "yes to leave", design_game_dialog_ready, [](DesignInput& in) { in.keys = kKeyLeft; }, 2, nullptr },
    { "leave it", [] { return true; }, [](DesignInput& in) { in.keys = kKeyA; }, 2, nullptr },
    // The second visit: what the room reopened, then the test battle.
    { "reopened", [] { return designGame.opens == 2 && design_game_guide_takes_keys(); },
        [](DesignInput& in) {
            design_game_record_reopened();
            in.keys = kKeyB;
        },
        4, nullptr },
    { "the test battle", [] { return design_game_quiet() && design_room.design_panel == kDesignPanelNone; },
        [](DesignInput& in) { in.keys = kKeySelect; }, 2, nullptr },
    { "the end", design_game_never, nullptr, 0, nullptr },
};

uint16_t design_game_front_key()
{
    switch (port_front_screen()) {
    case FRONT_TITLE: return kKeyStart;
    case FRONT_MAIN_MENU:
        switch (port_front_page()) {
        case 0: return kKeyRight; // Other Modes
        case 6: return port_front_selection() != 5 ? kKeyDown : kKeyA; // the Design Room page
        case 8: return port_front_selection() != 1 ? kKeyDown : kKeyA; // the map editor
        default: return 0;
        }
    default: return 0;
    }
}

// The room's input at this poll: the next step of the script when it is due.
DesignInput design_game_room_input()
{
    DesignInput in;
    if (ending.polls < designGame.next_poll || designGame.step >= std::size(kDesignSteps))
        return in;
    const DesignStep& step = kDesignSteps[designGame.step];
    const bool again = !designGame.done.empty() && designGame.done.back() == step.what;
    if (!again && !step.ready())
        return in;
    if (again && (step.repeat == nullptr || !step.repeat())) {
        ++designGame.step;
        return design_game_room_input();
    }
    step.act(in);
    designGame.done.emplace_back(step.what);
    if (step.repeat == nullptr)
        ++designGame.step;
    designGame.next_poll = ending.polls + step.wait;
    return in;
}

uint16_t design_game_battle_key()
{
    ++designGame.battle_frames;
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return 0;
    if (port_match_finished() != 0) {
        designGame.winner = port_match_winner();
        designGame.result_seen = designGame.result_seen || result_view.open != 0;
        return designGame.battle_frames % 6 == 0 ? kKeyA : 0;
    }
    if (designGame.yield_from == 0) {
        if (designGame.battle_frames < 30 || port_day_banner_active() != 0 || state->current_player != 1)
            return 0;
        designGame.yield_from = designGame.battle_frames;
    }
    return yield_press_at(designGame.battle_frames, designGame.yield_from);
}

TEST_F(HeadlessRun, ADesignRoomDraftDrawnNamedSavedReopenedAndTestPlayedByKeysAndTaps)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    const FixtureToolFolder folder;
    ASSERT_TRUE(folder.written);
    designGame = DesignGame {};
    ProgramServices services = program_services();
    services.port.port_sdl_poll = [](uint16_t* keys) {
        ++ending.polls;
        int result = ::port_sdl_poll(keys);
        *keys = 0;
        if (main_loop_front_end() == 0) {
            *keys = design_game_battle_key();
            return result;
        }
        const int32_t screen = port_front_screen();
        if (designGame.screens.empty() || designGame.screens.back() != screen) {
            designGame.screens.push_back(screen);
            if (screen == FRONT_DESIGN && designGame.battle_frames == 0) {
                ++designGame.opens;
                designGame.next_poll = ending.polls + 1;
            }
        }
        if (screen == FRONT_DESIGN && designGame.battle_frames != 0) {
            designGame.back_status = design_room.design_status != nullptr ? design_room.design_status : "";
            designGame.back_kind = design_room.design_retail;
            return ++designGame.back_frames == 10 ? 0 : result; // the window closes
        }
        if (screen == FRONT_DESIGN) {
            const DesignInput in = design_game_room_input();
            *keys = in.keys;
            if (in.pointer)
                ending.taps[ending.polls] = in.event;
        } else if (ending.polls % 6 == 0) {
            *keys = design_game_front_key();
        }
        return ending.polls > 4000 ? 0 : result;
    };
    program_services_install(&services);
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(designGame.missing, "") << "a cell the stroke needed was not on the canvas";
    ASSERT_EQ(designGame.step, std::size(kDesignSteps) - 1) << testing::PrintToString(designGame.done);
    const std::vector<int32_t> path = { FRONT_TITLE, FRONT_MAIN_MENU, FRONT_DESIGN, FRONT_MAIN_MENU, FRONT_DESIGN };
    EXPECT_EQ(designGame.screens, path);
    EXPECT_EQ(designGame.saved_status, "Map saved");
    // The reopened room holds the saved draft: its kind (new drafts) and slot, the typed name, the stroke's wood and
    // the two units (the palette's first entry, army 1's and army 2's: player slot in bits 6-7).
    EXPECT_EQ(designGame.reopened_kind, kDesignKindNew);
    EXPECT_EQ(designGame.reopened_slot, 0u);
    EXPECT_EQ(designGame.reopened_status, kDesignRetailDraftLoaded);
    EXPECT_EQ(designGame.reopened_name, "Fort45");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(attribute_kind(designGame.reopened_terrain[i]), kKindForest) << "stroke cell " << i;
    EXPECT_EQ(designGame.reopened_units[0], 25u);
    EXPECT_EQ(designGame.reopened_units[1], 0x40u | 25u);
    // The file on disk carries the name too.
    const kit::Bytes saved = kit::read_file(design_slot_path(kDesignKindNew, 0));
    ASSERT_EQ(saved.size(), kDesignRecordSize);
    EXPECT_EQ(std::string(saved.begin() + kDesignRecordName, saved.begin() + kDesignRecordName + 6), "Fort45");
    // The test battle ran to a result and the room came back with the map unchanged.
    EXPECT_NE(designGame.yield_from, 0u);
    EXPECT_EQ(designGame.winner, 2) << "player 1 yielded";
    EXPECT_TRUE(designGame.result_seen);
    EXPECT_EQ(designGame.back_frames, 10u);
    EXPECT_EQ(designGame.back_kind, kDesignKindNew);
    EXPECT_EQ(designGame.back_status, "Returned from test battle");
    EXPECT_LT(ending.polls, 4000u);
}

// A player's first campaign mission through the main loop on the fixture tool's folder: the title, Start, the
// Campaign button, New (no profile in use: straight to the campaign screen), the three prologue pages turned with
// A, the world map on mission 1 (map 224), A for its briefing rows and terms, the CO picker (the kit's mission opens
// player 1's slot), Start to accept its first offer, the launch presentation cut short with A and its wipe, and the
// campaign launch of map 224. In the battle the mission's opening dialogue is skipped with Start, the turn is ended
// from the field menu (Start, Up to its last row, A), which the mission's end-of-turn list answers with the win; the
// result screen is confirmed with A, the result is saved in the profile, and the campaign screen is back on the
// world map with mission 2 unlocked and selected.
struct CampaignGame {
    std::vector<int32_t> screens; // the front end's screens in the order first seen
    std::vector<uint32_t> phases; // the campaign screen's phases in the order first seen
    uint32_t launched_map = 0; // the map whose campaign battle was prepared
    uint32_t picked_co = 0; // player 1's CO as the picker left it
    uint32_t battle_co = 0; // and as the battle has it
    uint32_t battle_frames = 0;
    uint32_t dialogue_frames = 0; // battle frames with the dialogue open
    uint32_t end_from = 0; // the battle frame of the field menu's first press (0: not yet)
    bool undecided_at_end = false; // the match was open when the turn was ended
    int32_t winner = 0; // the match's winner once decided
    uint32_t back_frames = 0; // front-end frames after the battle
    // At the last of them: the profile's cleared missions, the furthest open mission, the selected one, the phase.
    uint32_t cleared = 0, unlocked = 0, selected = 0, phase = 0;
};
CampaignGame campaignGame;

uint16_t campaign_game_key()
{
    switch (port_front_screen()) {
    case FRONT_TITLE: return kKeyStart;
    case FRONT_MAIN_MENU:
        if (port_front_page() == 0 && port_front_selection() != 0)
            return kKeyUp;
        return kKeyA; // Campaign on the top page, New on its page
    case FRONT_CAMPAIGN: {
        const uint32_t phase = port_front_campaign_phase();
        if (phase == kCampaignPhasePicker)
            return kKeyStart;
        if (phase == kCampaignPhaseLaunch)
            return port_front_campaign_entry_age() > 40 ? kKeyA : 0;
        return kKeyA;
    }
    default: return 0;
    }
}

// The battle's key: Start 10 frames into the dialogue, then (30 frames after it closed) the field menu's end of the
// turn; A on every other frame once the match is decided.
uint16_t campaign_battle_key()
{
    CampaignGame& run = campaignGame;
    const uint32_t frame = ++run.battle_frames;
    if (port_match_finished() != 0) {
        run.winner = port_match_winner();
        return frame % 2 == 0 ? kKeyA : 0;
    }
    if (port_event_control().dialogue != 0)
        return ++run.dialogue_frames == 10 ? kKeyStart : 0;
    if (run.dialogue_frames == 0 || port_campaign_busy() != 0)
        return 0;
    if (run.end_from == 0)
        run.end_from = frame + 30;
    if (frame == run.end_from + 20)
        run.undecided_at_end = true;
    return frame == run.end_from     ? kKeyStart
        : frame == run.end_from + 12 ? kKeyUp
        : frame == run.end_from + 20 ? kKeyA
                                     : 0;
}

TEST_F(HeadlessRun, TheFirstCampaignMissionFromTheMainMenuToItsWinAndBackToTheWorldMapByKeys)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    const FixtureToolFolder folder;
    ASSERT_TRUE(folder.written);
    kit::ScopedEnv format { "KEST_SAVE_FORMAT", "native" };
    campaignGame = CampaignGame {};
    ProgramServices services = program_services();
    services.port.port_sdl_poll = [](uint16_t* keys) {
        ++ending.polls;
        int result = ::port_sdl_poll(keys);
        *keys = 0;
        if (main_loop_front_end() == 0) {
            if (campaignGame.battle_frames == 0 && port_current_battle() != nullptr)
                campaignGame.battle_co = port_current_battle()->players_ptr[1].co_slot[0] & 0xFF;
            *keys = campaign_battle_key();
            return ending.polls > 6000 ? 0 : result;
        }
        const int32_t screen = port_front_screen();
        if (campaignGame.screens.empty() || campaignGame.screens.back() != screen)
            campaignGame.screens.push_back(screen);
        if (screen == FRONT_CAMPAIGN) {
            const uint32_t phase = port_front_campaign_phase();
            if (campaignGame.phases.empty() || campaignGame.phases.back() != phase)
                campaignGame.phases.push_back(phase);
            if (phase == kCampaignPhaseLaunch)
                campaignGame.picked_co = port_front_campaign_slot_co(1, 0);
        }
        if (campaignGame.battle_frames != 0 && ++campaignGame.back_frames == 20) { // back from the battle
            campaignGame.cleared = port_campaign_progress().flags & 0xFFFFFFFu;
            campaignGame.unlocked = campaign_screen().unlocked;
            campaignGame.selected = port_front_campaign_mission();
            campaignGame.phase = port_front_campaign_phase();
            return 0;
        }
        if (ending.polls % 6 == 0)
            *keys = campaign_game_key();
        return ending.polls > 6000 ? 0 : result;
    };
    services.campaign.port_campaign_prepare = [](uint32_t map_id) {
        campaignGame.launched_map = map_id;
        return program_game_services().campaign.port_campaign_prepare(map_id);
    };
    program_services_install(&services);
    testing::internal::CaptureStderr();
    shelltest::run_program({ "--log" });
    const std::string err = testing::internal::GetCapturedStderr();
    const std::vector<int32_t> path = { FRONT_TITLE, FRONT_MAIN_MENU, FRONT_CAMPAIGN };
    EXPECT_EQ(campaignGame.screens, path) << err;
    // The prologue pages, the world map, briefing, terms, picker and launch, and after the battle the world map.
    const std::vector<uint32_t> phases = { 0, 1, 2, kCampaignPhaseWorld, kCampaignPhaseBriefing, kCampaignPhaseTerms,
        kCampaignPhasePicker, kCampaignPhaseLaunch, kCampaignPhaseWorld };
    EXPECT_EQ(campaignGame.phases, phases);
    EXPECT_EQ(campaignGame.picked_co, 1u) << "the first offer of the kit's mission 1";
    EXPECT_EQ(campaignGame.battle_co, 1u) << "the battle has the picked CO";
    EXPECT_EQ(campaignGame.launched_map, 224u) << err;
    EXPECT_EQ(campaignGame.dialogue_frames, 10u) << "Start closed the dialogue at once";
    EXPECT_TRUE(campaignGame.undecided_at_end) << "the turn's end, not the start, won the mission";
    EXPECT_EQ(campaignGame.winner, 1);
    EXPECT_EQ(campaignGame.back_frames, 20u) << "back on the front end after the battle";
    EXPECT_EQ(campaignGame.cleared, 1u) << "mission 1 recorded cleared, no other";
    EXPECT_EQ(campaignGame.unlocked, 1u) << "mission 2 is open";
    EXPECT_EQ(campaignGame.selected, 1u) << "and selected";
    EXPECT_EQ(campaignGame.phase, kCampaignPhaseWorld);
    EXPECT_LT(ending.polls, 6000u);
}

KEST_TABLE(Run, HeadlessMenuPath, kest_test::table_rows(kMenuPaths), shelltest::CaseName<MenuPathCase>);

KEST_TABLE(Run, HeadlessEnding, kest_test::table_rows(kEndings), shelltest::CaseName<EndingCase>);

// The direct battle on map 1 goes through the real preparation. Until every service a battle needs exists, the
// first one missing latches a fault; the start reports exactly that text and shuts down in order.
TEST_F(HeadlessRun, DirectBattleReportsTheFaultThatStoppedItsPreparation)
{
    KEST_REQUIRE_SDL();
    ending.at_poll = 5;
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--battle", "--log" });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ending.polls, 0u);
    const std::string prefix = "Map initialization failed: ";
    ASSERT_THAT(err, ::testing::StartsWith(prefix));
    ASSERT_THAT(err, ::testing::EndsWith("\n"));
    std::string reason = err.substr(prefix.size(), err.size() - prefix.size() - 1);
    EXPECT_THAT(shelltest::log_lines(),
        ElementsAre("KEST native startup (dual screen)", "Runtime fault: " + reason + " (opcode 0)",
            "Shutdown started (status 1)", "Shutdown complete"));
}

// A Survival run from the main menu by keys: the funds courses, a new run started, its first map prepared as a
// battle in its CO-select phase; the field menu's Deploy row opens the CO picker (A takes CO 20, B on the partner
// stage keeps it alone), the Start row and its confirmation deploy, which starts the map's introduction (one page of
// dialogue, turned with A); then player 1 spends the whole budget, which makes player 1 yield at the victory check;
// the result, the run's summary on the Survival screen, and back to the menu.
struct SurvivalGame {
    std::vector<int32_t> screens; // the front end's screens in the order first seen
    uint32_t battle_frames = 0;
    uint32_t map_id = 0;
    uint8_t game_kind = 0;
    uint8_t co_select_phase = 0; // at the first battle frame
    bool picker_seen = false;
    uint32_t deployed_at = 0; // the battle frame at which the setup phase ended
    uint32_t funds = 0; // player 1's funds after the deploy
    uint32_t run_co = 0; // the run's CO after the deploy
    int intro_at_deploy = 0; // whether the introduction was running after the deploy
    uint32_t intro_done_at = 0; // the battle frame at which the introduction had ended
    int32_t winner = -1;
    bool summary_seen = false;
    SurvivalSummary summary {}; // the run's summary as the screen showed it
    int active_after = -1; // whether a run was active back on the menu
    uint32_t menu_frames = 0;
};
SurvivalGame survival_game;

// The introduction of the course's first map (194) in the folder: one page of dialogue, then the end. (The kit's
// standard scripts jump back to their start while their condition holds.) Map 194's list 0 is trigger group 18;
// command group 48 is one of its scripts.
bool survival_short_introduction()
{
    kit::CampaignEvents events;
    const uint32_t script
        = events.set_script(48, { kit::event_command(0x19, 0, 0x26000030), kit::event_command(0x04) });
    events.set_list(194, 0, 18, { { 25, 255, 0, script } });
    return events.write(kit::PreparedFolder(platform::current_dir()));
}

uint16_t survival_game_front_key()
{
    switch (port_front_screen()) {
    case FRONT_TITLE: return kKeyStart;
    case FRONT_MAIN_MENU:
        if (survival_game.battle_frames != 0)
            return 0; // back from the run
        if (port_front_page() == 0 && port_front_selection() != 3)
            return kKeyDown;
        return kKeyA; // Survival on the top page, New on its page, then the funds courses
    case FRONT_SURVIVAL:
        if (survival_screen.notice == 3) {
            survival_game.summary_seen = true;
            survival_game.summary = *port_survival_summary();
        }
        if (survival_game.battle_frames != 0 && survival_screen.notice == 0)
            return kKeyB; // the course list after the summary: back to the menu
        return kKeyA;
    default: return 0;
    }
}

uint16_t survival_game_battle_key()
{
    SurvivalGame& run = survival_game;
    ++run.battle_frames;
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return 0;
    if (run.battle_frames == 1) {
        run.map_id = state->map_header_ptr->map_id;
        run.game_kind = state->rules.game_kind;
        run.co_select_phase = state->rules.co_select_phase;
    }
    if (port_war_setup_active() != 0)
        return run.battle_frames % 6 == 0 ? setup_phase_key(run.picker_seen) : 0;
    if (run.deployed_at == 0) {
        run.deployed_at = run.battle_frames;
        run.funds = state->players_ptr[1].funds;
        run.run_co = game_records.data_022a7b80[kSurvivalRunCo];
        run.intro_at_deploy = port_survival_intro_active();
    }
    if (port_match_finished() != 0) {
        run.winner = port_match_winner();
        return run.battle_frames % 6 == 0 ? kKeyA : 0;
    }
    if (port_survival_intro_active() != 0 || port_campaign_busy() != 0)
        return run.battle_frames % 6 == 0 ? kKeyA : 0; // the introduction's page
    if (run.intro_done_at == 0)
        run.intro_done_at = run.battle_frames;
    if (run.battle_frames == run.intro_done_at + 40)
        state->players_ptr[1].funds = 0; // the whole budget spent
    return 0;
}

TEST_F(HeadlessRun, ASurvivalRunIsStartedPlayedToItsEndAndSummedUpByKeys)
{
    KEST_REQUIRE_SDL();
    leave_out_boot_sequence();
    const FixtureToolFolder folder;
    ASSERT_TRUE(folder.written);
    ASSERT_TRUE(survival_short_introduction());
    kit::ScopedEnv format { "KEST_SAVE_FORMAT", "native" };
    survival_game = SurvivalGame {};
    ProgramServices services = program_services();
    services.port.port_sdl_poll = [](uint16_t* keys) {
        ++ending.polls;
        int result = ::port_sdl_poll(keys);
        *keys = 0;
        if (main_loop_front_end() == 0) {
            *keys = survival_game_battle_key();
        } else {
            const int32_t screen = port_front_screen();
            if (survival_game.screens.empty() || survival_game.screens.back() != screen)
                survival_game.screens.push_back(screen);
            if (survival_game.battle_frames != 0 && screen == FRONT_MAIN_MENU && ++survival_game.menu_frames == 10) {
                survival_game.active_after = port_survival_active();
                return 0; // the window closes
            }
            if (ending.polls % 6 == 0)
                *keys = survival_game_front_key();
        }
        return ending.polls > 3000 ? 0 : result;
    };
    program_services_install(&services);
    testing::internal::CaptureStderr();
    int status = shelltest::run_program({ "--log" });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(survival_game.screens,
        (std::vector<int32_t> { FRONT_TITLE, FRONT_MAIN_MENU, FRONT_SURVIVAL, FRONT_MAIN_MENU }));
    // Course 1 of the kit starts with map 194, prepared as a Survival battle in its CO-select phase.
    EXPECT_EQ(survival_game.map_id, 194u);
    EXPECT_EQ(survival_game.game_kind, GAME_SURVIVAL);
    EXPECT_EQ(survival_game.co_select_phase, 1);
    EXPECT_TRUE(survival_game.picker_seen);
    EXPECT_NE(survival_game.deployed_at, 0u);
    EXPECT_EQ(survival_game.run_co, 20u) << "the deploy keeps the chosen CO in the run";
    EXPECT_EQ(survival_game.intro_at_deploy, 1) << "the deploy starts the map's introduction";
    EXPECT_NE(survival_game.intro_done_at, 0u);
    EXPECT_EQ(survival_game.funds, 20001u) << "the course's budget becomes player 1's funds";
    EXPECT_EQ(survival_game.winner, 2) << "player 1 yielded when the budget was spent";
    EXPECT_TRUE(survival_game.summary_seen);
    const SurvivalSummary& summary = survival_game.summary;
    EXPECT_EQ(summary.course, 1u);
    EXPECT_EQ(summary.maps_won, 0u);
    EXPECT_EQ(summary.cleared, 0u);
    EXPECT_EQ(summary.grade, 2u);
    EXPECT_EQ(survival_game.active_after, 0);
    EXPECT_EQ(survival_game.menu_frames, 10u) << "back on the main menu";
    EXPECT_LT(ending.polls, 3000u);
}

} // namespace
} // namespace headless_run_test
