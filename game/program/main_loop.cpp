#include "game/program/main_loop.h"

#include "game/front/front_launch.h"
#include "game/program/program_local.h"
#include "game/program/program_services.h"
#include "game/program/screen_compose.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/front_screen_ids.h"
#include "game/shell/base/memory.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/screen_context.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace program_state {
ProgramState program;
MainRuntimeState main_screen;
} // namespace program_state

using namespace program_state;

namespace {

// Sound effects of the front end and the launch.
constexpr int32_t kEffectCursor = 0x10002;
constexpr int32_t kEffectAccept = 0x10006;
constexpr int32_t kEffectBack = 0x10009;
// The music of a campaign or War Room CO setup, and the track whose timing the title follows.
constexpr int32_t kTrackCoSetup = 33;
constexpr int32_t kTrackTitle = 41;
// The play-time counter of the play records (counter 0 of the play counters, u32 frames).
constexpr uint32_t kPlayTimeOffset = 892;
// The lower-right corner whose release confirms the result screen like A.
constexpr int32_t kResultCornerX = 224;
constexpr int32_t kResultCornerY = 160;
// Bit 7 of a player's headquarters x byte: no headquarters; the cell is the low 7 bits of the x and y bytes.
constexpr uint32_t kNoHqBit = 0x80;
constexpr uint32_t kHqCellMask = 0x7F;
// The COs of a plain Versus launch and the direct battle, and of the Design Room's players 1 to 4.
constexpr uint32_t kVersusCoPlayer1 = 20;
constexpr uint32_t kVersusCoPlayer2 = 4;
constexpr uint32_t kDesignCos[kPlayerCount] = { 2, 4, 9, 7 };
// The longest window title during a battle.
constexpr size_t kTitleLength = 192;
constexpr const char* kTitleMainMenu = "Korvath | Main Menu | Z/Enter confirm, X back, arrows select";
constexpr const char* kTitleDesignRoom = "Korvath | Design Room | Map";

// The loop's own state (the locals of the program's main in the handheld game's form).
struct LoopState {
    int front_end = 1; // 1 front-end mode, 0 battle mode
    int32_t last_track = -1; // the music track last requested
    int input_latch = 0; // keys are replaced by 0 until A, B and Start are released
    uint32_t frame_counter = 0; // battle frames that drew the map, and power-presentation frames
    int battle_launched = 0; // a battle has been launched in this run
    int sound_room = 0; // the front end showed the Sound Room at the last music change
    int direct_units_placed = 0; // the direct battle's units of `direct_battle_units` were placed at the last launch
};

// The state of the loop that runs (kept between runs so that start-up can mark the direct battle).
LoopState loop;

// What one frame decided.
enum class Frame {
    Next, // go on with the next frame
    Quit, // end with status 0
    Failure, // end with status 1
};

// The controller of the current front's current player (0 without a battle state or for a bad player number).
uint32_t current_controller()
{
    BattleState* state = battle();
    if (state == nullptr || state->current_player > kPlayerCount)
        return 0;
    return state->players[state->current_player].controller;
}

// One frame of play time in the play records.
void count_play_time()
{
    uint32_t counter;
    std::memcpy(&counter, save_records_state.gPlayRecords + kPlayTimeOffset, sizeof(counter));
    svc().campaign.Counter_IncrementCapped(&counter);
    std::memcpy(save_records_state.gPlayRecords + kPlayTimeOffset, &counter, sizeof(counter));
}

// Chooses and requests the music of this frame.
void update_music()
{
    const ProgramServices& s = svc();
    int results = 0;
    int on_sound_room = 0;
    int32_t wanted;
    if (loop.front_end == 0) {
        if (co_setup_open() != 0) {
            wanted = kTrackCoSetup;
        } else if (match_results_visible() != 0) {
            results = 1;
            wanted = s.modes.port_front_result_music();
        } else {
            wanted = s.rules.port_battle_music();
        }
    } else {
        on_sound_room = s.front.port_front_screen() == FRONT_SOUND_ROOM ? 1 : 0;
        wanted = s.front.port_front_music();
        if (on_sound_room != 0) {
            uint8_t levels[16];
            uint32_t active = s.port.port_sdl_sound_channels(levels);
            s.front.port_front_sound_channels(active, levels);
        }
    }
    if (wanted == loop.last_track) {
        loop.sound_room = on_sound_room;
        return;
    }
    if (results != 0)
        s.sound.port_audio_music_fade(127, 127, 0);
    s.port.port_sdl_music(wanted);
    if (on_sound_room != 0 || loop.sound_room != 0)
        s.sound.port_audio_music_fade(127, 127, 0);
    loop.sound_room = on_sound_room;
    loop.last_track = wanted;
}

void set_title_front_end()
{
    svc().port.port_sdl_title(program.launch_kind == LaunchKind::DesignRoom ? kTitleDesignRoom : kTitleMainMenu);
}

// The battle's window title: day, current player, the name of its commanding CO and its funds.
void refresh_battle_title()
{
    BattleState* state = battle();
    if (state == nullptr)
        return;
    uint32_t player = state->current_player;
    const char* name = nullptr;
    int32_t funds = 0;
    if (player <= kPlayerCount) {
        const PlayerRecord& record = state->players[player];
        uint32_t co = record.co_slot[0] & 0x7Fu;
        if (co < kCoCount)
            name = Text_Get(co_tables.gCoTable[co].name_text);
        funds = static_cast<int32_t>(record.funds);
    }
    char title[kTitleLength + 1];
    std::snprintf(title, sizeof(title), "Korvath | Day %u P%u %s Funds %d", static_cast<unsigned>(state->day),
        static_cast<unsigned>(player), name != nullptr ? name : "", static_cast<int>(funds));
    svc().port.port_sdl_title(title);
}

// Takes every queued pointer event and drops it.
void drop_pointer_events()
{
    PointerEvent event;
    while (svc().port.port_sdl_take_pointer(&event) != 0) { }
}

// The steps that end every kind of launch: the cutscenes' map transitions on, then `place_cursor` (when given)
// puts the map cursor, the camera follows it and the battle input starts afresh.
void finish_launch(void (*place_cursor)())
{
    const ProgramServices& s = svc();
    s.cutscene.port_cutscene_map_transitions(1);
    if (place_cursor != nullptr)
        place_cursor();
    s.battle_view.port_map_camera_follow(1);
    s.battle_view.port_input_init();
}

// The end of a two-front launch: both fronts' views count as prepared, front 0's camera as the last one; then the
// steps of every launch.
void finish_two_front_launch()
{
    program.two_front_views = 1;
    program.rendered_front = 0;
    finish_launch(nullptr);
}

// The end of the launches that prepare a map view: view, service presentation, the cutscene switch from the
// battle's animation setting (`set_cutscene`; a continued battle keeps the one it was saved with), then the steps of
// every launch with `place_cursor`.
int finish_with_map_view(bool set_cutscene, void (*place_cursor)() = nullptr)
{
    const ProgramServices& s = svc();
    int result = s.battle_view.port_map_view_init();
    if (result != 0)
        return result;
    if (s.ai.PortRetailAi_ServiceViewInit() == 0)
        return -1;
    if (set_cutscene) {
        BattleState* state = battle();
        s.cutscene.port_cutscene_enable(state != nullptr && state->rules.battle_animations != 0 ? 1 : 0);
    }
    finish_launch(place_cursor);
    return 0;
}

int initialize_two_map_versus()
{
    const ProgramServices& s = svc();
    s.campaign.port_campaign_reset();
    if (s.modes.port_front_prepare_two_maps() == 0 || s.ai.PortRetailAi_ServiceViewInit() == 0
        || s.rules.port_two_front_begin() == 0)
        return -1;
    finish_two_front_launch();
    return 0;
}

int initialize_continue()
{
    const ProgramServices& s = svc();
    if (s.saves.port_battle_save_load() == 0)
        return -1;
    return finish_with_map_view(false);
}

int initialize_design_room()
{
    const ProgramServices& s = svc();
    s.campaign.port_campaign_reset();
    int result = s.design.port_front_prepare_design_battle();
    if (result != 0) {
        port_diagnostic("Design Room: test battle map setup failed");
        return result;
    }
    BattleState* state = battle();
    // Fixed: the player count comes from the prepared map; only players 1..4 have a CO to give.
    uint32_t players = state != nullptr ? std::min<uint32_t>(state->map_header.player_count, kPlayerCount) : 0;
    for (uint32_t player = 1; player <= players; ++player) {
        if (s.rules.port_co_select(player, kDesignCos[player - 1]) == 0) {
            port_diagnostic("Design Room: test battle CO setup failed for player %u", static_cast<unsigned>(player));
            return -1;
        }
    }
    if (s.battle_view.port_map_view_init() != 0 || s.ai.PortRetailAi_ServiceViewInit() == 0) {
        port_diagnostic("Design Room: test battle graphics or service setup failed");
        return -1;
    }
    s.rules.port_turn_start_battle();
    finish_launch([] { svc().battle_view.port_map_cursor_set(0, 0); });
    return 0;
}

// The direct battle of the developers' two-front run: maps 232 and 252 prepared as the two fronts, both players human
// on both, and the two-front battle started as a two-map Versus battle starts.
int initialize_two_front_smoke()
{
    const ProgramServices& s = svc();
    s.campaign.port_campaign_reset();
    if (s.rules.port_battle_prepare_two_maps(kTwoFrontSmokeMaps[0], kTwoFrontSmokeMaps[1]) != 0
        || screen_contexts.data_027c0288[0] == nullptr)
        return -1;
    for (BattleState* state : screen_contexts.data_027c0288[0]->battle) {
        for (uint32_t player = 1; player <= 2; ++player) {
            state->rules.controller[player] = kControllerHuman;
            state->players_ptr[player].controller = kControllerHuman;
        }
    }
    if (s.ai.PortRetailAi_ServiceViewInit() == 0 || s.rules.port_two_front_begin() == 0)
        return -1;
    set_current_front(1);
    for (uint32_t player = 1; player <= 2; ++player) {
        if (s.rules.port_co_select(player, kTwoFrontSmokeCos[player - 1]) == 0) {
            set_current_front(0);
            return -1;
        }
    }
    set_current_front(0);
    // Fixed: both fronts' views are prepared here, as the two-map Versus preparation does; marking them prepared
    // without it left the first frame's map drawing without a view.
    if (s.battle_view.port_map_view_init_pair() != 0)
        return -1;
    finish_two_front_launch();
    return 0;
}

// The map cursor of a Versus battle: player 1's home cell; then a developers' run puts its test units in place of
// the map's own (their home cells are counted by now) and the cursor on its test unit.
void place_versus_cursor()
{
    const ProgramServices& s = svc();
    BattleState* state = battle();
    // Player 1's home cell as its record gives it: the low 7 bits of its x and y bytes (the map count ORs the
    // catalogue's second headquarters byte into y whole, bit 7 too). A record without headquarters has bit 7 of its
    // x byte set, which names no cell of any map: the cursor then stays where the turn start put it rather than leave
    // the map.
    if (state != nullptr && (state->players[1].hq_x & kNoHqBit) == 0)
        s.battle_view.port_map_cursor_set(state->players[1].hq_x, state->players[1].hq_y & kHqCellMask);
    loop.direct_units_placed = 0;
    int32_t x = 0;
    int32_t y = 0;
    if (program.direct_battle_units != nullptr && program.direct_battle_units(&x, &y) == 0) {
        loop.direct_units_placed = 1;
        s.battle_view.port_map_cursor_set(x, y);
    }
}

// A plain Versus battle and the direct battle of "--battle".
int initialize_versus()
{
    const ProgramServices& s = svc();
    if (program.two_front_smoke != 0)
        return initialize_two_front_smoke();
    int result = s.rules.port_battle_prepare_direct(program.selected_map);
    if (result != 0)
        return result;
    s.rules.port_turn_start_battle();
    result = finish_with_map_view(false, place_versus_cursor);
    if (result == 0 && program.direct_battle_units != nullptr && loop.direct_units_placed == 0)
        return -1;
    return result;
}

int initialize_by_kind()
{
    const ProgramServices& s = svc();
    switch (program.launch_kind) {
    case LaunchKind::TwoMapVersus: return initialize_two_map_versus();
    case LaunchKind::Continue: return initialize_continue();
    case LaunchKind::DesignRoom: return initialize_design_room();
    case LaunchKind::Survival: {
        s.campaign.port_campaign_reset();
        int result = s.modes.port_survival_prepare();
        return result != 0 ? result : finish_with_map_view(true);
    }
    case LaunchKind::WarRoom: {
        s.campaign.port_campaign_reset();
        int result = s.modes.port_war_prepare(program.selected_map, s.modes.port_front_war_table());
        return result != 0 ? result : finish_with_map_view(true);
    }
    case LaunchKind::Campaign: {
        int result = s.campaign.port_campaign_prepare(program.selected_map);
        return result != 0 ? result : finish_with_map_view(true);
    }
    case LaunchKind::Versus: break;
    }
    return initialize_versus();
}

// The War Room or the hard-campaign CO picker over a battle. Answers Next when the picker took the frame.
enum class Picker { None, Took, Failure };

Picker run_picker(
    uint16_t keys, int (*input)(uint16_t), int (*click)(int32_t, int32_t), int (*draw)(uint32_t*, int), int war_room)
{
    const ProgramServices& s = svc();
    int result = input(keys);
    PointerEvent event;
    while (result == 0 && s.port.port_sdl_take_pointer(&event) != 0) {
        if (event.type == kPointerRelease)
            result = click(event.x, event.y);
    }
    if (result == 0) {
        if (draw(program.lower_pixels, 0) != 0 || present_frame(0) != 0)
            return Picker::Failure;
        return Picker::Took;
    }
    if (war_room == 0 && result > 0 && s.campaign.port_campaign_apply_setup() == 0)
        return Picker::Failure;
    s.battle_view.port_menu_open_battle();
    if (war_room != 0) {
        s.battle_view.port_input_init();
        loop.input_latch = 1;
    }
    return Picker::Took;
}

// One frame of a running CO power presentation; `with_input` for a presentation that was running at the start
// of the frame.
Frame power_presentation_frame(uint16_t keys, int with_input)
{
    const ProgramServices& s = svc();
    s.effects.port_map_animation_tick(loop.frame_counter);
    if (with_input != 0)
        s.effects.port_power_present_input(keys);
    if (s.effects.port_power_present_active() != 0 && s.effects.port_power_present_draw(program.lower_pixels) < 0)
        return Frame::Failure;
    if (present_frame(0) != 0)
        return Frame::Failure;
    ++loop.frame_counter;
    if (with_input != 0 && s.effects.port_power_present_active() == 0) {
        s.battle_view.port_input_init();
        loop.input_latch = 1;
    }
    return Frame::Next;
}

// Back to the front end after a finished battle; Next also when the battle stays (the campaign's negative answer).
Frame return_after_result()
{
    const ProgramServices& s = svc();
    int campaign = s.campaign.port_campaign_return();
    if (campaign < 0)
        return Frame::Next;
    BattleState* state = battle();
    int war_room = state != nullptr && state->rules.game_kind == kGameKindWarRoom ? 1 : 0;
    int finish = 0;
    if (war_room != 0 && s.modes.port_war_record_result(s.rules.port_match_winner()) == 0) {
        port_report_line(1, "War Room result could not be saved");
        return Frame::Failure;
    }
    if (program.launch_kind == LaunchKind::Survival) {
        finish = s.modes.port_survival_finish(s.rules.port_match_winner());
        if (finish < 0) {
            port_report_line(1, "Survival result could not be saved; previous checkpoint preserved");
            return Frame::Failure;
        }
    }
    s.rules.port_match_reset();
    if (program.launch_kind == LaunchKind::DesignRoom) {
        s.design.port_front_return_to_design();
    } else if (war_room != 0) {
        s.modes.port_front_war_return();
    } else if (program.launch_kind == LaunchKind::Survival) {
        if (finish > 0) {
            s.campaign.port_campaign_reset();
            s.modes.port_front_survival_next();
        } else {
            s.modes.port_front_survival_summary();
        }
    } else if (campaign <= 0) {
        s.front.port_front_resume();
    }
    set_title_front_end();
    loop.front_end = 1;
    return Frame::Next;
}

// Back to the front end after a quit from the battle menu.
void leave_battle()
{
    const ProgramServices& s = svc();
    BattleState* state = battle();
    if (program.launch_kind == LaunchKind::DesignRoom) {
        s.rules.port_match_reset();
        s.design.port_front_return_to_design();
    } else if (state != nullptr && state->rules.game_kind == kGameKindWarRoom) {
        s.rules.port_match_reset();
        s.modes.port_front_war_return();
    } else if (program.launch_kind == LaunchKind::Survival) {
        s.modes.port_survival_abandon();
        s.rules.port_match_reset();
        s.modes.port_front_survival_exit();
    } else {
        // The campaign controller goes back to the campaign map, or to the main menu for every other battle.
        s.campaign.port_campaign_leave();
    }
    set_title_front_end();
    loop.front_end = 1;
}

// The lower screen of a battle frame and the presentation.
Frame draw_battle(int banner_or_daily)
{
    const ProgramServices& s = svc();
    if (s.rules.port_player_ui_take_dirty() != 0)
        refresh_battle_title();
    if (main_screen.main_runtime.latch.flag != 0 || prepare_two_front_views() != 0)
        return Frame::Failure;
    if (s.cutscene.port_cutscene_active() != 0) {
        if (s.cutscene.port_cutscene_draw(program.lower_pixels) < 0 || present_frame(0) != 0)
            return Frame::Failure;
        return Frame::Next;
    }
    s.battle_view.port_map_camera_follow(0);
    s.effects.PortRetailAi_CargoTick();
    s.effects.port_map_animation_tick(loop.frame_counter);
    if (s.battle_view.port_map_camera_draw_current(program.lower_pixels) != 0)
        return Frame::Failure;
    ++loop.frame_counter;
    s.battle_view.port_feedback_cursor(program.lower_pixels, loop.frame_counter);
    if (s.ai.PortRetailAi_ServiceViewDraw(program.lower_pixels) < 0
        || s.effects.PortRetailAi_DiveViewDraw(program.lower_pixels) < 0
        || s.ai.PortRetailAi_HeldDraw(program.lower_pixels) < 0
        || s.effects.PortRetailAi_CaptureViewDraw(program.lower_pixels) < 0)
        return Frame::Failure;
    if (s.campaign.port_survival_intro_active() == 0) {
        s.battle_view.port_battle_draw_field_hud(program.lower_pixels, s.port.port_sdl_dual());
        s.battle_view.port_menu_draw(program.lower_pixels);
    }
    if (match_results_visible() != 0)
        s.battle_view.port_match_draw(program.lower_pixels);
    if (s.effects.port_day_banner_draw(program.lower_pixels) < 0)
        return Frame::Failure;
    if (banner_or_daily == 0 && s.effects.port_day_banner_active() == 0
        && s.campaign.port_campaign_draw(program.lower_pixels) < 0)
        return Frame::Failure;
    s.effects.port_power_present_capture_map(program.lower_pixels);
    s.cutscene.port_cutscene_capture_map(program.lower_pixels);
    if (present_frame(0) != 0)
        return Frame::Failure;
    return Frame::Next;
}

Frame battle_frame(uint16_t keys)
{
    const ProgramServices& s = svc();
    // The opening wipe: the map alone, no input.
    if (program.battle_wipe_open < kWipeLength) {
        if (s.battle_view.port_map_camera_draw_current(program.lower_pixels) != 0 || present_frame(0) != 0)
            return Frame::Failure;
        drop_pointer_events();
        return Frame::Next;
    }
    if (s.effects.port_power_present_active() != 0)
        return power_presentation_frame(keys, 1);
    const uint16_t held = keys;
    if (loop.input_latch != 0) {
        keys = 0;
        loop.input_latch = (held & (kKeyA | kKeyB | kKeyStart)) != 0 ? 1 : 0;
    }
    // Modal CO pickers.
    if (s.campaign.port_front_hard_picker_active() != 0) {
        Picker picker = run_picker(keys, s.campaign.port_front_hard_picker_input,
            s.campaign.port_front_hard_picker_click, s.campaign.port_front_hard_picker_draw, 0);
        return picker == Picker::Failure ? Frame::Failure : Frame::Next;
    }
    if (s.modes.port_front_war_picker_active() != 0) {
        Picker picker = run_picker(keys, s.modes.port_front_war_picker_input, s.modes.port_front_war_picker_click,
            s.modes.port_front_war_picker_draw, 1);
        return picker == Picker::Failure ? Frame::Failure : Frame::Next;
    }
    // The rules tick.
    if (program.launch_kind == LaunchKind::Survival && s.effects.port_day_banner_active() == 0
        && s.cutscene.port_cutscene_active() == 0)
        s.modes.port_survival_tick();
    if (co_setup_open() == 0)
        s.rules.port_match_check();
    if (s.rules.port_two_front_active() != 0)
        s.rules.port_two_front_resolve();
    // Input routing, the first match wins.
    int banner_or_daily = 0;
    PointerEvent event;
    bool untaken_pointer = false; // a queued event that the finished match's routing left over
    if (s.effects.port_day_banner_input(keys) != 0) {
        s.battle_view.port_battle_input_ai(0);
        banner_or_daily = 1;
    } else if (s.effects.port_day_banner_active() == 0 && s.ai.PortRetailAi_DailyPending() != 0) {
        if (s.ai.PortRetailAi_DailyTick() < 0)
            return Frame::Failure;
        s.battle_view.port_battle_input_ai(0);
        banner_or_daily = 1;
    } else if (s.campaign.port_campaign_tick(keys) != 0) {
        s.battle_view.port_battle_input_ai(0);
    } else if (s.rules.port_match_finished() != 0) {
        // The result screen takes the releases in its lower-right corner, each as A; any other event is left over
        // and ends the battle's touch below.
        while (s.port.port_sdl_take_pointer(&event) != 0) {
            if (event.type == kPointerRelease && event.x >= kResultCornerX && event.x <= 255
                && event.y >= kResultCornerY && event.y <= 191)
                keys |= kKeyA;
            else
                untaken_pointer = true;
        }
        if (match_results_visible() != 0 && s.rules.port_match_input(keys) != 0) {
            Frame back = return_after_result();
            if (back != Frame::Next || loop.front_end != 0)
                return back;
        }
    } else if (s.battle_view.port_camera_busy() != 0 || current_controller() != kControllerComputer
        || s.cutscene.port_cutscene_active() != 0 || s.battle_view.port_menu_active() != 0 || (keys & kKeyStart) != 0) {
        if (s.battle_view.port_camera_busy() != 0)
            s.battle_view.port_battle_input_ai(keys);
        else
            s.battle_view.port_battle_input(keys);
        if (loop.input_latch == 0 && current_controller() == kControllerHuman) {
            while (s.port.port_sdl_take_pointer(&event) != 0)
                s.battle_view.port_battle_pointer(event);
        }
    } else {
        s.battle_view.port_battle_input_ai(keys);
        s.ai.port_cpu_step();
    }
    // Events nobody took end the touch.
    if (untaken_pointer || s.port.port_sdl_take_pointer(&event) != 0) {
        drop_pointer_events();
        s.battle_view.port_battle_pointer(PointerEvent { kPointerCancel, 0, 0 });
    }
    if (s.effects.port_power_present_active() != 0)
        return power_presentation_frame(keys, 0);
    if (s.battle_view.port_menu_take_return() != 0) {
        leave_battle();
        return Frame::Next;
    }
    return draw_battle(banner_or_daily);
}

// The kind of battle a launch code prepares; a plain Versus launch (or no known code) gives Versus.
LaunchKind kind_of_launch(int32_t code)
{
    switch (code) {
    case LAUNCH_RESUME: return LaunchKind::Continue;
    case LAUNCH_CAMPAIGN: return LaunchKind::Campaign;
    case LAUNCH_TWO_MAP_VERSUS: return LaunchKind::TwoMapVersus;
    case LAUNCH_DESIGN_TEST: return LaunchKind::DesignRoom;
    case LAUNCH_WAR_ROOM: return LaunchKind::WarRoom;
    case LAUNCH_SURVIVAL: return LaunchKind::Survival;
    default: return LaunchKind::Versus;
    }
}

// Launches the battle of a launch code from a front-end frame.
Frame launch(int32_t code, uint16_t keys)
{
    const ProgramServices& s = svc();
    s.port.port_sdl_effect((keys & kKeyB) != 0 ? kEffectBack : kEffectAccept);
    program.launch_kind = kind_of_launch(code);
    program.selected_map = code == LAUNCH_RESUME ? s.saves.port_battle_save_map() : s.front.port_front_map_id();
    program.two_front_views = 0;
    if (loop.battle_launched != 0) {
        s.ai.PortRetailAi_ResetPlayback();
        s.cutscene.port_cutscene_reset();
        port_task_destroy_all(&main_screen.main_runtime);
        port_memory_reset();
    }
    port_event_prepare();
    program.initialization_failed = 0;
    loop.battle_launched = 1;
    if (program.launch_kind == LaunchKind::DesignRoom)
        port_diagnostic("Design Room: launching test battle");
    int result = port_task_start(&main_screen.main_runtime, main_loop_initialize_step);
    if (result == -1 || program.initialization_failed != 0) {
        const char* reason = main_screen.main_runtime.latch.flag != 0 && main_screen.main_runtime.latch.text != nullptr
            ? main_screen.main_runtime.latch.text
            : "map or service setup";
        std::fprintf(stderr, "Battle initialization failed: %s\n", reason);
        if (main_screen.main_runtime.latch.flag != 0)
            main_screen.main_runtime.latch.shown = 1;
        if (program.launch_kind == LaunchKind::DesignRoom && main_screen.main_runtime.latch.flag == 0) {
            s.design.port_front_design_launch_failed();
            s.battle_view.port_input_init();
            return Frame::Next;
        }
        return Frame::Failure;
    }
    if (program.launch_kind == LaunchKind::DesignRoom)
        port_diagnostic("Design Room: test battle initialized");
    switch (code) {
    case LAUNCH_VERSUS:
        if (s.rules.port_co_select(1, kVersusCoPlayer1) == 0 || s.rules.port_co_select(2, kVersusCoPlayer2) == 0) {
            if (main_screen.main_runtime.latch.flag == 0) // a fault is printed by the shut-down
                port_report_line(1, "Versus: the COs %u and %u could not be given to players 1 and 2",
                    static_cast<unsigned>(kVersusCoPlayer1), static_cast<unsigned>(kVersusCoPlayer2));
            return Frame::Failure;
        }
        // A setup that cannot be applied (its land graphics fail) latches a fault, printed by the shut-down.
        if (s.modes.port_front_apply_setup() != 0)
            return Frame::Failure;
        s.rules.port_match_start();
        break;
    case LAUNCH_DESIGN_TEST: s.rules.port_match_start(); break;
    case LAUNCH_CAMPAIGN:
        if (s.campaign.port_campaign_setup_active() == 0 && s.campaign.port_campaign_begin() == 0)
            return Frame::Failure;
        break;
    case LAUNCH_RESUME: {
        // A continued battle never starts victory tracking here.
        BattleState* state = battle();
        uint8_t kind = state != nullptr ? state->rules.game_kind : static_cast<uint8_t>(kGameKindFreeBattle);
        if (kind == kGameKindWarRoom) {
            program.launch_kind = LaunchKind::WarRoom;
        } else if (kind == GAME_SURVIVAL) {
            program.launch_kind = LaunchKind::Survival;
            if (s.campaign.port_survival_events_begin(0) == 0)
                return Frame::Failure;
        } else if (kind == kGameKindCampaign) {
            if (s.campaign.port_campaign_resume() == 0)
                return Frame::Failure;
        }
        break;
    }
    default: break;
    }
    loop.input_latch = 1;
    loop.front_end = 0;
    return Frame::Next;
}

// Launch codes whose launch waits for the closing wipe.
bool deferred_launch(int32_t code)
{
    return code == LAUNCH_VERSUS || code == LAUNCH_TWO_MAP_VERSUS || code == LAUNCH_WAR_ROOM || code == LAUNCH_SURVIVAL;
}

bool known_launch(int32_t code)
{
    return code >= LAUNCH_VERSUS && code <= LAUNCH_SURVIVAL;
}

Frame front_end_frame(uint16_t keys)
{
    const ProgramServices& s = svc();
    const int32_t screen = s.front.port_front_screen();
    const int32_t selection = s.front.port_front_selection();
    const uint32_t map_id = s.front.port_front_map_id();
    int32_t code = LAUNCH_NONE;
    if (program.pending_versus_launch != 0) {
        if (program.battle_wipe_close < kWipeLength) {
            program.battle_wipe_close = std::min(program.battle_wipe_close + kWipeStep, kWipeLength);
            if (s.front.port_front_draw(program.lower_pixels) != 0 || present_frame(1) != 0)
                return Frame::Failure;
            return Frame::Next;
        }
        code = program.pending_versus_launch;
        program.pending_versus_launch = 0;
        program.battle_wipe_close = 0;
        program.battle_wipe_open = 0;
        s.sound.port_audio_music_fade(127, 127, 0);
    } else {
        code = s.front.port_front_input(keys);
        PointerEvent event;
        while (code == LAUNCH_NONE && s.port.port_sdl_take_pointer(&event) != 0)
            code = s.front.port_front_pointer(event);
        // Fixed: a code that names no launch is ignored rather than launching a battle of no kind.
        if (!known_launch(code))
            code = LAUNCH_NONE;
        if (deferred_launch(code)) {
            program.pending_versus_launch = code;
            s.port.port_sdl_effect(kEffectAccept);
            s.sound.port_audio_music_fade(-1, 0, 12);
            return Frame::Next;
        }
    }
    if (code != LAUNCH_NONE)
        return launch(code, keys);
    const int32_t now = s.front.port_front_screen();
    if (now == screen) {
        if (s.front.port_front_selection() != selection || s.front.port_front_map_id() != map_id)
            s.port.port_sdl_effect(kEffectCursor);
    } else {
        s.port.port_sdl_effect((keys & kKeyB) != 0 ? kEffectBack : kEffectAccept);
    }
    int synchronised = (loop.last_track == kTrackTitle && s.front.port_front_music() == kTrackTitle)
        || (now == 0 && s.front.port_front_intro_active() == 0);
    s.front.port_front_intro_steps(s.port.port_sdl_intro_steps(synchronised));
    if (s.front.port_front_draw(program.lower_pixels) != 0) {
        port_report_line(1, "Front lower-screen draw failed (screen %d)", static_cast<int>(now));
        return Frame::Failure;
    }
    if (present_frame(1) != 0) {
        port_report_line(1, "Front presentation failed (screen %d)", static_cast<int>(now));
        return Frame::Failure;
    }
    if (main_screen.main_runtime.latch.flag != 0)
        return Frame::Failure;
    return Frame::Next;
}

Frame one_frame()
{
    const ProgramServices& s = svc();
    uint16_t keys = 0;
    if (s.port.port_sdl_poll(&keys) == 0)
        return Frame::Quit;
    keys = qv_battle_visible_input(loop.front_end, keys);
    count_play_time();
    update_music();
    return loop.front_end != 0 ? front_end_frame(keys) : battle_frame(keys);
}

} // namespace

