/*
 * Runs a campaign mission on top of the battle rules: prepares its map, starts or resumes it,
 * evaluates its trigger lists, steps the script slots each tick and hands the result back. The
 * shared `mission` state tells the cases apart: `active` gates the running mission,
 * `survival_events` marks a Survival battle that borrows the scripts, and a non-null
 * `linked.completed` marks a two-front mission. Preparation comes first, then begin (or deploy
 * after a hard-campaign setup), then turn and tick calls, and at last return or leave, which reset
 * the state. Much of the code works on the front that the current screen context addresses, so
 * code that needs a certain front holds a MissionFrontGuard.
 */
#include "game/campaign/mission_controller.h"

#include "game/campaign/battle_score.h"
#include "game/campaign/campaign_events.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_objects.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/event_commands.h"
#include "game/campaign/event_script_state.h"
#include "game/campaign/event_scripts.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/satellite.h"
#include "game/campaign/skill_sets.h"
#include "game/campaign/story_map.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_select.h"
#include "game/rules/map_load.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"

#include <cstdio>
#include <cstring>

namespace {

// The snapshot of a front's unit slots that finds units which acted or disappeared.
struct MissionUnitHistory {
    // Stored as 0 or 1, not as the raw flag bit.
    int32_t acted[kUnitSlotCount];
    // 0 is an empty slot, so a change from non-zero to 0 means that the unit is gone.
    int32_t type[kUnitSlotCount];
};

struct MissionState {
    // 1 from a begin, a resume or a Survival start until the next reset.
    int32_t active;
    // Set along with `active` for a Survival battle; the turn, frame and unit lists and the
    // hand-over of the result then stay off.
    int32_t survival_events;
    int32_t survival_intro;
    // Ticks since the intro began, passed to the drawing of its wall.
    int32_t survival_intro_age;
    // Filled only for a two-front mission. `completed` doubles as the mark of one, and `record`
    // then replaces the catalog as the source of the event records.
    LinkedMissionInfo linked;
    // One snapshot per front, indexed by mission_front().
    MissionUnitHistory history[2];
    // The keys of an earlier tick, compared with the new ones so that a held key counts as one
    // press.
    uint32_t last_keys;
    int32_t linked_enabled; // two-front story missions may be played (start-up enables them)
};

MissionState mission;

// The trigger lists of a mission's record.
enum MissionList : uint32_t {
    // The values index MapEventRecord::lists directly, so they must follow the order of the
    // record.
    kMissionListTurnFirst = 0,
    kMissionListTurnSecond = 1,
    kMissionListSelected = 2,
    kMissionListUnit = 3,
    kMissionListCommand = 4,
    kMissionListDecided = 5,
    kMissionListFrame = 6,
};

// The skip states of gEventSkipState.
constexpr uint8_t kMissionSkipping = 1;
// Start cannot skip while this holds, since a skip begins from state 0 only; the end of the
// current text brings 0 back.
constexpr uint8_t kMissionSkipLocked = 2;
// Marker kinds that ask for the pointer cursor.
constexpr int32_t kMissionPointerMarkerFirst = 12;
constexpr int32_t kMissionPointerMarkerLast = 13;
// The maps whose first list runs once on day 0 before the first turn.
constexpr uint32_t kMissionDayZeroMapA = 245;
constexpr uint32_t kMissionDayZeroMapB = 248;
// The satellite's map.
constexpr uint32_t kMissionSatelliteMap = 242;
// The music gain restored at once.
constexpr int32_t kMissionGainFull = 127;
// The computer player's style of every campaign army.
constexpr uint8_t kMissionComputerStyle = 2;
// The timer box.
constexpr int32_t kTimerLeft = 184;
// The box's bounds are inclusive: 184..253 is 70 columns, and 168..189 is 22 rows.
constexpr int32_t kTimerRight = 253;
constexpr int32_t kTimerTop = 168;
constexpr int32_t kTimerTopSatellite = 152;
constexpr int32_t kTimerBottom = 189;
constexpr uint32_t kTimerRed = 0xFFFF3038u;
constexpr uint32_t kTimerPaper = 0xFFFBFDFBu;
constexpr uint32_t kTimerInk = 0xFF101010u;
constexpr int32_t kTimerTextX = 188;
constexpr int32_t kTimerSatelliteTextY = 157;
constexpr int32_t kTimerClockTextY = 173;
// 3600 frames at 60 per second: the clock turns red below one full minute.
constexpr int32_t kTimerRedBelowFrames = 3600;
constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kSecondsPerMinute = 60;

BattleState& mission_battle()
{
    return rules::battle();
}

// The front whose battle state is addressed now (0 or 1).
uint32_t mission_front()
{
    // Anything but front 1's battle state answers 0, a null pointer included.
    return port_current_battle() == &data_02189cd8 ? 1u : 0u;
}

// Addresses a front; the previous context and graphics context are restored by the returned guard.
class MissionFrontGuard {
public:
    explicit MissionFrontGuard(uint32_t front)
        : context_(current_context())
        , graphics_(screen_contexts.data_027c0280)
    {
        // The initialisers above have saved both contexts by now; switching before that would lose
        // them.
        Screen_SetCurrentBoth(screen_contexts.data_027c0288[front]);
    }
    ~MissionFrontGuard()
    {
        // Guards may nest, as in mission_restore_slots: each puts back what it found, so an inner
        // guard must end before the outer one.
        Screen_SetCurrent(context_);
        screen_contexts.data_027c0280 = graphics_;
    }
    // A copy would restore the saved contexts a second time, perhaps after a later switch.
    MissionFrontGuard(const MissionFrontGuard&) = delete;
    MissionFrontGuard& operator=(const MissionFrontGuard&) = delete;

private:
    ScreenContext* context_;
    GraphicsContext* graphics_;
};

// The mission's event record of the addressed front.
const MapEventRecord* mission_record()
{
    // A two-front mission answers from the records stored at its start, picked by front. Otherwise
    // the record is looked up by the current map, and is null without a battle, a row or an event
    // record.
    if (mission.linked.completed != nullptr)
        return mission.linked.record[mission_front()];
    const BattleState* state = port_current_battle();
    if (state == nullptr)
        return nullptr;
    const MapCatalogRow* row = MapHeader_Get(state->map_header_ptr->map_id);
    return row != nullptr ? row->event_record : nullptr;
}

// Evaluates one list with run = 1, so scripts really start and once-flags are set. Without a
// record it answers 0, the same as for a list that started nothing.
int mission_run_list(uint32_t list, UnitRecord* unit, uint32_t value)
{
    const MapEventRecord* record = mission_record();
    if (record == nullptr)
        return 0;
    return EventTriggers_Run(record->lists[list], unit, value, 1);
}

// Ends whatever the scripts did to the music: with song -1 and no mute, port_campaign_music
// answers the battle's own theme again. The gain goes back to full as well, since a fade cut off
// halfway would leave the music quiet.
void mission_music_off()
{
    EventControlState& control = port_event_control();
    control.song = -1;
    control.muted_song = 0;
    control.fade_left = 0;
    campaign_hooks().port_audio_music_fade(kMissionGainFull, kMissionGainFull, 0);
}

// A continued battle's COs back into the campaign screen's slots, from front 0's players: every army's CO and
// partner (`every_army`), or, while a hard-campaign deploy is pending, the armies before the last with the partner
// taken from front 1's CO in a two-front battle.
void mission_restore_slots(bool two_front, bool every_army)
{
    // The slots are filled from front 0 even when front 1 is the current one.
    MissionFrontGuard front0(0);
    const BattleState& state = mission_battle();
    const uint32_t players = state.map_header_ptr->player_count;
    if (players == 0)
        return;
    // With four players and a deploy pending, armies 1..3 are restored and army 4 is left out,
    // matching mission_apply_front, which also stops before the last army.
    const uint32_t last = every_army ? players : players - 1;
    for (uint32_t army = 1; army <= last && army <= kPlayerCount; ++army) {
        const uint32_t co = state.players_ptr[army].co_slot[0] & 0xFFu;
        uint32_t partner = state.players_ptr[army].co_slot[1] & 0xFFu;
        // `state` still refers to front 0 here; only the partner is read under the inner guard. On
        // the campaign screen the second slot of a two-front map holds the CO of front 1.
        if (two_front && !every_army) {
            MissionFrontGuard front1(1);
            partner = mission_battle().players_ptr[army].co_slot[0] & 0xFFu;
        }
        campaign_hooks().port_front_campaign_restore_slot(army, 0, co);
        campaign_hooks().port_front_campaign_restore_slot(army, 1, partner);
    }
}

// `front` picks only the history entry. The units come from the addressed front, so the caller
// must address that same front first.
void mission_snapshot(uint32_t front)
{
    const BattleState& state = mission_battle();
    MissionUnitHistory& history = mission.history[front];
    for (uint32_t slot = 0; slot < kUnitSlotCount; ++slot) {
        const UnitRecord& unit = state.units_ptr[slot];
        history.acted[slot] = (unit.flags & rules::kFlagActed) != 0 ? 1 : 0;
        history.type[slot] = unit.type;
    }
}

// Lets the slots that wait for the event window go on. It goes with each end of a text; without it
// a script would keep waiting for a window that is done.
void mission_clear_waiting()
{
    for (EventScriptSlot& slot : event_script.data_022977f0)
        slot.waiting_for_window = 0;
}

// Reads the choice from the loaded save profile, whereas the preparation asks the campaign
// screen's hook.
int mission_hard_campaign()
{
    const uint8_t* profile = save_records_state.data_02290118;
    return profile[kCampaignProfileHardByte] != 0 ? 1 : 0;
}

// Per unit: a unit that acted since the snapshot, or a slot that emptied, runs list 3.
void mission_unit_list()
{
    BattleState& state = mission_battle();
    MissionUnitHistory& history = mission.history[mission_front()];
    // Slot 0 is never compared, although the snapshot fills it.
    for (uint32_t slot = 1; slot < kUnitSlotCount; ++slot) {
        UnitRecord& unit = state.units_ptr[slot];
        const int32_t acted = (unit.flags & rules::kFlagActed) != 0 ? 1 : 0;
        // Each change is reported once, because the history takes over the new state below. A unit
        // going from acted 0 to 1 runs the list in this tick and not in the next; when the flag is
        // cleared the history follows, so the next action counts again.
        const bool newly_acted = unit.type != 0 && acted != 0 && history.acted[slot] == 0;
        const bool vanished = unit.type == 0 && history.type[slot] != 0;
        if (newly_acted || vanished) {
            UnitRecord* saved = state.acting_unit;
            // While the list is evaluated, the unit stands in as the acting unit unless there
            // already is one. The old value, null included, comes back right after.
            if (saved == nullptr)
                state.acting_unit = &unit;
            mission_run_list(kMissionListUnit, &unit, 0);
            state.acting_unit = saved;
        }
        history.acted[slot] = acted;
        history.type[slot] = unit.type;
    }
}

// The dialogue's keys: Start skips what may be skipped, the rest goes to the event window.
void mission_dialogue_input(uint16_t keys, uint32_t previous)
{
    EventControlState& control = port_event_control();
    // A key still held from before the text does nothing: the input is armed only by a tick
    // without keys.
    if (keys == 0)
        control.armed = 1;
    if (control.armed == 0) {
        // Before that the window still gets its call, with no key pressed; a non-zero answer ends
        // the text all the same.
        if (port_front_event_input(0) == 0)
            return;
    } else {
        const uint32_t pressed = keys & ~previous;
        // A skip closes the window at once and releases the slots. The state stays at skipping
        // until no slot is in use; port_campaign_tick then clears it.
        if (event_script.gEventSkipState == 0 && campaign_dialogue_skip_allowed() != 0 && (pressed & kKeyStart) != 0) {
            event_script.gEventSkipState = kMissionSkipping;
            control.dialogue = 0;
            mission_clear_waiting();
            control.window = 0;
            port_front_event_close();
            return;
        }
        if (port_front_event_input(pressed) == 0)
            return;
    }
    // Reached when the window answers that the text is done. Unlike a skip, this leaves the window
    // itself open.
    control.dialogue = 0;
    mission_clear_waiting();
    if (event_script.gEventSkipState == kMissionSkipLocked)
        event_script.gEventSkipState = 0;
}

int mission_in_battle_of_kind(uint8_t kind)
{
    const BattleState* state = port_current_battle();
    return state != nullptr && state->rules.game_kind == kind ? 1 : 0;
}

// The start shared by begin and deploy.
int mission_start()
{
    if (port_native_campaign_load() == 0)
        return 0;
    BattleState& state = mission_battle();
    const uint32_t map = state.map_header_ptr->map_id;
    if (port_campaign_map(map) == 0 || state.rules.game_kind != kGameKindCampaign)
        return 0;
    // A two-front battle takes the path of port_campaign_begin_linked, with the record of the
    // first map at index 0. A map without a catalog row gives a null record.
    if (port_two_front_active() != 0 || state.rules.two_front != 0) {
        const MapCatalogRow* first = MapHeader_Get(map);
        const MapCatalogRow* second = MapHeader_Get(state.rules.linked_map_id);
        LinkedMissionInfo info { { first != nullptr ? first->event_record : nullptr,
                                     second != nullptr ? second->event_record : nullptr },
            linked_story_completed, 0 };
        return port_campaign_begin_linked(&info);
    }
    // Must come before port_campaign_turn, which returns at once while `active` is 0.
    mission.active = 1;
    port_event_control().debrief = 0;
    mission.last_keys = 0;
    campaign_hooks().port_front_campaign_loaded(map);
    port_match_start();
    port_campaign_turn();
    return 1;
}

// Builds a one-map mission: battle, map rules, COs, skills, units and objects, in that order.
// Answers 0, or -1 when the battle or a CO pair is refused.
int mission_prepare_single(uint32_t map)
{
    const int hard = campaign_hooks().port_front_campaign_hard();
    if ((hard != 0 ? port_battle_prepare_hard_campaign(map) : port_battle_prepare(map)) != 0)
        return -1;
    BattleState& state = mission_battle();
    // Army numbers start at 1, so the array has one record more than kPlayerCount; record 0 is
    // cleared too.
    std::memset(state.players_ptr, 0, sizeof(PlayerRecord) * (kPlayerCount + 1));
    std::memset(state.units_ptr, 0, sizeof(UnitRecord) * kUnitSlotCount);
    state.rules.game_kind = kGameKindCampaign;
    port_campaign_satellite_reset();
    campaign_hooks().port_front_campaign_loaded(map);
    SetupMapRules();
    Map_LoadHeaderSetup(map);
    port_battle_no_co_init();
    state.rules.power_meters_on = 1;
    state.rules.co_effects_on = 1;
    const uint32_t players = state.map_header_ptr->player_count;
    for (uint32_t army = 1; army <= players && army <= kPlayerCount; ++army) {
        const uint32_t co = campaign_hooks().port_front_campaign_slot_co(army, 0);
        const uint32_t partner = campaign_hooks().port_front_campaign_slot_co(army, 1);
        // A refused pair ends the preparation halfway, with the old players and units already
        // cleared, so no mission may begin after a -1.
        if (port_co_assign(army, co, partner) == 0) {
            port_diagnostic("Campaign map %u rejected player %u CO pair %u/%u", map, army, co, partner);
            port_task_fault("campaign CO pair initialization");
            return -1;
        }
        state.players_ptr[army].computer_mode = kMissionComputerStyle;
    }
    // A pass of its own, so that skills are applied only once every army has its COs.
    for (uint32_t army = 1; army <= players && army <= kPlayerCount; ++army) {
        port_campaign_skill_apply(army, 0);
        port_campaign_skill_apply(army, 1);
    }
    Map_LoadPredeployedUnits();
    port_campaign_objects_setup();
    state.rules.no_luck = 1;
    // The low flag range lasts for one mission: it is cleared here, before any trigger list runs,
    // while the mid and high ranges keep their values.
    for (uint32_t flag = 0; flag < kGameFlagMidFirst; ++flag)
        GameFlag_Set(GameFlag_FromId(flag), 0);
    // The hard campaign stops in the CO select phase on day 1, and port_campaign_deploy starts the
    // turn later. The normal campaign starts its first turn here.
    if (hard != 0) {
        Map_SetCoSelectPhase(1);
        state.day = 1;
    } else {
        port_turn_start_battle();
    }
    return 0;
}

// Prepares both maps of a two-front mission, each under its own guard, and ends on the front that
// was addressed before. Answers 0, or -1 when the battle or a CO is refused.
int mission_prepare_two_front(uint32_t map, uint32_t linked)
{
    const int hard = campaign_hooks().port_front_campaign_hard();
    if ((hard != 0 ? port_battle_prepare_hard_campaign(map) : port_battle_prepare_two_maps(map, linked)) != 0)
        return -1;
    mission_battle().rules.game_kind = kGameKindCampaign;
    campaign_hooks().port_front_campaign_loaded(map);
    SetupMapRules();
    const uint32_t maps[2] = { map, linked };
    for (uint32_t front = 0; front < 2; ++front) {
        MissionFrontGuard guard(front);
        BattleState& state = mission_battle();
        // Set again for each front, as the assignment before the loop reached only the front
        // addressed then.
        state.rules.game_kind = kGameKindCampaign;
        state.rules.two_front = 1;
        // Each front names the other's map: front 0 stores `linked` and front 1 stores `map`.
        // port_campaign_resume relies on this to find the mission's map from front 1.
        state.rules.linked_map_id = static_cast<uint16_t>(maps[1 - front]);
        Map_LoadHeaderSetup(maps[front]);
        // Each front takes its own row: its day limit and its armies (the low byte of its player count). The two maps
        // of a two-front battle both hold two armies (their preparation refuses any other count), so the first map's
        // count would give the same armies; the own row is read as the day limit is.
        const MapCatalogRow* own = MapHeader_Get(maps[front]);
        const uint32_t players = own != nullptr ? own->player_count & 0xFFu : 0;
        // Entry 1 of the row's day limits belongs to the hard campaign; the cast keeps the low
        // byte.
        if (own != nullptr)
            state.rules.day_limit = static_cast<uint8_t>(own->day_limit[hard != 0 ? 1 : 0]);
        Map_SetCoSelectPhase(hard != 0 ? 1 : 0);
        if (hard != 0)
            state.day = 1;
        for (uint32_t army = 1; army <= players && army <= kPlayerCount; ++army) {
            // The front serves as the slot number: an army's first CO fights on front 0 and its
            // second on front 1, where a one-map mission makes them CO and partner.
            const uint32_t co = campaign_hooks().port_front_campaign_slot_co(army, front);
            PlayerRecord& record = state.players_ptr[army];
            // Only army 1 on front 0 is played by hand; the same army on front 1 belongs to the
            // computer.
            record.controller = army == 1 && front == 0 ? kControllerHuman : kControllerComputer;
            record.team = state.rules.team[army];
            record.army = state.rules.army[army];
            record.computer_mode = kMissionComputerStyle;
            if (port_co_select(army, co) == 0)
                return -1; // the guard addresses the previous front (front 0) again
        }
        port_campaign_objects_setup();
        state.rules.no_luck = 1;
        Map_RebuildUnitTiles();
    }
    MissionFrontGuard front0(0);
    for (uint32_t army = 1; army <= mission_battle().map_header_ptr->player_count && army <= kPlayerCount; ++army)
        port_campaign_skill_apply(army, 0);
    port_co_refresh();
    for (uint32_t flag = 0; flag < kGameFlagMidFirst; ++flag)
        GameFlag_Set(GameFlag_FromId(flag), 0);
    return 0;
}

// The hard-campaign choices of one front's armies 1 .. count - 1.
int mission_apply_front(uint32_t front, bool two_front)
{
    // Reads the addressed front, so the caller must address `front` beforehand. Answers 0 at the
    // first refused CO, with the earlier armies already changed.
    BattleState& state = mission_battle();
    const uint32_t players = state.map_header_ptr->player_count;
    if (two_front && players <= 1)
        return 1;
    // The last army keeps the CO it got in the preparation. With 0 players the loop does not run,
    // whereas a bound of players - 1 would wrap round to a huge count.
    for (uint32_t army = 1; army + 1 <= players && army <= kPlayerCount; ++army) {
        const uint32_t co = campaign_hooks().port_front_campaign_slot_co(army, two_front ? front : 0);
        // Two-front armies have no partner, so only their first skill set is applied.
        const uint32_t partner = two_front ? 0 : campaign_hooks().port_front_campaign_slot_co(army, 1);
        if (port_co_assign(army, co, partner) == 0)
            return 0;
        port_campaign_skill_apply(army, 0);
        if (partner != 0)
            port_campaign_skill_apply(army, 1);
    }
    return 1;
}

// The upper screen's timer box.
void mission_draw_timer(uint32_t* pixels)
{
    const BattleState& state = mission_battle();
    int32_t left = 0;
    // Only a front with a time limit of its own shows the box: the remaining time also answers for a Survival time
    // course, which has none.
    if (port_event_control().timer_scene == 0 || state.rules.time_limit == 0 || TimeLimit_GetRemaining(&left) == 0)
        return;
    const bool satellite = state.map_header_ptr->map_id == kMissionSatelliteMap;
    // The satellite's map starts the box 16 rows higher, which makes room for the missile line
    // above the clock.
    const int32_t top = satellite ? kTimerTopSatellite : kTimerTop;
    for (int32_t y = top; y <= kTimerBottom; ++y) {
        // The two topmost rows form the red edge.
        const uint32_t colour = y < top + 2 ? kTimerRed : kTimerPaper;
        for (int32_t x = kTimerLeft; x <= kTimerRight; ++x)
            pixels[y * kScreenWidth + x] = colour;
    }
    char text[32];
    if (satellite) {
        std::snprintf(text, sizeof(text), "Zuvu %u/%u", static_cast<unsigned>(port_campaign_satellite_missiles_left()),
            static_cast<unsigned>(kSatelliteMissiles));
        campaign_hooks().port_ui_text(pixels, kTimerTextX, kTimerSatelliteTextY, text,
            port_campaign_satellite_nearly_charged() != 0 ? kTimerRed : kTimerInk);
    }
    // Both divisions round down: 3659 frames are 60 seconds and show 01:00, while 3599 frames are
    // 59 seconds and show 00:59 in red.
    const int32_t seconds = left / kFramesPerSecond;
    std::snprintf(text, sizeof(text), "%02u:%02u", static_cast<unsigned>(seconds / kSecondsPerMinute),
        static_cast<unsigned>(seconds % kSecondsPerMinute));
    campaign_hooks().port_ui_text(
        pixels, kTimerTextX, kTimerClockTextY, text, left < kTimerRedBelowFrames ? kTimerRed : kTimerInk);
}

// Also withdraws the permission for two-front missions, which port_campaign_reset keeps from one
// mission to the next.
void port_campaign_mission_reset()
{
    port_campaign_reset();
    mission.linked_enabled = 0;
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_campaign_mission_reset)

void port_campaign_enable_linked(int enabled)
{
    mission.linked_enabled = enabled != 0 ? 1 : 0;
}

int port_campaign_map(uint32_t map_id)
{
    return map_id >= kCampaignFirstMap && map_id <= kCampaignLastMap ? 1 : 0;
}

int port_campaign_playable(uint32_t map_id)
{
    if (port_campaign_map(map_id) == 0)
        return 0;
    // Only a map known to have a linked map needs the permission and a second map. A map without a
    // catalog row answers 1 like a one-map mission.
    const MapCatalogRow* row = port_native_maps_load() != 0 ? MapHeader_Get(map_id) : nullptr;
    if (row == nullptr || row->linked_map_id == 0)
        return 1;
    return mission.linked_enabled != 0 && port_battle_campaign_second_map(map_id) != 0 ? 1 : 0;
}

int port_campaign_prepare(uint32_t map_id)
{
    // The checks come before the reset, so a refused map leaves a running mission as it was.
    if (port_campaign_map(map_id) == 0 || port_campaign_playable(map_id) == 0)
        return -1;
    const MapCatalogRow* row = MapHeader_Get(map_id);
    const uint32_t linked = row != nullptr ? row->linked_map_id : 0;
    campaign_hooks().port_battle_campaign_checkpoint_reset();
    port_campaign_reset();
    return linked != 0 ? mission_prepare_two_front(map_id, linked) : mission_prepare_single(map_id);
}

int port_campaign_begin()
{
    return mission_start();
}

int port_campaign_begin_linked(const LinkedMissionInfo* info)
{
    if (port_native_campaign_load() == 0 || info == nullptr || info->completed == nullptr
        || port_two_front_active() != 0 || mission_in_battle_of_kind(kGameKindCampaign) == 0)
        return 0;
    // The reset empties mission.linked, so the caller's info is stored only afterwards and must
    // not point into it.
    port_campaign_reset();
    if (port_two_front_begin() == 0)
        return 0;
    mission.linked = *info;
    mission.active = 1;
    port_event_control().linked_mission = 1;
    BattleState& state = mission_battle();
    const uint32_t map = state.map_header_ptr->map_id;
    if (map == kMissionDayZeroMapA || map == kMissionDayZeroMapB) {
        // Day 0 holds just for this run, so that blocks with a day 0 condition can match.
        // port_campaign_turn then runs the same list again on day 1.
        state.day = 0;
        mission_run_list(kMissionListTurnFirst, nullptr, 0);
        state.day = 1;
    }
    port_campaign_turn();
    return 1;
}

// Rebuilds the mission state around a battle that is already in memory. The turn lists are not
// run, as this is no new turn.
int port_campaign_resume()
{
    if (port_current_battle() == nullptr)
        return 0;
    const uint32_t front = mission_front();
    BattleState& state = mission_battle();
    // The mission goes by front 0's map; while front 1 is addressed, that map is its linked one.
    const uint32_t map = front == 0 ? state.map_header_ptr->map_id : state.rules.linked_map_id;
    if (port_campaign_map(map) == 0 || state.rules.game_kind != kGameKindCampaign)
        return 0;
    port_campaign_reset();
    const bool two_front = state.rules.two_front != 0;
    // With a hard-campaign deploy still pending, `active` stays 0: only the campaign screen's
    // slots are restored, and port_campaign_deploy begins the mission later.
    if (mission_hard_campaign() != 0 && Map_IsCoSelectPhase() != 0) {
        campaign_hooks().port_front_campaign_loaded(map);
        mission_restore_slots(two_front, false);
        return 1;
    }
    mission.active = 1;
    if (two_front) {
        MissionFrontGuard front0(0);
        const MapCatalogRow* first = MapHeader_Get(mission_battle().map_header_ptr->map_id);
        const MapCatalogRow* second = MapHeader_Get(mission_battle().rules.linked_map_id);
        // Filled in directly, because port_campaign_begin_linked would begin the two fronts anew
        // and run the turn lists.
        mission.linked = LinkedMissionInfo { { first != nullptr ? first->event_record : nullptr,
                                                 second != nullptr ? second->event_record : nullptr },
            linked_story_completed, 0 };
        port_event_control().linked_mission = 1;
    } else {
        port_match_start();
    }
    mission_music_off();
    campaign_hooks().port_front_campaign_loaded(map);
    mission_restore_slots(two_front, true);
    // Taken from the continued battle itself, so units that had acted before it was resumed do not
    // run the unit list again.
    for (uint32_t f = 0; f < (two_front ? 2u : 1u); ++f) {
        MissionFrontGuard guard(f);
        mission_snapshot(f);
    }
    int32_t left = 0;
    // The timer's display is derived again from whether any time is still being counted.
    port_event_control().timer_scene = TimeLimit_GetRemaining(&left);
    if (state.map_header_ptr->map_id == kMissionSatelliteMap && port_event_control().timer_scene != 0
        && port_campaign_satellite_destroyed() == 0)
        port_satellite_view_show();
    return 1;
}

int port_campaign_setup_active()
{
    const BattleState* state = port_current_battle();
    return state != nullptr && state->rules.game_kind == kGameKindCampaign && mission_hard_campaign() != 0
            && state->rules.co_select_phase != 0
        ? 1
        : 0;
}

int port_campaign_apply_setup()
{
    MissionFrontGuard front0(0);
    const bool two_front = mission_battle().rules.two_front != 0;
    if (mission_apply_front(0, two_front) == 0)
        return 0;
    if (two_front) {
        MissionFrontGuard front1(1);
        // A refusal here leaves the choices of front 0 already applied.
        if (mission_apply_front(1, true) == 0)
            return 0;
    }
    return 1;
}

int port_campaign_deploy()
{
    // The choices are applied while the select phase is still on. When a CO is refused the phase
    // stays on, so the deploy can be called again.
    if (port_campaign_setup_active() == 0 || port_campaign_apply_setup() == 0)
        return 0;
    if (mission_battle().rules.two_front != 0) {
        for (uint32_t front = 0; front < 2; ++front) {
            MissionFrontGuard guard(front);
            Map_SetCoSelectPhase(0);
        }
    } else {
        Map_SetCoSelectPhase(0);
        // The hard-campaign preparation left out this turn start.
        port_turn_start_battle();
    }
    return mission_start();
}

// Puts the mission back to idle: scripts, queue, event window, satellite view and music gain.
// `linked_enabled` and the unit history are left alone.
void port_campaign_reset()
{
    port_campaign_finale_reset();
    port_satellite_view_reset();
    port_campaign_experience_reset();
    mission.linked = LinkedMissionInfo {};
    mission.survival_intro = 0;
    mission.survival_events = 0;
    mission.active = 0;
    mission.survival_intro_age = 0;
    mission.last_keys = 0;
    port_event_control_reset();
    campaign_hooks().port_audio_music_fade(kMissionGainFull, kMissionGainFull, 0);
    port_event_scripts_reset();
    port_front_event_close();
}

int port_campaign_active()
{
    return mission.active != 0 && mission.survival_events == 0 ? 1 : 0;
}

int port_campaign_linked()
{
    return mission.active != 0 && mission.linked.completed != nullptr ? 1 : 0;
}

int port_campaign_busy()
{
    if (mission.active == 0)
        return 0;
    // Looking at the head of the queue is enough, as a new script takes the first empty entry and
    // the others move forward when the head starts.
    return port_campaign_satellite_busy() != 0 || port_satellite_view_busy() != 0
            || campaign_hooks().port_campaign_heal_view_pending() != 0
            || campaign_hooks().PortBlast_ScriptedMissilePending() != 0 || EventScript_IsRunning() != 0
            || event_script.gEventScriptQueue[0] != nullptr
        ? 1
        : 0;
}

int port_survival_intro_active()
{
    return mission.survival_intro;
}

int32_t port_campaign_music(uint32_t theme)
{
    const EventControlState& control = port_event_control();
    if (mission.active == 0)
        return static_cast<int32_t>(theme);
    // The mute is tested first, so it silences a scripted song as well as the theme; -1 means no
    // music.
    if (control.muted_song != 0)
        return -1;
    return control.song != -1 ? control.song : static_cast<int32_t>(theme);
}

void port_campaign_turn()
{
    if (mission.active == 0 || mission.survival_events != 0)
        return;
    if (mission.linked.completed != nullptr)
        port_event_control().helper_count = 0;
    if (mission_record() == nullptr)
        return;
    // Taken before the lists run, so changes made up to the start of the turn, such as cleared
    // acted flags, are not reported as unit events.
    mission_snapshot(mission_front());
    port_campaign_objects_turn();
    mission_run_list(kMissionListTurnFirst, nullptr, 0);
    mission_run_list(kMissionListTurnSecond, nullptr, 0);
    // Scripts started by the two lists run their commands when the tick steps them, so music they
    // ask for is set after this.
    mission_music_off();
}

void port_campaign_selected(UnitRecord* unit)
{
    if (mission.active == 0 || unit == nullptr || mission_record() == nullptr)
        return;
    const BattleState& state = mission_battle();
    // Only the first block of kUnitSlotsPerPlayer slots counts; a unit from any later slot runs
    // nothing.
    if (unit < state.units_ptr || unit >= state.units_ptr + kUnitSlotsPerPlayer)
        return;
    mission_run_list(kMissionListSelected, unit, 0);
}

int port_campaign_menu(uint32_t value, UnitRecord* unit)
{
    if (mission.active == 0)
        return 0;
    return mission_run_list(kMissionListCommand, unit, value);
}

void port_campaign_terms()
{
    if (mission.active == 0)
        return;
    const MapCatalogRow* row = MapHeader_Get(mission_battle().map_header_ptr->map_id);
    // Waits in the queue while another script runs, and is dropped when the queue is full.
    if (row != nullptr && row->terms_script != nullptr)
        EventScript_StartOrQueue(row->terms_script);
}

void port_campaign_hint()
{
    if (mission.active == 0)
        return;
    const MapCatalogRow* row = MapHeader_Get(mission_battle().map_header_ptr->map_id);
    if (row != nullptr && row->hint_script != nullptr)
        EventScript_StartOrQueue(row->hint_script);
}

int port_campaign_has_intel_script(uint32_t which)
{
    if (mission.active == 0)
        return 0;
    const MapCatalogRow* row = MapHeader_Get(mission_battle().map_header_ptr->map_id);
    if (row == nullptr)
        return 0;
    return (which == 0 ? row->terms_script : row->hint_script) != nullptr ? 1 : 0;
}

// One frame of the mission. Answers 1 while the mission holds the battle, because a script, a view
// or the day banner is still going on, else 0.
int port_campaign_tick(uint16_t keys)
{
    if (mission.active == 0)
        return 0;
    CampaignHooks& hooks = campaign_hooks();
    EventControlState& control = port_event_control();
    // Counted before the early answers below, so the intro's picture goes on moving while they
    // hold back the rest.
    if (mission.survival_intro != 0)
        ++mission.survival_intro_age;
    port_satellite_view_tick();
    if (hooks.port_day_banner_active() != 0 || hooks.PortBlast_ScriptedMissilePending() != 0)
        return 1;
    port_event_music_tick();
    // The per-frame list, while no presentation holds the battle; without a start the current player's play time
    // and the satellite's charge go on.
    if (mission.survival_events == 0 && event_script.gEventScriptOwnsInput == 0
        && mission_battle().presentation_hold == 0 && port_match_finished() == 0
        && mission_run_list(kMissionListFrame, nullptr, 0) == 0) {
        // Reached only when the frame list started nothing, so the play time stands still in the
        // frame in which it starts a script.
        BattleState& state = mission_battle();
        if (state.current_player >= 1 && state.current_player <= kPlayerCount)
            Counter_IncrementCapped(&state.players_ptr[state.current_player].time_used);
        // The satellite waits while its view is busy, unless it is busy itself: then its own tick
        // must go on.
        if (port_satellite_view_busy() == 0 || port_campaign_satellite_busy() != 0)
            port_campaign_satellite_tick();
    }
    const uint32_t previous = mission.last_keys;
    // Stored before the early answer below, so a key held through a cutscene is no new press after
    // it.
    mission.last_keys = keys;
    if (hooks.port_cutscene_active() != 0 || hooks.port_battle_motion_active() != 0 || hooks.port_camera_busy() != 0)
        return port_campaign_busy();
    // A change made while this is held back is not lost: the history is not updated either, so a
    // later tick still finds it.
    if (mission.survival_events == 0 && port_campaign_busy() == 0 && hooks.port_menu_active() == 0)
        mission_unit_list();
    // `debrief` makes this happen once per match. A one-map mission goes to its end state; a
    // two-front mission waits until front 0 is addressed and then runs the decided list of that
    // front's record.
    if (mission.survival_events == 0 && port_match_finished() != 0 && control.debrief == 0
        && port_campaign_busy() == 0) {
        if (mission.linked.completed == nullptr) {
            control.debrief = 1;
            Game_EnterState20();
        } else if (mission_front() == 0) {
            control.debrief = 1;
            if (mission.linked.record[0] != nullptr)
                EventTriggers_Run(mission.linked.record[0]->lists[kMissionListDecided], nullptr, 0, 1);
        }
    }
    // Handled before the slots are stepped, so a script released by the end of a text goes on in
    // the same frame.
    if (control.dialogue != 0)
        mission_dialogue_input(keys, previous);
    // Kept for the answer at the end: the frame in which the last script finishes still counts as
    // busy.
    const int busy_before = port_campaign_busy();
    // Every opcode goes to the same interpreter. The table is filled again each tick because
    // port_event_scripts_reset clears it.
    for (EventCommandHandler& handler : event_handlers.data_021585c0)
        handler = command;
    // Scripted keys last one frame: what the slots set below reaches the battle further down in
    // this tick.
    event_script.gEventScriptKeys = 0;
    for (int16_t slot = 0; slot < static_cast<int16_t>(kEventScriptSlotCount); ++slot)
        EventScript_StepSlot(slot);
    if (EventScript_IsRunning() == 0) {
        // Scripts that ran on under the skip may have opened a text again, and no slot is left to
        // close it.
        if (event_script.gEventSkipState == kMissionSkipping) {
            control.dialogue = 0;
            mission_clear_waiting();
            control.window = 0;
            port_front_event_close();
        }
        event_script.gEventSkipState = 0;
        // Must come before the queue is started: a starting script takes the input, and clearing
        // the mark afterwards would take it away again.
        event_script.gEventScriptOwnsInput = 0;
        EventScript_StartQueued();
    }
    if (event_script.gEventScriptKeys != 0) {
        hooks.port_battle_input_ai(0);
        hooks.port_battle_input(event_script.gEventScriptKeys);
    }
    // Scripted music ends with the scripts while the match goes on; once the match is finished it
    // is left playing. The tests on `control` keep an untouched song from being reset every frame.
    if (port_campaign_busy() == 0 && port_match_finished() == 0
        && (control.fade_left != 0 || control.muted_song != 0 || control.song != -1))
        mission_music_off();
    // Makes the experience ready under the same conditions that port_campaign_return needs to
    // commit it.
    if (mission.survival_events == 0 && port_match_finished() != 0 && port_campaign_busy() == 0
        && (mission.linked.completed == nullptr || mission_front() == 0))
        port_campaign_experience_prepare();
    // The intro lasts as long as its scripts. The day banner then follows, and the answer 1 holds
    // the battle for this frame too.
    if (mission.survival_intro != 0 && port_campaign_busy() == 0) {
        mission.survival_intro = 0;
        hooks.port_day_banner_start();
        return 1;
    }
    return busy_before != 0 || port_campaign_busy() != 0 ? 1 : 0;
}

int port_campaign_draw(uint32_t* pixels)
{
    const EventControlState& control = port_event_control();
    // The count is also bounded by the array's size. The markers are drawn first, so the event
    // window covers them.
    for (int32_t i = 0; i < control.helper_count && i < static_cast<int32_t>(kEventHelperCount); ++i) {
        const EventControlState::Helper& helper = control.helpers[i];
        campaign_hooks().port_feedback_marker(pixels, helper.x, helper.y, static_cast<uint32_t>(helper.kind));
    }
    if (control.window != 0)
        return port_front_event_draw(pixels);
    return 0;
}

int port_campaign_draw_field_scene(uint32_t* pixels)
{
    if (mission.active == 0 || pixels == nullptr || port_satellite_view_busy() == 0)
        return 0;
    return port_satellite_view_draw(pixels) < 0 ? -1 : 0;
}

int port_campaign_draw_upper(uint32_t* pixels)
{
    if (mission.active == 0 || pixels == nullptr || port_current_battle() == nullptr)
        return 0;
    if (mission.survival_intro != 0
        && campaign_hooks().port_front_survival_intro_wall(pixels, static_cast<uint32_t>(mission.survival_intro_age))
            != 0)
        return -1;
    // An open menu hides the satellite view unless that view is busy.
    if ((campaign_hooks().port_menu_active() == 0 || port_satellite_view_busy() != 0)
        && port_satellite_view_draw(pixels) < 0)
        return -1;
    // Drawn last, so the box lies on top of the view.
    mission_draw_timer(pixels);
    return 0;
}

int port_campaign_return()
{
    if (mission.active == 0 || mission.survival_events != 0)
        return 0;
    if (mission.linked.completed != nullptr && mission_front() != 0)
        return 0;
    if (port_match_finished() == 0 || port_campaign_busy() != 0)
        return 0;
    // Only a win of player 1 counts; every other outcome is passed on as 0.
    const int won = port_match_winner() == 1 ? 1 : 0;
    // A failed commit answers -1 before the reset, so the mission and its result are still there
    // for another call.
    if (port_campaign_experience_commit(won) == 0)
        return -1;
    // The reset comes before the hook, so the campaign screen finds no mission active; `won` was
    // read before it.
    port_campaign_reset();
    campaign_hooks().port_front_campaign_return(won);
    return 1;
}

void port_campaign_leave()
{
    // Both are read before the reset, which clears `active`. A pending hard-campaign setup has
    // `active` 0 and so needs its own test; either case returns to the campaign as not won.
    const bool pending = mission_in_battle_of_kind(kGameKindCampaign) != 0 && port_campaign_setup_active() != 0;
    const bool was_active = mission.active != 0 && mission.survival_events == 0;
    port_campaign_reset();
    if (pending || was_active)
        campaign_hooks().port_front_campaign_return(0);
    else
        campaign_hooks().port_front_resume();
}

int port_campaign_check_pointer()
{
    if (mission.active == 0)
        return 0;
    const EventControlState& control = port_event_control();
    // A single marker of kind 12 or 13 is enough.
    for (int32_t i = 0; i < control.helper_count && i < static_cast<int32_t>(kEventHelperCount); ++i)
        if (control.helpers[i].kind >= kMissionPointerMarkerFirst
            && control.helpers[i].kind <= kMissionPointerMarkerLast)
            return 1;
    return 0;
}

uint32_t port_campaign_text_id()
{
    const EventControlState& control = port_event_control();
    return control.dialogue != 0 ? control.text_id : 0;
}

int port_survival_events_begin(int show_intro)
{
    if (mission_in_battle_of_kind(GAME_SURVIVAL) == 0 || port_native_campaign_load() == 0)
        return 0;
    // A missing record or first list is refused before the reset, so the current state survives
    // the refusal.
    const MapEventRecord* record = mission_record();
    if (record == nullptr || record->lists[kMissionListTurnFirst] == nullptr)
        return 0;
    port_campaign_reset();
    mission.survival_events = 1;
    mission.active = 1;
    if (show_intro != 0) {
        campaign_hooks().port_day_banner_reset();
        mission.survival_intro = 1;
        mission.survival_intro_age = 0;
        // The scripts of this list are the intro; without `show_intro` the list is not run at all.
        mission_run_list(kMissionListTurnFirst, nullptr, 0);
    }
    return 1;
}

// Stored as `completed` in each LinkedMissionInfo built here, so its address is also what marks
// such a mission as two-front.
void linked_story_completed(int won)
{
    campaign_hooks().port_front_campaign_return(won);
}
