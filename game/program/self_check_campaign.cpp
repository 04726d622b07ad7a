#include "game/program/self_check_campaign.h"

#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_screen.h"
#include "game/campaign/event_commands.h"
#include "game/campaign/event_scripts.h"
#include "game/campaign/mission_controller.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/program/main_loop.h"
#include "game/program/program_services.h"
#include "game/program/screen_compose.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/victory.h"
#include "game/saves/campaign_progress.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"

#include <cstdio>

namespace {

// A front-end key every kCampaignRunStep frames (one frame with the key, the rest without).
constexpr uint32_t kCampaignRunStep = 6;
// A run whose front end passes this frame before the battle (or after it without the world map) has failed.
constexpr uint32_t kCampaignFrontGuard = 3000;
// The launch presentation takes keys from this age on.
constexpr uint32_t kCampaignLaunchKeyAge = 40;
// The battle: Start skips the dialogue once it has been open this many frames; A pages it from this many frames on
// (every kCampaignPageStep frames) when the skip was refused.
constexpr uint32_t kCampaignSkipFrame = 10;
constexpr uint32_t kCampaignPageFrom = 40;
constexpr uint32_t kCampaignPageStep = 8;
// The field menu's presses after the dialogue: Start opens it, Up wraps to its last row (end the turn), A confirms
// that row; by battle frames counted from kCampaignEndDelay frames after the dialogue closed.
constexpr uint32_t kCampaignEndDelay = 30;
constexpr uint32_t kCampaignMenuUp = 12;
constexpr uint32_t kCampaignMenuConfirm = 20;
// The result screen is confirmed with A on every other frame once the match is decided.
constexpr uint32_t kCampaignResultStep = 2;
// The run ends this many frames after the world map came back; the dump is taken there.
constexpr uint32_t kCampaignBackFrames = 30;
// The CO id byte of a player's CO slot.
constexpr uint32_t kCampaignCoMask = 0xFF;
// The campaign profile's flag bit of the first mission.
constexpr uint32_t kCampaignClearedBit = 1;

// What the run has seen.
struct CampaignRunState {
    uint32_t mission = 0; // the run's mission (1-based, as the option names it)
    uint32_t front_frames = 0; // front-end frames before the battle
    uint32_t battle_frames = 0; // battle frames
    uint32_t back_frames = 0; // front-end frames after the battle
    uint32_t phases = 0; // bit p: the campaign screen was seen in phase p
    uint32_t offered_co = 0; // player 1's CO as the picker left it
    uint32_t battle_co = 0; // player 1's CO in the battle
    uint32_t dialogue_frames = 0; // battle frames with the dialogue open
    uint32_t end_from = 0; // the battle frame the field menu's presses count from (0: not yet)
    bool dialogue = false; // the mission's dialogue was seen open
    bool launched = false; // the battle was reached
    bool open_at_end = false; // the match was still undecided when the turn was ended
    bool decided = false; // the match was seen decided
    int32_t winner = 0; // its winner
    bool returned = false; // the world map came back after the battle
    bool dumped = false;
    char reason[96] = {}; // the guard's line
};
CampaignRunState campaignRun;

uint32_t campaign_run_index()
{
    return campaignRun.mission - 1;
}

// The front-end key of the step, by screen and campaign phase.
uint16_t campaign_run_front_key()
{
    const ProgramServices& s = program_services();
    switch (s.front.port_front_screen()) {
    case FRONT_TITLE: return kKeyStart;
    case FRONT_MAIN_MENU:
        // Campaign is the first row of the top page; New the first of the campaign page.
        return port_front_page() == 0 && s.front.port_front_selection() != 0 ? kKeyUp : kKeyA;
    case FRONT_CAMPAIGN:
        switch (port_front_campaign_phase()) {
        case 0:
        case 1:
        case kCampaignPhasePrologueLast:
        case kCampaignPhaseBriefing:
        case kCampaignPhaseTerms: return kKeyA;
        case kCampaignPhaseWorld: return port_front_campaign_mission() == campaign_run_index() ? kKeyA : kKeyRight;
        case kCampaignPhasePicker: return kKeyStart;
        case kCampaignPhaseLaunch: return port_front_campaign_entry_age() > kCampaignLaunchKeyAge ? kKeyA : 0;
        default: return 0; // the notice of a mission that cannot be played: the guard ends the run
        }
    default: return 0;
    }
}

// The battle's keys of this frame: the dialogue skipped, the turn ended, the result confirmed.
uint16_t campaign_run_battle_key()
{
    CampaignRunState& run = campaignRun;
    const uint32_t frame = run.battle_frames;
    if (port_match_finished() != 0) {
        if (!run.decided) {
            run.decided = true;
            run.winner = port_match_winner();
        }
        return frame % kCampaignResultStep == 0 ? kKeyA : 0;
    }
    if (port_event_control().dialogue != 0) {
        run.dialogue = true;
        ++run.dialogue_frames;
        if (run.dialogue_frames == kCampaignSkipFrame)
            return kKeyStart;
        if (run.dialogue_frames >= kCampaignPageFrom && run.dialogue_frames % kCampaignPageStep == 0)
            return kKeyA;
        return 0;
    }
    if (!run.dialogue || EventScript_IsRunning() != 0 || port_campaign_busy() != 0)
        return 0;
    if (run.end_from == 0)
        run.end_from = frame + kCampaignEndDelay;
    if (frame == run.end_from)
        return kKeyStart;
    if (frame == run.end_from + kCampaignMenuUp)
        return kKeyUp;
    if (frame == run.end_from + kCampaignMenuConfirm) {
        run.open_at_end = true;
        return kKeyA;
    }
    return 0;
}

} // namespace