int initialize()
{
    int result = initialize_by_kind();
    if (result != 0)
        program.initialization_failed = 1;
    return result;
}

void main_loop_initialize_step()
{
    initialize();
}

int import_retail_battle()
{
    program.retail_battle_ok = svc().saves.port_battle_save_import_retail(program.retail_battle);
    return program.retail_battle_ok;
}

void main_loop_import_retail_battle_step()
{
    import_retail_battle();
}

uint16_t qv_battle_visible_input(int front_end, uint16_t keys)
{
    const ProgramServices& s = svc();
    if (front_end != 0 || s.port.port_sdl_dual() != 0 || single_qv_battle() == 0)
        return keys;
    if (s.port.port_sdl_showing_upper() != 0) {
        program.linked_display[1] = 1;
        return 0;
    }
    if (program.linked_display[1] != 0) {
        if (keys != 0)
            return 0;
        program.linked_display[1] = 0;
    }
    return keys;
}

int match_results_visible()
{
    const ProgramServices& s = svc();
    return s.rules.port_match_finished() != 0 && s.campaign.port_campaign_busy() == 0
            && (s.rules.port_two_front_active() == 0 || s.rules.port_two_front_current() == 0)
        ? 1
        : 0;
}

int prepare_two_front_views()
{
    const ProgramServices& s = svc();
    if (s.rules.port_two_front_active() == 0) {
        program.two_front_views = 0;
        return 0;
    }
    if (program.two_front_views == 0) {
        if (s.battle_view.port_map_view_init_pair() != 0)
            return -1;
        program.two_front_views = 1;
        program.rendered_front = s.rules.port_two_front_current();
    }
    uint32_t front = s.rules.port_two_front_current();
    if (front != program.rendered_front) {
        if (s.battle_view.port_map_camera_init() != 0)
            return -1;
        program.rendered_front = front;
    }
    return 0;
}

