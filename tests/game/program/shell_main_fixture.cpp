#include "shell_main_fixture.h"

#include "game/ai/cpu_service.h"
#include "game/campaign/campaign_events.h"
#include "game/program/load_chain.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/map_objects.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/saves/battle_save.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/boot_art.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/design_art.h"
#include "tools/fixture_kit/design_room_art.h"
#include "tools/fixture_kit/front_art.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/menu_art_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/startup_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <type_traits>

namespace shelltest {

using namespace program_state;

// Global because the table's entries are lambdas without captures, which have nowhere else to keep
// state.
World world;

namespace {

// Rows are 256 pixels wide and the last is row 191, so the bottom corners are at 48896 and 49151;
// the buffer must hold a whole screen.
void corners(const uint32_t* buffer, uint32_t out[4])
{
    out[0] = buffer[0];
    out[1] = buffer[255];
    out[2] = buffer[191 * 256];
    out[3] = buffer[191 * 256 + 255];
}

void fill(uint32_t* buffer, uint32_t colour)
{
    std::fill(buffer, buffer + kScreenPixelCount, colour);
}

} // namespace

// Assigning a fresh World brings back the header's initial values, not plain zeros: dual returns
// to 1.
void reset_world()
{
    world = World {};
}

// Starts from a copy of the game's table, so an entry not replaced below still runs the game's
// code. The result is not installed here, which lets a test swap single entries first.
ProgramServices scripted_services()
{
    ProgramServices s = program_game_services();
    // The battle's services and the presentations around it do nothing unless a test gives them a part.
    s.rules = kest::neutral_table<RulesServices>();
    // The neutral table has just replaced the whole rules group, so this entry is put back from
    // the game's own table; overrides of a group have to follow its neutral_table line.
    s.rules.port_player_ui_take_dirty = program_game_services().rules.port_player_ui_take_dirty;
    s.battle_view = kest::neutral_table<BattleViewServices>();
    s.ai = kest::neutral_table<AiServices>();
    s.effects = kest::neutral_table<EffectsServices>();
    s.cutscene = kest::neutral_table<CutsceneServices>();
    s.ai.PortRetailAi_ServiceViewInit = [] { return 1; };
    // Window layer.
    s.port.port_sdl_display_mode = [](int) { return 0; };
    // World is read at the call, not when the table is built, so a test can change dual after
    // installing.
    s.port.port_sdl_dual = [] { return world.dual; };
    s.port.port_sdl_open = [](const char*) { return world.open_result; };
    s.port.port_sdl_close = [] {};
    s.port.port_sdl_title = [](const char*) {};
    // Only the corners are kept, parked in world until the next present joins them to the lower
    // screen's.
    s.port.port_sdl_upper = [](const uint32_t* buffer) {
        corners(buffer, world.pending_upper);
        world.upper_this_frame = true;
    };
    s.port.port_sdl_present = [](const uint32_t* lower) {
        Presented frame {};
        frame.poll = world.polls;
        frame.wipe_close = program.battle_wipe_close;
        frame.wipe_open = program.battle_wipe_open;
        corners(lower, frame.lower);
        frame.upper_given = world.upper_this_frame;
        // Without an upper screen this frame, the upper corners stay 0 from the initialiser
        // instead of repeating the parked ones.
        if (frame.upper_given)
            std::copy(world.pending_upper, world.pending_upper + 4, frame.upper);
        // Cleared after each present, so one upper screen counts for one frame only.
        world.upper_this_frame = false;
        world.presents.push_back(frame);
        return 0;
    };
    s.port.port_sdl_intro_view = [](int) {};
    s.port.port_sdl_set_swap_allowed = [](int) {};
    s.port.port_sdl_show_bottom = [] { ++world.show_bottom_calls; };
    s.port.port_sdl_showing_upper = [] { return world.showing_upper; };
    s.port.port_sdl_visible_pixels = [](const uint32_t* lower) {
        return world.dual == 0 && world.showing_upper != 0 ? static_cast<const uint32_t*>(program.upper_pixels) : lower;
    };
    s.port.port_sdl_intro_steps = [](int) { return 1u; };
    s.port.port_sdl_poll = [](uint16_t* keys) {
        // Counting comes first, so poll n takes keys[n - 1]. With three keys, polls 1 to 3 answer
        // 1 and the fourth answers 0, leaving polls at 4 and the caller's mask untouched.
        ++world.polls;
        if (world.polls > world.keys.size())
            return 0;
        *keys = world.keys[world.polls - 1];
        return 1;
    };
    s.port.port_sdl_take_pointer = [](PointerEvent*) { return 0; };
    s.port.port_sdl_music = [](int32_t track) { world.music.push_back(track); };
    s.port.port_sdl_effect = [](int32_t id) { world.effects.push_back(id); };
    s.port.port_sdl_sound_channels = [](uint8_t*) { return 0u; };
    // Front end.
    s.front.port_front_input = [](uint16_t) { return world.polls == world.launch_poll ? world.launch_code : 0; };
    s.front.port_front_draw = [](uint32_t* buffer) {
        // Zero is ruled out separately because polls is also 0 before the first poll, and a draw
        // at that point would otherwise latch the fault.
        if (world.fault_poll != 0 && world.polls == world.fault_poll)
            port_task_fault("a scripted fault");
        fill(buffer, kFrontLower);
        return 0;
    };
    s.front.port_front_draw_top = [](uint32_t* buffer) {
        ++world.front_draw_top_calls;
        fill(buffer, kFrontUpper);
        return 0;
    };
    s.modes.port_front_war_picker_active = [] { return world.war_picker_active; };
    s.modes.port_front_war_picker_draw = [](uint32_t* buffer, int) {
        fill(buffer, kFrontUpper);
        return 0;
    };
    // Every kind of battle can be prepared.
    s.modes.port_front_prepare_two_maps = [] { return 1; };
    // Success is 0 for some of these calls and 1 for others, so a replacement must keep the value
    // its own caller expects.
    s.modes.port_front_apply_setup = [] { return 0; };
    s.modes.port_war_prepare = [](uint32_t, uint32_t) { return 0; };
    s.modes.port_survival_prepare = [] { return 0; };
    s.campaign.port_campaign_prepare = [](uint32_t) { return 0; };
    s.campaign.port_campaign_begin = [] { return 1; };
    s.campaign.port_campaign_resume = [] { return 1; };
    s.design.port_front_prepare_design_battle = [] { return 0; };
    s.saves.port_battle_save_load = [] {
        // A restored free battle.
        port_current_battle()->rules.game_kind = kGameKindFreeBattle;
        return 1;
    };
    s.rules.port_co_select = [](uint32_t, uint32_t) { return 1; };
    s.rules.port_two_front_begin = [] { return 1; };
    s.rules.port_two_front_active = [] { return world.two_front_active; };
    s.rules.port_two_front_current = [] { return world.two_front_current; };
    s.battle_view.port_map_view_init = [] { return 0; };
    s.battle_view.port_map_view_init_pair = [] { return 0; };
    // Uses the same colour as the camera's drawing below, so a lower corner tells battle from
    // front end but not which of the two drew it.
    s.battle_view.port_map_view_draw_other = [](uint32_t* buffer, uint32_t) {
        fill(buffer, kBattleLower);
        return 0;
    };
    s.battle_view.port_map_camera_init = [] { return 0; };
    s.battle_view.port_map_camera_draw_current = [](uint32_t* buffer) {
        fill(buffer, kBattleLower);
        return 0;
    };
    // Stored with the poll count, so a test can tell at which frame battle input began as well as
    // which keys arrived.
    s.battle_view.port_battle_input = [](uint16_t keys) { world.battle_inputs.emplace_back(world.polls, keys); };
    return s;
}

void reset_program()
{
    program_services_install(nullptr);
    port_reset_modules();
}

// For the arguments "-s" and "--help", argc is 3 and argv has four entries, the last one null.
int run_program(const std::vector<std::string>& args)
{
    std::vector<std::string> storage;
    storage.push_back("kest_battle_live");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete: a later push_back could move the strings
    // and leave argv dangling.
    for (std::string& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return kest_battle_live_main(static_cast<int>(storage.size()), argv.data());
}

std::string data_guidance(const std::string& data)
{
    return "The prepared files were looked for only in KEST_DATA's folder:\n  " + data + "\n" + data_next_step();
}

std::string data_next_step()
{
    return "To start, set KEST_DATA to a prepared kest-data-v15 folder's build/native and KEST_FILES to its "
           "extract/files,\nor try the game on the fixture kit's synthetic folder: "
        + fixture_script_command() + "\n";
}

std::string fixture_script_command()
{
    // The checkout's script by its absolute path (a Windows build under Wine may not see the checkout's path: there
    // the script is named from the checkout's folder).
    const std::string script = KEST_SOURCE_DIR "/scripts/play-fixture.sh";
    // The file is looked for at run time, so the expected text follows whether this machine can
    // see the checkout.
    return "bash " + (platform::file_exists(script) ? script : "scripts/play-fixture.sh");
}

std::string damaged_guidance(const std::string& path)
{
    return found_file_guidance("A prepared file was found but is damaged:", path);
}

std::string found_file_guidance(const std::string& heading, const std::string& path)
{
    return heading + "\n  " + path
        + "\nPrepare the data folder again: with the launcher's Setup (Windows) or the setup worker "
          "(prepare_release_assets).\n";
}

std::string RunFolder::missing(const char* name) const
{
    // The folder appears twice because the message gives both KEST_DATA's value and the folder
    // tried, which are the same here. The reason comes from strerror, so it matches the platform's
    // wording.
    return std::string("Native data: could not open ") + name + " (KEST_DATA=" + data + "; tried " + data
        + "): " + std::strerror(ENOENT) + "\n";
}

// Only text ended by a newline counts as a line: "a\nb\nc" gives "a" and "b". Closing the log
// first means the file is read after the program has finished with it.
std::vector<std::string> log_lines()
{
    port_diagnostic_close();
    std::vector<std::string> lines;
    std::string text = kit::read_text("kest-debug.log");
    size_t start = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return lines;
}

// The reset has to precede the install, since reset_program installs a null table in place of
// whatever was there. The task runtime and the events are prepared last, on the cleared state.
void ScriptedLoopTest::SetUp()
{
    reset_program();
    reset_world();
    ProgramServices services = scripted_services();
    program_services_install(&services);
    port_task_init(&main_screen.main_runtime);
    port_event_prepare();
}

void ScriptedLoopTest::TearDown()
{
    reset_program();
}

namespace {

// The instant clock's time: every reading moves it on by one frame (1/60 s), every delay by the delay.
uint64_t clock_now = 0;
uint64_t clock_counter()
{
    // 1000 ticks at 60000 ticks a second make one frame. No reset touches clock_now, so only
    // differences between readings mean anything.
    return clock_now += 1000;
}
uint64_t clock_frequency()
{
    return 60'000;
}
void clock_delay(uint32_t ms)
{
    // One millisecond is 60 ticks, so a 16 ms delay adds 960. The cast comes before the product,
    // which would wrap in 32 bits from 71582789 ms on.
    clock_now += static_cast<uint64_t>(ms) * 60;
}

} // namespace

// The header's extern declaration gives this constant external linkage; a namespace-level const
// would otherwise be private to this source file.
const PacerClock kInstantClock = { clock_counter, clock_frequency, clock_delay };

// Acts on whichever front is current and writes through its map header, so the battle must be
// built, with that pointer set, before the call.
void begin_built_battle()
{
    BattleState& s = *port_current_battle();
    // Assigns the whole flag set, dropping any victory rule the builder had chosen.
    s.map_header_ptr->victory_rules = kVictoryRuleRout | kVictoryRuleHq;
    s.map_header_ptr->map_id = 0;
    CurrentPlayer_SyncState();
    Map_CountPlayerProperties();
    Map_RebuildUnitTiles();
    func_020c4448();
    s.day = 1;
    PortRetailAi_DailyEnable(1);
}

// Besides `folder`, this writes a ROM tree below the current folder, so a test must already be in
// a folder of its own. A false result can leave the files written before the failure in place.
bool write_start_data(kit::PreparedFolder& folder)
{
    kit::CampaignEvents events;
    // The catalog is built from the same events object that was written, so the two files agree.
    // The chain stops at the first failed write.
    if (!(kit::write_prepared_data(folder) && kit::write_startup(folder) && events.write(folder)
            && kit::MapCatalog(events).write(folder)))
        return false;
    // The front end opens on its art: the battle art's control tiles, and the ROM tree where the program looks when
    // KEST_FILES is unset (extract/files below the current folder), with the battle menus' frame tiles and palette.
    kit::Bytes field = kit::FieldBuilder().payload();
    // Both art sets add their fields to one payload, and the container is written only after the
    // second; fields put in later would not reach the file.
    const kit::BattleMenuArt menu;
    menu.put_fields(field);
    const kit::DesignArt design;
    design.put_fields(field);
    if (!folder.write_container("field_v3.bin", "KEM3", field))
        return false;
    kit::RomTree tree(platform::current_dir() + "/extract/files");
    menu.write_rom(tree);
    kit::write_front_art(tree, false);
    // The Design Room's cell table and interface art.
    design.write_rom(tree);
    kit::write_design_room_art(tree);
    // The boot sequence plays before the title: its art, the opening scenes' among it, and the intro data.
    kit::write_boot_art(tree);
    return folder.write_native("intro_data_v2.bin", kit::intro_runtime_data().bytes());
}

// Entries keep the file's order and any duplicates. The line "a b c" gives name "a" and value "b
// c", a line without a blank gives an empty value, and empty lines are skipped.
std::vector<std::pair<std::string, std::string>> pin_file_entries(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t gap = line.find(' ');
        if (!line.empty())
            entries.emplace_back(line.substr(0, gap), gap == std::string::npos ? std::string() : line.substr(gap + 1));
    }
    return entries;
}

} // namespace shelltest