void self_check_campaign_begin(uint32_t mission)
{
    campaignRun = CampaignRunState {};
    campaignRun.mission = mission;
    // The first mission is open on a new profile; the others are reached with the campaign unlocked.
    port_front_campaign_unlock_all(mission > 1 ? 1 : 0);
}

int self_check_campaign_poll(uint16_t* keys, const char** reason)
{
    CampaignRunState& run = campaignRun;
    const ProgramServices& s = program_services();
    *keys = 0;
    if (main_loop_front_end() != 0) {
        const int32_t screen = s.front.port_front_screen();
        const uint32_t phase = port_front_campaign_phase();
        if (run.launched) {
            run.returned = run.returned || (screen == FRONT_CAMPAIGN && phase == kCampaignPhaseWorld);
            if (run.returned)
                return ++run.back_frames <= kCampaignBackFrames ? 1 : 0;
        }
        if (++run.front_frames > kCampaignFrontGuard) {
            std::snprintf(run.reason, sizeof(run.reason), "campaign front smoke exceeded guard: screen %d phase %u\n",
                static_cast<int>(screen), static_cast<unsigned>(phase));
            *reason = run.reason;
            return 0;
        }
        if (screen == FRONT_CAMPAIGN && phase < 32)
            run.phases |= 1u << phase;
        if (screen == FRONT_CAMPAIGN && phase == kCampaignPhaseLaunch)
            run.offered_co = port_front_campaign_slot_co(1, 0);
        if (!run.launched && run.front_frames % kCampaignRunStep == kCampaignRunStep - 1)
            *keys = campaign_run_front_key();
        return 1;
    }
    if (!run.launched) {
        run.launched = true;
        const BattleState* state = port_current_battle();
        run.battle_co = state != nullptr ? state->players_ptr[1].co_slot[0] & kCampaignCoMask : 0;
    }
    ++run.battle_frames;
    *keys = campaign_run_battle_key();
    return 1;
}

void self_check_campaign_present()
{
    CampaignRunState& run = campaignRun;
    if (!run.returned || run.dumped || run.back_frames != kCampaignBackFrames)
        return;
    const bool dual = program_services().port.port_sdl_dual() != 0;
    char path[64];
    std::snprintf(path, sizeof(path), "build/native/campaign-live-%s%u.ppm", dual ? "" : "single-",
        static_cast<unsigned>(run.mission));
    dump_frame(path);
    run.dumped = true;
}

bool self_check_campaign_finish()
{
    const CampaignRunState& run = campaignRun;
    const uint32_t stages = 1u << kCampaignPhaseWorld | 1u << kCampaignPhaseBriefing | 1u << kCampaignPhaseTerms
        | 1u << kCampaignPhasePicker | 1u << kCampaignPhaseLaunch;
    const bool cleared = (port_campaign_progress().flags & kCampaignClearedBit << campaign_run_index()) != 0;
    const bool world = program_services().front.port_front_screen() == FRONT_CAMPAIGN
        && port_front_campaign_phase() == kCampaignPhaseWorld;
    if ((run.phases & stages) == stages && run.offered_co != 0 && run.battle_co == run.offered_co && run.dialogue
        && run.open_at_end && run.decided && run.winner == 1 && run.returned && run.dumped && cleared && world) {
        port_diagnostic("Campaign run: mission %u, %u front-end frames before the battle, %u battle frames, %u after",
            static_cast<unsigned>(run.mission), static_cast<unsigned>(run.front_frames),
            static_cast<unsigned>(run.battle_frames), static_cast<unsigned>(run.back_frames));
        std::printf("PASS: SDL %s-screen campaign mission %u, original briefing, CO setup, deployment and tutorial "
                    "completion\n",
            program_services().port.port_sdl_dual() != 0 ? "dual" : "single", static_cast<unsigned>(run.mission));
        return true;
    }
    port_diagnostic("Campaign run: mission %u, phases seen 0x%x, CO offered %u and in battle %u, dialogue %d, turn "
                    "ended undecided %d, decided %d winner %d, world map again %d (phase %u), dumped %d, cleared %d",
        static_cast<unsigned>(run.mission), static_cast<unsigned>(run.phases), static_cast<unsigned>(run.offered_co),
        static_cast<unsigned>(run.battle_co), run.dialogue ? 1 : 0, run.open_at_end ? 1 : 0, run.decided ? 1 : 0,
        static_cast<int>(run.winner), run.returned ? 1 : 0, static_cast<unsigned>(port_front_campaign_phase()),
        run.dumped ? 1 : 0, cleared ? 1 : 0);
    return false;
}

void port_self_check_campaign_reset()
{
    campaignRun = CampaignRunState {};
}
KEST_MODULE_RESET(Program, port_self_check_campaign_reset)