int single_qv_battle()
{
    const ProgramServices& s = svc();
    if (s.rules.port_two_front_active() != 0)
        return 1;
    BattleState* state = battle();
    return state != nullptr && state->rules.linked_map_id != 0 && co_setup_open() != 0 ? 1 : 0;
}

LoopEnd main_loop_run(int battle_mode)
{
    loop.front_end = battle_mode != 0 ? 0 : 1;
    loop.last_track = -1;
    loop.input_latch = 0;
    loop.frame_counter = 0;
    loop.sound_room = 0;
    for (;;) {
        Frame frame = one_frame();
        if (frame == Frame::Quit)
            return LoopEnd::Quit;
        if (frame == Frame::Failure)
            return LoopEnd::Failure;
    }
}

int main_loop_front_end()
{
    return loop.front_end;
}

int main_loop_battle_launched()
{
    return loop.battle_launched;
}

void main_loop_mark_launched()
{
    loop.battle_launched = 1;
}

void port_main_loop_reset()
{
    program.selected_map = 1;
    program.launch_kind = LaunchKind::Versus;
    program.initialization_failed = 0;
    program.battle_wipe_open = kWipeLength;
    program.battle_wipe_close = 0;
    program.pending_versus_launch = 0;
    program.two_front_views = 0;
    program.two_front_smoke = 0;
    program.rendered_front = 0;
    program.linked_display[0] = -1;
    program.linked_display[1] = -1;
    std::memset(program.upper_pixels, 0, sizeof(program.upper_pixels));
    std::memset(program.lower_pixels, 0, sizeof(program.lower_pixels));
    program.retail_battle = nullptr;
    program.retail_battle_ok = 0;
    program.direct_battle_units = nullptr;
    loop = LoopState {};
}
KEST_MODULE_RESET(Program, port_main_loop_reset)
